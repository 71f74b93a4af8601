// The debug drawing record, its drawing calls and frame hooks (see DebugDraw.h).
#include "Engine/debug/DebugDraw.h"

#include "Engine/assets/Font.h"
#include "Engine/core/DebugShapes.h"
#include "Engine/core/Log.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Strings.h"
#include "Engine/debug/Debug.h"
#include "Engine/debug/Messages.h"
#include "Engine/debug/detail/DebugGeometry.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/MeshBounds.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform3D.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/frame/Render.h"

#include <limits>
#include <optional>

namespace zel::Debug {

namespace msg = messages::debug;

sptr<Drawing*> drawing;

namespace {
// The unit wire cube: eight corners and the twelve edges as line pairs.
const Vector3 cubeCorners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
const uint32_t cubeEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 3, 7, 1, 5, 2, 6};

sptr<Material*> NewMaterial(const char* pipeline) { return sptr<Material*>(new Material(GetPipeline(pipeline))); }

// Fills the mesh from the queue, or empties it; applied without bounds.
template <typename V>
void Upload(Mesh& mesh, const std::vector<V>& vertices, const std::vector<uint32_t>& indices,
            const VertexStructure& layout) {
  if (vertices.empty()) {
    mesh.Clear();
  } else {
    mesh.SetVertices(static_cast<const void*>(vertices.data()), static_cast<int>(vertices.size()), layout);
    mesh.SetIndices(indices.data(), static_cast<unsigned>(indices.size()));
  }
  mesh.Apply(false);
}

VK_Render::DebugDrawings CurrentDrawings() {
  VK_Render::DebugDrawings out;
  if (drawing == nullptr) return out;
  out.lines = drawing->lineRenderer.Get();
  out.cubes = drawing->cubeRenderer.Get();
  out.text = drawing->textRenderer.Get();
  return out;
}

std::optional<Vector3> MainCameraPosition() {
  if (Zel::mainCamera == nullptr) return std::nullopt;
  return Zel::mainCamera->transform->GetPosition();
}
} // namespace

Drawing::Drawing() {
  Scene* previousScene = Zel::GetBoundScene();
  Zel::BindScene(DebugScene);
  lineObject = Object3D::Create("unnamed object");
  lineObject->renderLayers = 0; // drawn by the main camera's passes alone
  lineRenderer = lineObject->AddComponent<Renderer3D>();

  sptr<Canvas*> previousCanvas = Zel::GetBoundCanvas();
  Zel::BindCanvas(debugCamera->GetCanvas());
  textObject = Object2D::Create("unnamed object");
  textObject->renderLayers = 0;
  Transform2D& t = textObject->transform2D;
  t.SetScale2D(1920.0f / 1080.0f, 1);
  t.SetPosition2D(0, 0.5f, 0);
  t.SetAxisFlags(true, true);
  textRenderer = textObject->AddRenderer2D();
  sptr<Material*> textMaterial = NewMaterial("font");
  if (debugFont != nullptr) textMaterial->SetTexture("mainTex", debugFont->atlas, true);
  textRenderer->SetMaterial(textMaterial);
  sptr<Mesh*> textMesh(new Mesh());
  textMesh->SetKeepDataInSystemMemory(true);
  textRenderer->SetMesh(textMesh);

  sptr<Mesh*> lineMesh(new Mesh());
  lineMesh->SetKeepDataInSystemMemory(false);
  lineRenderer->SetMesh(lineMesh);
  lineRenderer->SetMaterial(NewMaterial(".engine/debugLine"));

  sptr<Material*> cubeMaterial = NewMaterial(".engine/debugLine_instanced");
  sptr<Mesh*> cube(new Mesh());
  cube->SetVertices(static_cast<const void*>(cubeCorners), 8, VertexStructure(12, POSITION_0));
  cube->SetIndices(cubeEdges, 24u);
  cube->Apply(true);
  cubeRenderer = InstanceRenderer::Create(cube, cubeMaterial, false);
  cubeRenderer->renderLayers = 0;
  cubeRenderer->AddInstancedArrayBuffer("instance_colors");

  Zel::BindCanvas(previousCanvas);
  Zel::BindScene(previousScene);
}

Drawing::~Drawing() {
  // The objects take their renderers with them. Each may be gone already:
  // the debug scene is destroyed before the debug module shuts down.
  lineObject.Delete();
  cubeRenderer.Delete();
  textObject.Delete();
}

void Drawing::ClearInstances() {
  if (cubeRenderer != nullptr) cubeRenderer->ClearInstances();
}

Drawing* EnsureDrawing() {
  if (drawing == nullptr) {
    if (DebugScene == nullptr || debugCamera == nullptr) return nullptr;
    drawing = sptr<Drawing*>(new Drawing());
  }
  return drawing.Get();
}

Vector4 GetColor() {
  Drawing* d = EnsureDrawing();
  return d ? d->color : Vector4{1, 1, 1, 1};
}

void SetColor(const Vector4& color) {
  if (Drawing* d = EnsureDrawing()) d->color = color;
}

void SetColor(float r, float g, float b, float a) { SetColor(Vector4{r, g, b, a}); }

