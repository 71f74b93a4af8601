// The two matrix types of every placement in the engine.
//
// Matrix3x4: twelve floats, four columns of three (element i is row i % 3 of
// column i / 3); columns 0-2 are the linear part, column 3 the translation,
// and the fourth row is implicitly (0, 0, 0, 1). Matrix4x4: sixteen floats,
// column-major (element i is row i % 4 of column i / 4), the layout of GLM
// and of a shader's mat4, so it is copied as sixteen floats in order.
//
// Both default constructors give all zeros; ask for the identity explicitly.
// Products go through the routine pointers matrixMultiply4x4/3x4 so that a
// processor-specific routine could be installed once at start-up; they start
// out as the scalar routines, which define the results. A product routine
// must not be given an output that aliases an input.
#pragma once

#include "Engine/core/Quaternion.h"
#include "Engine/core/Vector.h"

#include <cstdint>

namespace zel {

class Matrix4x4;

class Matrix3x4 {
public:
  float m[12] = {};

  constexpr Matrix3x4() = default;
  // The upper three rows of the 4x4's four columns.
  explicit Matrix3x4(const Matrix4x4& m4);
  // Linear columns c0, c1, c2 and the translation t.
  constexpr Matrix3x4(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& t)
      : m{c0.x, c0.y, c0.z, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, t.x, t.y, t.z} {}

  static constexpr Matrix3x4 Identity() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}; }

  // Flat index, no range test.
  constexpr float& operator[](int i) { return m[i]; }
  constexpr const float& operator[](int i) const { return m[i]; }

  // this·b (b applied first), through matrixMultiply3x4.
  Matrix3x4 operator*(const Matrix3x4& b) const;
  // The transformed point: linear part times p, plus the translation.
  constexpr Vector3 operator*(const Vector3& p) const {
    return {((m[0] * p.x + m[3] * p.y) + m[6] * p.z) + m[9], ((m[1] * p.x + m[4] * p.y) + m[7] * p.z) + m[10],
            ((m[2] * p.x + m[5] * p.y) + m[8] * p.z) + m[11]};
  }
  // Every element times s, the translation included.
  constexpr Matrix3x4 operator*(float s) const {
    Matrix3x4 r;
    for (int i = 0; i < 12; ++i) r.m[i] = m[i] * s;
    return r;
  }
  constexpr bool operator==(const Matrix3x4& o) const {
    for (int i = 0; i < 12; ++i)
      if (m[i] != o.m[i]) return false;
    return true;
  }

  // The four columns with the fourth row (0, 0, 0, 1).
  Matrix4x4 ToMatrix4x4() const;
  // t·r·s in one pass, reading only the diagonal and translation of t and
  // the diagonal of s.
  static Matrix3x4 Compose(const Matrix3x4& t, const Matrix3x4& r, const Matrix3x4& s);
  // The same from a translation vector, a rotation matrix and scale factors.
  static Matrix3x4 Compose(const Vector3& translation, const Matrix3x4& r, const Vector3& scale);
  // [L⁻¹ | −L⁻¹·t] by the cofactor formula; a singular matrix gives
  // infinite or NaN elements, without a message.
  Matrix3x4 Inverse() const;
  // m·Scale(s): column 0 times s.x, column 1 times s.y, column 2 times s.z.
  static Matrix3x4 ScaleColumns(const Matrix3x4& m, const Vector3& s);
};

class Matrix4x4 {
public:
  float m[16] = {};

  constexpr Matrix4x4() = default;
  // Values in memory order: the first four are column 0.
  constexpr Matrix4x4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                      float m9, float m10, float m11, float m12, float m13, float m14, float m15)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  static const Matrix4x4 zero;
  static const Matrix4x4 identity;

  // Flat index, no range test.
  constexpr float& operator[](int i) { return m[i]; }
  constexpr const float& operator[](int i) const { return m[i]; }
  // Element column·4 + row. Only the combined index is tested: above 15 is the
  // fatal error "Index out of range." ((0, 5) is accepted: column 1, row 1).
  float& operator()(uint8_t column, uint8_t row);
  const float& operator()(uint8_t column, uint8_t row) const;

  // this·b (b applied first), through matrixMultiply4x4.
  Matrix4x4 operator*(const Matrix4x4& b) const;
  constexpr Matrix4x4 operator*(float s) const {
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] * s;
    return r;
  }
  constexpr bool operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 16; ++i)
      if (m[i] != o.m[i]) return false;
    return true;
  }

  // GLM's cofactor inverse; no singular test.
  Matrix4x4 Inverse() const;
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using MatrixMultiply4x4Routine = void (*)(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b);
using MatrixMultiply3x4Routine = void (*)(Matrix3x4* out, const Matrix3x4* a, const Matrix3x4* b);

// out = a·b. Each routine first resets out to zeros and then writes it while
// still reading a and b: out must not alias either.
void MatrixMultiply4x4Scalar(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b);
void MatrixMultiply3x4Scalar(Matrix3x4* out, const Matrix3x4* a, const Matrix3x4* b);

// Start as the scalar routines; System_Init installs them again.
extern MatrixMultiply4x4Routine matrixMultiply4x4;
extern MatrixMultiply3x4Routine matrixMultiply3x4;

} // namespace zel
