// Written by `ostrel-capture --size 160x120 --flashes --dim-table shell/DimSpans.cpp`: the
// spans of the show the "Dim flashing lights" option darkens. Do not edit by hand.
#include "shell/DimFlashes.h"

const DimSpan dimSpans[] = {
    {0, -1, 1.0f},
};
const int32_t dimSpanCount = 0;
