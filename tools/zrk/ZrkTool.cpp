// zrk: look into, decode and encode ZRK image files.
#include "codec/Zrk.h"
#include "zrk/PictureFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUsage[] = "usage: zrk info FILE.zrk\n"
                      "       zrk decode FILE.zrk OUT.png|OUT.pgm|OUT.ppm\n"
                      "       zrk encode [--levels L] [--bits B] [--threshold T] IN OUT.zrk\n"
                      "IN is a PNG, PGM or PPM file with 8-bit samples (16-bit ones are "
                      "refused);\ngrey gives an 8-bit file, colour a 24-bit one.\n";

// Returns the exit status 2, kept for a malformed command line, so a caller can print the problem
// and leave in one return statement. Failures while working on files go through Fail and end with
// 1.
int Usage(const char* problem) {
    std::fprintf(stderr, "zrk: %s\n%s", problem, kUsage);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zrk: %s\n", message.c_str());
    return 1;
}

// Returns -1 when stat fails, so a caller must test the sign before casting to an unsigned type,
// as Info does.
int64_t FileSize(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 ? int64_t(info.st_size) : -1;
}

// The tables lie straight after the header, channel after channel, each holding levels + 2
// doubles. Info calls this only once CheckImageHeader has accepted the header, because levels and
// the channel count set how much is read. A short read ends that channel's row early.
void PrintScaleTables(const char* path, const ImageHeader& header) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return;
    std::fseek(file, long(kImageHeaderSize), SEEK_SET);
    for (int c = 0; c < ChannelCount(header); ++c) {
        std::printf("channel %d scales:", c + 1);
        for (int i = 0; i < header.levels + 2; ++i) {
            double scale;
            if (std::fread(&scale, sizeof scale, 1, file) != 1)
                break;
            std::printf(" %.6g", scale);
        }
        std::printf("\n");
    }
    std::fclose(file);
}

// A file that is not ZRK may hold any bytes there: never print them raw.
std::string EscapedMagic(const ImageHeader& header) {
    std::string text;
    // The loop covers the whole magic array, zero bytes included, since nothing here relies on a
    // terminator.
    for (char c : header.magic) {
        // As unsigned char, bytes from 0x80 up compare as 128 to 255 and reach the hex branch even
        // where plain char is signed.
        const auto byte = static_cast<unsigned char>(c);
        // The longest result is a hex escape such as \x0A, four characters and a terminator, so
        // eight bytes are enough. Quotes and backslashes get a backslash because Info prints the
        // text between quotes.
        char escaped[8];
        if (byte == '"' || byte == '\\')
            std::snprintf(escaped, sizeof escaped, "\\%c", c);
        else if (byte >= 0x20 && byte < 0x7F)
            std::snprintf(escaped, sizeof escaped, "%c", c);
        else
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        text += escaped;
    }
    return text;
}

// Prints the header fields before CheckImageHeader judges them, so a file that ends up refused
// still shows what its header says. The scale tables come after that check.
int Info(const char* path) {
    ImageHeader header;
    ZrkResult result = ReadImageHeader(path, header);
    if (!result.Ok())
        return Fail(result.message);
    const int channels = ChannelCount(header);
    std::printf("file          %s\n", path);
    std::printf("magic         \"%s\"\n", EscapedMagic(header).c_str());
    std::printf("size          %u x %u\n", header.width, header.height);
    std::printf("bitsPerPixel  %u\n", header.bitsPerPixel);
    std::printf("levels        %u (%u decomposition levels)\n", header.levels, header.levels + 1);
    std::printf("valueBits     %u\n", header.valueBits);
    if (channels == 0)
        return Fail(std::string(path) + ": " + std::to_string(header.bitsPerPixel) +
                    " bits per pixel: the file holds no picture");
    std::printf("section       bytes\n");
    std::printf("header        %zu\n", kImageHeaderSize);
    // Each scale is an 8-byte double: three channels at levels 4 take 3 * (4 + 2) * 8 = 144 bytes.
    std::printf("scale tables  %u\n", channels * (header.levels + 2u) * 8u);
    for (int c = 0; c < channels; ++c) {
        std::printf("symbols %d     %llu (%u symbols)\n", c + 1,
                    (unsigned long long)SymbolSectionBytes(header.symbolCount[c]),
                    header.symbolCount[c]);
        std::printf("values %d      %llu (%u values)\n", c + 1,
                    (unsigned long long)ValueSectionBytes(header.valueCount[c], header.valueBits),
                    header.valueCount[c]);
    }
    const uint64_t expected = ImageFileSize(header);
    const int64_t actual = FileSize(path);
    std::printf("total         %llu (file %lld)\n", (unsigned long long)expected,
                (long long)actual);
    result = CheckImageHeader(header);
    if (!result.Ok())
        return Fail(std::string(path) + ": " + result.message);
    PrintScaleTables(path, header);
    // A negative size means stat failed and is not compared, as the cast would turn it into a huge
    // number. Only a file shorter than the header implies is an error; extra bytes show up just in
    // the total line.
    if (actual >= 0 && uint64_t(actual) < expected)
        return Fail(std::string(path) + ": file ends early, " + std::to_string(actual) +
                    " bytes of " + std::to_string(expected));
    return 0;
}

