// zel::Camera: creation and destruction, targets, resolution, projections,
// the view and the per-frame update.
#include "Engine/scene/Camera.h"

#include "Engine/core/Log.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace zel {

namespace {
constexpr float defaultWidth = 1920;
constexpr float defaultHeight = 1080;
constexpr float zeroW = 0.00001f;

void SetRow(Matrix4x4& m, int row, float a, float b, float c, float d) {
  m[row] = a;
  m[4 + row] = b;
  m[8 + row] = c;
  m[12 + row] = d;
}

template <typename T> void EraseFirst(std::vector<T*>& list, T* element) {
  auto it = std::find(list.begin(), list.end(), element);
  if (it != list.end()) list.erase(it);
}

std::unordered_map<const Window*, std::vector<Camera*>>& WindowCameraLists() {
  static std::unordered_map<const Window*, std::vector<Camera*>> lists;
  return lists;
}

void ForgetWindow(Window& window) {
  auto& lists = WindowCameraLists();
  auto it = lists.find(&window);
  if (it == lists.end()) return;
  // Detaching erases the camera from the list, so walk a copy.
  const std::vector<Camera*> attached = it->second;
  for (Camera* camera : attached) camera->ClearRenderTarget(false);
  lists.erase(&window);
}
const bool windowHookInstalled = (Window::destroyedHook = &ForgetWindow, true);
} // namespace

std::vector<Camera*>& CamerasOfWindow(const Window& window) { return WindowCameraLists()[&window]; }

Vector4 MultiplyColumn(const Matrix4x4& m, const Vector4& v) {
  Vector4 r;
  r.x = ((m[0] * v.x + m[4] * v.y) + m[8] * v.z) + m[12] * v.w;
  r.y = ((m[1] * v.x + m[5] * v.y) + m[9] * v.z) + m[13] * v.w;
  r.z = ((m[2] * v.x + m[6] * v.y) + m[10] * v.z) + m[14] * v.w;
  r.w = ((m[3] * v.x + m[7] * v.y) + m[11] * v.z) + m[15] * v.w;
  return r;
}

Camera::Camera(int width, int height, uint8_t mode)
    : resolution(static_cast<float>(width), static_cast<float>(height)) {
  BuildProjection(orthographic, projection, false);
  BuildProjection(true, uiProjection, true);
  viewDirty = true;
  uiDirty = true;
  // The view of an unrotated camera at (0, 0, 5000), fixed.
  SetRow(uiView, 0, -1, 0, 0, 0);
  SetRow(uiView, 1, 0, -1, 0, 0);
  SetRow(uiView, 2, 0, 0, 1, -uiEyeZ);
  SetRow(uiView, 3, 0, 0, 0, 1);
  frustum = Frustum::FromCamera(*this, orthographic);
  UpdateView(true);
  SetRenderMode(mode);
  cameraList.push_back(this);
}

void (*Camera::destroyedHook)(const Camera*) = nullptr;
void (*Camera::leaveRenderTextureHook)(Camera*, RenderTexture*) = nullptr;

Camera::~Camera() {
  if (destroyedHook != nullptr) destroyedHook(this);
  canvas.Delete();
  EraseFirst(cameraList, this);
  if (scene != nullptr) scene->EraseIndexed(scene->cameras, this, sceneIndex, &Camera::sceneIndex);
  DetachRenderTarget();
  DestroyRenderPasses();
  if (Zel::mainCamera == this) Zel::mainCamera = nullptr;
}

sptr<Camera*> Camera::Create(const int& width, const int& height, uint8_t mode) {
  sptr<Camera*> camera(new Camera(width, height, mode), 0);
  camera.Lock();
  camera->scene = Zel::GetBoundScene();
  if (camera->scene != nullptr) PushIndexed(camera->scene->cameras, camera, camera->sceneIndex);
  camera->canvas = Canvas::CreateForCamera(static_cast<uint8_t>(CanvasScaleMode::Stretch_XY), static_cast<float>(width),
                                           static_cast<float>(height), camera, camera->scene);
  return camera;
}

// Render target

void Camera::SetRenderTargetWindow(int windowId) {
  DetachRenderTarget();
  Window* window = Graphics::FindWindow(windowId);
  if (window == nullptr) {
    PrintError(messages::scene::cameraNoWindowPrefix + std::to_string(windowId));
    return;
  }
  renderTargetKind = RenderTargetKind::Window;
  renderTarget = window;
  renderPassesDirty = true;
  CamerasOfWindow(*window).push_back(this);
}

