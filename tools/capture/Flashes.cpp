/*
 * Counts general and red flashes in a sequence of frames. StartFlashAnalysis must run first: it
 * fills the linear table and lays overlapping windows over the picture. AddFlashFrame then takes
 * the frames in time order, averages each window through summed-area tables and lets FollowWindow
 * record its changes. Two opposite changes make one flash, hence the halves in the counts; the
 * per-second queries and the printout work from the recorded changes.
 */
#include "capture/Flashes.h"

#include <algorithm>
#include <cmath>

namespace {

float linearTable[256];

void FillLinearTable() {
    // Decodes 8-bit sRGB to linear light once per value, so the per-pixel loop is a lookup: 255
    // gives 1.0, and 10 or less takes the straight segment of the curve.
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        linearTable[i] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
}

void StartChannel(FlashChannel& channel, size_t windows) {
    channel = FlashChannel{};
    channel.anchor.assign(windows, 0);
    channel.anchorRed.assign(windows, 0);
    channel.direction.assign(windows, 0);
    channel.changes.assign(windows, {});
}

// Left edges of windows `size` wide on `extent`: a quarter of a window apart, the last flush.
std::vector<int32_t> WindowEdges(int32_t extent, int32_t size) {
    std::vector<int32_t> edges;
    const int32_t stride = std::max(1, size / 4);
    // For 1024 wide with windows of 341 the stride is 85, the edges run 0, 85 .. 680, and 683 is
    // added so that the right border is covered. A window larger than the extent gives the single
    // edge 0.
    for (int32_t x = 0; x + size <= extent; x += stride)
        edges.push_back(x);
    if (edges.empty() || edges.back() != extent - size)
        edges.push_back(std::max(0, extent - size));
    return edges;
}

// Follows one window: a change is registered once the value has moved far enough from the last
// change (or the extreme reached since) in the opposite direction; `counts` says whether the
// two states qualify (the darker below 0.8, or one of them saturated red).
template <typename Counts>
void FollowWindow(FlashChannel& c, size_t i, float value, bool isRed, int32_t t, Counts counts) {
    const float delta = value - c.anchor[i];
    const int8_t way = delta > 0 ? 1 : -1;
    // The direction starts at 0, so the first change may go either way; after it, only the
    // opposite way registers. From 0.2 a rise to 0.5 is stored as 0.3, a further rise to 0.6 just
    // moves the anchor, and a fall to 0.45 is then stored as 0.15.
    if (way != c.direction[i] && counts(c.anchor[i], value, c.anchorRed[i] != 0, isRed)) {
        c.direction[i] = way;
        c.anchor[i] = value;
        c.anchorRed[i] = isRed;
        c.changes[i].push_back({t, std::fabs(delta)});
    } else if (c.direction[i] != 0 && way == c.direction[i]) {
        c.anchor[i] = value;
        c.anchorRed[i] = isRed;
    }
}

// Summed-area tables of the linear R, G, B, (w + 1) x (h + 1) each.
struct Sums {
    std::vector<double> r, g, b;
};

void FillSums(Sums& s, const uint8_t* rgb, int32_t w, int32_t h) {
    const size_t stride = static_cast<size_t>(w) + 1, size = stride * (h + 1);
    s.r.assign(size, 0);
    s.g.assign(size, 0);
    s.b.assign(size, 0);
    for (int32_t y = 0; y < h; ++y) {
        double rowR = 0, rowG = 0, rowB = 0;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = rgb + (static_cast<size_t>(y) * w + x) * 3;
            rowR += linearTable[px[0]];
            rowG += linearTable[px[1]];
            rowB += linearTable[px[2]];
            // Row 0 and column 0 of the tables stay zero, so BoxSum needs no special case for
            // windows at the top or left border.
            const size_t at = (y + 1) * stride + x + 1, above = y * stride + x + 1;
            s.r[at] = s.r[above] + rowR;
            s.g[at] = s.g[above] + rowG;
            s.b[at] = s.b[above] + rowB;
        }
    }
}

double BoxSum(const std::vector<double>& sum, size_t stride, int32_t x, int32_t y, int32_t w,
              int32_t h) {
    // The strips above and left of the box are both subtracted, which takes their shared corner
    // away twice; the last term puts it back.
    return sum[(y + h) * stride + x + w] - sum[y * stride + x + w] - sum[(y + h) * stride + x] +
           sum[y * stride + x];
}

