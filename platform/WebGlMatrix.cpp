/*
 * Builds and combines the backend's 4x4 column-major matrices, where entry (row, col) sits at
 * m[col * 4 + row] and each new transform multiplies on the right, so the last one issued reaches
 * a vertex first.
 */
#include "platform/WebGlMatrix.h"

#include <cmath>

Matrix4 IdentityMatrix() {
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            r.m[col * 4 + row] = a.m[row] * b.m[col * 4] + a.m[4 + row] * b.m[col * 4 + 1] +
                                 a.m[8 + row] * b.m[col * 4 + 2] + a.m[12 + row] * b.m[col * 4 + 3];
    return r;
}

// Only the last column changes: the other products are with zeros.
void TranslateMatrix(Matrix4& m, float x, float y, float z) {
    // Working in place is sound because each row overwrites only its own last-column entry, which
    // no other row reads.
    for (int row = 0; row < 4; ++row)
        m.m[12 + row] = m.m[row] * x + m.m[4 + row] * y + m.m[8 + row] * z + m.m[12 + row];
}

void RotateMatrix(Matrix4& m, float angle, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis leaves the matrix unchanged; the negated test also catches NaN.
    if (!(length > 0))
        return;
    x /= length;
    y /= length;
    z /= length;
    const double radians = angle * (webGlPi / 180.0);
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    const float t = 1 - c;
    // Each source line is one column: 90 degrees about z gives (0, 1, 0, 0) first, turning +x to
    // +y.
    const Matrix4 r = {{t * x * x + c, t * x * y + z * s, t * x * z - y * s, 0, //
                        t * x * y - z * s, t * y * y + c, t * y * z + x * s, 0, //
                        t * x * z + y * s, t * y * z - x * s, t * z * z + c, 0, //
                        0, 0, 0, 1}};
    m = MultiplyMatrices(m, r);
}

void PerspectiveMatrix(double out[16], double fovy, double aspect, double zNear, double zFar) {
    // Dividing by 360 halves the angle as well as converting it: fovy 90 gives f = 1.
    const double f = 1 / std::tan(fovy * webGlPi / 360.0);
    const double depth = zNear - zFar;
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    out[0] = f / aspect;
    out[5] = f;
    out[10] = (zFar + zNear) / depth;
    // Makes w = -z; with zNear 1 and zFar 3, z = -1 lands at depth -1 and z = -3 at 3 / 3 = 1.
    out[11] = -1;
    out[14] = 2 * zFar * zNear / depth;
}

Matrix4 MultiplyByDoubles(const Matrix4& a, const double b[16]) {
    Matrix4 single;
    for (int i = 0; i < 16; ++i)
        single.m[i] = static_cast<float>(b[i]);
    return MultiplyMatrices(a, single);
}
