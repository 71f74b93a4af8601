// The room plane's colouring kept between the frames that change it; see RoomColouring.h.
#include "viewer/RoomColouring.h"

#include "Engine/assets/Texture.h"
#include "Engine/render/Material.h"
#include "Engine/render/RenderTexture.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Transform.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace rain {

namespace {

// The render layer only the colouring camera sees.
constexpr uint64_t colouringLayer = 8;
// Where the room material's pointer stands while the light is off: far outside the image.
const zel::Vector2 noPointer(0, -999999);
// The light's radius in screen-image pixels (the room shader's), and the
// window pixels added around every clip rectangle for the rounding of the
// plane's edges and pixel centres.
constexpr float lightRadius = 60;
constexpr int clipMargin = 2;

// The material values the room shader reads besides the pointer (and "screenPan").
constexpr std::array<const char*, 3> floatValues = {"voidFadeIntensity", "clouds", "fadePaletteFactor"};
constexpr std::array<const char*, 2> intValues = {"effectA", "effectB"};

} // namespace

// What the colouring depends on besides the material: the room camera's
// matrix as it renders this frame, the plane's placement and the window size.
struct RoomColouring::View {
  zel::Matrix4x4 viewProjection;
  zel::Vector3 planePosition;
  zel::Vector3 planeScale;
  zel::Vector2 window;

  bool operator==(const View& o) const {
    return std::memcmp(&viewProjection, &o.viewProjection, sizeof(viewProjection)) == 0 &&
           planePosition == o.planePosition && planeScale == o.planeScale && window == o.window;
  }
};

RoomColouring::RoomColouring() = default;
RoomColouring::~RoomColouring() = default;

void RoomColouring::Init(const zel::sptr<zel::Object3D*>& roomPlane, const zel::sptr<zel::Camera*>& roomCamera) {
  using namespace zel;
  plane = roomPlane;
  camera = roomCamera;
  waterRows = plane->GetRenderer(0);
  const sptr<Material*> room = waterRows->GetMaterial();
  const sptr<Mesh*> mesh = waterRows->GetMesh();

  sptr<Renderer3D*> light = plane->AddComponent<Renderer3D>();
  light->SetMaterial(room);
  light->SetMesh(mesh);
  pointerLight = light.Get();

  cacheMaterial = sptr<Material*>(new Material(AddPipeline("roomCache", "roomCache", nullptr)));
  sptr<Renderer3D*> shown = plane->AddComponent<Renderer3D>();
  shown->SetMaterial(cacheMaterial);
  shown->SetMesh(mesh);
  // After the clipped draws: its depth test keeps their pixels.
  shown->sortOrder = 1;
  cached = shown.Get();

  dry = std::make_unique<Water>();
  // The room shader without depth: the colouring is one plane over a cleared
  // image, so nothing is hidden, and a pass none of whose draws tests depth
  // leaves the depth image untouched (no clear, no writes: 8 bytes a pixel).
  PipelineSettings flat;
  flat.depthTest = false;
  flat.depthWrite = false;
  colourMaterial = sptr<Material*>(new Material(AddPipeline("room", "roomColouring", &flat)));
  colourMaterial->SetBuffer("waterBuffer", dry->GetBuffer());
  // The palettes' bytes are the room material's: the colouring reads the same palettes.
  colourMaterial->SetBuffer("paletteTable", room->GetBuffer("paletteTable"));
  colourMaterial->SetPushConstant("mousePos", noPointer);
  colourPlane = Object3D::Create("roomColouring");
  colourPlane->renderLayers = colouringLayer;
  sptr<Renderer3D*> colourRenderer = colourPlane->AddComponent<Renderer3D>();
  colourRenderer->SetMaterial(colourMaterial);
  colourRenderer->SetMesh(mesh);

  colourCamera = Camera::Create(1, 1, 0);
  colourCamera->SetAutoResolution(false);
  colourCamera->SetOrthographic(true);
  colourCamera->SetRenderLayers(colouringLayer);
  colourCamera->enabled = false;
  seen = std::make_unique<View>();
  DrawDirect();
}

void RoomColouring::Shutdown() {
  if (camera.Get()) camera->backdrop = nullptr;
  if (target.Get()) target.Delete();
  if (colourPlane.Get()) colourPlane.Delete();
  dry.reset();
}

