// The per-frame draw lists of the renderer and the decisions behind them:
// the draw record, which cameras render in which order, which of a camera's
// render passes a pass uses, whether a draw is culled, which pixels a draw
// can cover, and the order of transparent draws. Everything here is plain
// logic over values, so it is testable without a device; RenderFrame.cpp
// applies it to the scene model.
//
// Known limits: main thread only.
#pragma once

#include "Engine/core/Vector.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel {

class Camera;
class Light;
class Matrix4x4;

inline constexpr uint32_t maxRenderCameras = 16;
inline constexpr uint8_t maxLightsPerDraw = 64;

struct DrawLight {
  Light* light = nullptr;
  float distance = 0; // squared, 0 for directional lights
};

// One draw of one renderable, its light list inline (copied by value).
struct DrawRecord {
  DrawRecord() = default;
  // lit is the lighting switch at list time; kept for the call sites' sake.
  DrawRecord(void* drawn, bool /*lit*/) : renderable(drawn) {}

  void* renderable = nullptr; // IRenderable (3D lists) or BaseRenderer (UI, blit)
  float sortKey = 0;
  uint8_t lightCount = 0;
  DrawLight lights[maxLightsPerDraw];
};

// Render cameras of a frame. Camera numbers run over the render-texture list
// first, then the window list.
struct RenderCameraLists {
  std::vector<Camera*> windowCameras;
  std::vector<Camera*> textureCameras;
  size_t Count() const { return windowCameras.size() + textureCameras.size(); }
  // Camera number i, or null past the end.
  Camera* At(size_t i) const {
    if (i < textureCameras.size()) return textureCameras[i];
    i -= textureCameras.size();
    return i < windowCameras.size() ? windowCameras[i] : nullptr;
  }
};

// Fills lists from cameras: the enabled ones with a target other than skip, split by
// target kind and ordered by render order. More than maxRenderCameras is a
// fatal error.
void SelectRenderCameras(const std::vector<Camera*>& cameras, const Camera* skip, RenderCameraLists& lists);

// Index into a camera's render passes: the six of every camera, then the
// three direct ones whose depth and stencil are neither cleared nor loaded
// (they start undefined; the draws that test them get them cleared where
// they can reach, see RenderCamera).
enum CameraPass : uint8_t {
  BlitClear = 0,
  BlitLoad = 1,
  BlitSecond = 2,
  DirectClear = 3,
  DirectLoad = 4,
  DirectSecond = 5,
  DirectClearUndefinedDepth = 6,
  DirectLoadUndefinedDepth = 7,
  DirectSecondUndefinedDepth = 8,
};
inline constexpr int cameraPassCount = 9;
struct CameraPassChoice {
  CameraPass first = DirectClear;
  CameraPass second = DirectSecond;
};
CameraPassChoice ChooseCameraPasses(bool blit, bool firstOnTarget);
// A direct pass's variant with undefined depth and stencil; other passes as they are.
CameraPass WithUndefinedDepth(CameraPass pass);

// Which groups a draw mode records, in order (3D = true).
struct PassGroups {
  uint8_t count = 0;
  bool is3D[2] = {false, false};
};
PassGroups GroupsForDrawMode(uint8_t drawMode);

// Parameters of one camera render pass (CreateRenderPass arguments).
struct CameraPassSpec {
  int colourLoadOp = 1; // 0 load, 1 clear
  bool depthOnly = false;
  bool finalShaderRead = false;
  int depthLoadOp = 1; // 1 clear, 2 neither (undefined)
};
// The passes of a camera in CameraPass order. In render mode 1 (the depth
// pre-pass) the pass that holds the 3D pass starts with a depth-only
// subpass.
void CameraPassSpecs(uint8_t renderMode, uint8_t drawMode, bool renderTextureTarget,
                     CameraPassSpec out[cameraPassCount]);

// Pixels [x0, x1) x [y0, y1) of a target, row 0 at the top.
struct PixelRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Covers(const PixelRect& o) const { return o.Empty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1); }
  // The smallest rectangle holding both (an empty one adds nothing).
  PixelRect Union(const PixelRect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};
// The pixels of a width x height target that a box (centre, half extents in
// model space) can cover once drawn through the model matrix, the
// view-projection and the viewport (flip: y up, row 0 at the top, as the
// renderer's window and texture passes draw): the projected corners'
// bounds, widened by two pixels for the rasterisation rules and lines, and
// clamped to the target. nullopt when the projection does not bound it: a
// corner at or behind the eye, or a value that is not finite.
std::optional<PixelRect> ProjectedPixels(const Matrix4x4& viewProjection, const Matrix4x4& model, const Vector3& centre,
                                         const Vector3& halfExtents, uint32_t width, uint32_t height, bool flip);

// Inputs of the culling decision of one draw.
struct CullInputs {
  uint64_t objectLayers = 0;
  uint64_t cameraLayers = 0;
  bool enabled = true;
  bool hasMesh = true;
  bool meshEmpty = false;
  bool cullingOn = true;
  bool boundsZero = false; // zero bounds size, or no bounds to test
};
// inFrustum is called only when the frustum decides.
template <typename InFrustum> bool CullDecision(const CullInputs& in, InFrustum&& inFrustum) {
  const bool drawable = (in.objectLayers & in.cameraLayers) != 0 && in.enabled && in.hasMesh && !in.meshEmpty;
  if (!drawable) return true;
  if (!in.cullingOn || in.boundsZero) return false;
  return !inFrustum();
}
// The console's "culling" switch (on at start).
extern bool cullingEnabled;

// Sort key of a transparent draw at p for a camera at c looking along forward.
float TransparentSortKey(uint8_t mode, const Vector3& p, const Vector3& c, const Vector3& forward);
// Descending by key.
void SortByKeyDescending(std::vector<DrawRecord>& list);
// Stable, ascending by sortOrder(record).
template <typename SortOrder> void StableSortByOrder(std::vector<DrawRecord>& list, SortOrder&& sortOrder) {
  std::stable_sort(list.begin(), list.end(),
                   [&](const DrawRecord& a, const DrawRecord& b) { return sortOrder(a) < sortOrder(b); });
}

// Per-camera lists, indexed by camera number; they only grow.
struct DrawLists {
  std::vector<std::vector<DrawRecord>> opaque;
  std::vector<std::vector<DrawRecord>> transparent;
  std::vector<DrawRecord> ui;
  void Ensure(size_t cameraCount, uint32_t minRecords);
};

} // namespace zel