int32_t MsOf(const FlashChange& c) {
    return c.ms;
}
int32_t MsOf(int32_t ms) {
    return ms;
}

template <typename Value> double MostInAnySecond(const std::vector<Value>& changes) {
    size_t most = 0, begin = 0;
    for (size_t end = 0; end < changes.size(); ++end) {
        // Needs ascending times. Changes at 0, 300, 600 and 999 ms share one period and make 2
        // flashes; one at 1000 pushes out the change at 0.
        while (MsOf(changes[end]) - MsOf(changes[begin]) >= 1000)
            ++begin;
        most = std::max(most, end - begin + 1);
    }
    return most / 2.0;
}

template <typename Value>
std::vector<double> PerSecond(const std::vector<Value>& changes, int32_t lastMs) {
    std::vector<double> perSecond(static_cast<size_t>(std::max(0, lastMs) / 1000 + 1), 0);
    for (const Value& c : changes) {
        const int32_t t = MsOf(c);
        if (t >= 0 && t / 1000 < static_cast<int32_t>(perSecond.size()))
            perSecond[t / 1000] += 0.5;
    }
    return perSecond;
}

void PrintSummary(FILE* out, const char* kind, const FlashChannel& channel, int32_t lastMs) {
    // A change across the whole picture is counted once per window here, so this total is no
    // number of flashes.
    size_t changes = 0;
    for (const auto& window : channel.changes)
        changes += window.size();
    std::fprintf(out,
                 "%s flashes: %zu changes over all windows; seconds over three flashes: %zu; "
                 "most in any one-second period: %.1f\n",
                 kind, changes, SecondsOverThree(channel, lastMs).size(),
                 MostFlashesInASecond(channel));
}

} // namespace

void StartFlashAnalysis(FlashAnalysis& analysis, int32_t width, int32_t height) {
    FillLinearTable();
    analysis = FlashAnalysis{};
    analysis.width = width;
    analysis.height = height;
    // The window is 341 x 256 in a 1024 x 768 picture and scales with each side: 640 x 480 gives
    // 213 x 160.
    analysis.fieldWidth = std::max(1, static_cast<int32_t>(std::lround(width * 341.0 / 1024)));
    analysis.fieldHeight = std::max(1, static_cast<int32_t>(std::lround(height * 256.0 / 768)));
    analysis.windowWidth = analysis.fieldWidth;
    analysis.windowHeight = analysis.fieldHeight;
    analysis.windowX = WindowEdges(width, analysis.windowWidth);
    analysis.windowY = WindowEdges(height, analysis.windowHeight);
    const size_t windows = analysis.windowX.size() * analysis.windowY.size();
    StartChannel(analysis.general, windows);
    StartChannel(analysis.red, windows);
}

void AddFlashFrame(FlashAnalysis& a, const uint8_t* rgb, int32_t t) {
    // Kept between calls so that the tables' memory is reused; calls must therefore not overlap.
    static Sums sums;
    FillSums(sums, rgb, a.width, a.height);
    const bool first = a.frames == 0;
    ++a.frames;
    if (first)
        a.firstMs = t;
    a.lastMs = t;
    const auto darkerBelow = [](float from, float to, bool, bool) {
        return std::fabs(to - from) >= 0.1f && std::min(from, to) < 0.8f;
    };
    const auto eitherRed = [](float from, float to, bool fromRed, bool toRed) {
        return std::fabs(to - from) > 20.0f && (fromRed || toRed);
    };
    const size_t stride = static_cast<size_t>(a.width) + 1;
    const double area = static_cast<double>(a.windowWidth) * a.windowHeight;
    // Counts windows row by row; the order must stay the same for all frames, as i selects the
    // window's anchors and changes.
    size_t i = 0;
    for (int32_t y : a.windowY)
        for (int32_t x : a.windowX) {
            const double r = BoxSum(sums.r, stride, x, y, a.windowWidth, a.windowHeight) / area,
                         g = BoxSum(sums.g, stride, x, y, a.windowWidth, a.windowHeight) / area,
                         b = BoxSum(sums.b, stride, x, y, a.windowWidth, a.windowHeight) / area;
            const auto luminance = static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
            // Full red alone reaches 320, while green and blue that together equal the red bring
            // it to 0. The test for a positive sum below keeps black from counting as saturated.
            const auto redness = static_cast<float>(std::max(0.0, (r - g - b) * 320));
            const bool saturated = r + g + b > 0 && r >= 0.8 * (r + g + b);
            // The first frame sets the starting values, without which a bright opening would
            // register as a change from 0.
            if (first) {
                a.general.anchor[i] = luminance;
                a.red.anchor[i] = redness;
                a.red.anchorRed[i] = saturated;
            } else {
                FollowWindow(a.general, i, luminance, false, t, darkerBelow);
                FollowWindow(a.red, i, redness, saturated, t, eitherRed);
            }
            ++i;
        }
}

