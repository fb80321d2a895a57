// The dimming table of the "Dim flashing lights" option, made from the flash analysis of the
// whole show: every run of seconds over three flashes (general or red), runs less than two
// seconds apart joined, darkened so far that the largest change any window made there falls
// under the thresholds with a margin.
#pragma once

#include "capture/Flashes.h"
#include "shell/DimFlashes.h"

#include <string>
#include <vector>

std::vector<DimSpan> MakeDimSpans(const FlashAnalysis& analysis);
// The table as the source file shell/DimSpans.cpp.
std::string DimSpansSource(const std::vector<DimSpan>& spans, const std::string& command);