void RoomColouring::DrawDirect() {
  waterRows->renderState.clip = false;
  waterRows->IRenderable::enabled = true;
  pointerLight->IRenderable::enabled = false;
  cached->IRenderable::enabled = false;
  camera->backdrop = nullptr;
  coversWindow = false;
  if (colourCamera.Get()) colourCamera->enabled = false;
  // The colouring is made again when the cached path comes back.
  stale = true;
}

bool RoomColouring::MirrorMaterial(zel::Material& from) {
  zel::Material& to = *colourMaterial;
  bool changed = false;
  for (const char* name : floatValues) {
    const float value = from.GetPushConstantFloat(name);
    if (value == to.GetPushConstantFloat(name)) continue;
    to.SetPushConstant(name, value);
    changed = true;
  }
  for (const char* name : intValues) {
    const int value = from.GetPushConstantInt(name);
    if (value == to.GetPushConstantInt(name)) continue;
    to.SetPushConstant(name, value);
    changed = true;
  }
  const zel::Vector2 pan = from.GetPushConstantVec2("screenPan");
  if (pan != to.GetPushConstantVec2("screenPan")) {
    to.SetPushConstant("screenPan", pan);
    changed = true;
  }
  for (const zel::Material::TextureBinding& binding : from.GetTextureBindings()) {
    const auto& own = to.GetTextureBindings();
    const auto mine = std::find_if(own.begin(), own.end(), [&](const zel::Material::TextureBinding& b) {
      return b.binding == binding.binding;
    });
    if (mine != own.end() && mine->texture.Get() == binding.texture.Get() && mine->srgb == binding.srgb) continue;
    to.SetTexture(binding.binding, binding.texture, binding.srgb);
    changed = true;
  }
  return changed;
}

bool RoomColouring::FollowView(const zel::Vector2& windowSize) {
  // The colouring camera renders with the room camera's records of this
  // frame (made by the scenes' update, before this step), whatever moved since.
  colourCamera->gpuBlock = camera->gpuBlock;
  colourCamera->frustum = camera->frustum;
  View now;
  now.viewProjection = camera->gpuBlock.viewProjection;
  now.planePosition = plane->transform->GetPosition();
  now.planeScale = plane->transform->GetScale();
  now.window = windowSize;
  if (now == *seen) return false;
  *seen = now;
  colourPlane->transform->SetPosition(now.planePosition);
  colourPlane->transform->SetScale(now.planeScale);
  return true;
}

namespace {

// Window pixels (from the top-left corner) over the plane's box [u0, u1] x
// [v0, v1] (plane coordinates 0 to 1, v upward), widened by the margin.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelBox PlaneBox(const zel::Camera& camera, zel::Transform& plane, const zel::Vector2& window, float u0, float v0, float u1,
                  float v1) {
  const zel::Vector3 at = plane.GetPosition();
  const zel::Vector3 scale = plane.GetScale();
  float xs[2], ys[2];
  const float us[2] = {u0, u1}, vs[2] = {v0, v1};
  for (int k = 0; k < 2; ++k) {
    zel::Vector4 ndc = zel::MultiplyColumn(
        camera.gpuBlock.viewProjection,
        zel::Vector4{at.x + (us[k] - 0.5f) * scale.x, at.y + (vs[k] - 0.5f) * scale.y, at.z, 1});
    if (ndc.w != 0) ndc = zel::Vector4{ndc.x / ndc.w, ndc.y / ndc.w, ndc.z, ndc.w};
    xs[k] = (ndc.x + 1) * 0.5f * window.x;
    ys[k] = (1 - ndc.y) * 0.5f * window.y;
  }
  PixelBox box;
  box.x0 = static_cast<int>(std::floor(std::min(xs[0], xs[1]))) - clipMargin;
  box.x1 = static_cast<int>(std::ceil(std::max(xs[0], xs[1]))) + clipMargin;
  box.y0 = static_cast<int>(std::floor(std::min(ys[0], ys[1]))) - clipMargin;
  box.y1 = static_cast<int>(std::ceil(std::max(ys[0], ys[1]))) + clipMargin;
  return box;
}

