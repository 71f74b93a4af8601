// Render camera selection, pass choice, culling switch and sort orders of the
// per-frame renderer (see RenderLists.h).
#include "Engine/frame/RenderLists.h"

#include "Engine/core/Log.h"
#include "Engine/scene/Camera.h"
#include "Engine/frame/detail/Messages.h"

#include <cmath>
#include <string>

namespace zel {

// Global console switch that holds its value across frames; only the code that reads it into
// CullInputs.cullingOn makes it take effect.
bool cullingEnabled = true;

void SelectRenderCameras(const std::vector<Camera*>& cameras, const Camera* skip, RenderCameraLists& lists) {
  // Both lists are cleared first, so a RenderCameraLists reused across frames keeps no cameras
  // from the previous call.
  lists.windowCameras.clear();
  lists.textureCameras.clear();
  uint32_t n = 0;
  for (Camera* camera : cameras) {
    if (camera == nullptr || !camera->enabled || camera->renderTarget == nullptr || camera == skip) continue;
    if (camera->renderTargetKind == RenderTargetKind::Window)
      lists.windowCameras.push_back(camera);
    else
      lists.textureCameras.push_back(camera);
    // Only accepted cameras are counted, across both lists together, so the seventeenth accepted
    // camera triggers FatalError.
    if (++n > maxRenderCameras)
      FatalError(std::string(messages::frame::tooManyCamerasStart) + std::to_string(maxRenderCameras) +
                 messages::frame::tooManyCamerasEnd);
  }
  // std::sort is not stable, so cameras with equal renderOrder may come out in either order.
  const auto byOrder = [](const Camera* a, const Camera* b) { return a->renderOrder < b->renderOrder; };
  std::sort(lists.windowCameras.begin(), lists.windowCameras.end(), byOrder);
  std::sort(lists.textureCameras.begin(), lists.textureCameras.end(), byOrder);
}

CameraPassChoice ChooseCameraPasses(bool blit, bool firstOnTarget) {
  // Only the first camera on a target clears it; later ones load. For example, blit with
  // firstOnTarget gives {BlitClear, BlitSecond}, and without it gives {BlitLoad, BlitSecond}.
  if (blit) return {firstOnTarget ? BlitClear : BlitLoad, BlitSecond};
  return {firstOnTarget ? DirectClear : DirectLoad, DirectSecond};
}

// CameraPassSpecs and the CameraPass values index a camera's passes, so both counts must match.
static_assert(Camera::renderPassCount == cameraPassCount, "a camera holds one render pass of each CameraPass");

CameraPass WithUndefinedDepth(CameraPass pass) {
  switch (pass) {
  case DirectClear: return DirectClearUndefinedDepth;
  case DirectLoad: return DirectLoadUndefinedDepth;
  case DirectSecond: return DirectSecondUndefinedDepth;
  // Blit passes and passes that are already undefined come back unchanged, so applying this twice
  // gives the same result as applying it once.
  default: return pass;
  }
}

PassGroups GroupsForDrawMode(uint8_t drawMode) {
  switch (drawMode) {
  // Mode 0 records a 3D group and then a non-3D one, mode 1 the reverse, mode 2 only 3D and mode 3
  // only non-3D; any other mode records no groups.
  case 0: return {2, {true, false}};
  case 1: return {2, {false, true}};
  case 2: return {1, {true, false}};
  case 3: return {1, {false, false}};
  default: return {};
  }
}

void CameraPassSpecs(uint8_t renderMode, uint8_t drawMode, bool renderTextureTarget,
                     CameraPassSpec out[cameraPassCount]) {
  // The pass that holds the 3D pass gets the depth-only first subpass in render mode 1.
  const bool p = renderMode == 1 && (drawMode == 0 || drawMode == 2);
  // The 3D group is first in modes 0 and 2, so it sits in the clear or load pass, but second in
  // mode 1, so it sits in the second pass.
  const bool q = renderMode == 1 && drawMode == 1;
  out[BlitClear] = {1, p, true};
  out[BlitLoad] = {0, p, true};
  out[BlitSecond] = {0, q, true};
  // Blit passes always end readable by shaders; direct passes only when the target is a render
  // texture.
  out[DirectClear] = {1, p, renderTextureTarget};
  out[DirectLoad] = {0, p, renderTextureTarget};
  out[DirectSecond] = {0, q, renderTextureTarget};
  // This must run after the direct specs above are filled, because each undefined-depth variant
  // copies its direct pass and changes only depthLoadOp.
  for (const CameraPass pass : {DirectClear, DirectLoad, DirectSecond}) {
    out[WithUndefinedDepth(pass)] = out[pass];
    out[WithUndefinedDepth(pass)].depthLoadOp = 2;
  }
}

std::optional<PixelRect> ProjectedPixels(const Matrix4x4& viewProjection, const Matrix4x4& model, const Vector3& centre,
                                         const Vector3& halfExtents, uint32_t width, uint32_t height, bool flip) {
  // The bounds start inverted so that the first corner sets all four.
  double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
  for (int corner = 0; corner < 8; ++corner) {
    // Corner bits choose the signs: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is (+x, -y,
    // +z).
    const Vector4 local(centre.x + (corner & 1 ? halfExtents.x : -halfExtents.x),
                        centre.y + (corner & 2 ? halfExtents.y : -halfExtents.y),
                        centre.z + (corner & 4 ? halfExtents.z : -halfExtents.z), 1);
    const Vector4 clip = MultiplyColumn(viewProjection, MultiplyColumn(model, local));
    // Behind or at the eye the projection of the box is not bounded by its corners.
    if (!(clip.w > 1e-6f) || !std::isfinite(clip.x) || !std::isfinite(clip.y) || !std::isfinite(clip.w))
      return std::nullopt;
    // NDC x of 0 with width 800 maps to pixel 400; with flip, NDC y of 1 maps to row 0.
    const double x = (clip.x / static_cast<double>(clip.w) + 1) * 0.5 * width;
    const double ndcY = clip.y / static_cast<double>(clip.w);
    const double y = (flip ? 1 - ndcY : ndcY + 1) * 0.5 * height;
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  constexpr double margin = 2;
  const auto clamp = [](double v, uint32_t size) {
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(size)));
  };
  // A box entirely to the right of the target clamps to x0 = x1 = width, which gives an empty
  // rectangle.
  return PixelRect{clamp(std::floor(left - margin), width), clamp(std::floor(top - margin), height),
                   clamp(std::ceil(right + margin), width), clamp(std::ceil(bottom + margin), height)};
}

