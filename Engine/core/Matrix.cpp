// Matrix products, inverses and conversions. The inverses are GLM's cofactor
// inverse (determinant summed as (first + second) + (third + fourth)); the
// products sum in a fixed left-to-right order.
#include "Engine/core/Matrix.h"

#include "Engine/core/Log.h"
#include "Engine/core/Messages.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <cstring>

namespace zel {

MatrixMultiply4x4Routine matrixMultiply4x4 = &MatrixMultiply4x4Scalar;
MatrixMultiply3x4Routine matrixMultiply3x4 = &MatrixMultiply3x4Scalar;

namespace {
// Element (row, column) of each layout.
constexpr int At4(int r, int c) { return c * 4 + r; }
constexpr int At3(int r, int c) { return c * 3 + r; }

glm::mat4 ToGlm(const Matrix4x4& m) { return glm::make_mat4(m.m); }
Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 out;
  std::memcpy(out.m, glm::value_ptr(g), sizeof(out.m));
  return out;
}
} // namespace

void MatrixMultiply4x4Scalar(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b) {
  *out = Matrix4x4();
  const float* x = a->m;
  const float* y = b->m;
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const int r = i / 4, c = i % 4;
    out->m[At4(r, c)] = ((x[At4(r, 0)] * y[At4(0, c)] + x[At4(r, 1)] * y[At4(1, c)]) + x[At4(r, 2)] * y[At4(2, c)]) +
                        x[At4(r, 3)] * y[At4(3, c)];
  }
}

void MatrixMultiply3x4Scalar(Matrix3x4* out, const Matrix3x4* a, const Matrix3x4* b) {
  *out = Matrix3x4();
  const float* x = a->m;
  const float* y = b->m;
#pragma GCC unroll 3
  for (int r = 0; r < 3; ++r) {
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
      out->m[At3(r, c)] = (x[At3(r, 0)] * y[At3(0, c)] + x[At3(r, 1)] * y[At3(1, c)]) + x[At3(r, 2)] * y[At3(2, c)];
    out->m[At3(r, 3)] =
        ((x[At3(r, 0)] * y[At3(0, 3)] + x[At3(r, 1)] * y[At3(1, 3)]) + x[At3(r, 2)] * y[At3(2, 3)]) + x[At3(r, 3)];
  }
}

Matrix3x4::Matrix3x4(const Matrix4x4& m4) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m[At3(r, c)] = m4.m[At4(r, c)];
}

Matrix3x4 Matrix3x4::operator*(const Matrix3x4& b) const {
  Matrix3x4 out;
  matrixMultiply3x4(&out, this, &b);
  return out;
}

Matrix4x4 Matrix3x4::ToMatrix4x4() const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) out.m[At4(r, c)] = m[At3(r, c)];
  out.m[15] = 1.0f;
  return out;
}

Matrix3x4 Matrix3x4::Compose(const Vector3& translation, const Matrix3x4& r, const Vector3& scale) {
  Matrix3x4 t = Identity();
  t[9] = translation.x;
  t[10] = translation.y;
  t[11] = translation.z;
  Matrix3x4 s = Identity();
  s[0] = scale.x;
  s[4] = scale.y;
  s[8] = scale.z;
  return Compose(t, r, s);
}

Matrix3x4 Matrix3x4::Compose(const Matrix3x4& t, const Matrix3x4& r, const Matrix3x4& s) {
  Matrix3x4 out;
  for (int row = 0; row < 3; ++row) {
    const float tDiag = t.m[At3(row, row)];
    for (int c = 0; c < 3; ++c) out.m[At3(row, c)] = (tDiag * r.m[At3(row, c)]) * s.m[At3(c, c)];
    out.m[At3(row, 3)] = tDiag * r.m[At3(row, 3)] + t.m[At3(row, 3)];
  }
  return out;
}

Matrix3x4 Matrix3x4::Inverse() const {
  // The implicit fourth row (0, 0, 0, 1) enters the cofactors as constants;
  // the inverse of an affine matrix keeps that row, so only the upper three
  // rows are kept.
  return Matrix3x4(ToMatrix4x4().Inverse());
}

Matrix3x4 Matrix3x4::ScaleColumns(const Matrix3x4& src, const Vector3& s) {
  Matrix3x4 out = src;
  const float factor[3] = {s.x, s.y, s.z};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out.m[At3(r, c)] *= factor[c];
  return out;
}

float& Matrix4x4::operator()(uint8_t column, uint8_t row) {
  const uint16_t index = static_cast<uint16_t>(column * 4 + row);
  if (index > 15) FatalError(messages::core::matrixIndexOutOfRange);
  return m[index];
}

const float& Matrix4x4::operator()(uint8_t column, uint8_t row) const {
  return const_cast<Matrix4x4&>(*this)(column, row);
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
  Matrix4x4 out;
  matrixMultiply4x4(&out, this, &b);
  return out;
}

Matrix4x4 Matrix4x4::Inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }

} // namespace zel
