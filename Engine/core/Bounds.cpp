// World-space boxes of model-space boxes. The eight corners go through the
// linear part together, 8 floats per register (GCC vector extension: AVX
// where the build enables it, two SSE halves otherwise; same results).
#include "Engine/core/Bounds.h"

#include <cstring>

namespace zel {

namespace {
typedef float Float8 __attribute__((vector_size(32)));
} // namespace

void TransformBoxCorners(const Matrix3x4& m, BoxCorners& corners) {
  Float8 x, y, z;
  std::memcpy(&x, corners.x, sizeof(x));
  std::memcpy(&y, corners.y, sizeof(y));
  std::memcpy(&z, corners.z, sizeof(z));
  // One broadcast per matrix element: nine multiplications, six additions.
  const Float8 outX = (m[0] * x + m[3] * y) + m[6] * z;
  const Float8 outY = (m[1] * x + m[4] * y) + m[7] * z;
  const Float8 outZ = (m[2] * x + m[5] * y) + m[8] * z;
  std::memcpy(corners.x, &outX, sizeof(outX));
  std::memcpy(corners.y, &outY, sizeof(outY));
  std::memcpy(corners.z, &outZ, sizeof(outZ));
}

void CalculateWorldAabb(const Vector3& boundsCentre, const Vector3& boundsSize, const Matrix3x4& rotationMatrix,
                        const Vector3& scale, const Vector3& position, Vector3& outCentre, Vector3& outSize) {
  const Matrix3x4 m = Matrix3x4::ScaleColumns(rotationMatrix, Vector3::Abs(scale));
  const Vector3 worldCentre = m * boundsCentre + position;

  const Vector3 h = boundsSize * 0.5f;
  BoxCorners corners;
  for (int i = 0; i < 8; ++i) {
    corners.x[i] = (i & 4) ? h.x : -h.x;
    corners.y[i] = (i & 2) ? h.y : -h.y;
    corners.z[i] = (i & 1) ? h.z : -h.z;
  }
  TransformBoxCorners(m, corners);

  Vector3 extent(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 8; ++i) {
    if (corners.x[i] > extent.x) extent.x = corners.x[i];
    if (corners.y[i] > extent.y) extent.y = corners.y[i];
    if (corners.z[i] > extent.z) extent.z = corners.z[i];
  }
  extent *= 2.0f;
  outCentre = worldCentre;
  outSize = extent;
}

} // namespace zel
