// The GL calls a texture upload makes, as the recorder sees them, and their comparison.
#pragma once

#include "support/GlRecorder.h"

#include <string>
#include <vector>

struct ExpectedCall {
    std::string name;
    std::vector<double> args; // a pixel upload's pointer, its last argument, left out
};

// From glTexImage2D on: w x h pixels of `components` in `format`, mipmapped or not, repeating.
std::vector<ExpectedCall> UploadCalls(int w, int h, int components, GLenum format, bool mipmapped);

// The recorded calls from index `from` are the expected ones. Every pixel upload hands over a
// real buffer; when `pixels` is given, it holds exactly those bytes.
void ExpectCalls(const GlRecorder& rec, size_t from, const std::vector<ExpectedCall>& expected,
                 const std::vector<uint8_t>* pixels = nullptr);
