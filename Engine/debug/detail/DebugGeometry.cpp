// Wire spheres, wireframes and text placement of the debug drawing (see DebugGeometry.h).
#include "Engine/debug/detail/DebugGeometry.h"

#include "Engine/core/Quaternion.h"

#include <cmath>

namespace zel::Debug::detail {

namespace {
// The float nearest 2π, so that the angles in AppendCircle run through one full turn.
constexpr float twoPi = 6.2831855f;

// Each segment gets two vertices of its own, and none are shared. k is the vertex count before the
// push, so the indices point into the whole array. For example, with 400 vertices already present,
// the segment adds vertices 400 and 401 and indices 400, 401.
void AppendSegment(std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices, const Vector3& a,
                   const Vector3& b, const Vector4& color) {
  const auto k = static_cast<uint32_t>(vertices.size());
  vertices.push_back({a, color});
  vertices.push_back({b, color});
  indices.push_back(k);
  indices.push_back(k + 1);
}

// offset maps an angle in radians to a point's offset from center. Segment i runs from i/50·2π to
// (i+1)/50·2π; for i = 0 that is 0 to about 0.126 rad. Each circle therefore adds 100 vertices and
// 100 indices.
template <typename Offset>
void AppendCircle(std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices, const Vector3& center,
                  const Vector4& color, Offset offset) {
  for (int i = 0; i < sphereSegments; ++i) {
    const float a0 = static_cast<float>(i) / sphereSegments * twoPi;
    const float a1 = static_cast<float>(i + 1) / sphereSegments * twoPi;
    AppendSegment(vertices, indices, center + offset(a0), center + offset(a1), color);
  }
}

// The rotation that turns +Z onto d; the identity when d lies along Z or is zero.
Quaternion FacingRotation(const Vector3& d) {
  const Vector3 forward(0, 0, 1);
  const Vector3 cross = Vector3::Cross(forward, d);
  const double length = cross.Length();
  if (length == 0 || !std::isfinite(length)) return Quaternion();
  const Vector3 axis = cross * static_cast<float>(1.0 / length);
  const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, forward.Dot(d))));
  const float s = std::sin(angle * 0.5f);
  return Quaternion::FromComponents(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}
} // namespace

void AppendSphere(std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices, const Vector3& center,
                  float radius, const Vector4& color, const std::optional<Vector3>& viewer) {
  const float r = radius;
  // The three lambdas lie in the YZ, XZ and XY planes, which gives the circles around X, Y and Z.
  AppendCircle(vertices, indices, center, color,
               [r](float a) { return Vector3(0, r * std::sin(a), r * std::cos(a)); });
  AppendCircle(vertices, indices, center, color,
               [r](float a) { return Vector3(r * std::sin(a), 0, r * std::cos(a)); });
  AppendCircle(vertices, indices, center, color,
               [r](float a) { return Vector3(r * std::sin(a), r * std::cos(a), 0); });
  // The outline starts as the XY circle, whose normal is +Z. It is then turned so that its normal
  // points from the center toward the viewer.
  const Quaternion q = viewer ? FacingRotation((*viewer - center).Normalized()) : Quaternion();
  Vector4 outline = color;
  // Only alpha changes. For example, a colour with alpha 0.8 draws its outline at 0.24.
  outline.w *= sphereOutlineAlpha;
  AppendCircle(vertices, indices, center, outline,
               [r, &q](float a) { return q.Rotate(Vector3(r * std::sin(a), r * std::cos(a), 0)); });
}

Matrix3x4 WireframeMatrix(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees) {
  // The Euler quaternion goes through a 4×4 matrix to the 3×4 rotation that Compose takes.
  return Matrix3x4::Compose(position, Matrix3x4(Quaternion(eulerDegrees).ToMatrix4()), scale);
}

bool AppendWireframe(std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices,
                     const std::vector<Vector3>& positions, const std::vector<uint32_t>& meshIndices,
                     const Matrix3x4& m, const Vector4& color) {
  // Mesh indices count from the mesh's own first position. Adding base makes them name the
  // vertices appended below, after everything already in the shared array.
  const auto base = static_cast<uint32_t>(vertices.size());
  // The comparison is exact. Only an exact identity skips the per-vertex multiply.
  const bool identity = m == Matrix3x4::Identity();
  vertices.reserve(vertices.size() + positions.size());
  for (const Vector3& p : positions) vertices.push_back({identity ? p : m * p, color});
  // The vertices are appended before this check, so a rejected mesh still leaves them in the
  // array.
  if (meshIndices.size() % 3 != 0) return false;
  // Each triangle becomes three edges of two indices, which is two indices per mesh index.
  indices.reserve(indices.size() + 2 * meshIndices.size());
  for (size_t t = 0; t < meshIndices.size(); t += 3) {
    // A triangle naming a vertex the mesh does not have would send the GPU
    // past the line mesh's vertices: it is left out.
    if (meshIndices[t] >= positions.size() || meshIndices[t + 1] >= positions.size() ||
        meshIndices[t + 2] >= positions.size())
      continue;
    const uint32_t i0 = base + meshIndices[t], i1 = base + meshIndices[t + 1], i2 = base + meshIndices[t + 2];
    // For example, with base 10 and triangle (0, 1, 2), the edges are 10-11, 11-12 and 12-10. An
    // edge shared by two triangles is emitted twice.
    indices.insert(indices.end(), {i0, i1, i1, i2, i2, i0});
  }
  return true;
}

void PlaceText(std::vector<FontVertex>& vertices, Vector4 s, const Vector2& resolution, float referenceHeight) {
  // The shift is applied before scaling, so the vertex ends up 9999·ry/(2h) to the right.
  if (s.w < 0) s.x += 9999;
  const float rx = resolution.x, ry = resolution.y, h = referenceHeight;
  for (FontVertex& v : vertices) {
    // rx/h·0.5·(ry/rx) reduces to ry/(2h), and only the offset is scaled. For example, with ry =
    // 1080 and h = 1080, x moves by 0.5·s.x.
    v.position.x = v.position.x + s.x * (rx / h * 0.5f) * (ry / rx);
    // Here the vertex and the offset are scaled together by the same ry/(2h).
    v.position.y = (v.position.y + s.y) * (ry / h / 2);
    v.position.z = v.position.z + s.z;
  }
}

} // namespace zel::Debug::detail
