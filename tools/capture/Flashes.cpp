#include "capture/Flashes.h"

#include <algorithm>
#include <cmath>

namespace {

float linearTable[256];

void FillLinearTable() {
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        linearTable[i] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
}

void StartChannel(FlashChannel& channel, size_t pixels) {
    channel = FlashChannel{};
    channel.anchor.assign(pixels, 0);
    channel.anchorRed.assign(pixels, 0);
    channel.direction.assign(pixels, 0);
    channel.changedAt.assign(pixels, -1);
}

// Follows one pixel: a change is registered once the value has moved far enough from the last
// change (or the extreme reached since) in the opposite direction; `counts` says whether the
// two states qualify (the darker below 0.8, or one of them saturated red).
template <typename Counts>
void FollowPixel(FlashChannel& c, size_t i, float value, bool isRed, float threshold, int64_t frame,
                 Counts counts) {
    const float delta = value - c.anchor[i];
    const int8_t way = delta > 0 ? 1 : -1;
    if (std::fabs(delta) >= threshold && way != c.direction[i] &&
        counts(c.anchor[i], value, c.anchorRed[i] != 0, isRed)) {
        c.direction[i] = way;
        c.changedAt[i] = frame;
        c.anchor[i] = value;
        c.anchorRed[i] = isRed;
    } else if (c.direction[i] != 0 && way == c.direction[i]) {
        c.anchor[i] = value;
        c.anchorRed[i] = isRed;
    }
}

// The most pixels in any field-sized window that changed in `way` recently and since the area's
// last change.
int64_t MostInAField(const FlashAnalysis& a, const FlashChannel& c, int8_t way, int64_t since) {
    const int32_t w = a.width, h = a.height;
    std::vector<int64_t> sum(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const int64_t hit = c.direction[i] == way && c.changedAt[i] > since;
            sum[(y + 1) * (w + 1) + x + 1] =
                hit + sum[y * (w + 1) + x + 1] + sum[(y + 1) * (w + 1) + x] - sum[y * (w + 1) + x];
        }
    int64_t most = 0;
    for (int32_t y = 0; y + a.fieldHeight <= h; ++y)
        for (int32_t x = 0; x + a.fieldWidth <= w; ++x) {
            const int32_t x1 = x + a.fieldWidth, y1 = y + a.fieldHeight;
            most = std::max(most, sum[y1 * (w + 1) + x1] - sum[y * (w + 1) + x1] -
                                      sum[y1 * (w + 1) + x] + sum[y * (w + 1) + x]);
        }
    return most;
}

void FollowArea(const FlashAnalysis& a, FlashChannel& c, int32_t t) {
    const int64_t gather = flashGatherMs / 15;
    const int64_t since = std::max(c.areaChangedAt, a.frames - 1 - gather);
    const int64_t needed = (static_cast<int64_t>(a.fieldWidth) * a.fieldHeight + 3) / 4;
    int8_t best = 0;
    int64_t bestCount = 0;
    for (int8_t way : {int8_t{1}, int8_t{-1}}) {
        if (way == c.areaDirection)
            continue;
        const int64_t count = MostInAField(a, c, way, since);
        if (count >= needed && count > bestCount) {
            best = way;
            bestCount = count;
        }
    }
    if (best == 0)
        return;
    c.areaDirection = best;
    c.areaChangedAt = a.frames - 1;
    c.transitions.push_back(t);
}

void PrintSummary(FILE* out, const char* kind, const std::vector<int32_t>& transitions,
                  int32_t lastMs) {
    const std::vector<double> perSecond = FlashesPerSecond(transitions, lastMs);
    const auto over = std::count_if(perSecond.begin(), perSecond.end(),
                                    [](double flashes) { return flashes > 3; });
    std::fprintf(out,
                 "%s flashes: %zu changes; seconds over three flashes: %zu; most in any "
                 "one-second period: %.1f\n",
                 kind, transitions.size(), static_cast<size_t>(over),
                 MostFlashesInASecond(transitions));
}

} // namespace

