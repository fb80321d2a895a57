// The codec's arithmetic: every stored value is one expression whose operations round to a
// 64-bit mantissa, nearest even, then is rounded to double once. Two backends give the same
// bits: the x87 unit where long double is that type (codec/ZrkHardware.h), and an integer
// emulation (codec/ZrkPortable.h) for targets without it (WebAssembly, ARM) or when
// OSTREL_CODEC_PORTABLE asks for it. The build uses ZrkArithmetic.
#pragma once

#include "codec/ZrkHardware.h"
#include "codec/ZrkPortable.h"

#include <cfloat>
#include <limits>

#if !defined(OSTREL_CODEC_PORTABLE)
#if LDBL_MANT_DIG == 64
#define OSTREL_CODEC_PORTABLE 0
#else
#define OSTREL_CODEC_PORTABLE 1
#endif
#endif

#if OSTREL_CODEC_PORTABLE
using ZrkArithmetic = ZrkPortableArithmetic;
#else
static_assert(std::numeric_limits<long double>::digits == 64,
              "the codec needs a 64-bit-mantissa long double or OSTREL_CODEC_PORTABLE");
using ZrkArithmetic = ZrkHardwareArithmetic;
#endif
