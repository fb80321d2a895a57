// The multi-level 2-D Haar transform with the build's arithmetic (codec/ZrkSteps.h): every
// stored value is one expression evaluated with a 64-bit mantissa and rounded to double once;
// the files and pixels depend on that.
#include "codec/ZrkSteps.h"

#include <vector>

void InverseTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch) {
    zrk_steps::InverseTransformWith<ZrkArithmetic>(src, dst, w, h, stride, depth, scratch);
}

void InverseTransformToBytes(double* src, int W, int H, int depth, double* scratch, uint8_t* out,
                             int step, int offset) {
    zrk_steps::InverseTransformToBytes<ZrkArithmetic>(src, W, H, depth, scratch, out, step, offset);
}

void InverseTransform(double* src, double* dst, int w, int h, int stride, int rows, int depth) {
    (void)rows; // the temporary only needs the top level's w x h
    if (w < 2 || h < 2)
        return;
    std::vector<double> scratch(size_t(w) * size_t(h));
    InverseTransformWith(src, dst, w, h, stride, depth, scratch.data());
}

void ForwardTransformWith(double* src, double* dst, int w, int h, int stride, int depth,
                          double* scratch) {
    zrk_steps::ForwardTransformWith<ZrkArithmetic>(src, dst, w, h, stride, depth, scratch);
}

void ForwardTransform(double* src, double* dst, int w, int h, int stride, int rows, int depth) {
    (void)rows;
    if (w < 2 || h < 2)
        return;
    std::vector<double> scratch(size_t(w) * size_t(h));
    ForwardTransformWith(src, dst, w, h, stride, depth, scratch.data());
}
