// The fuzz targets: each reads any bytes as its reader's untrusted input and aborts on anything
// that reader must never do. The clang fuzzers (LibFuzzerEntry.cpp) and the unit tests' replay of
// the kept corpus and regression cases (tests/FuzzReplayTest.cpp) run the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A ZRK file image in memory, through the decoder.
int FuzzZrkDecode(const uint8_t* data, size_t size);
// A ZRK file on disk, through DecodeImage as the program loads its pictures; the same answer as
// from memory.
int FuzzZrkFile(const uint8_t* data, size_t size);
// The codec's integer arithmetic against the x87 unit (x86-64 only).
int FuzzZrkArithmetic(const uint8_t* data, size_t size);
// An MP3 file's length from its frame headers.
int FuzzMp3Length(const uint8_t* data, size_t size);
// A PNG, PGM or PPM file as the zrk tool reads it.
int FuzzPictureFiles(const uint8_t* data, size_t size);

// Writes the bytes to this process's own scratch file (removed at exit) and returns its path.
const std::string& FuzzInputFile(const uint8_t* data, size_t size);
// Says what went wrong and aborts, so that the fuzzer keeps the input.
[[noreturn]] void FuzzFault(const char* what);