// True when out names the file in (the same device and inode: links and other spellings too).
bool SameFile(const char* in, const char* out) {
    // If either stat fails the answer is false, so an output that does not exist yet passes, and a
    // missing input is left for the later read to report.
    struct stat a, b;
    return stat(in, &a) == 0 && stat(out, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Output goes to a temporary file beside the final one and is renamed into place only when
// it is complete and checked, so a failure never leaves a partial or refused file behind.
struct PendingOutput {
    // Empty means there is nothing to remove: before BeginOutput succeeds and after CommitOutput.
    // Pass the struct by reference, because a copy would remove the same file in its own
    // destructor.
    std::string path;  // the temporary file
    std::string final; // where it goes when committed

    ~PendingOutput() {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// The temporary name keeps the final name's extension, which picks the picture format.
bool BeginOutput(const char* final, PendingOutput& pending, std::string& error) {
    const std::string name = final;
    // A dot counts as the start of an extension only after the last slash: "dir/pic.png" gives
    // ".png", while "a.b/out" gives none.
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    const std::string extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(dot)
                                                                                : "";
    // For "pic.png" the template is "pic.png.XXXXXX.png". mkstemps needs the suffix length, here
    // 4, to find the X's in front of it. Staying in the final file's directory keeps the rename
    // within one directory.
    std::string temp = name + ".XXXXXX" + extension;
    const int fd = mkstemps(temp.data(), int(extension.size()));
    if (fd < 0) {
        error = name + ": cannot create (" + std::strerror(errno) + ")";
        return false;
    }
    // mkstemps makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so this second call puts the old value back at
    // once. With a mask of 022 the file gets mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    // Set only once the file exists, so the early return above leaves the destructor nothing to
    // remove.
    pending.path = temp;
    pending.final = name;
    return true;
}

// The rename replaces an existing output in one step. Clearing path afterwards stops the
// destructor from touching it; on failure path stays set and the temporary file is removed.
bool CommitOutput(PendingOutput& pending, std::string& error) {
    if (std::rename(pending.path.c_str(), pending.final.c_str()) != 0) {
        error = pending.final + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    pending.path.clear();
    return true;
}

// One-channel pixels are copied as they are. Otherwise the decoded buffer has four bytes per pixel
// in blue, green, red order and the fourth is dropped: 10, 20, 30, x becomes 30, 20, 10. Decode
// turns away a channel count of 0 before calling this.
Picture PictureOf(const ImageHeader& header, const std::vector<uint8_t>& pixels) {
    Picture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.channels = ChannelCount(header);
    if (picture.channels == 1) {
        picture.pixels = pixels;
        return picture;
    }
    const size_t count = size_t(header.width) * header.height;
    picture.pixels.resize(3 * count);
    for (size_t p = 0; p < count; ++p) {
        picture.pixels[3 * p] = pixels[4 * p + 2];
        picture.pixels[3 * p + 1] = pixels[4 * p + 1];
        picture.pixels[3 * p + 2] = pixels[4 * p];
    }
    return picture;
}

// Used both for the decode command and by Encode to check its own output. The picture is assigned
// only on success.
bool Decode(const char* path, Picture& picture, std::string& error) {
    ImageHeader header;
    std::vector<uint8_t> pixels;
    ZrkResult result = DecodeImage(path, header, pixels, true);
    if (!result.Ok()) {
        error = result.message;
        return false;
    }
    if (ChannelCount(header) == 0) {
        error = std::string(path) + ": " + std::to_string(header.bitsPerPixel) +
                " bits per pixel: the file holds no picture";
        return false;
    }
    picture = PictureOf(header, pixels);
    return true;
}

int DecodeCommand(const char* path, const char* out) {
    // Checked before any file is touched, so a wrong extension counts as a usage error.
    if (!HasExtension(out, ".png") && !HasExtension(out, ".pgm") && !HasExtension(out, ".ppm"))
        return Usage((std::string(out) + ": the output must end in .png, .pgm or .ppm").c_str());
    // Without this test the final rename would replace the input with the decoded picture.
    if (SameFile(path, out))
        return Fail(std::string(out) + ": is the input file; write the output elsewhere");
    Picture picture;
    std::string error;
    if (!Decode(path, picture, error))
        return Fail(error);
    // Opened only after decoding has succeeded, so an unreadable input creates no temporary file.
    // Each later return relies on the destructor for cleanup.
    PendingOutput pending;
    if (!BeginOutput(out, pending, error))
        return Fail(error);
    if (!WritePicture(pending.path, picture, error))
        return Fail(std::string(out) + ": " + error);
    if (!CommitOutput(pending, error))
        return Fail(error);
    return 0;
}

// The whole text must be a number: "8x" and text without digits are refused. The range is tested
// on the long, before narrowing to int, and value is left alone on failure.
bool ParseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = int(parsed);
    return true;
}

// Unlike ParseInt this writes value even when it returns false, so the caller must give up then.
// The isfinite test refuses "nan", "inf" and numbers too large for a double.
bool ParseThreshold(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value) && value >= 0;
}

// The -1 in levels marks an option that was not given; the parser accepts nothing below 0, so a
// user cannot set it.
struct EncodeOptions {
    int levels = -1; // the most, up to 4, that the picture's size allows
    int bits = 8;
    double threshold = 0;
    const char* in = nullptr;
    const char* out = nullptr;
};

// Levels L needs both sides to be multiples of 2^(L+1), and each pass tests the next L. For 48 x
// 80 the divisors 2, 4, 8 and 16 fit but 32 does not, so the result is 3. An odd side gives -1,
// which Encode reports as an error.
int DefaultLevels(int W, int H) {
    int levels = -1;
    while (levels < 4 && W % (2 << (levels + 1)) == 0 && H % (2 << (levels + 1)) == 0)
        ++levels;
    return levels;
}

// Peak signal-to-noise ratio in decibels over all samples; b must be at least as long as a. If
// every sample is off by one, the sum equals the sample count and the result is 10 * log10(65025),
// about 48.13. Identical pictures give infinity, which also avoids dividing by zero.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t n = 0; n < a.size(); ++n)
        sum += (double(a[n]) - b[n]) * (double(a[n]) - b[n]);
    return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Messages about the temporary file name the output the user asked for.
std::string OutputMessage(std::string message, const PendingOutput& pending) {
    // Only a leading path is swapped. Call this before CommitOutput: once path is cleared, the
    // empty prefix would match any message and the final name would be put in front of it.
    if (message.compare(0, pending.path.size(), pending.path) == 0)
        message.replace(0, pending.path.size(), pending.final);
    return message;
}

int Encode(const EncodeOptions& options) {
    if (SameFile(options.in, options.out))
        return Fail(std::string(options.out) + ": is the input file; write the output elsewhere");
    Picture picture;
    std::string error;
    if (!ReadPicture(options.in, picture, error, kMaxDecodePixels))
        return Fail(std::string(options.in) + ": " + error);
    int levels = options.levels;
    if (levels < 0)
        levels = DefaultLevels(picture.width, picture.height);
    if (levels < 0)
        return Fail(std::string(options.in) + ": " + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height) +
                    ": width and height must be even (multiples of 2^(levels+1))");
    // Matters for levels given by the user, as DefaultLevels picks only values that fit. With
    // levels 2 a width of 36 is refused, since 36 % 8 is 4.
    if (picture.width % (2 << levels) != 0 || picture.height % (2 << levels) != 0)
        return Fail(std::string(options.in) + ": " + std::to_string(picture.width) + " x " +
                    std::to_string(picture.height) + " is not a multiple of " +
                    std::to_string(2 << levels) + ", as " + std::to_string(levels) +
                    " levels need");
    PendingOutput pending;
    if (!BeginOutput(options.out, pending, error))
        return Fail(error);
    ZrkResult result =
        EncodePixels(pending.path.c_str(), picture.pixels.data(), picture.width, picture.height,
                     picture.channels, levels, options.bits, options.threshold);
    if (!result.Ok())
        return Fail(OutputMessage(result.message, pending));
    // The new file is decoded again while it still has its temporary name, so one that cannot be
    // read back never replaces an existing output. The decoded pixels also feed the PSNR.
    Picture decoded;
    if (!Decode(pending.path.c_str(), decoded, error))
        return Fail(OutputMessage(error, pending));
    // Measured before the commit, which clears pending.path.
    const int64_t size = FileSize(pending.path.c_str());
    if (!CommitOutput(pending, error))
        return Fail(error);
    const double psnr = Psnr(picture.pixels, decoded.pixels);
    std::printf("%s: %d x %d %s, levels %d, bits %d, threshold %g\n", options.out, picture.width,
                picture.height, picture.channels == 3 ? "colour (24-bit)" : "grey (8-bit)", levels,
                options.bits, options.threshold);
    // The ratio compares raw sample bytes with the file size: 640 x 480 in colour is 921600 bytes,
    // so a file of 92160 bytes gives 10.00:1.
    std::printf("size %lld bytes, compression ratio %.2f:1, PSNR %.2f dB\n", (long long)size,
                double(picture.pixels.size()) / double(size), psnr);
    return 0;
}

// Options come in name and value pairs before the two paths. For "encode --bits 6 a.png b.zrk"
// argc is 6 and i goes from 2 to 4, leaving exactly two arguments. A repeated option overrides the
// earlier one.
int EncodeCommand(int argc, char** argv) {
    EncodeOptions options;
    int i = 2;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string name = argv[i];
        if (name == "--levels" && ParseInt(argv[i + 1], 0, kMaxLevels, options.levels))
            continue;
        if (name == "--bits" && ParseInt(argv[i + 1], 1, 8, options.bits))
            continue;
        if (name == "--threshold" && ParseThreshold(argv[i + 1], options.threshold))
            continue;
        // Reached when no option was accepted, so either the name is unknown or its value failed
        // to parse.
        if (name != "--levels" && name != "--bits" && name != "--threshold")
            return Usage(("unknown option " + name).c_str());
        // The ranges in this text are written by hand; keep them in step with kMaxLevels and the
        // bounds passed above.
        return Usage(("bad value for " + name + ": " + argv[i + 1] +
                      " (levels 0..16, bits 1..8, threshold >= 0)")
                         .c_str());
    }
    if (argc - i != 2)
        return Usage("encode needs IN and OUT.zrk after its options");
    options.in = argv[i];
    options.out = argv[i + 1];
    return Encode(options);
}

} // namespace

// The exit status is 0 on success, 1 when the work fails and 2 for a bad command line. The
// argument count is tested here for info and decode, while encode counts its own because its
// options vary.
int main(int argc, char** argv) {
    if (argc < 2)
        return Usage("no command");
    const std::string command = argv[1];
    if (command == "info" && argc == 3)
        return Info(argv[2]);
    if (command == "decode" && argc == 4)
        return DecodeCommand(argv[2], argv[3]);
    if (command == "encode")
        return EncodeCommand(argc, argv);
    if (command == "info" || command == "decode")
        return Usage(("wrong number of arguments for " + command).c_str());
    return Usage(("unknown command " + command).c_str());
}
