// Quaternion operations delegated to GLM. GLM's quaternion stores x, y, z, w
// like ours, but its constructor takes w first: ToGlm/FromGlm copy by name.
#include "Engine/core/Quaternion.h"

#include "Engine/core/Matrix.h"
#include "Engine/platform/Numbers.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>

namespace zel {

namespace {
// GLM's constructor takes w first, so the fields are passed by name in that order.
glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
Quaternion FromGlm(const glm::quat& q) { return Quaternion::FromComponents(q.x, q.y, q.z, q.w); }
Vector3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// GLM's vector constructor reads the three values as Euler angles in radians.
Quaternion FromEulerRadians(float x, float y, float z) { return FromGlm(glm::quat(glm::vec3(x, y, z))); }
} // namespace

// Degrees become radians here, so every caller passes degrees.
Quaternion::Quaternion(float eulerX, float eulerY, float eulerZ)
    : Quaternion(FromEulerRadians(eulerX * degToRad, eulerY * degToRad, eulerZ * degToRad)) {}

Quaternion::Quaternion(const Vector3& eulerDegrees) : Quaternion(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z) {}

Quaternion::Quaternion(const Matrix4x4& m) {
  // make_mat4 reads the 16 floats in column-major order, and only the upper-left 3x3 goes into
  // quat_cast.
  glm::mat4 g = glm::make_mat4(m.m);
  *this = FromGlm(glm::quat_cast(glm::mat3(g)));
}

// The product is Y·X·Z, so Z is applied first, then X, then Y, unlike the constructors.
Quaternion Quaternion::FromEuler(const Vector3& e) {
  Quaternion qY(0.0f, e.y, 0.0f);
  Quaternion qX(e.x, 0.0f, 0.0f);
  Quaternion qZ(0.0f, 0.0f, e.z);
  return (qY * qX) * qZ;
}

Quaternion Quaternion::Product(const Quaternion& a, const Quaternion& b) {
  // glm::normalize gives the identity for a length of 0 or less.
  return FromGlm(glm::normalize(ToGlm(a) * ToGlm(b)));
}

// GLM returns pitch, yaw and roll in radians, which are scaled to degrees here.
Vector3 Quaternion::ToEulerDegrees() const { return FromGlm(glm::eulerAngles(ToGlm(*this))) * radToDeg; }

Vector3 Quaternion::Rotate(const Vector3& v) const { return FromGlm(ToGlm(*this) * glm::vec3(v.x, v.y, v.z)); }
Vector3 Quaternion::GetRight() const { return Rotate({1.0f, 0.0f, 0.0f}); }
Vector3 Quaternion::GetUp() const { return Rotate({0.0f, 1.0f, 0.0f}); }
// Forward is −Z, so the identity gives (0, 0, −1).
Vector3 Quaternion::GetForward() const { return Rotate({0.0f, 0.0f, -1.0f}); }

Matrix4x4 Quaternion::ToMatrix4() const {
  glm::mat4 g = glm::mat4_cast(ToGlm(*this));
  Matrix4x4 out;
  // The bytes are copied unchanged, so out.m receives GLM's column-major layout.
  std::memcpy(out.m, glm::value_ptr(g), sizeof(out.m));
  return out;
}

// The output puts w first, although the fields are stored x, y, z, w.
std::string Quaternion::ToString() const {
  auto f = [](float v) { return platform::FormatFixed(v, 6); };
  return "(" + f(w) + " , " + f(x) + " , " + f(y) + " , " + f(z) + ")";
}

} // namespace zel
