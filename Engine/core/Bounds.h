// World-space axis-aligned boxes of model-space boxes, for frustum culling
// and bounds drawing.
//
// The core knows neither meshes nor transforms, so CalculateWorldAabb takes
// their parts: the model box (centre and full size, as a mesh's bounds hold
// them) and the transform's rotation matrix, scale and position. Callers with
// a zel::MeshBounds and a zel::Transform pass bounds.centre/size and
// transform.rotationMatrix/scale/position.
#pragma once

#include "Engine/core/Matrix.h"
#include "Engine/core/Vector.h"

namespace zel {

// Eight box corners as structure-of-arrays (all x, then all y, then all z),
// so the eight are transformed together with 8-wide vector arithmetic.
struct BoxCorners {
  alignas(32) float x[8];
  alignas(32) float y[8];
  alignas(32) float z[8];
};

// Multiplies every corner in place by the linear part of m; the translation
// is not applied.
void TransformBoxCorners(const Matrix3x4& m, BoxCorners& corners);

// The world box (centre and full size) enclosing the model box under the
// rotation, the absolute scale (negative scales give the same box) and the
// position. The size never falls below 0.
void CalculateWorldAabb(const Vector3& boundsCentre, const Vector3& boundsSize, const Matrix3x4& rotationMatrix,
                        const Vector3& scale, const Vector3& position, Vector3& outCentre, Vector3& outSize);

} // namespace zel
