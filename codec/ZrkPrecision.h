// The x87 unit's precision control: the hardware arithmetic is right only while the unit rounds
// to a 64-bit mantissa. A runtime or a library that sets 53 bits (as some Windows runtimes do)
// would change every decoded picture without a sign, so decoding checks it first.
#pragma once

#include "codec/Zrk.h"

// Ok where the decoder does not use the x87 unit or the unit computes with 64 bits; otherwise
// Refused, with the precision found.
ZrkResult CheckArithmeticPrecision();
