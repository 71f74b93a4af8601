// Render preparation, camera passes, draw recording, the per-window render,
// present and the per-frame flush (see Render.h).
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/RenderTexture.h"
#include "Engine/render/Renderable.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Image.h"
#include "Engine/frame/detail/Lighting.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/frame/Render.h"
#include "Engine/frame/detail/Messages.h"
#include "Engine/vulkan/RenderPass.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace zel {
namespace VK_Render {

namespace {

RenderCameraLists cameraLists;
DrawLists drawLists;

// Recording cache of the render command buffer; force is raised at every begin.
struct RecordingCache {
  bool force = true;
  VkPipeline pipeline = VK_NULL_HANDLE;
  Material* material = nullptr;
  VkBuffer vertexBuffer = VK_NULL_HANDLE;
  VkBuffer indexBuffer = VK_NULL_HANDLE;
  int32_t cullMode = -1;
  int32_t frontFace = -1;
  int32_t depthCompare = -1;
  int32_t depthWrite = -1;
  int32_t stencilTest = -1;
  int32_t stencilFail = -1, stencilPass = -1, stencilDepthFail = -1, stencilCompare = -1;
  int32_t writeMask = -1, compareMask = -1, reference = -1;
  VkRect2D scissor{};
};
RecordingCache cache;
// The whole target of the pass being recorded: the scissor of unclipped draws.
VkRect2D passArea{};

// The subpass being recorded: the only one of a pass, or one of the two of a
// depth pre-pass (its render pass picks the pipelines' variants); depthEqual
// draws with the equal depth test, as the colour subpass's list draws do.
enum class Subpass : uint8_t { Only, PrepassDepth, PrepassColour };
struct SubpassState {
  Subpass subpass = Subpass::Only;
  VkRenderPass renderPass = VK_NULL_HANDLE;
  bool depthEqual = false;
};
SubpassState current;

struct PresentEntry {
  Window* window = nullptr;
  int32_t camerasDrawn = 0;
  uint32_t acquireSemaphore = 0; // index of the image-available semaphore its acquisition signalled
};
std::vector<PresentEntry> presentList;
// The ZEL_BLIT set of the blit quad being drawn (null outside the blit pass).
VkDescriptorSet currentBlitSet = VK_NULL_HANDLE;
int32_t renderTextureSubmissions = 0;
// Render passes recorded by the last Render.
int32_t recordedPasses = 0;

// The render pass a camera left open on its framebuffer, for the next camera
// on the same framebuffer to go on drawing in (see RenderCamera).
struct OpenPass {
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  // Some depth or stencil value may differ from the clear values (written
  // since the last clear, or never cleared where the pass began without).
  bool depthWritten = false;
};
std::optional<OpenPass> openPass;

DebugDrawingsSource debugDrawingsSource = nullptr;
QueuePresent queuePresent = vkQueuePresentKHR;
// Windows one present call takes before the error report.
constexpr size_t maxPresentations = 8;

VkCommandBuffer Commands() { return vkContext.renderCommandBuffer; }

VkBuffer GpuBuffer(const vk::Buffer& buffer) {
  const vk::BufferRecord* record = buffer.GetRecord();
  return record ? record->buffer : VK_NULL_HANDLE;
}

// A rebuild of the window's swapchain, unless one is queued already.
void QueueSwapchainRebuild(const Window* w) {
  const SwapchainRebuildRequest request{0, w == vkContext.mainWindow ? 0 : w->windowId};
  if (!request.IsQueued()) vkContext.rebuildQueue.push_back(request);
}

// The scissor of a pass's start: its whole target.
void SetPassArea(VkCommandBuffer cmd, const VkRect2D& area) {
  vkCmdSetScissor(cmd, 0, 1, &area);
  passArea = area;
  cache.scissor = area;
}

bool SameRect(const VkRect2D& a, const VkRect2D& b) {
  return a.offset.x == b.offset.x && a.offset.y == b.offset.y && a.extent.width == b.extent.width &&
         a.extent.height == b.extent.height;
}

// A draw's clip rectangle within the pass's target (empty where they do not meet).
VkRect2D ClippedArea(const RenderState& s) {
  if (!s.clip) return passArea;
  const int64_t x0 = std::max<int64_t>(s.clipRect.offset.x, passArea.offset.x);
  const int64_t y0 = std::max<int64_t>(s.clipRect.offset.y, passArea.offset.y);
  const int64_t x1 = std::min<int64_t>(int64_t{s.clipRect.offset.x} + s.clipRect.extent.width,
                                       int64_t{passArea.offset.x} + passArea.extent.width);
  const int64_t y1 = std::min<int64_t>(int64_t{s.clipRect.offset.y} + s.clipRect.extent.height,
                                       int64_t{passArea.offset.y} + passArea.extent.height);
  if (x1 <= x0 || y1 <= y0) return VkRect2D{passArea.offset, {0, 0}};
  return VkRect2D{{static_cast<int32_t>(x0), static_cast<int32_t>(y0)},
                  {static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)}};
}

void BeginRenderCommands() {
  vkResetCommandBuffer(Commands(), 0);
  BeginCommandBuffer(Commands());
  cache.force = true;
  openPass.reset(); // a new command buffer has no pass open
}

// ---- draw recording ------------------------------------------------------

void SetDynamicState(Pipeline* p, const IRenderable* r, VkFrontFace frontFace) {
  VkCommandBuffer cmd = Commands();
  const RenderState& s = r->renderState;
  const int32_t cull = vkContext.faceCullOverrideEnabled ? vkContext.faceCullOverrideMode
                                                         : static_cast<int32_t>(p->cullMode);
  const bool all = cache.force;
  if (all || cull != cache.cullMode) vkContext.cmdSetCullMode(cmd, static_cast<VkCullModeFlags>(cache.cullMode = cull));
  if (all || frontFace != cache.frontFace) vkContext.cmdSetFrontFace(cmd, static_cast<VkFrontFace>(cache.frontFace = frontFace));
  const int32_t depthWrite = p->depthWrite ? 1 : 0;
  const bool depthWriteChanged = depthWrite != cache.depthWrite;
  if (all || depthWriteChanged) vkContext.cmdSetDepthWriteEnable(cmd, static_cast<VkBool32>(cache.depthWrite = depthWrite));
  const int32_t compare = current.depthEqual ? static_cast<int32_t>(VK_COMPARE_OP_EQUAL)
                                             : static_cast<int32_t>(p->depthCompareOp);
  if (all || compare != cache.depthCompare)
    vkContext.cmdSetDepthCompareOp(cmd, static_cast<VkCompareOp>(cache.depthCompare = compare));
  const int32_t stencil = s.stencilTestEnabled ? 1 : 0;
  if (all || stencil != cache.stencilTest || (depthWriteChanged && stencil))
    vkContext.cmdSetStencilTestEnable(cmd, static_cast<VkBool32>(cache.stencilTest = stencil));
  const bool always = all || stencil;
  if (always || s.stencilFailOp != cache.stencilFail || s.stencilPassOp != cache.stencilPass ||
      s.stencilDepthFailOp != cache.stencilDepthFail || s.stencilCompareOp != cache.stencilCompare) {
    cache.stencilFail = s.stencilFailOp;
    cache.stencilPass = s.stencilPassOp;
    cache.stencilDepthFail = s.stencilDepthFailOp;
    cache.stencilCompare = s.stencilCompareOp;
    vkContext.cmdSetStencilOp(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, static_cast<VkStencilOp>(s.stencilFailOp),
                              static_cast<VkStencilOp>(s.stencilPassOp), static_cast<VkStencilOp>(s.stencilDepthFailOp),
                              static_cast<VkCompareOp>(s.stencilCompareOp));
  }
  if (always || s.stencilWriteMask != cache.writeMask)
    vkContext.cmdSetStencilWriteMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, cache.writeMask = s.stencilWriteMask);
  if (always || s.stencilCompareMask != cache.compareMask)
    vkContext.cmdSetStencilCompareMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, cache.compareMask = s.stencilCompareMask);
  if (always || s.stencilReference != cache.reference)
    vkContext.cmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, cache.reference = s.stencilReference);
  const VkRect2D scissor = ClippedArea(s);
  if (all || !SameRect(scissor, cache.scissor)) {
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    cache.scissor = scissor;
  }
}

