// The rotation quaternion. Its trigonometry (Euler conversions, products,
// rotating a vector, matrix conversions) is GLM's; the four floats are
// stored x, y, z, w like GLM's quaternion, but GLM's constructor takes w
// first, so conversions copy the fields by name (Quaternion.cpp).
//
// Euler angles are in degrees at every interface. Two Euler conversions
// exist and differ when more than one axis turns: the constructors apply X,
// then Y, then Z (GLM's convention); FromEuler applies Z, then X, then Y.
#pragma once

#include "Engine/core/Vector.h"

#include <string>

namespace zel {

class Matrix4x4;

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  // The identity (0, 0, 0, 1).
  constexpr Quaternion() = default;
  // Euler angles in degrees: X applied first, then Y, then Z.
  Quaternion(float eulerX, float eulerY, float eulerZ);
  explicit Quaternion(const Vector3& eulerDegrees);
  // The rotation held in the upper-left 3x3 of the matrix (read as a pure rotation).
  explicit Quaternion(const Matrix4x4& m);

  // The four stored values as they are (no normalisation).
  static constexpr Quaternion FromComponents(float x, float y, float z, float w) {
    Quaternion q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
  }

  // Euler angles in degrees, product Y·X·Z: Z applied first, then X, then Y.
  static Quaternion FromEuler(const Vector3& eulerDegrees);
  // The same, assigned to this quaternion.
  void SetFromEuler(const Vector3& eulerDegrees) { *this = FromEuler(eulerDegrees); }

  // a × b (b applied first), normalised; a zero-length result gives the identity.
  static Quaternion Product(const Quaternion& a, const Quaternion& b);
  Quaternion operator*(const Quaternion& b) const { return Product(*this, b); }
  constexpr bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

  // GLM's Euler angles (pitch, yaw, roll), in degrees.
  Vector3 ToEulerDegrees() const;
  // The rotation applied to (1, 0, 0), (0, 1, 0) and (0, 0, -1).
  Vector3 GetRight() const;
  Vector3 GetUp() const;
  Vector3 GetForward() const;
  // Rotation applied to any vector.
  Vector3 Rotate(const Vector3& v) const;
  // The rotation as a 4x4 matrix, fourth row and column (0, 0, 0, 1).
  Matrix4x4 ToMatrix4() const;
  // "(w , x , y , z)" with six decimals: w first.
  std::string ToString() const;
};

} // namespace zel