void Camera::DetachRenderTarget() {
  if (renderTarget != nullptr && renderTargetKind == RenderTargetKind::Window)
    EraseFirst(CamerasOfWindow(*static_cast<Window*>(renderTarget)), this);
  if (renderTarget != nullptr && renderTargetKind == RenderTargetKind::RenderTexture && leaveRenderTextureHook)
    leaveRenderTextureHook(this, static_cast<RenderTexture*>(renderTarget));
  ClearRenderTarget(true);
}

void Camera::ClearRenderTarget(bool targetGone) {
  if (!targetGone) {
    DetachRenderTarget();
    return;
  }
  renderTargetKind = RenderTargetKind::None;
  renderTarget = nullptr;
  DestroyRenderPasses();
}

void Camera::DestroyRenderPasses() {
  for (VkRenderPass& pass : renderPasses) {
    if (pass == VK_NULL_HANDLE) continue;
    Graphics::QueueDestroyRenderPass(pass);
    pass = VK_NULL_HANDLE;
  }
}

Window* Camera::GetTargetWindow() const {
  if (renderTarget == nullptr) FatalError(messages::scene::cameraTargetNull);
  if (renderTargetKind != RenderTargetKind::Window) FatalError(messages::scene::cameraTargetNotWindow);
  return static_cast<Window*>(renderTarget);
}

RenderTexture* Camera::GetTargetRenderTexture() const {
  if (renderTarget == nullptr) FatalError(messages::scene::cameraTargetNull);
  if (renderTargetKind != RenderTargetKind::RenderTexture) FatalError(messages::scene::cameraTargetNotTexture);
  return static_cast<RenderTexture*>(renderTarget);
}

// Resolution

void Camera::SetAutoResolution(bool on) {
  autoResolution = on;
  if (!on) return;
  // The target is tested before its kind: a new camera has kind Window and no target.
  Vector2 size(defaultWidth, defaultHeight);
  if (renderTarget != nullptr && renderTargetKind == RenderTargetKind::Window)
    size = GetTargetWindow()->swapchainSize;
  else if (renderTarget != nullptr)
    size = resolution;
  SetResolution(size.x, size.y);
}

void Camera::SetResolution(float width, float height) {
  resolution = Vector2(width, height);
  projectionDirty = true;
  viewDirty = true;
  uiDirty = true;
  BuildProjection(true, uiProjection, true);
  if (canvas != nullptr) canvas->Refresh(-1, -1);
}

void Camera::RebuildUIProjection(float width, float height) {
  BuildProjection(true, uiProjection, true, width, height);
  if (canvas != nullptr) canvas->Refresh(width, height);
  uiDirty = true;
}

// Projection settings

void Camera::SetOrthographic(bool ortho, uint8_t) {
  orthographic = ortho;
  projectionDirty = true;
  viewDirty = true;
}

void Camera::SetOrthographicSize(float width, float height, float depth) {
  orthoWidth = width;
  orthoHeight = height;
  farPlane = depth;
  projectionDirty = true;
  viewDirty = true;
}

void Camera::SetFov(float degrees) {
  fov = degrees;
  projectionDirty = true;
  viewDirty = true;
}

void Camera::SetRenderMode(uint8_t mode) {
  renderMode = mode;
  renderPassesDirty = true;
}

// Placement

void Camera::SetParent(sptr<Object3D*> parentObject) {
  transform->SetParent(std::move(parentObject));
  viewStale = true;
}

void Camera::SetParent(const sptr<Transform*>& parentTransform) {
  transform->SetParent(parentTransform.Get());
  viewStale = true;
}

void Camera::SetLocalPositionZ(float z) {
  transform->SetLocalPositionZ(z);
  viewStale = true;
}

void Camera::SetLocalPosition(float x, float y, float z) {
  transform->SetLocalPosition(x, y, z);
  viewStale = true;
}

void Camera::SetRotation(const Quaternion& q) {
  transform->SetRotation(q);
  viewStale = true;
}

// Other operations

void Camera::SetUniformColor(float r, float g, float b, float a) {
  const Vector4 linear = Vector4{r, g, b, a}.ToLinearColor();
  gpuBlock.color = linear;
  uiGpuBlock.color = linear;
  viewDirty = true;
  uiDirty = true;
}

void Camera::SetRenderLayers(uint64_t mask) {
  renderLayers = mask;
  if (canvas != nullptr) canvas->renderLayers = mask;
}