// Writes the material's ZEL_CAMERA descriptor once (every frame for the shared materials).
void WriteCameraSet(Pipeline* p, Material* m) {
  if (m->cameraSetWritten) return;
  FrameData& fd = frameData;
  fd.writeBufferInfo.buffer = GpuBuffer(fd.cameraBuffer);
  fd.writeBufferInfo.offset = 0;
  fd.writeBufferInfo.range = cameraBlockSize;
  VkWriteDescriptorSet write = fd.writeTemplate;
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.pBufferInfo = &fd.writeBufferInfo;
  write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
  write.descriptorCount = 1;
  write.dstBinding = p->CameraBinding().binding;
  write.dstArrayElement = 0;
  write.dstSet = m->GetSlot(m->GetCameraSlotIndex()).set;
  vkUpdateDescriptorSets(vkContext.device, 1, &write, 0, nullptr);
  m->cameraSetWritten = 1;
}

// Descriptor sets of a draw; false when a set the pipeline needs is missing.
bool BindSets(Pipeline* p, Material* m, IRenderable* r, bool ownLightingSet) {
  const uint8_t count = p->setCount;
  if (count == 0) return true;
  VkDescriptorSet sets[Material::maxDescriptorSets] = {};
  for (uint8_t k = 0; k < count && k < m->GetSlotCount(); ++k) sets[k] = m->GetSlot(k).set;
  const auto absent = Pipeline::ReservedBinding{}.setSlot;
  const uint8_t transformSlot = p->TransformBinding().setSlot;
  if (r->renderKind == IRenderable::Instanced) {
    const auto* draw = static_cast<const InstanceRenderer::Draw*>(r);
    if (transformSlot != absent) sets[transformSlot] = draw->transformSet;
    const int arraySlot = draw->arraySetNumber >= 0 ? p->SlotOfSet(static_cast<uint32_t>(draw->arraySetNumber)) : -1;
    if (arraySlot >= 0 && arraySlot < count && draw->arraySet != VK_NULL_HANDLE) sets[arraySlot] = draw->arraySet;
  } else if (transformSlot != absent && r->transform && r->transform->descriptorSet) {
    sets[transformSlot] = r->transform->descriptorSet;
  }
  uint32_t offsets[1] = {frameData.currentCameraOffset};
  uint32_t offsetCount = 0;
  if (m->GetCameraSlotIndex() != Material::noCameraSlot) {
    offsetCount = 1;
    WriteCameraSet(p, m);
  }
  const uint8_t miscSlot = p->MiscBinding().setSlot;
  if (miscSlot != absent) sets[miscSlot] = p->descriptorSets[miscSlot];
  const uint8_t lightingSlot = p->LightingBinding().setSlot;
  if (lightingSlot != absent) sets[lightingSlot] = ownLightingSet ? r->lightingSet : p->descriptorSets[lightingSlot];
  const uint8_t blitSlot = p->BlitBinding().setSlot;
  if (blitSlot != absent) sets[blitSlot] = currentBlitSet;
  for (uint8_t k = 0; k < count; ++k)
    if (sets[k] == VK_NULL_HANDLE) return false;
  p->BindDescriptorSets(Commands(), sets, offsetCount, offsets);
  return true;
}

void Draw(IRenderable* r, bool flip, bool ownLightingSet) {
  if (r == nullptr || !r->mesh.Get()) return;
  Material* m = r->material.Get() ? r->material.Get() : materialDefaults.errorMaterial.Get();
  if (m == nullptr) return;
  Pipeline* p = m->GetPipeline();
  Mesh* mesh = r->mesh.Get();
  const VkBuffer vertices = GpuBuffer(mesh->vertexBuffer);
  const VkBuffer indices = GpuBuffer(mesh->indexBuffer);
  if (p == nullptr || !p->Built() || vertices == VK_NULL_HANDLE || indices == VK_NULL_HANDLE ||
      mesh->GetIndexCount() == 0)
    return;
  VkCommandBuffer cmd = Commands();
  const bool lit = rendererLightingEnabled && p->forwardLightPipeline != VK_NULL_HANDLE;
  VkPipeline handle = lit ? p->forwardLightPipeline : p->pipeline;
  if (current.subpass != Subpass::Only)
    handle = p->PrepassPipeline(current.subpass == Subpass::PrepassDepth ? Pipeline::PrepassSubpass::Depth
                                                                          : Pipeline::PrepassSubpass::Colour,
                                lit, current.renderPass);
  if (handle != cache.pipeline || cache.force) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, handle);
    cache.pipeline = handle;
  }
  if ((m != cache.material || cache.force) && p->pushConstantSize != 0 && m->GetPushConstantData())
    vkCmdPushConstants(cmd, p->layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                       p->pushConstantSize, m->GetPushConstantData());
  const bool mirrored = r->transform && r->transform->IsMirrored();
  const bool mirror = flip != mirrored;
  SetDynamicState(p, r, mirror ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE);
  if (!BindSets(p, m, r, ownLightingSet)) return;
  cache.material = m;
  if (vertices != cache.vertexBuffer || cache.force) {
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(cmd, 0, 1, &vertices, &offset);
    cache.vertexBuffer = vertices;
  }
  RenderStats* stats = GetRenderStats();
  if (indices != cache.indexBuffer || cache.force) {
    vkCmdBindIndexBuffer(cmd, indices, 0, VK_INDEX_TYPE_UINT32);
    cache.indexBuffer = indices;
    stats->indexBufferBinds += 1;
  }
  uint32_t instances = 1;
  if (r->renderKind == IRenderable::Instanced)
    instances = static_cast<uint32_t>(std::max(static_cast<const InstanceRenderer::Draw*>(r)->instanceCount, 0));
  vkCmdDrawIndexed(cmd, mesh->GetIndexCount(), instances, 0, 0, 0);
  cache.force = false;
  stats->drawCalls += 1;
  stats->vertices += static_cast<uint64_t>(mesh->GetVertexCount()) * instances;
}