void DrawLine(const Vector3& a, const Vector3& b) {
  Drawing* d = EnsureDrawing();
  if (d == nullptr) return;
  d->lineVertices.push_back({a, d->color});
  d->lineVertices.push_back({b, d->color});
  const auto n = static_cast<uint32_t>(d->lineVertices.size());
  d->lineIndices.push_back(n - 2);
  d->lineIndices.push_back(n - 1);
}

void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
  DrawLine(Vector3(x1, y1, z1), Vector3(x2, y2, z2));
}

void DrawSphere(const Vector3& center, float radius) {
  Drawing* d = EnsureDrawing();
  if (d == nullptr) return;
  detail::AppendSphere(d->lineVertices, d->lineIndices, center, radius, d->color, MainCameraPosition());
}

void DrawMesh(sptr<Mesh*> mesh, const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees) {
  Drawing* d = EnsureDrawing();
  if (d == nullptr || mesh == nullptr) return;
  if (!mesh->KeepsDataInSystemMemory() || mesh->GetVertexData() == nullptr) {
    PrintError(msg::drawMeshWithoutData);
    return;
  }
  const std::vector<Vector3> positions = mesh->GetAttribute<POSITION_0>();
  const unsigned int* data = mesh->GetIndexData();
  const std::vector<uint32_t> indices = data ? std::vector<uint32_t>(data, data + mesh->GetIndexCount())
                                             : std::vector<uint32_t>();
  const Matrix3x4 m = detail::WireframeMatrix(position, scale, eulerDegrees);
  if (!detail::AppendWireframe(d->lineVertices, d->lineIndices, positions, indices, m, d->color))
    FatalError(msg::drawMeshIndicesNotTriangles);
}

void DrawText(const std::string& text, const Vector3& position, float size) {
  if (Zel::mainCamera == nullptr) return;
  Drawing* d = EnsureDrawing();
  if (d == nullptr || debugFont == nullptr) return;
  PrintWarning(msg::drawTextBroken);
  const float scale = static_cast<float>(static_cast<double>(size) * 0.2);
  const TextGeometry layout = LayoutText(ColorTag(d->color) + text, *debugFont, scale, true, 1, 2);
  std::vector<FontVertex> vertices(layout.Vertices(), layout.Vertices() + layout.vertexCount);
  detail::PlaceText(vertices, Zel::mainCamera->WorldToScreen(position), debugCamera->GetResolution(),
                    uiReferenceHeight);
  const auto base = static_cast<uint32_t>(d->textVertices.size());
  for (unsigned i = 0; i < layout.indexCount; ++i) d->textIndices.push_back(layout.indices[i] + base);
  d->textVertices.insert(d->textVertices.end(), vertices.begin(), vertices.end());
}

void DrawCube(const Vector3& position, const Vector3& scale, const Vector3& eulerDegrees) {
  Drawing* d = EnsureDrawing();
  if (d == nullptr || d->cubeRenderer == nullptr) return;
  InstanceRenderer::Instance instance(position);
  instance.SetScale(scale);
  instance.SetRotation(Quaternion(eulerDegrees));
  const int index = d->cubeRenderer->AddInstance(instance);
  if (index < 0) return;
  d->cubeRenderer->GetInstancedArrayBuffer("instance_colors").Set(static_cast<unsigned>(index), d->color);
}

void DrawBoundsBox(const Transform3D& transform, const MeshBounds& bounds) {
  ShapeBoundsBox(transform.GetPosition() + bounds.center, bounds.size * transform.GetScale());
}

void DrawBoundsSphere(const Transform3D& transform, const MeshBounds& bounds) {
  ShapeBoundsSphere(transform.GetPosition() + bounds.center, bounds.size, bounds.radius);
}

void DrawPoint(const Vector3& /*position*/) {
  EnsureDrawing();
  FatalError(msg::drawingNotImplemented);
}

void UpdateDrawing() {
  Drawing* d = drawing.Get();
  if (d == nullptr) return;
  if (d->lineRenderer != nullptr && d->lineRenderer->mesh != nullptr)
    Upload(*d->lineRenderer->mesh, d->lineVertices, d->lineIndices, d->lineLayout);
  if (d->textRenderer != nullptr && d->textRenderer->mesh != nullptr)
    Upload(*d->textRenderer->mesh, d->textVertices, d->textIndices, FontVertexStructure);
  d->color = Vector4{1, 1, 1, 1};
  d->lineVertices.clear();
  d->lineIndices.clear();
  d->textVertices.clear();
  d->textIndices.clear();
}

void EndDrawingFrame() {
  if (Drawing* d = drawing.Get()) {
    d->EndFrame();
    d->ClearInstances();
  }
}

void InstallDrawing() {
  VK_Render::SetDebugDrawingsSource(CurrentDrawings);
  ShapeFunctions shapes;
  shapes.getColor = GetColor;
  shapes.setColor = [](const Vector4& c) { SetColor(c); };
  shapes.drawLine = [](const Vector3& a, const Vector3& b) { DrawLine(a, b); };
  shapes.drawCube = DrawCube;
  shapes.drawSphere = DrawSphere;
  InstallShapeFunctions(shapes);
}

void UninstallDrawing() {
  InstallShapeFunctions(ShapeFunctions{});
  VK_Render::SetDebugDrawingsSource(nullptr);
  drawing.Delete();
}

} // namespace zel::Debug
