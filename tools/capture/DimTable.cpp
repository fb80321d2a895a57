#include "capture/DimTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Runs closer than this are one span: no brightening between two dimmed moments.
constexpr int32_t joinGapMs = 2000;
// Multiplying the sRGB values by f scales linear light by about f^2.2 (a little more than
// f^2.4 of the pure power, for the offset of the curve); the target is under 70 % of the limit.
constexpr double lightExponent = 2.2;
constexpr double generalTarget = 0.07, redTarget = 14;
constexpr float lowestLevel = 0.2f;

double LevelFor(double change, double target) {
    return change > target ? std::pow(target / change, 1 / lightExponent) : 1.0;
}

} // namespace

std::vector<DimSpan> MakeDimSpans(const FlashAnalysis& a) {
    std::vector<int32_t> over = SecondsOverThree(a.general, a.lastMs);
    const std::vector<int32_t> red = SecondsOverThree(a.red, a.lastMs);
    over.insert(over.end(), red.begin(), red.end());
    std::sort(over.begin(), over.end());
    over.erase(std::unique(over.begin(), over.end()), over.end());
    std::vector<DimSpan> spans;
    for (int32_t s : over) {
        const int32_t from = s * 1000, to = s * 1000 + 999;
        if (!spans.empty() && from - spans.back().toMs <= joinGapMs)
            spans.back().toMs = to;
        else
            spans.push_back({from, to, 1});
    }
    for (DimSpan& span : spans) {
        const double level =
            std::min(LevelFor(LargestChange(a.general, span.fromMs, span.toMs + 1), generalTarget),
                     LevelFor(LargestChange(a.red, span.fromMs, span.toMs + 1), redTarget));
        // Rounded down to hundredths, so the table reads plainly.
        span.level = std::max(lowestLevel, static_cast<float>(std::floor(level * 100) / 100));
    }
    return spans;
}

std::string DimSpansSource(const std::vector<DimSpan>& spans, const std::string& command) {
    std::string out = "// Written by `" + command +
                      "`: the spans of the show\n// the \"Dim flashing lights\" option darkens. "
                      "Do not edit by hand.\n#include \"shell/DimFlashes.h\"\n\n"
                      "const DimSpan dimSpans[] = {\n";
    char line[96];
    for (const DimSpan& s : spans) {
        std::snprintf(line, sizeof line, "    {%d, %d, %.2ff},\n", s.fromMs, s.toMs, s.level);
        out += line;
    }
    if (spans.empty())
        out += "    {0, -1, 1.0f},\n";
    std::snprintf(line, sizeof line, "};\nconst int32_t dimSpanCount = %zu;\n", spans.size());
    return out + line;
}