bool IsMainCamera(const Camera* camera) { return camera != nullptr && camera == Zel::mainCamera.Get(); }

// The debug lines and wire cubes, after the main camera's 3D lists.
void DrawDebugShapes(bool flip) {
  if (debugDrawingsSource == nullptr) return;
  const DebugDrawings debug = debugDrawingsSource();
  if (debug.lines && debug.lines->mesh.Get() && !debug.lines->mesh->IsEmpty()) Draw(debug.lines, flip, true);
  if (debug.cubes && debug.cubes->GetInstanceCount() > 0)
    for (const auto& draw : debug.cubes->GetDraws())
      if (draw->instanceCount > 0) Draw(draw.get(), flip, true);
}

void DrawList(const std::vector<DrawRecord>& list, bool flip) {
  for (const DrawRecord& d : list) {
    auto* r = static_cast<IRenderable*>(d.renderable);
    if (r->renderKind == IRenderable::Mesh3D || r->renderKind == IRenderable::Instanced) Draw(r, flip, true);
  }
}

void DrawScene3D(Camera* camera, int cameraIndex, bool flip) {
  DrawList(drawLists.opaque[cameraIndex], flip);
  // The transparent draws and the debug shapes take their pipelines' own
  // depth test, also after a pre-pass: they test against the opaque depth it
  // wrote, as they would without it.
  current.depthEqual = false;
  DrawList(drawLists.transparent[cameraIndex], flip);
  if (IsMainCamera(camera)) DrawDebugShapes(flip);
  cache.material = nullptr;
}

// Render mode 1: the opaque draws write depth alone in the first subpass; in
// the second they pass only where their depth equals what the first left, so
// each pixel is shaded once, and the transparent draws follow as usual.
void DrawScene3DWithDepthPrepass(VkRenderPass pass, Camera* camera, int cameraIndex, bool flip) {
  current = {Subpass::PrepassDepth, pass, false};
  DrawList(drawLists.opaque[cameraIndex], flip);
  cache.material = nullptr;
  vkCmdNextSubpass(Commands(), VK_SUBPASS_CONTENTS_INLINE);
  current = {Subpass::PrepassColour, pass, true};
  DrawScene3D(camera, cameraIndex, flip);
  current = {};
}

void BuildUIList(Scene& scene, Camera* camera) {
  drawLists.ui.clear();
  std::vector<Object2D*> children;
  for (Canvas* canvas : scene.canvasDrawOrder) {
    if (canvas == nullptr || !canvas->IsEnabled() || canvas->camera.Get() != camera) continue;
    children.clear();
    for (const auto& child : canvas->children)
      if (child.Get()) children.push_back(child.Get());
    std::sort(children.begin(), children.end(), [](Object2D* a, Object2D* b) {
      return a->transform->GetPosition().z < b->transform->GetPosition().z;
    });
    for (Object2D* child : children)
      for (Renderer2D* renderer : child->renderers) {
        const IRenderable* r = renderer;
        CullInputs in;
        in.objectLayers = child->renderLayers;
        in.cameraLayers = camera->renderLayers;
        in.enabled = r->enabled;
        in.hasMesh = r->mesh.Get() != nullptr;
        in.meshEmpty = in.hasMesh && r->mesh->IsEmpty();
        in.cullingOn = false; // 2D renderers are never frustum-culled
        if (!CullDecision(in, [] { return true; })) drawLists.ui.emplace_back(static_cast<BaseRenderer*>(renderer), false);
      }
  }
  StableSortByOrder(drawLists.ui,
                    [](const DrawRecord& d) { return static_cast<BaseRenderer*>(d.renderable)->sortOrder; });
}

// Whether the camera draws debug lines or cubes after its 3D lists.
bool HasDebugShapes(Camera* camera) {
  if (!IsMainCamera(camera) || debugDrawingsSource == nullptr) return false;
  const DebugDrawings debug = debugDrawingsSource();
  return (debug.lines && debug.lines->mesh.Get() && !debug.lines->mesh->IsEmpty()) ||
         (debug.cubes && debug.cubes->GetInstanceCount() > 0);
}

// Whether a camera's 3D or UI pass has anything to draw (the UI list built).
bool Has3DDraws(Camera* camera, int cameraIndex) {
  return !drawLists.opaque[cameraIndex].empty() || !drawLists.transparent[cameraIndex].empty() ||
         HasDebugShapes(camera);
}

// How one group of a camera's draws uses the depth-stencil attachment: reads
// (a depth or stencil test) and writes, and the pixels the reading draws can
// reach (all of the target when one of them is not known).
struct DepthUse {
  bool reads = false;
  bool writes = false;
  PixelRect readPixels;
};

// What a group's draws are seen through: the camera's block for the group,
// and the target's size.
struct GroupView {
  const Matrix4x4& viewProjection;
  uint32_t width = 0, height = 0;
  bool flip = true;
  PixelRect All() const { return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)}; }
};

