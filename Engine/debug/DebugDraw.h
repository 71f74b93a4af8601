// Immediate-mode debug drawing: any code may, during a frame, ask for lines,
// wire spheres, mesh wireframes, wire cubes, bounds and text in world space,
// in a current colour. One frame's requests are gathered in the one
// zel::Debug::Drawing record and shown in that frame only, in the passes of
// Zel::mainCamera (after the scene's own draws); the colour returns to white
// every frame.
//
// The record is made by the first drawing or colour call and lives in the
// debug scene (Debug_Init must have run: before it and after Debug_Shutdown
// every call draws nothing and the colour reads as white). Lines and text are
// rebuilt into one mesh each by UpdateDrawing; cubes are instances of one
// shared 8-vertex wire cube with a per-instance colour, cleared at the
// present step.
//
// Known limits: main thread only. Lines and text asked for after
// UpdateDrawing show in the next frame. DrawText places its text at the main
// camera's screen position of the point and is only roughly right (it warns
// on every call).
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/render/TextLayout.h"
#include "Engine/vulkan/VertexStructure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class InstanceRenderer;
class Mesh;
class Object2D;
class Object3D;
class Renderer2D;
class Renderer3D;
class Transform3D;
struct MeshBounds;

namespace Debug {

#pragma pack(push, 1)
struct LineVertex {
  Vector3 position;
  Vector4 color;
};
#pragma pack(pop)
static_assert(sizeof(LineVertex) == 28, "the debug line pipeline expects a 28-byte vertex");

class Drawing {
public:
  // Made in the debug scene and on the debug camera's canvas; the bound
  // scene and canvas are restored.
  Drawing();
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // The present step's hooks: EndFrame does nothing; ClearInstances empties
  // the wire-cube renderer.
  void EndFrame() {}
  void ClearInstances();

  sptr<Renderer3D*> lineRenderer;
  sptr<Renderer2D*> textRenderer;
  std::vector<FontVertex> textVertices;
  std::vector<uint32_t> textIndices;
  sptr<InstanceRenderer*> cubeRenderer;
  sptr<Object3D*> lineObject;
  sptr<Object2D*> textObject;
  Vector4 color{1, 1, 1, 1};
  VertexStructure lineLayout{28, POSITION_0, COLOR_0};
  std::vector<LineVertex> lineVertices;
  std::vector<uint32_t> lineIndices;
};

// Empty until the first drawing or colour call; deleted by Debug_Shutdown.
extern sptr<Drawing*> drawing;

// The record, made when there is none; null while the debug scene does not
// exist (before Debug_Init, after Debug_Shutdown).
Drawing* EnsureDrawing();

Vector4 GetColor();
void SetColor(const Vector4& color);
void SetColor(float r, float g, float b, float a);

void DrawLine(const Vector3& a, const Vector3& b);
void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2);
// Four circles of 50 segments: around X, Y and Z, and an outline facing the
// main camera at 0.3 times the colour's alpha (in the XY plane without a main camera).
void DrawSphere(const Vector3& center, float radius);
// The wireframe of the mesh's triangles under translation, rotation (Euler
// degrees) and scale. The mesh must keep its data in system memory.
void DrawMesh(sptr<Mesh*> mesh, const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees);
void DrawText(const std::string& text, const Vector3& position, float size);
// One wire cube of edge lengths `scale`, centred at position, rotated by the Euler angles in degrees.
void DrawCube(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees);
// Magenta bounds under the transform's position and scale (the box is never
// rotated, the sphere's radius not scaled); zero-size bounds draw nothing.
void DrawBoundsBox(const Transform3D& transform, const MeshBounds& bounds);
void DrawBoundsSphere(const Transform3D& transform, const MeshBounds& bounds);
// A marker at a single point: not implemented. It makes the record and ends
// in the fatal error "not implemented"; nothing in the engine calls it.
[[noreturn]] void DrawPoint(const Vector3& position);

// Frame hooks (the frame loop): the frame's lines and text into their meshes
// and the colour back to white; then, at the present step, EndFrame and
// ClearInstances of the record.
void UpdateDrawing();
void EndDrawingFrame();

// Debug_Init and Debug_Shutdown: hand the drawing to the renderer and to the
// engine's lower folders (Engine/core/DebugShapes.h), and take it back.
void InstallDrawing();
void UninstallDrawing();

} // namespace Debug
} // namespace zel
