// Written by `ostrel-capture --size 160x120 --flashes --dim-table ../shell/DimSpans.cpp`: the spans of the show
// the "Dim flashing lights" option darkens. Do not edit by hand.
#include "shell/DimFlashes.h"

const DimSpan dimSpans[] = {
    {31000, 42999, 0.41f},
    {87000, 90999, 0.47f},
    {99000, 101999, 0.49f},
    {105000, 108999, 0.41f},
    {182000, 186999, 0.44f},
    {201000, 207999, 0.32f},
    {237000, 238999, 0.52f},
    {247000, 248999, 0.43f},
    {251000, 264999, 0.29f},
    {267000, 268999, 0.29f},
    {271000, 286999, 0.29f},
    {289000, 291999, 0.29f},
};
const int32_t dimSpanCount = 12;
