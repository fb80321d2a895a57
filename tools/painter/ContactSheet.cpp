// ostrel_contact_sheet DATADIR OUT.png: decodes the 22 pictures of data/ and lays them out on
// one labelled sheet, in load order.
#include "FontText.h"
#include "Paintings.h"

#include "codec/Zrk.h"
#include "zrk/PictureFiles.h"

#include <cstdio>
#include <string>

namespace {

// kGap serves as the space between cells and as the margin at the left, right and bottom edges,
// while kTitle is the band kept free above the first row.
constexpr int kColumns = 6;
constexpr int kCell = 150; // thumbnail side
constexpr int kGap = 14;
constexpr int kLabel = 30; // room under each thumbnail
constexpr int kTitle = 54;

const Color kBackground{0.16f, 0.16f, 0.18f};

// Box-filtered reduction of decoded B, G, R, 0 pixels into the cell at (left, top).
void PlaceThumbnail(Canvas& sheet, const std::vector<uint8_t>& bgrx, int side, int left, int top) {
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            // Integer division makes neighbouring boxes share their bounds, so no source pixel is
            // skipped or counted twice. With side 512, x = 0 covers columns 0 to 2, x = 1 covers 3
            // to 5 and x = 2 covers 6 to 9. A side of at least kCell keeps every box non-empty.
            int x0 = x * side / kCell, x1 = (x + 1) * side / kCell;
            int y0 = y * side / kCell, y1 = (y + 1) * side / kCell;
            float sum[3] = {};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &bgrx[(static_cast<size_t>(sy) * side + sx) * 4];
                    sum[0] += p[2];
                    sum[1] += p[1];
                    sum[2] += p[0];
                }
            }
            // Dividing by the pixel count and by 255 together turns the byte sums into an average
            // in the canvas's 0..1 range.
            float n = static_cast<float>((x1 - x0) * (y1 - y0)) * 255.0f;
            float* out = sheet.At(left + x, top + y);
            for (int c = 0; c < 3; ++c) {
                out[c] = sum[c] / n;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATADIR OUT.png\n", argv[0]);
        return 2;
    }
    // Rounds up so that a partly filled last row still gets space: 22 pictures in 6 columns need
    // (22 + 5) / 6 = 4 rows.
    const int rows = (kPictureCount + kColumns - 1) / kColumns;
    const int width = kGap + kColumns * (kCell + kGap);
    const int height = kTitle + rows * (kCell + kLabel + kGap);
    Canvas sheet(width, height, kBackground);
    Mask title(width, height);
    MaskText(title, Face::SansBold, 24.0f, "Ostrel: the pictures of data/, in load order", kGap,
             36.0f);
    Apply(sheet, title, {0.92f, 0.92f, 0.95f}, Blend::Over);
    for (int i = 0; i < kPictureCount; ++i) {
        const Painting& p = kPaintings[i];
        std::string path = std::string(argv[1]) + "/" + p.Name() + ".zrk";
        ImageHeader header;
        std::vector<uint8_t> pixels;
        ZrkResult result = DecodeImage(path.c_str(), header, pixels, true);
        // The header is looked at only after a successful decode. PlaceThumbnail takes a single
        // side for both directions, so a picture that isn't square has to be turned away here. The
        // first bad picture ends the run before any output is written.
        if (!result.Ok() || header.bitsPerPixel != 24 || header.width != header.height) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(),
                         result.Ok() ? "not a square 24-bit picture" : result.message.c_str());
            return 1;
        }
        // Cells fill left to right, then downwards: i = 8 is column 2, row 1, giving left = 14 + 2
        // * 164 = 342 and top = 54 + 194 = 248.
        int left = kGap + (i % kColumns) * (kCell + kGap);
        int top = kTitle + (i / kColumns) * (kCell + kLabel + kGap);
        PlaceThumbnail(sheet, pixels, header.width, left, top);
        // Each label needs its own empty mask, because a shared one would blend the earlier labels
        // again and harden their soft edges.
        Mask label(width, height);
        std::string text = std::string(p.Name()) + "  " + std::to_string(header.width);
        MaskTextCentred(label, Face::Sans, 15.0f, text, left + kCell * 0.5f, top + kCell + 20.0f);
        Apply(sheet, label, {0.85f, 0.85f, 0.88f}, Blend::Over);
    }
    Picture picture{width, height, 3, ToBytes(sheet)};
    std::string error;
    if (!WritePicture(argv[2], picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