// The pixels a draw can cover: its mesh's bounds (the bounds the culling
// trusts) through the model matrix its transform uploaded and the camera's
// view-projection, for a pipeline that reads both (the engine's vertex
// stages draw at viewProjection x model x position). nullopt when not known:
// an instance draw, no bounds, no matrix of its own, or a pipeline that
// places its vertices some other way.
std::optional<PixelRect> DrawPixels(const IRenderable& r, const Pipeline& p, const GroupView& view) {
  const Mesh* mesh = r.mesh.Get();
  if (r.renderKind == IRenderable::Instanced || mesh == nullptr || r.transform == nullptr ||
      r.transform->gpuSlot < 0 || p.reserved[Pipeline::Camera].setSlot == reflectionAbsent ||
      p.reserved[Pipeline::Transform].setSlot == reflectionAbsent)
    return std::nullopt;
  const MeshBounds& bounds = mesh->bounds;
  if (bounds.type == BoundsType::None) return std::nullopt;
  const Vector3 half = bounds.size != Vector3(0, 0, 0) ? bounds.size * 0.5f
                                                       : Vector3(bounds.radius, bounds.radius, bounds.radius);
  if (half == Vector3(0, 0, 0)) return std::nullopt; // never measured
  Matrix4x4 model;
  std::memcpy(model.m, GetTransformUniformSlot(r.transform->gpuSlot)->cpuCopy, sizeof model.m);
  return ProjectedPixels(view.viewProjection, model, bounds.center, half, view.width, view.height, view.flip);
}

void AddDepthUse(DepthUse& use, const IRenderable* r, const GroupView& view) {
  if (r == nullptr) return;
  const Material* m = r->material.Get() ? r->material.Get() : materialDefaults.errorMaterial.Get();
  const Pipeline* p = m ? m->GetPipeline() : nullptr;
  if (p == nullptr) return; // Draw records nothing without a pipeline
  const bool stencil = r->renderState.stencilTestEnabled;
  use.writes = use.writes || p->depthWrite || stencil;
  if (p->depthCompareOp == VK_COMPARE_OP_ALWAYS && !stencil) return;
  use.reads = true;
  if (use.readPixels.Covers(view.All())) return;
  const std::optional<PixelRect> pixels = DrawPixels(*r, *p, view);
  use.readPixels = use.readPixels.Union(pixels ? *pixels : view.All());
}

DepthUse GroupDepthUse(Camera* camera, int cameraIndex, bool is3D, VkExtent2D extent, bool flip) {
  DepthUse use;
  const GroupView view{is3D ? camera->gpuBlock.viewProjection : camera->uiGpuBlock.viewProjection, extent.width,
                       extent.height, flip};
  if (is3D) {
    for (const auto* list : {&drawLists.opaque[cameraIndex], &drawLists.transparent[cameraIndex]})
      for (const DrawRecord& d : *list) AddDepthUse(use, static_cast<const IRenderable*>(d.renderable), view);
    // The debug lines and cubes test and write depth.
    if (HasDebugShapes(camera)) {
      use.reads = use.writes = true;
      use.readPixels = view.All();
    }
  } else {
    for (const DrawRecord& d : drawLists.ui) AddDepthUse(use, static_cast<BaseRenderer*>(d.renderable), view);
    if (IsMainCamera(camera) && debugDrawingsSource != nullptr) AddDepthUse(use, debugDrawingsSource().text, view);
  }
  return use;
}

// Clears the depth and stencil of part of the open pass.
void ClearOpenPassDepth(VkCommandBuffer cmd, const PixelRect& pixels, const VkClearValue& value) {
  if (pixels.Empty()) return;
  VkClearAttachment clear{};
  clear.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
  clear.clearValue = value;
  const VkClearRect rect{{{pixels.x0, pixels.y0},
                          {static_cast<uint32_t>(pixels.x1 - pixels.x0), static_cast<uint32_t>(pixels.y1 - pixels.y0)}},
                         0,
                         1};
  vkCmdClearAttachments(cmd, 1, &clear, 1, &rect);
}

bool HasUIDraws(Camera* camera) {
  if (!drawLists.ui.empty()) return true;
  if (!IsMainCamera(camera) || debugDrawingsSource == nullptr) return false;
  const IRenderable* text = debugDrawingsSource().text;
  return text && text->mesh.Get() && text->mesh->GetVertexCount() != 0;
}

void DrawUI(Camera* camera, bool flip) {
  for (const DrawRecord& d : drawLists.ui) Draw(static_cast<BaseRenderer*>(d.renderable), flip, false);
  if (IsMainCamera(camera) && debugDrawingsSource != nullptr) {
    IRenderable* text = debugDrawingsSource().text;
    if (text && text->mesh.Get() && text->mesh->GetVertexCount() != 0) Draw(text, flip, false);
  }
  cache.material = nullptr;
}

} // namespace

void SetDebugDrawingsSource(DebugDrawingsSource source) { debugDrawingsSource = source; }

const RenderCameraLists& CameraLists() { return cameraLists; }
DrawLists& Lists() { return drawLists; }

// ---- preparation ------------------------------------------------------------

bool IsCulled(IRenderable* r, Camera* camera) {
  CullInputs in;
  // A renderable whose transform belongs to no object (a batch renderer) is on layer 1, the default.
  in.objectLayers = r->transform && r->transform->owner ? r->transform->owner->renderLayers : 1;
  in.cameraLayers = camera->renderLayers;
  in.enabled = r->enabled;
  Mesh* mesh = r->mesh.Get();
  in.hasMesh = mesh != nullptr;
  in.meshEmpty = mesh != nullptr && mesh->IsEmpty();
  in.cullingOn = cullingEnabled;
  in.boundsZero = mesh != nullptr && mesh->bounds.size == Vector3(0, 0, 0);
  return CullDecision(in, [&] { return camera->frustum.TestBounds(*camera, *r->transform, mesh->bounds); });
}

bool IsInstanceDrawCulled(IRenderable* r, Camera* camera) {
  const InstanceRenderer* owner = static_cast<InstanceRenderer::Draw*>(r)->owner;
  CullInputs in;
  in.objectLayers = owner->renderLayers;
  in.cameraLayers = camera->renderLayers;
  in.enabled = owner->enabled;
  Mesh* mesh = owner->GetMesh().Get();
  in.hasMesh = mesh != nullptr;
  in.meshEmpty = mesh != nullptr && mesh->IsEmpty();
  in.cullingOn = cullingEnabled;
  in.boundsZero = !owner->calculateBounds || (mesh != nullptr && mesh->bounds.size == Vector3(0, 0, 0));
  return CullDecision(in, [&] { return camera->frustum.TestBounds(*camera, owner->transform, owner->GetBounds()); });
}

void CreateCameraRenderPasses(Camera& camera) {
  camera.DestroyRenderPasses();
  CameraPassSpec specs[Camera::renderPassCount];
  CameraPassSpecs(camera.renderMode, camera.passOrder, camera.renderTargetKind == RenderTargetKind::RenderTexture,
                  specs);
  for (int k = 0; k < Camera::renderPassCount; ++k)
    CreateRenderPass(&camera.renderPasses[k], specs[k].colourLoadOp, specs[k].depthLoadOp, specs[k].depthOnly,
                     specs[k].finalShaderRead);
  camera.renderPassesDirty = false;
}

