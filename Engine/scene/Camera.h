// zel::Camera: a view into one scene. A camera owns its Transform3D, a 3D
// projection (perspective from a horizontal field of view, or orthographic),
// a UI projection that spans its canvas, the view frustum used for culling,
// two 144-byte GPU records (3D and UI) for the ZEL_CAMERA uniform buffer, its
// canvas, nine render passes built by the renderer, and a render target (a
// window, or a render texture). Cameras stand in zel::cameraList, in their
// scene's camera list and in their target's camera list (a window's is kept
// here, CamerasOfWindow).
//
// Update (once per frame from the scene) follows a window target's size,
// rebuilds the view when the camera moved or turned, the projection when a
// setting changed, and each GPU record only when its flag is set.
//
// A render texture takes a camera with zel::RenderTexture::AttachCamera; a
// camera on a render texture keeps its resolution under SetAutoResolution.
//
// Known limits: main thread only. The per-camera blit chain and blit target
// are kept by the blitting module, not here. Invalid projection values (zero
// height, near equal to far) give infinite or NaN matrices unreported.
#pragma once

#include "Engine/core/Matrix.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Frustum.h"
#include "Engine/scene/Transform3D.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace zel {

class Canvas;
class Object3D;
class RenderTexture;
class Scene;
struct Window;

enum class RenderTargetKind : uint8_t { Window = 0, RenderTexture = 1, None = 2 };

// One camera record of the ZEL_CAMERA uniform buffer (a GPU format).
struct CameraGpuBlock {
  Matrix4x4 viewProjection = Matrix4x4::identity;
  Matrix4x4 world = Matrix4x4::identity;
  Vector4 color{0, 0, 0, 1}; // linear RGBA
};
static_assert(sizeof(CameraGpuBlock) == 144, "the ZEL_CAMERA record is 144 bytes");

// m × v for a column vector v.
Vector4 MultiplyColumn(const Matrix4x4& m, const Vector4& v);

class Camera {
public:
  // The six render passes of the frame's pass choice, and three variants of
  // the direct ones that leave depth and stencil undefined at the start.
  static constexpr int renderPassCount = 9;
  static constexpr float uiDepth = 20000;
  static constexpr float uiEyeZ = 5000;

  Camera(int width, int height, uint8_t renderMode);
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
  ~Camera();

  // Called by every camera's destructor with the dying camera. Modules that keep
  // per-camera records elsewhere (blitting) drop them here, so a new camera that
  // happens to reuse the address never inherits them.
  static void (*destroyedHook)(const Camera* camera);
  // Called when a camera leaves a render-texture target by itself (detach,
  // another target, destruction); the render-texture module takes it out of
  // the texture's camera list.
  static void (*leaveRenderTextureHook)(Camera* camera, RenderTexture* texture);

  // A camera in the bound scene with its own canvas (scale mode Stretch_XY, its size). The handle is locked.
  static sptr<Camera*> Create(const int& width, const int& height, uint8_t renderMode);

  // Render target. The window id must name an existing window (otherwise an
  // error is logged and the camera stays detached).
  void SetRenderTargetWindow(int windowId);
  void DetachRenderTarget();
  // targetGone: the target is being destroyed and empties its own list.
  void ClearRenderTarget(bool targetGone);
  void DestroyRenderPasses();
  // Fatal errors without a target or for the other kind.
  Window* GetTargetWindow() const;
  RenderTexture* GetTargetRenderTexture() const;

  // On: takes the target's size now (1920 x 1080 without a target) and follows a window target every frame.
  void SetAutoResolution(bool on);
  // Rebuilds the UI projection and the canvas at once; the 3D projection at the next Update.
  void SetResolution(float width, float height);
  // UI projection and canvas for that size; resolution unchanged.
  void RebuildUIProjection(float width, float height);
  Vector2 GetResolution() const { return resolution; }

  // Projection settings: applied by the next Update.
  void SetOrthographic(bool ortho, uint8_t unused = 2);
  void SetOrthographicSize(float width, float height, float depth);
  void SetFov(float degrees);
  void SetRenderMode(uint8_t mode);