float TransparentSortKey(uint8_t mode, const Vector3& p, const Vector3& c, const Vector3& forward) {
  const Vector3 d = p - c;
  switch (mode) {
  // Mode 0 gives squared distance, mode 1 world z, and mode 2 the negated dot product of the
  // offset with forward; other modes give every draw key 0.
  case 0: return d.x * d.x + d.y * d.y + d.z * d.z;
  case 1: return p.z;
  case 2: return -(d.x * forward.x + d.y * forward.y + d.z * forward.z);
  default: return 0;
  }
}

void SortByKeyDescending(std::vector<DrawRecord>& list) {
  std::sort(list.begin(), list.end(), [](const DrawRecord& a, const DrawRecord& b) { return a.sortKey > b.sortKey; });
}

void DrawLists::Ensure(size_t cameraCount, uint32_t minRecords) {
  if (opaque.size() < cameraCount) opaque.resize(cameraCount);
  if (transparent.size() < cameraCount) transparent.resize(cameraCount);
  // The reserve rounds up to a multiple of 1000: 1 becomes 1000, 1001 becomes 2000, and 0 stays 0.
  const size_t reserve = (static_cast<size_t>(minRecords) + 999) / 1000 * 1000;
  for (auto* lists : {&opaque, &transparent})
    for (auto& list : *lists)
      if (list.size() < minRecords && list.capacity() < reserve) list.reserve(reserve);
}

} // namespace zel