void SortCanvases(Scene& scene) {
  scene.canvasDrawOrder.clear();
  for (const auto& canvas : scene.canvases)
    if (canvas.Get()) scene.canvasDrawOrder.push_back(canvas.Get());
  std::sort(scene.canvasDrawOrder.begin(), scene.canvasDrawOrder.end(),
            [](Canvas* a, Canvas* b) { return a->transform.GetPosition().z < b->transform.GetPosition().z; });
}

void BuildCameraDrawLists(const std::vector<IRenderable*>& renderables, Camera* camera,
                          std::vector<DrawRecord>& opaque, std::vector<DrawRecord>& transparent) {
  opaque.clear();
  transparent.clear();
  const bool lit = rendererLightingEnabled;
  for (IRenderable* r : renderables) {
    if (r == nullptr) continue;
    if (r->renderKind == IRenderable::Instanced) {
      // A draw beyond the last full one may hold no instances: nothing to record.
      if (static_cast<InstanceRenderer::Draw*>(r)->instanceCount <= 0 || IsInstanceDrawCulled(r, camera)) continue;
    } else if (r->renderKind != IRenderable::Mesh3D || IsCulled(r, camera)) {
      continue;
    }
    Material* m = r->material.Get();
    if (m == nullptr || m->GetPipeline() == nullptr) continue;
    (m->GetPipeline()->blended ? transparent : opaque).emplace_back(r, lit);
  }
  if (lit) {
    for (auto* list : {&opaque, &transparent})
      for (DrawRecord& d : *list) {
        auto* r = static_cast<IRenderable*>(d.renderable);
        if (r->scene == nullptr) continue;
        const bool instanced = r->renderKind == IRenderable::Instanced;
        const InstanceRenderer* owner = instanced ? static_cast<InstanceRenderer::Draw*>(r)->owner : nullptr;
        const MeshBounds& bounds = instanced ? owner->GetBounds() : r->mesh->bounds;
        const uint64_t layers = instanced ? owner->renderLayers
                                          : (r->transform->owner ? r->transform->owner->renderLayers : 1);
        AssignLightsToDraw(d, *r->scene, bounds.center + r->transform->GetPosition(),
                           r->scene->maxLightRange + bounds.radius, layers);
      }
  }
  const Vector3 c = camera->GetPosition();
  const Vector3 forward = camera->transform->GetForward();
  for (DrawRecord& d : transparent)
    d.sortKey = TransparentSortKey(camera->transparencySortMode, static_cast<IRenderable*>(d.renderable)->transform->GetPosition(), c, forward);
  SortByKeyDescending(transparent);
}

void RenderPrep(std::vector<Camera*>& cameras) {
  *GetRenderStats() = RenderStats{};
  Camera* blitCamera = blitModule.camera.Get();
  SelectRenderCameras(cameras, blitCamera, cameraLists);

  FrameData& fd = frameData;
  if (!fd.cameraData.empty()) {
    const uint32_t stride = fd.camera.stride;
    if (blitModule.instance && blitCamera)
      std::memcpy(fd.cameraData.data() + fd.camera.size - stride, &blitCamera->uiGpuBlock, sizeof(CameraGpuBlock));
    uint32_t offset = 0;
    for (size_t i = 0; i < cameraLists.Count(); ++i) {
      Camera* camera = cameraLists.At(i);
      std::memcpy(fd.cameraData.data() + offset, &camera->gpuBlock, sizeof(CameraGpuBlock));
      std::memcpy(fd.cameraData.data() + offset + stride, &camera->uiGpuBlock, sizeof(CameraGpuBlock));
      offset += 2 * stride;
    }
    Graphics::BufferData(fd.cameraBuffer, 0, static_cast<uint32_t>(fd.cameraData.size()), fd.cameraData.data());
  }

  for (Scene* scene : sceneList) SortCanvases(*scene);
  for (size_t i = 0; i < cameraLists.Count(); ++i)
    if (cameraLists.At(i)->renderPassesDirty) CreateCameraRenderPasses(*cameraLists.At(i));

  drawLists.Ensure(cameraLists.Count(), 10000);
  for (size_t i = 0; i < cameraLists.Count(); ++i) {
    Camera* camera = cameraLists.At(i);
    static const std::vector<IRenderable*> none;
    BuildCameraDrawLists(camera->scene ? camera->scene->renderables : none, camera, drawLists.opaque[i],
                         drawLists.transparent[i]);
    const auto order = [](const DrawRecord& d) { return static_cast<IRenderable*>(d.renderable)->sortOrder; };
    StableSortByOrder(drawLists.opaque[i], order);
    StableSortByOrder(drawLists.transparent[i], order);
  }

  Graphics::ProcessSwapchainRebuilds();
  FrameFlush();
}

// ---- camera passes -----------------------------------------------------------

