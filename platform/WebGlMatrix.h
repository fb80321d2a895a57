// 4x4 matrices of the WebGL backend, column-major like OpenGL's, in float as the desktop
// drivers keep them.
#pragma once

inline constexpr double webGlPi = 3.14159265358979323846;

struct Matrix4 {
    float m[16];
};

Matrix4 IdentityMatrix();
// a * b, as glMultMatrix applies b to the current matrix a.
Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b);
// The matrix glTranslatef multiplies by, applied to `m`.
void TranslateMatrix(Matrix4& m, float x, float y, float z);
// The matrix glRotatef multiplies by (angle in degrees, any axis length), applied to `m`. An
// axis of no length leaves `m` as it is.
void RotateMatrix(Matrix4& m, float angle, float x, float y, float z);
// The perspective gluPerspective describes, computed in double like its parameters.
void PerspectiveMatrix(double out[16], double fovy, double aspect, double zNear, double zFar);
// a * b with b given in double, rounded to float first as glMultMatrixd does.
Matrix4 MultiplyByDoubles(const Matrix4& a, const double b[16]);
struct ClipPoint {
    float x, y, z, w;
};

// m * (x, y, z, 1), summed in double and rounded once. Inline: it runs for every vertex.
inline ClipPoint TransformPoint(const Matrix4& m, float x, float y, float z) {
    const auto row = [&](int r) {
        return static_cast<float>(static_cast<double>(m.m[r]) * x +
                                  static_cast<double>(m.m[4 + r]) * y +
                                  static_cast<double>(m.m[8 + r]) * z + m.m[12 + r]);
    };
    return {row(0), row(1), row(2), row(3)};
}