void Camera::Update() {
  if (renderTarget != nullptr && autoResolution && renderTargetKind == RenderTargetKind::Window) {
    const Window& window = *static_cast<Window*>(renderTarget);
    // While a resize settles the UI follows the window; the rest waits for the new swapchain.
    if (window.resizeSettleTime != 0) RebuildUIProjection(window.size.x, window.size.y);
    if (resolution != window.swapchainSize) {
      resolution = window.swapchainSize;
      RebuildUIProjection(resolution.x, resolution.y);
      projectionDirty = true;
      viewDirty = true;
    }
  }
  UpdateView(false);
  if (viewDirty) {
    if (projectionDirty) {
      BuildProjection(orthographic, projection, false);
      projectionDirty = false;
    }
    viewDirty = false;
    gpuBlock.viewProjection = projection * view;
    gpuBlock.world = transform->worldMatrix.ToMatrix4x4();
    frustum = Frustum::FromCamera(*this, orthographic);
  }
  if (uiDirty) {
    uiDirty = false;
    uiGpuBlock.viewProjection = uiProjection * uiView;
    uiGpuBlock.world = transform->worldMatrix.ToMatrix4x4();
  }
}

void Camera::UpdateView(bool force) {
  const Vector3 euler = transform->GetRotation().ToEulerDegrees();
  const Vector3& position = transform->GetPosition();
  if (!viewStale && !force && lastPosition == position && lastEulerAngles == euler) return;
  lastPosition = position;
  lastEulerAngles = euler;
  BuildViewMatrix(view);
  viewDirty = true;
  viewStale = false;
}

void Camera::BuildProjection(bool ortho, Matrix4x4& out, bool ui, float width, float height) const {
  out = Matrix4x4::identity;
  const float w = width == -1 ? resolution.x : width;
  const float h = height == -1 ? resolution.y : height;
  if (ortho) {
    const float boxW = ui ? w / uiReferenceHeight : orthoWidth;
    const float boxH = ui ? h / uiReferenceHeight : orthoHeight;
    const float boxD = ui ? uiDepth : farPlane;
    SetRow(out, 0, -2 / boxW, 0, 0, 0);
    SetRow(out, 1, 0, -2 / boxH, 0, 0);
    SetRow(out, 2, 0, 0, -2 / boxD, 0);
    SetRow(out, 3, 0, 0, 0, 1);
    return;
  }
  const float aspect = w / h;
  const float fovY = 2 * std::atan(std::tan(fov * degToRad / 2) / aspect);
  const float n = nearPlane;
  const float f = farPlane;
  const float top = n * std::tan(fovY * 0.5f);
  const float right = top * aspect;
  SetRow(out, 0, -n / right, 0, 0, 0);
  SetRow(out, 1, 0, -n / top, 0, 0);
  SetRow(out, 2, 0, 0, -(f + n) / (f - n), -2 * f * n / (f - n));
  SetRow(out, 3, 0, 0, -1, 0);
}

void Camera::BuildViewMatrix(Matrix4x4& out) const {
  const Vector3 R = transform->GetRight();
  const Vector3 U = transform->GetUp();
  const Vector3 F = transform->GetForward();
  const Vector3& p = transform->GetPosition();
  out = Matrix4x4::identity;
  SetRow(out, 0, -R.x, -R.y, -R.z, R.Dot(p));
  SetRow(out, 1, -U.x, -U.y, -U.z, U.Dot(p));
  SetRow(out, 2, -F.x, -F.y, -F.z, F.Dot(p));
  SetRow(out, 3, 0, 0, 0, 1);
}

Vector4 Camera::WorldToScreen(const Vector3& v) {
  UpdateView(false);
  Vector4 c = MultiplyColumn(projection * view, Vector4{v.x, v.y, v.z, 1});
  if (c.w == 0) c.w = zeroW;
  c.x /= c.w;
  c.y /= c.w;
  c.z /= c.w;
  return c;
}

void Camera::Render() { FatalError(messages::scene::cameraRenderOpenGl); }

void Camera::ComposeViewFromMatrix(const Matrix3x4& m, const Vector3& p, Matrix4x4& out) const {
  const Matrix3x4& r = transform->rotationMatrix;
  out = Matrix4x4::identity;
  for (int row = 0; row < 3; ++row) {
    const Vector3 rotationRow(r[row], r[3 + row], r[6 + row]);
    SetRow(out, row, m[row], m[3 + row], m[6 + row], rotationRow.Dot(-p) + m[9 + row]);
  }
}

} // namespace zel
