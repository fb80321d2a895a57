// ostrel_painter OUTDIR: paints the 22 pictures and writes OUTDIR/NAME.zrk with our encoder,
// then decodes each file again and checks its PSNR.
// ostrel_painter --png OUTDIR [NAME...]: writes the source pictures as PNG for looking at.
#include "Paintings.h"
#include "zrk/PictureFiles.h"

#include "codec/Zrk.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double kMinimumPsnr = 36.0;

// No names after OUTDIR means every painting is wanted. Otherwise the match is exact and
// case-sensitive, and a name that fits no painting simply selects nothing.
bool Wanted(const char* name, int argc, char** argv, int first) {
    if (first >= argc) {
        return true;
    }
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// PSNR of decoded B, G, R, 0 pixels against the source R, G, B bytes.
double Psnr(const std::vector<uint8_t>& source, const std::vector<uint8_t>& decoded) {
    double sum = 0.0;
    size_t pixels = source.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The decoded picture has four bytes a pixel with blue first, so channel c sits at 2 -
            // c: source red (c = 0) is compared with decoded byte 2.
            double d = static_cast<double>(source[i * 3 + c]) - decoded[i * 4 + 2 - c];
            sum += d * d;
        }
    }
    double mse = sum / (pixels * 3.0);
    // Identical pictures would divide by zero, so they score a flat 99 dB. Otherwise a mean
    // squared error of 16.3 gives 10 * log10(65025 / 16.3), about 36 dB, which is right at the
    // limit.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Names start at argv[3], after --png and OUTDIR. The first failed write ends the run and leaves
// the PNGs already written in place.
int WritePngs(const std::string& dir, int argc, char** argv) {
    for (const Painting& p : kPaintings) {
        if (!Wanted(p.Name(), argc, argv, 3)) {
            continue;
        }
        Canvas canvas = p.paint(p.size);
        std::string path = dir + "/" + p.Name() + ".png";
        Picture picture{p.size, p.size, 3, ToBytes(canvas)};
        std::string error;
        if (!WritePicture(path, picture, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

// Each picture makes the full round trip before the next one is painted, so a failure stops the
// run with the earlier files finished and checked.
int WriteZrks(const std::string& dir) {
    std::clock_t start = std::clock();
    for (const Painting& p : kPaintings) {
        Canvas canvas = p.paint(p.size);
        std::vector<uint8_t> bytes = ToBytes(canvas);
        std::string path = dir + "/" + p.Name() + ".zrk";
        ZrkResult written =
            EncodePixels(path.c_str(), bytes.data(), p.size, p.size, 3, p.levels, p.valueBits, 0.0);
        if (!written.Ok()) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), written.message.c_str());
            return 1;
        }
        ImageHeader header;
        std::vector<uint8_t> decoded;
        ZrkResult read = DecodeImage(path.c_str(), header, decoded, true);
        if (!read.Ok()) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), read.message.c_str());
            return 1;
        }
        double psnr = Psnr(bytes, decoded);
        std::printf("%-10s %3d x %3d  L %d  B %d  %.2f dB\n", p.Name(), p.size, p.size, p.levels,
                    p.valueBits, psnr);
        if (psnr < kMinimumPsnr) {
            std::fprintf(stderr, "%s: PSNR %.2f dB is below %.0f dB\n", path.c_str(), psnr,
                         kMinimumPsnr);
            // A picture under the limit must not stay in OUTDIR, where it would look like a
            // finished one.
            std::remove(path.c_str());
            return 1;
        }
    }
    std::printf("painted and encoded in %.1f s of processor time\n",
                static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--png") == 0) {
        return WritePngs(argv[2], argc, argv);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n       %s --png OUTDIR [NAME...]\n", argv[0],
                     argv[0]);
        // Exit code 2 marks a wrong command line, 1 a picture that failed.
        return 2;
    }
    return WriteZrks(argv[1]);
}
