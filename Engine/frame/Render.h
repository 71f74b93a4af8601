// zel::VK_Render: the per-frame renderer. RenderPrep chooses the frame's
// cameras, uploads their blocks, rebuilds changed camera render passes, builds
// every camera's draw lists and ends with the swapchain rebuilds and the
// per-frame flush; Render records all window cameras into one submission
// (render-texture cameras each into their own); Present hands every acquired
// image to the presentation engine in one call.
//
// Instance draws (render kind 1) are recorded with one instanced draw call
// each, with the draw's matrix and array sets; transparent draws are keyed by
// the camera's transparency sort mode.
//
// Render-texture cameras are recorded first, each in a submission of its own
// that is waited on; after a texture's last camera of the frame its entries
// swap and its users' sets are re-pointed, so materials sample this frame's
// image in the window cameras. A frame without a window camera, or with the
// main window minimised, records nothing.
//
// The debug drawings (the debug module hands them over through
// SetDebugDrawingsSource) are drawn in the passes of Zel::mainCamera only:
// lines and wire cubes after the 3D pass's lists, text after the UI list.
//
// Render mode 1 (the depth pre-pass): the camera's 3D pass first writes the
// depth of its opaque draws alone (a depth-only subpass, with the pipelines'
// depth-only variants), then draws them with an equal depth test; the
// transparent draws follow with their own depth test, as in mode 0.
//
// Known limits: main thread only. A camera whose blit pass 0 has no
// descriptor sets (an unsuitable material) renders straight to its window.
#pragma once

#include "Engine/frame/RenderLists.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace zel {

class Camera;
class IRenderable;
class InstanceRenderer;
class Scene;
struct Window;

namespace VK_Render {

// What the main camera's passes draw after everything else; null members draw nothing.
struct DebugDrawings {
  IRenderable* lines = nullptr;      // a line-list renderer, drawn when its mesh is not empty
  InstanceRenderer* cubes = nullptr; // every draw that holds instances
  IRenderable* text = nullptr;       // drawn when its mesh has vertices
};
using DebugDrawingsSource = DebugDrawings (*)();
// Asked at each pass of the main camera; null (the default): no debug drawing.
void SetDebugDrawingsSource(DebugDrawingsSource source);

// The present call (vkQueuePresentKHR; null restores it). It fills the
// per-swapchain results, which Present reads: out of date or suboptimal
// queues a rebuild of that window's swapchain.
using QueuePresent = VkResult (*)(VkQueue, const VkPresentInfoKHR*);
void SetQueuePresent(QueuePresent present);

void RenderPrep(std::vector<Camera*>& cameras);
void Render();
void Present();
void FrameFlush();

// The frame's render cameras and draw lists (valid until the next RenderPrep).
const RenderCameraLists& CameraLists();
DrawLists& Lists();

// Culling of one 3D draw (render kind 0) for a camera.
bool IsCulled(IRenderable* r, Camera* camera);
// Culling of one instance draw (render kind 1) by its renderer's layers, switch and bounds.
bool IsInstanceDrawCulled(IRenderable* r, Camera* camera);
// The camera's render passes (CameraPass), made anew; clears its dirty flag.
void CreateCameraRenderPasses(Camera& camera);
// Fills the scene's canvas draw order, ascending by canvas z.
void SortCanvases(Scene& scene);
// One camera's opaque and transparent lists.
void BuildCameraDrawLists(const std::vector<IRenderable*>& renderables, Camera* camera,
                          std::vector<DrawRecord>& opaque, std::vector<DrawRecord>& transparent);
// Records one camera's passes into the render command buffer. Its last pass
// stays open for the next camera that draws straight into the same
// framebuffer, which goes on in it; EndOpenPass ends it.
void RenderCamera(Window* window, Camera* camera, bool firstOnTarget, int cameraIndex, bool blit);
// Ends the pass RenderCamera left open, if any (before the commands end).
void EndOpenPass();
// Render passes the last Render recorded. A camera's pass that would load its
// target's colour and draw nothing is left out: it would change nothing.
// Cameras drawing straight into the same framebuffer one after the other
// share one pass. Such a pass starts with depth and stencil cleared only
// when its first group tests them all over the target; otherwise they start
// undefined, and a group that tests them, when they may differ from the
// clear values, gets them cleared (vkCmdClearAttachments) over the pixels its
// testing draws can reach: each draw's mesh bounds through its transform's
// uploaded matrix and the camera's view-projection (the bounds the culling
// trusts), the whole target when a draw's reach is not known.
int RecordedPasses();

} // namespace VK_Render
} // namespace zel
