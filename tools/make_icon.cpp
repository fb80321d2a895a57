// Draws the program icon: a ringed tunnel with a flare at its end, 48 x 48 pixels, written as
// a PNG with a 256-colour palette whose first entry is transparent, or as a Windows icon file
// (.ico) holding the same picture as one 8-bit image.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int iconSize = 48;
constexpr double centre = iconSize / 2.0;
constexpr double radius = 23.0;

struct Rgb {
    png_byte r, g, b;
};

// Dark blue through violet, red and orange to white; index 0 is kept for transparency.
std::array<png_color, 256> Palette() {
    const Rgb stops[] = {{6, 4, 24},     {60, 20, 110},  {170, 30, 120},
                         {240, 110, 30}, {255, 220, 90}, {255, 255, 255}};
    const int segments = 5;
    std::array<png_color, 256> palette{};
    for (int i = 1; i < 256; ++i) {
        const double v = (i - 1) / 254.0 * segments;
        const int s = std::min(static_cast<int>(v), segments - 1);
        const double f = v - s;
        auto mix = [&](png_byte a, png_byte b) {
            return static_cast<png_byte>(std::lround(a + (b - a) * f));
        };
        palette[i] = {mix(stops[s].r, stops[s + 1].r), mix(stops[s].g, stops[s + 1].g),
                      mix(stops[s].b, stops[s + 1].b)};
    }
    return palette;
}

// Brightness 0..1 at a point, in pixels from the centre.
double Brightness(double dx, double dy) {
    const double r = std::sqrt(dx * dx + dy * dy) / radius;
    double v = 0.1 + 0.12 * r;
    // Rings of a tunnel seen end-on: closer together and dimmer towards the far end.
    for (int k = 0; k < 7; ++k) {
        const double ring = 1.0 / (1.0 + 0.6 * k) - 0.06;
        const double width = 0.035 * ring + 0.012;
        v += 0.45 * ring * std::exp(-std::pow((r - ring) / width, 2));
    }
    v += 0.95 * std::exp(-std::pow(r / 0.16, 2));
    const double rays = std::exp(-std::pow(dx / 1.1, 2)) + std::exp(-std::pow(dy / 1.1, 2));
    v += 0.55 * rays * std::exp(-std::pow(r / 0.55, 2));
    return std::clamp(v, 0.0, 1.0);
}

// The share of a pixel inside the disc, from 4 x 4 samples.
double Coverage(int x, int y) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double dx = x + (sx + 0.5) / 4 - centre;
            const double dy = y + (sy + 0.5) / 4 - centre;
            inside += dx * dx + dy * dy <= radius * radius;
        }
    return inside / 16.0;
}

std::vector<png_byte> Pixels() {
    std::vector<png_byte> pixels(iconSize * iconSize);
    for (int y = 0; y < iconSize; ++y)
        for (int x = 0; x < iconSize; ++x) {
            const double v = Brightness(x + 0.5 - centre, y + 0.5 - centre);
            const bool inside = Coverage(x, y) >= 0.5;
            pixels[y * iconSize + x] = inside ? static_cast<png_byte>(1 + std::lround(v * 254)) : 0;
        }
    return pixels;
}

bool WritePng(const char* path, const std::vector<png_byte>& pixels) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, iconSize, iconSize, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const std::array<png_color, 256> palette = Palette();
    png_set_PLTE(png, info, palette.data(), 256);
    png_byte alpha[1] = {0};
    png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < iconSize; ++y)
        png_write_row(png, &pixels[y * iconSize]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void PutLe(std::vector<png_byte>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<png_byte>(value >> (8 * i)));
}

// One directory entry, then the image: a bitmap header of twice the height (colours and mask),
// the palette, the colour rows and the transparency mask rows, both bottom row first.
bool WriteIco(const char* path, const std::vector<png_byte>& pixels) {
    constexpr uint32_t maskRowBytes = (iconSize + 31) / 32 * 4;
    constexpr uint32_t imageBytes = 40 + 256 * 4 + iconSize * iconSize + maskRowBytes * iconSize;
    std::vector<png_byte> out;
    PutLe(out, 0, 2);
    PutLe(out, 1, 2); // an icon
    PutLe(out, 1, 2); // one image
    out.insert(out.end(), {iconSize, iconSize, 0, 0});
    PutLe(out, 1, 2); // planes
    PutLe(out, 8, 2); // bits per pixel
    PutLe(out, imageBytes, 4);
    PutLe(out, 6 + 16, 4);
    for (uint32_t value : {40u, uint32_t(iconSize), uint32_t(2 * iconSize)})
        PutLe(out, value, 4);
    PutLe(out, 1, 2);
    PutLe(out, 8, 2);
    for (uint32_t value : {0u, imageBytes - 40 - 256 * 4, 0u, 0u, 256u, 0u})
        PutLe(out, value, 4);
    for (const png_color& colour : Palette())
        out.insert(out.end(), {colour.blue, colour.green, colour.red, 0});
    for (int y = iconSize - 1; y >= 0; --y)
        out.insert(out.end(), &pixels[y * iconSize], &pixels[y * iconSize] + iconSize);
    for (int y = iconSize - 1; y >= 0; --y) {
        std::vector<png_byte> row(maskRowBytes, 0);
        for (int x = 0; x < iconSize; ++x)
            if (pixels[y * iconSize + x] == 0)
                row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel_icon OUTPUT.png|OUTPUT.ico\n");
        return 2;
    }
    const bool ico = EndsWith(argv[1], ".ico");
    if (!(ico ? WriteIco(argv[1], Pixels()) : WritePng(argv[1], Pixels()))) {
        std::fprintf(stderr, "ostrel_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