  // Placement through transform; the next UpdateView rebuilds the view.
  void SetParent(sptr<Object3D*> parentObject);
  // A free transform as parent (a camera rig's pivot); the caller keeps it alive while attached.
  void SetParent(const sptr<Transform*>& parentTransform);
  void SetLocalPosition(float x, float y, float z);
  void SetLocalPositionZ(float z);
  void SetRotation(const Quaternion& q);
  Vector3 GetPosition() const { return transform->GetPosition(); }

  // sRGB colour, stored linear in both GPU records.
  void SetUniformColor(float r, float g, float b, float a);
  void SetUniformColor(const Vector4& srgb) { SetUniformColor(srgb.x, srgb.y, srgb.z, srgb.w); }
  void SetRenderLayers(uint64_t mask);
  uint64_t GetRenderLayers() const { return renderLayers; }
  sptr<Canvas*> GetCanvas() const { return canvas; }
  Scene* GetScene() const { return scene; }

  // Per frame, from the scene's update.
  void Update();
  void UpdateView(bool force);
  // width/height of -1 take the resolution's.
  void BuildProjection(bool ortho, Matrix4x4& out, bool ui, float width = -1, float height = -1) const;
  void BuildViewMatrix(Matrix4x4& out) const;
  // Normalised device coordinates of a world point; w is kept (0 becomes 0.00001).
  Vector4 WorldToScreen(const Vector3& v);
  // Rendering belongs to the renderer: always a fatal error.
  [[noreturn]] void Render();
  void ComposeViewFromMatrix(const Matrix3x4& m, const Vector3& p, Matrix4x4& out) const;

  // Off: the renderer leaves the camera out (its target, passes and canvas stay).
  bool enabled = true;
  Vector3 lastPosition{0, 0, 0};
  Vector3 lastEulerAngles{0, 0, 0};
  bool viewStale = true;
  bool autoResolution = true;
  uint64_t renderLayers = 1;
  Transform3D ownTransform;
  uint8_t appMode = 0;   // the application's; nothing in the engine reads it
  uint8_t passOrder = 0; // draw-group order, read by the renderer
  float renderOrder = 0;
  // Key of the transparent draws' order: 0 squared distance, 1 world z, 2 view depth.
  uint8_t transparencySortMode = 0;
  Vector4 clearColor{0, 0, 0, 1};
  // A render texture (zel::RenderTexture, not owned) of the window's size and
  // rendered, or null: a camera that starts a window's frame starts from a
  // copy of its image instead of the clear colour (depth is cleared as
  // ever). Not for blit or render-texture targets, where it is ignored, as it
  // is while the sizes differ. The owner clears it before the texture goes.
  const RenderTexture* backdrop = nullptr;
  Vector2 resolution;
  Transform* transform = &ownTransform;
  Scene* scene = nullptr;
  int32_t sceneIndex = 0;
  bool orthographic = false;
  float orthoWidth = 2;
  float orthoHeight = 2;
  float fov = 80; // horizontal, degrees
  float nearPlane = 0.1f;
  float farPlane = 1000;
  uint8_t renderMode = 0;
  bool viewDirty = true;
  bool uiDirty = true;
  bool projectionDirty = false;
  bool renderPassesDirty = true;
  Matrix4x4 projection;
  Matrix4x4 view;
  Matrix4x4 uiProjection;
  Matrix4x4 uiView;
  Frustum frustum;
  CameraGpuBlock gpuBlock;
  CameraGpuBlock uiGpuBlock;
  sptr<Canvas*> canvas;
  VkRenderPass renderPasses[renderPassCount] = {};
  RenderTargetKind renderTargetKind = RenderTargetKind::Window;
  void* renderTarget = nullptr; // the window or render texture; not owned
};

// Cameras rendering to a window, in order of attachment (not owned; cameras
// add and remove themselves). A window's destruction detaches each of them
// once (Window::destroyedHook) and drops its list.
std::vector<Camera*>& CamerasOfWindow(const Window& window);

} // namespace zel