// Whether the plane covers the centre of every window pixel, its edges at
// least half a pixel beyond them (the box is widened by the margin).
bool PlaneCoversWindow(const zel::Camera& camera, zel::Transform& plane, const zel::Vector2& window) {
  const PixelBox box = PlaneBox(camera, plane, window, 0, 0, 1, 1);
  const int spare = clipMargin + 1;
  return box.x0 + spare <= 0 && box.y0 + spare <= 0 && box.x1 - spare >= static_cast<int>(window.x) &&
         box.y1 - spare >= static_cast<int>(window.y);
}

void Clip(zel::IRenderable& renderer, const PixelBox& box) {
  renderer.renderState.clip = true;
  renderer.renderState.clipRect = {{box.x0, box.y0},
                                   {static_cast<uint32_t>(std::max(box.x1 - box.x0, 0)),
                                    static_cast<uint32_t>(std::max(box.y1 - box.y0, 0))}};
}

} // namespace

void RoomColouring::ClipMoving(const Frame& frame) {
  zel::Transform& at = *plane->transform;
  // The water covers a pixel below its column's surface: up to the highest column.
  float highest = -1;
  if (frame.water) {
    float top = frame.water->entries[0].height;
    for (const Water::Block::Entry& entry : frame.water->entries) top = std::max(top, entry.height);
    highest = frame.water->level + top;
  }
  waterRows->IRenderable::enabled = highest > 0;
  if (highest > 0) Clip(*waterRows, PlaneBox(*camera, at, frame.windowSize, 0, 0, 1, std::min(highest, 1.0f)));

  pointerLight->IRenderable::enabled = frame.neuronLight;
  if (!frame.neuronLight) return;
  const zel::Vector2 pointer = frame.material->GetPushConstantVec2("mousePos");
  const zel::sptr<zel::Texture*> screen = frame.material->GetTexture("mainTex");
  const float width = screen.Get() ? static_cast<float>(std::max<int>(screen->width, 1)) : 1;
  const float height = screen.Get() ? static_cast<float>(std::max<int>(screen->height, 1)) : 1;
  const float du = lightRadius / width, dv = lightRadius / height;
  // mousePos counts from the image's top edge.
  Clip(*pointerLight, PlaneBox(*camera, at, frame.windowSize, pointer.x - du, 1 - pointer.y - dv, pointer.x + du,
                               1 - pointer.y + dv));
}

void RoomColouring::Update(const Frame& frame) {
  if (!colourCamera.Get()) return;
  const int width = static_cast<int>(frame.windowSize.x), height = static_cast<int>(frame.windowSize.y);
  if (frame.material == nullptr || !frame.direct || width <= 0 || height <= 0) {
    DrawDirect();
    return;
  }
  auto* texture = static_cast<zel::RenderTexture*>(target.Get());
  if (texture == nullptr || texture->Width() != width || texture->Height() != height) {
    camera->backdrop = nullptr;
    if (target.Get()) target.Delete();
    // One entry: the colouring is read only by the room camera's pass, which
    // the frame runs after the colouring camera's finished render.
    texture = new zel::RenderTexture(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                     {.magnificationFilter = zel::textureFilterNearest, .singleEntry = true});
    target = zel::sptr<zel::Texture*>(texture);
    if (!texture->AttachCamera(*colourCamera)) {
      DrawDirect();
      return;
    }
    cacheMaterial->SetTexture("colouring", target, true);
    stale = true;
  }
  if (MirrorMaterial(*frame.material)) stale = true;
  if (FollowView(frame.windowSize)) stale = true;
  // A minimised window may render nothing: the colouring waits for a frame that shows it.
  const bool render = stale && !frame.minimised;
  colourCamera->enabled = render;
  if (render) {
    stale = false;
    ++renders;
  }
  // The image is copied only once rendered (this frame's render comes before the window's passes).
  const bool shown = render || texture->ReadEntry().rendered;
  coversWindow = shown && frame.windowTakesCopies && PlaneCoversWindow(*camera, *plane->transform, frame.windowSize);
  cached->IRenderable::enabled = !coversWindow;
  camera->backdrop = coversWindow ? texture : nullptr;
  ClipMoving(frame);
}

} // namespace rain
