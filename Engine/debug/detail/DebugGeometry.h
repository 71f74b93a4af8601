// The geometry of the debug drawing, apart from the drawing record: wire
// spheres, mesh wireframes and the screen placement of debug text.
//
// Known limits: plain arithmetic on the caller's arrays; nothing is checked
// beyond what each function says.
#pragma once

#include "Engine/core/Matrix.h"
#include "Engine/core/Vector.h"
#include "Engine/debug/DebugDraw.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zel::Debug::detail {

inline constexpr int sphereSegments = 50;
inline constexpr float sphereOutlineAlpha = 0.3f;

// Appends four circles of 50 segments (around X, around Y, around Z, then
// the outline facing the viewer at 0.3 times the colour's alpha; without a
// viewer the outline lies in the XY plane): 400 vertices, each with its own index.
void AppendSphere(std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices, const Vector3& center,
                  float radius, const Vector4& color, const std::optional<Vector3>& viewer);

// Translation, rotation (Euler degrees) and scale composed into one matrix.
Matrix3x4 WireframeMatrix(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees);

// Appends the positions (transformed unless m is the identity) in the colour;
// then, when the index count is a multiple of 3, each triangle's three edges
// as line pairs (a triangle naming a position past the list is left out),
// and true. False, with the vertices appended and no index,
// when it is not.
bool AppendWireframe(std::vector<LineVertex>& vertices, std::vector<uint32_t>& indices,
                     const std::vector<Vector3>& positions, const std::vector<uint32_t>& meshIndices,
                     const Matrix3x4& m, const Vector4& color);

// Moves laid-out text vertices to the screen point s (WorldToScreen of the
// main camera: x, y, z after the perspective division, w before it) for a
// debug camera of the given resolution and the UI reference height. A point
// behind the camera (w < 0) goes 9999 units to the right, off screen.
void PlaceText(std::vector<FontVertex>& vertices, Vector4 s, const Vector2& resolution, float referenceHeight);

} // namespace zel::Debug::detail
