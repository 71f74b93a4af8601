// The small value types every subsystem passes around: float vectors of two,
// three and four components (Vector4 doubles as the RGBA colour), integer
// vectors of two and three components, and the colour-channel conversions.
//
// Conventions: right-handed axes, forward (0, 0, -1), up (0, 1, 0), right
// (1, 0, 0). Arithmetic is written out with a fixed summation order; the
// build keeps -ffp-contract=off so no multiply-add is fused and results are
// the same on every machine. Default-constructed Vector2 and Vector3 are zero
// (nothing relies on it); Vector4 defaults to (0, 0, 0, 1).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zel {

class Vector3;
struct Vector3Int;

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr explicit Vector2(const Vector3& v);

  constexpr Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
  constexpr Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
  constexpr Vector2& operator+=(const Vector2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  constexpr Vector2& operator-=(const Vector2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  constexpr Vector2 operator*(const float& s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  // Exact comparison: a NaN component always differs.
  constexpr bool operator!=(const Vector2& v) const { return x != v.x || y != v.y; }
  constexpr bool operator==(const Vector2& v) const { return !(*this != v); }

  float Distance(const Vector2& v) const {
    float dx = x - v.x;
    float dy = y - v.y;
    return std::sqrt(dx * dx + dy * dy);
  }
  // "(x, y)" with six decimals, C locale.
  std::string ToString() const;
};

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  constexpr Vector4 operator+(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  constexpr Vector4 operator-(const Vector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
  constexpr Vector4 operator*(const Vector4& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }

  // The colour with red, green and blue taken from sRGB to linear; alpha kept.
  Vector4 ToLinearColor() const;
};

struct Vector2Int {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  constexpr Vector2Int operator+(const Vector2Int& v) const { return {x + v.x, y + v.y}; }
  constexpr bool operator==(const Vector2Int& v) const = default;
};

struct Vector3Int {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
  constexpr bool operator==(const Vector3Int& v) const = default;
};

class Vector3 {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}
  constexpr Vector3(const Vector3Int& v)
      : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}
  constexpr Vector3& operator=(const Vector4& v) { return *this = Vector3(v); }
  constexpr Vector3& operator=(const Vector3Int& v) { return *this = Vector3(v); }

  // Exact equality; a NaN component is never equal, not even to itself.
  constexpr bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }

  constexpr Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  constexpr Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  constexpr Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
  constexpr Vector3& operator+=(const Vector3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  constexpr Vector3& operator-=(const Vector3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  // With a Vector2: x and y change, z is kept.
  constexpr Vector3 operator+(const Vector2& v) const { return {x + v.x, y + v.y, z}; }
  constexpr Vector3 operator-(const Vector2& v) const { return {x - v.x, y - v.y, z}; }
  constexpr Vector3 operator*(const Vector2& v) const { return {x * v.x, y * v.y, z}; }
  constexpr Vector3 operator+(const Vector3Int& v) const {
    return {x + static_cast<float>(v.x), y + static_cast<float>(v.y), z + static_cast<float>(v.z)};
  }
  // Adds the scalar to every component.
  constexpr Vector3 operator+(float s) const { return {x + s, y + s, z + s}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }

  constexpr float Dot(const Vector3& v) const { return (x * v.x + y * v.y) + z * v.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // The sum of squares is formed in float, its square root taken in double.
  double Length() const { return std::sqrt(static_cast<double>((x * x + y * y) + z * z)); }
  // (0, 0, 0) for a zero length; a NaN length gives NaN components.
  Vector3 Normalized() const {
    float len = static_cast<float>(Length());
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    float inv = 1.0f / len;
    return {static_cast<float>(static_cast<double>(x) * inv), static_cast<float>(static_cast<double>(y) * inv),
            static_cast<float>(static_cast<double>(z) * inv)};
  }
  float Distance(const Vector3& v) const {
    float dx = x - v.x;
    float dy = y - v.y;
    float dz = z - v.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
  }
  // Component-wise absolute value (sign bits cleared, NaNs included).
  static Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
  // "(x, y, z)" with six decimals, C locale.
  std::string ToString() const;
};

constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

inline constexpr Vector4 vector4Zero{0.0f, 0.0f, 0.0f, 0.0f};

// Three doubles: world positions that floats would round (the debug overlay
// watches them).
struct Vector3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
inline constexpr Vector3Int vector3IntZero{0, 0, 0};

// Degrees to radians and back; the second constant is one float step below
// 180/pi and is kept as written so angles round-trip as the engine always had.
inline constexpr float degToRad = 0.017453292f;
inline constexpr float radToDeg = 57.295776f;

// One colour channel, linear to sRGB and sRGB to linear, in double precision.
// A NaN takes the power branch of each.
double LinearToSrgb(double c);
double SrgbToLinear(double c);

// p inside the triangle a, b, c (edges included). No guard for a degenerate
// triangle: its coordinates are infinite or NaN and the answer is false.
bool PointInTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p);
// Barycentric coordinates (u, v, w) of p with respect to a, b, c.
Vector3 Barycentric(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p);

} // namespace zel