namespace {
// The blit pass: the current image, through pass 0's material, onto the window.
void DrawBlitQuad(Window* window, Camera* camera) {
  VkCommandBuffer cmd = Commands();
  Blitting* blitting = blitModule.instance;
  BlitImage* image = blitting->GetCurrentImage();
  BlitPass& pass = BlitChainOf(camera).Get(0);
  CameraBlitTarget& target = BlitTargetOf(camera);
  const VkExtent2D extent = window->extent;
  const VkViewport viewport{0, static_cast<float>(extent.height), static_cast<float>(extent.width),
                            -static_cast<float>(extent.height), 0, 1};
  const VkRect2D area{{0, 0}, extent};
  vkCmdSetViewport(cmd, 0, 1, &viewport);
  SetPassArea(cmd, area);
  const Vector4 clear = blitModule.camera->clearColor;
  VkClearValue clears[2] = {};
  clears[0].color = {{clear.x, clear.y, clear.z, clear.w}};
  clears[1].depthStencil = {0, 0};
  VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
  begin.renderPass = vkContext.windowRenderPasses[0];
  begin.framebuffer = window->framebuffers[window->imageIndex];
  begin.renderArea = area;
  begin.clearValueCount = 2;
  begin.pClearValues = clears;
  FrameData& fd = frameData;
  const uint32_t savedOffset = fd.currentCameraOffset;
  fd.currentCameraOffset = fd.camera.size - fd.camera.stride;
  vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
  image->quadRenderer->material = pass.material;
  currentBlitSet = blitting->currentIsA ? pass.setA : pass.setB;
  Draw(image->quadRenderer.Get(), true, false);
  currentBlitSet = VK_NULL_HANDLE;
  cache.material = nullptr;
  vkCmdEndRenderPass(cmd);
  fd.currentCameraOffset = savedOffset;
  target.passCounter += 1;
}

// True when the camera renders through the blit images this frame.
bool UsesBlit(Camera* camera) {
  const BlitChain* chain = FindBlitChain(camera);
  if (chain == nullptr || chain->CountEnabled() == 0) return false;
  const Blitting* blitting = blitModule.instance;
  // A chain whose pass 0 was unsuitable has no sets: the camera renders straight.
  return blitting && blitting->ImagesMade() && chain->passes[0].HasSets() &&
         camera->renderTargetKind == RenderTargetKind::Window && BlitTargetOf(camera).framebufferA != VK_NULL_HANDLE;
}

// The target's framebuffers are made with the one-subpass window pass, which
// a pass with a depth-only first subpass is not compatible with: the depth
// pre-pass gets a framebuffer on the same views for the frame, released
// through the deferred destruction once the frame's work is done.
VkFramebuffer PrepassFramebuffer(VkRenderPass pass, VkImageView colour, VkImageView depth, VkExtent2D size) {
  const VkImageView views[2] = {colour, depth};
  VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
  info.renderPass = pass;
  info.attachmentCount = 2;
  info.pAttachments = views;
  info.width = size.width;
  info.height = size.height;
  info.layers = 1;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  if (vkCreateFramebuffer(vkContext.device, &info, nullptr, &framebuffer) != VK_SUCCESS) return VK_NULL_HANDLE;
  Graphics::QueueDestroyFramebuffer(framebuffer);
  return framebuffer;
}

// Copies the camera's backdrop into the window's acquired image and leaves
// that image as the colour-loading pass expects it; false (nothing recorded)
// when the camera has none that fits: a rendered render texture of the
// window's size and format (render textures take the main window's), and a
// swapchain that takes copies.
bool CopyBackdrop(Window* window, const Camera* camera) {
  const RenderTexture* texture = camera->backdrop;
  if (texture == nullptr || window == nullptr || !window->imagesTakeCopies ||
      window->imageIndex >= window->images.size() || vkContext.mainWindow == nullptr ||
      window->format != vkContext.mainWindow->format)
    return false;
  const RenderTexture::FrameEntry& source = texture->ReadEntry();
  if (!source.rendered || source.colourImage == VK_NULL_HANDLE ||
      texture->Width() != static_cast<int32_t>(window->extent.width) ||
      texture->Height() != static_cast<int32_t>(window->extent.height))
    return false;
  VkCommandBuffer cmd = Commands();
  VkImage target = window->images[window->imageIndex];
  // The texture's last pass left it for sampling; the acquired image's
  // contents are not kept (the acquisition's wait covers the transfer stage).
  ImageBarrier(cmd, source.colourImage, 0, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                VK_PIPELINE_STAGE_TRANSFER_BIT);
  ImageBarrier(cmd, target, 0, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
  VkImageCopy region{};
  region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.dstSubresource = region.srcSubresource;
  region.extent = {window->extent.width, window->extent.height, 1};
  vkCmdCopyImage(cmd, source.colourImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target,
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  ImageBarrier(cmd, source.colourImage, 0, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
  ImageBarrier(cmd, target, 0, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
  return true;
}
} // namespace

void RenderCamera(Window* window, Camera* camera, bool firstOnTarget, int cameraIndex, bool blit) {
  VkCommandBuffer cmd = Commands();
  VkExtent2D extent{};
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  // The views and size the target's framebuffer was made with.
  VkImageView colourView = VK_NULL_HANDLE, depthView = VK_NULL_HANDLE;
  VkExtent2D framebufferSize{};
  const bool toTexture = camera->renderTargetKind == RenderTargetKind::RenderTexture;
  if (toTexture) {
    const auto* texture = static_cast<RenderTexture*>(camera->renderTarget);
    framebuffer = texture->WriteFramebuffer();
    extent = {static_cast<uint32_t>(texture->Width()), static_cast<uint32_t>(texture->Height())};
    const RenderTexture::FrameEntry& entry = texture->Entry(texture->WriteIndex());
    colourView = entry.colourView;
    depthView = entry.depthView;
    framebufferSize = extent;
  } else {
    extent = window->extent;
    framebuffer = window->framebuffers[window->imageIndex];
    colourView = window->imageViews[window->imageIndex];
    depthView = window->depthView;
    framebufferSize = extent;
  }
  // Cameras drawing straight into the same framebuffer one after the other
  // share one render pass: a software device pays for every pass with a walk
  // over all tiles of the target and a wait for its threads. The depth
  // pre-pass (two subpasses) and the blit images keep passes of their own.
  const bool mayShare = !blit && camera->renderMode != 1;
  if (!mayShare || (openPass && openPass->framebuffer != framebuffer)) EndOpenPass();
  // A camera that starts the window's frame from its backdrop loads the copy.
  if (firstOnTarget && !blit && camera->renderTargetKind == RenderTargetKind::Window) {
    EndOpenPass(); // copies are recorded outside render passes
    if (CopyBackdrop(window, camera)) firstOnTarget = false;
  }
  if (blit) {
    framebuffer = BlitTargetOf(camera).GetFramebuffer();
    colourView = blitModule.instance->GetCurrentImage()->view;
    depthView = blitModule.instance->depthView;
    framebufferSize = {blitModule.imageWidth, blitModule.imageHeight};
    extent = {static_cast<uint32_t>(camera->resolution.x), static_cast<uint32_t>(camera->resolution.y)};
    BlitTargetOf(camera).passCounter = 0;
    // The blit passes start (load) and end in the shader-read layout.
    blitModule.instance->TransitionToShaderRead(true);
  }
  // Window images and render textures are flipped vertically so +y is up and
  // row 0 is the top row, as in decoded image files: shaders that show an
  // image on a mesh sample it at (u, 1 - v). Blit images are not: the blit
  // quad samples them with v = 0 at the bottom, which flips them once.
  const bool flip = !blit;
  const float h = static_cast<float>(extent.height);
  const VkViewport viewport{0, flip ? h : 0, static_cast<float>(extent.width), flip ? -h : h, 0, 1};
  const VkRect2D area{{0, 0}, extent};

  FrameData& fd = frameData;
  const Vector4 clear = camera->clearColor.ToLinearColor();
  fd.clearValues[0].color = {{clear.x, clear.y, clear.z, clear.w}};
  vkCmdSetViewport(cmd, 0, 1, &viewport);
  SetPassArea(cmd, area);

  const CameraPassChoice passes = ChooseCameraPasses(blit, firstOnTarget);
  const PassGroups groups = GroupsForDrawMode(camera->passOrder);
  const PixelRect all{0, 0, static_cast<int32_t>(extent.width), static_cast<int32_t>(extent.height)};
  for (uint8_t g = 0; g < groups.count; ++g) {
    // A pass that loads the colour and has nothing to draw would leave the
    // target as it found it (depth is never stored): it is not recorded. On
    // a software device each pass costs a walk over every tile of the target.
    const bool clearsColour = g == 0 && firstOnTarget;
    const bool is3D = groups.is3D[g];
    if (!is3D && camera->scene) BuildUIList(*camera->scene, camera);
    if (!clearsColour && !(is3D ? Has3DDraws(camera, cameraIndex) : HasUIDraws(camera))) continue;
    const DepthUse depth = GroupDepthUse(camera, cameraIndex, is3D, extent, flip);
    const CameraPass chosen = g == 0 ? passes.first : passes.second;
    const VkRenderPass renderPass = camera->renderPasses[chosen];
    // The light copies are recorded outside render passes.
    const bool lightCopies = is3D && DrawLightsPending(drawLists.opaque[cameraIndex], drawLists.transparent[cameraIndex]);
    // Every group starts from a cleared depth and stencil as far as it can
    // tell: a group that does not read them cannot tell, and one that does
    // finds them cleared wherever its reading draws can reach.
    if (mayShare && openPass && !clearsColour && !lightCopies) {
      if (depth.reads && openPass->depthWritten) {
        ClearOpenPassDepth(cmd, depth.readPixels, fd.clearValues[1]);
        openPass->depthWritten = !depth.readPixels.Covers(all);
      }
    } else {
      EndOpenPass();
      if (is3D) UploadDrawLights(cmd, drawLists.opaque[cameraIndex], drawLists.transparent[cameraIndex]);
      // A pass that later groups may share clears the depth and stencil as
      // it begins only when its first group reads them everywhere; otherwise
      // they start undefined and are cleared where reading draws can reach:
      // a software device pays for a clear at the start with a write of the
      // whole depth image.
      const bool clearAtBegin = !mayShare || (depth.reads && depth.readPixels.Covers(all));
      VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
      begin.renderPass = clearAtBegin ? renderPass : camera->renderPasses[WithUndefinedDepth(chosen)];
      begin.framebuffer = framebuffer;
      begin.renderArea = area;
      begin.clearValueCount = static_cast<uint32_t>(fd.clearValues.size());
      begin.pClearValues = fd.clearValues.data();
      if (is3D && camera->renderMode == 1)
        begin.framebuffer = PrepassFramebuffer(begin.renderPass, colourView, depthView, framebufferSize);
      vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
      ++recordedPasses;
      openPass = OpenPass{framebuffer, !clearAtBegin};
      if (!clearAtBegin && depth.reads) ClearOpenPassDepth(cmd, depth.readPixels, fd.clearValues[1]);
    }
    if (is3D) {
      fd.currentCameraOffset = 2u * static_cast<uint32_t>(cameraIndex) * fd.camera.stride;
      if (camera->renderMode == 1)
        DrawScene3DWithDepthPrepass(renderPass, camera, cameraIndex, flip);
      else
        DrawScene3D(camera, cameraIndex, flip);
    } else {
      fd.currentCameraOffset = (2u * static_cast<uint32_t>(cameraIndex) + 1) * fd.camera.stride;
      DrawUI(camera, flip);
    }
    openPass->depthWritten = openPass->depthWritten || depth.writes;
    if (!mayShare) EndOpenPass();
  }
  if (blit) DrawBlitQuad(window, camera);
}

// ---- per-window render and present --------------------------------------------

namespace {
// Each render-texture camera in its own submission, waited on, so that the
// materials sampling the texture see this frame's image in the window pass.
// A texture's first camera of the frame clears it, later ones load what the
// earlier ones drew; the texture moves to its other entry only after its last
// camera of the frame, so all of them draw into the same entry.
void RenderTextureCameras(Window* w0) {
  const auto& list = cameraLists.textureCameras;
  std::vector<const RenderTexture*> drawn;
  for (size_t i = 0; i < list.size(); ++i) {
    Camera* camera = list[i];
    auto* texture = static_cast<RenderTexture*>(camera->renderTarget);
    if (texture == nullptr || texture->WriteFramebuffer() == VK_NULL_HANDLE) continue;
    const bool first = std::find(drawn.begin(), drawn.end(), texture) == drawn.end();
    if (first) drawn.push_back(texture);
    const bool last = std::none_of(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(),
                                   [&](const Camera* later) { return later->renderTarget == texture; });
    BeginRenderCommands();
    RenderCamera(nullptr, camera, first, static_cast<int>(i), false);
    EndOpenPass();
    EndCommandBuffer(Commands());
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    if (TakeTransferSignal()) {
      submit.waitSemaphoreCount = 1;
      submit.pWaitSemaphores = &vkContext.transferSemaphore;
      submit.pWaitDstStageMask = &waitStage;
    }
    VkCommandBuffer cmd = Commands();
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    vkResetFences(vkContext.device, 1, &w0->inFlightFence);
    const VkResult result = vkQueueSubmit(vkContext.graphicsQueue, 1, &submit, w0->inFlightFence);
    if (result != VK_SUCCESS) FatalError(messages::frame::submitFailed + std::to_string(static_cast<int>(result)));
    vkWaitForFences(vkContext.device, 1, &w0->inFlightFence, VK_TRUE, UINT64_MAX);
    renderTextureSubmissions += 1;
    if (!last) continue;
    texture->NextFrame();
    texture->UpdateDescriptorSets();
  }
}
} // namespace

int RecordedPasses() { return recordedPasses; }

void EndOpenPass() {
  if (!openPass) return;
  vkCmdEndRenderPass(Commands());
  openPass.reset();
}

void Render() {
  recordedPasses = 0;
  Window* w0 = vkContext.mainWindow;
  if (w0 == nullptr) return;
  // Without a window camera, or with the main window minimised, nothing is
  // recorded in this frame, render-texture cameras included.
  if (cameraLists.windowCameras.empty()) {
    if (!w0->noCameraWarned) {
      PrintError(messages::frame::noCameraStart + std::to_string(w0->windowId) + messages::frame::noCameraEnd);
      w0->noCameraWarned = true;
    }
    return;
  }
  w0->noCameraWarned = false;
  if (w0->minimised) return;
  RenderTextureCameras(w0);

  std::vector<VkSemaphore> waits;
  std::vector<VkPipelineStageFlags> waitStages;
  // The staging copies are transfer work: the wait covers the transfer stage
  // (the light copies) and every graphics stage.
  const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
  if (TakeTransferSignal()) {
    waits.push_back(vkContext.transferSemaphore);
    waitStages.push_back(waitStage);
  }

  size_t c = cameraLists.textureCameras.size();
  BeginRenderCommands();
  bool stop = false;
  for (Camera* camera : cameraLists.windowCameras) {
    const size_t index = c++;
    if (stop) continue;
    Window* w = static_cast<Window*>(camera->renderTarget);
    auto entry = std::find_if(presentList.begin(), presentList.end(),
                              [&](const PresentEntry& e) { return e.window == w; });
    if (entry == presentList.end()) {
      if (w->resized || w->minimised || w->swapchain == VK_NULL_HANDLE || w->imageAvailable.empty()) continue;
      const uint32_t semaphore = w->imageIndex % static_cast<uint32_t>(w->imageAvailable.size());
      const VkResult result = vkAcquireNextImageKHR(vkContext.device, w->swapchain, UINT64_MAX,
                                                    w->imageAvailable[semaphore], VK_NULL_HANDLE, &w->imageIndex);
      if (result == VK_SUBOPTIMAL_KHR) {
        PrintWarning(messages::frame::suboptimal);
      } else if (result != VK_SUCCESS) {
        PrintWarning(messages::frame::acquireFailed);
        stop = true;
        // The failing window is rebuilt, not the main one.
        QueueSwapchainRebuild(w);
        continue;
      }
      if (w->imageIndex >= w->framebuffers.size() || w->imageIndex >= w->renderFinished.size()) {
        w->imageIndex = 0;
        VkCommandBuffer oneShot = BeginOneShotCommands(false);
        EndOneShotCommands(oneShot, &w->imageAvailable[semaphore], 1, nullptr, 0, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT);
        stop = true;
        continue;
      }
      presentList.push_back({w, 0, semaphore});
      entry = presentList.end() - 1;
    }
    const bool first = entry->camerasDrawn == 0;
    const bool blit = UsesBlit(camera);
    if (blit) {
      blitModule.instance->Swap();
      blitModule.instance->SetSourceCamera(camera);
    }
    RenderCamera(w, camera, first, static_cast<int>(index), blit);
    entry->camerasDrawn += 1;
  }

  EndOpenPass();
  std::vector<VkSemaphore> signals;
  for (const PresentEntry& e : presentList) {
    waits.push_back(e.window->imageAvailable[e.acquireSemaphore]);
    waitStages.push_back(waitStage);
    signals.push_back(e.window->renderFinished[e.window->imageIndex]);
  }
  EndCommandBuffer(Commands());
  if (!presentList.empty()) {
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
    submit.pWaitSemaphores = waits.data();
    submit.pWaitDstStageMask = waitStages.data();
    submit.commandBufferCount = 1;
    VkCommandBuffer cmd = Commands();
    submit.pCommandBuffers = &cmd;
    submit.signalSemaphoreCount = static_cast<uint32_t>(signals.size());
    submit.pSignalSemaphores = signals.data();
    vkResetFences(vkContext.device, 1, &w0->inFlightFence);
    const VkResult result = vkQueueSubmit(vkContext.graphicsQueue, 1, &submit, w0->inFlightFence);
    if (result != VK_SUCCESS) FatalError(messages::frame::submitFailed + std::to_string(static_cast<int>(result)));
  } else if (!waits.empty()) {
    // Nothing was submitted: the staging signal taken above still has to be consumed.
    VkCommandBuffer oneShot = BeginOneShotCommands(false);
    EndOneShotCommands(oneShot, &vkContext.transferSemaphore, 1, nullptr, 0, waitStage);
  }
  for (const auto& material : {materialDefaults.defaultMaterial, materialDefaults.errorMaterial})
    if (material.Get()) material->cameraSetWritten = 0;
}

void SetQueuePresent(QueuePresent present) { queuePresent = present ? present : vkQueuePresentKHR; }

void Present() {
  // More windows than the report's limit are still presented, all of them.
  if (presentList.size() > maxPresentations)
    Debug::ShowErrorReport(messages::frame::tooManyPresentations + std::to_string(maxPresentations),
                           messages::frame::reportCaption);
  std::vector<VkSemaphore> waits;
  std::vector<VkSwapchainKHR> swapchains;
  std::vector<uint32_t> indices;
  for (const PresentEntry& e : presentList) {
    waits.push_back(e.window->renderFinished[e.window->imageIndex]);
    swapchains.push_back(e.window->swapchain);
    indices.push_back(e.window->imageIndex);
  }
  if (!presentList.empty()) {
    std::vector<VkResult> results(presentList.size(), VK_SUCCESS);
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
    info.pWaitSemaphores = waits.data();
    info.swapchainCount = static_cast<uint32_t>(swapchains.size());
    info.pSwapchains = swapchains.data();
    info.pImageIndices = indices.data();
    info.pResults = results.data();
    queuePresent(vkContext.presentQueue, &info);
    // A swapchain that no longer fits its window is rebuilt, as after a failed acquisition.
    for (size_t k = 0; k < presentList.size(); ++k) {
      if (results[k] != VK_ERROR_OUT_OF_DATE_KHR && results[k] != VK_SUBOPTIMAL_KHR) continue;
      QueueSwapchainRebuild(presentList[k].window);
    }
  } else if (renderTextureSubmissions == 0 && TransferSignalPending()) {
    ConsumeTransferSignal();
  }
  presentList.clear();
  renderTextureSubmissions = 0;
}

void FrameFlush() {
  VkDevice device = vkContext.device;
  if (device == VK_NULL_HANDLE) return;
  if (vkContext.transferFence) vkWaitForFences(device, 1, &vkContext.transferFence, VK_TRUE, UINT64_MAX);
  if (!vkContext.fenceList.empty())
    vkWaitForFences(device, static_cast<uint32_t>(vkContext.fenceList.size()), vkContext.fenceList.data(), VK_TRUE,
                    UINT64_MAX);
  UpdateMiscBuffer();
  FlushDescriptorQueues();
  BindMiscBufferToPipelines();
  vkResetCommandBuffer(vkContext.transferCommandBuffer, 0);
  BeginCommandBuffer(vkContext.transferCommandBuffer);
  FlushPendingBufferOps();
  Graphics::FlushDeferredDestruction();
  SubmitStaging(true, false, true);
  if (QueuedTextureUploadCount() != 0) ProcessTextureUploads();
}

} // namespace VK_Render
} // namespace zel