std::vector<double> FlashesPerSecond(const FlashChannel& channel, int32_t lastMs) {
    std::vector<double> most(static_cast<size_t>(std::max(0, lastMs) / 1000 + 1), 0);
    for (const auto& window : channel.changes)
        for (size_t begin = 0, end = 0; begin < window.size(); ++begin) {
            // The period [t, t + 1 s) from this change, and the seconds its changes fall in.
            end = std::max(end, begin);
            // `end` does not move back, as times ascend. Changes at 800, 1000, 1200 and 1400 ms
            // form one period of 2 flashes, credited to both second 0 and second 1; a second keeps
            // the largest value of the periods touching it.
            while (end + 1 < window.size() && window[end + 1].ms - window[begin].ms < 1000)
                ++end;
            const double flashes = (end - begin + 1) / 2.0;
            const int32_t first = std::max(0, window[begin].ms / 1000);
            const int32_t last =
                std::min(static_cast<int32_t>(most.size()) - 1, window[end].ms / 1000);
            for (int32_t s = first; s <= last; ++s)
                most[s] = std::max(most[s], flashes);
        }
    return most;
}

std::vector<double> FlashesPerSecond(const std::vector<int32_t>& times, int32_t lastMs) {
    return PerSecond(times, lastMs);
}

double MostFlashesInASecond(const FlashChannel& channel) {
    double most = 0;
    for (const auto& window : channel.changes)
        most = std::max(most, MostInAnySecond(window));
    return most;
}

double MostFlashesInASecond(const std::vector<int32_t>& times) {
    return MostInAnySecond(times);
}

std::vector<int32_t> SecondsOverThree(const FlashChannel& channel, int32_t lastMs) {
    const std::vector<double> perSecond = FlashesPerSecond(channel, lastMs);
    std::vector<int32_t> over;
    // Strictly more than three: six changes make 3.0 and pass, seven make 3.5 and are listed.
    for (size_t s = 0; s < perSecond.size(); ++s)
        if (perSecond[s] > 3)
            over.push_back(static_cast<int32_t>(s));
    return over;
}

float LargestChange(const FlashChannel& channel, int32_t fromMs, int32_t toMs) {
    float largest = 0;
    // The range excludes toMs; with no change inside, the result is 0.
    for (const auto& window : channel.changes)
        for (const FlashChange& c : window)
            if (c.ms >= fromMs && c.ms < toMs)
                largest = std::max(largest, c.size);
    return largest;
}

void PrintFlashes(FILE* out, const FlashAnalysis& a) {
    std::fprintf(out,
                 "Flashes of %lld frames at %dx%d, %.3f s to %.3f s, viewed at 1024 x 768 "
                 "(mean of every %d x %d window, %zu windows)\n\n",
                 static_cast<long long>(a.frames), a.width, a.height, a.firstMs / 1000.0,
                 a.lastMs / 1000.0, a.windowWidth, a.windowHeight,
                 a.windowX.size() * a.windowY.size());
    const std::vector<double> general = FlashesPerSecond(a.general, a.lastMs);
    const std::vector<double> red = FlashesPerSecond(a.red, a.lastMs);
    std::fprintf(out, "| second | general | red |\n|---:|---:|---:|\n");
    for (size_t s = 0; s < general.size(); ++s)
        if (general[s] > 0 || red[s] > 0)
            std::fprintf(out, "| %zu | %.1f | %.1f |\n", s, general[s], red[s]);
    std::fprintf(out, "\n");
    PrintSummary(out, "General", a.general, a.lastMs);
    PrintSummary(out, "Red", a.red, a.lastMs);
}