void StartFlashAnalysis(FlashAnalysis& analysis, int32_t width, int32_t height) {
    FillLinearTable();
    analysis = FlashAnalysis{};
    analysis.width = width;
    analysis.height = height;
    analysis.fieldWidth = std::max(1, static_cast<int32_t>(std::lround(width * 341.0 / 1024)));
    analysis.fieldHeight = std::max(1, static_cast<int32_t>(std::lround(height * 256.0 / 768)));
    const size_t pixels = static_cast<size_t>(width) * height;
    StartChannel(analysis.general, pixels);
    StartChannel(analysis.red, pixels);
}

void AddFlashFrame(FlashAnalysis& a, const uint8_t* rgb, int32_t t) {
    const size_t pixels = static_cast<size_t>(a.width) * a.height;
    const bool first = a.frames == 0;
    const int64_t frame = a.frames++;
    if (first)
        a.firstMs = t;
    a.lastMs = t;
    const auto darkerBelow = [](float from, float to, bool, bool) {
        return std::min(from, to) < 0.8f;
    };
    const auto eitherRed = [](float, float, bool fromRed, bool toRed) { return fromRed || toRed; };
    for (size_t i = 0; i < pixels; ++i) {
        const float r = linearTable[rgb[3 * i]], g = linearTable[rgb[3 * i + 1]],
                    b = linearTable[rgb[3 * i + 2]];
        const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float redness = std::max(0.0f, (r - g - b) * 320);
        const bool saturated = r + g + b > 0 && r >= 0.8f * (r + g + b);
        if (first) {
            a.general.anchor[i] = luminance;
            a.red.anchor[i] = redness;
            a.red.anchorRed[i] = saturated;
            continue;
        }
        FollowPixel(a.general, i, luminance, false, 0.1f, frame, darkerBelow);
        FollowPixel(a.red, i, redness, saturated, 20.0f, frame, eitherRed);
    }
    if (first)
        return;
    FollowArea(a, a.general, t);
    FollowArea(a, a.red, t);
}

std::vector<double> FlashesPerSecond(const std::vector<int32_t>& transitions, int32_t lastMs) {
    std::vector<double> perSecond(static_cast<size_t>(std::max(0, lastMs) / 1000 + 1), 0);
    for (int32_t t : transitions)
        if (t >= 0 && t / 1000 < static_cast<int32_t>(perSecond.size()))
            perSecond[t / 1000] += 0.5;
    return perSecond;
}

double MostFlashesInASecond(const std::vector<int32_t>& transitions) {
    size_t most = 0, begin = 0;
    for (size_t end = 0; end < transitions.size(); ++end) {
        while (transitions[end] - transitions[begin] >= 1000)
            ++begin;
        most = std::max(most, end - begin + 1);
    }
    return most / 2.0;
}

void PrintFlashes(FILE* out, const FlashAnalysis& a) {
    std::fprintf(out,
                 "Flashes of %lld frames at %dx%d, %.3f s to %.3f s, viewed at 1024 x 768 "
                 "(10-degree field %d x %d pixels here)\n\n",
                 static_cast<long long>(a.frames), a.width, a.height, a.firstMs / 1000.0,
                 a.lastMs / 1000.0, a.fieldWidth, a.fieldHeight);
    const std::vector<double> general = FlashesPerSecond(a.general.transitions, a.lastMs);
    const std::vector<double> red = FlashesPerSecond(a.red.transitions, a.lastMs);
    std::fprintf(out, "| second | general | red |\n|---:|---:|---:|\n");
    for (size_t s = 0; s < general.size(); ++s)
        if (general[s] > 0 || red[s] > 0)
            std::fprintf(out, "| %zu | %.1f | %.1f |\n", s, general[s], red[s]);
    std::fprintf(out, "\n");
    PrintSummary(out, "General", a.general.transitions, a.lastMs);
    PrintSummary(out, "Red", a.red.transitions, a.lastMs);
}
