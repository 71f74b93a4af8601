// Text forms and colour conversions of the vector types.
#include "Engine/core/Vector.h"

#include "Engine/platform/Numbers.h"

namespace zel {

namespace {
std::string Fixed(float v) { return platform::FormatFixed(v, 6); }
} // namespace

std::string Vector2::ToString() const { return "(" + Fixed(x) + ", " + Fixed(y) + ")"; }

std::string Vector3::ToString() const { return "(" + Fixed(x) + ", " + Fixed(y) + ", " + Fixed(z) + ")"; }

double LinearToSrgb(double c) {
  if (c <= 0.0031308) return 12.92 * c;
  return 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
}

double SrgbToLinear(double c) {
  if (c <= 0.04045) return c / 12.92;
  return std::pow((c + 0.055) / 1.055, 2.4);
}

Vector4 Vector4::ToLinearColor() const {
  return {static_cast<float>(SrgbToLinear(x)), static_cast<float>(SrgbToLinear(y)),
          static_cast<float>(SrgbToLinear(z)), w};
}

Vector3 Barycentric(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
  float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
  float u = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / det;
  float v = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / det;
  float w = 1.0f - u - v;
  return {u, v, w};
}

bool PointInTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
  Vector3 uvw = Barycentric(a, b, c, p);
  // Comparisons with NaN are false, so a NaN coordinate answers false.
  return uvw.x >= 0.0f && uvw.y >= 0.0f && uvw.z >= 0.0f;
}

} // namespace zel
