// zel::InstanceRenderer: instances, draws, array buffers, bounds and the
// post-frame upload (see InstanceRenderer.h).
#include "Engine/render/InstanceRenderer.h"

#include "Engine/core/DebugShapes.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace zel {

namespace msg = messages::render;

namespace {
// Byte budget for one draw's buffers: at 64 bytes per matrix it allows 31250 instances, which is
// more than maxPerDraw.
constexpr uint64_t bufferBudget = 2000000;
constexpr uint32_t maxPerDraw = 27000;
// Kept below the int range so that every index AddInstance returns fits in an int.
constexpr uint64_t maxInstances = 2147483646;
constexpr uint32_t matrixBytes = 64;

std::string OutOfRange(int64_t index, uint64_t count) {
  return msg::instanceOutOfRangePrefix + std::to_string(index) + msg::instanceOutOfRangeMiddle +
         std::to_string(count) + msg::instanceOutOfRangeSuffix;
}

// The buffer handle in the info is left null and supplied through SetBuffer, so the queued write
// names the buffer itself.
void QueueUniformWrite(VkDescriptorSet set, uint32_t binding, const vk::Buffer& buffer) {
  const VkDescriptorBufferInfo info{VK_NULL_HANDLE, 0, buffer.GetSize()}; // buffer resolved at the flush
  DeferredDescriptorWrite request;
  request.write.dstSet = set;
  request.write.dstBinding = binding;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  request.write.pBufferInfo = &info; // copied by the queue
  request.SetBuffer(buffer);
  request.Queue();
}

// Nulls the caller's handle after queueing it, so a second call returns at once.
void FreeSet(VkDescriptorSet& set) {
  if (set == VK_NULL_HANDLE) return;
  QueueDescriptorSetFree(&set, 1);
  set = VK_NULL_HANDLE;
}
} // namespace

// The per-draw count is the smallest of the byte budget, maxPerDraw and the uniform range, each
// divided by the stride, and never below 1. A zero stride counts as one matrix, and a zero limit
// uses instanceBlockBytes. Example: stride 64 with a 65536-byte limit, when instanceBlockBytes is
// not smaller, gives min(31250, 27000, 1024) = 1024.
uint32_t InstanceCapacity(uint64_t stride, uint32_t maxUniformRange) {
  if (stride == 0) stride = matrixBytes;
  const uint64_t range = maxUniformRange == 0 ? instanceBlockBytes : std::min(maxUniformRange, instanceBlockBytes);
  const uint64_t capacity = std::min<uint64_t>({bufferBudget / stride, maxPerDraw, range / stride});
  return static_cast<uint32_t>(std::max<uint64_t>(capacity, 1));
}

// ---- instances ------------------------------------------------------------------

InstanceRenderer::Instance::Instance() : ownsTransform(true), transform(new Transform3D(false)) {}

InstanceRenderer::Instance::Instance(const Vector3& position) : Instance() { transform->SetPosition(position); }

InstanceRenderer::Instance::Instance(float x, float y, float z) : Instance() { transform->SetPosition(x, y, z); }

// Ownership moves with the transform. The source ends with a null transform and no ownership, so
// its destructor deletes nothing.
InstanceRenderer::Instance::Instance(Instance&& other) noexcept
    : dirty(other.dirty), ownsTransform(std::exchange(other.ownsTransform, false)),
      transform(std::exchange(other.transform, nullptr)) {}

// Deletes its own transform before taking the other's, and sets every dirty bit because this slot
// now holds a different transform.
InstanceRenderer::Instance& InstanceRenderer::Instance::operator=(Instance&& other) noexcept {
  if (this == &other) return *this;
  if (ownsTransform) delete transform;
  ownsTransform = std::exchange(other.ownsTransform, false);
  transform = std::exchange(other.transform, nullptr);
  dirty = 0xFF;
  return *this;
}

InstanceRenderer::Instance::~Instance() {
  if (ownsTransform) delete transform;
}

void InstanceRenderer::Instance::SetPosition(const Vector3& p) { transform->SetPosition(p); }
void InstanceRenderer::Instance::SetScale(const Vector3& s) { transform->SetScale(s); }
void InstanceRenderer::Instance::SetScaleX(float x) { transform->SetScaleX(x); }
void InstanceRenderer::Instance::SetRotation(const Quaternion& q) { transform->SetRotation(q); }

// ---- draws --------------------------------------------------------------------------

InstanceRenderer::Draw::Draw(InstanceRenderer* drawOwner, int32_t first) : firstInstance(first), owner(drawOwner) {
  scene = owner->scene;
  // The capacity is read from the owner when the draw is made. The staging array holds 16 floats,
  // one 4x4 matrix, per slot.
  const uint32_t capacity = owner->instancesPerDraw;
  staging = std::make_unique<float[]>(static_cast<size_t>(capacity) * 16);
  // Host-visible only while the owner is dynamic; CreateStatic makes its full draws while dynamic
  // is false.
  Graphics::CreateBuffer(capacity * matrixBytes, matrixBuffer,
                         owner->dynamic ? BufferType::UniformHost : BufferType::Uniform);
  // Must follow the matrix buffer's creation, because the queued descriptor write points at that
  // buffer.
  BindTransformSet();
  // One GPU buffer per array buffer added so far; later ones arrive through
  // AddInstancedArrayBuffer.
  for (uint32_t i = 0; i < owner->arrayBuffers.size(); ++i) CreateArrayBuffer(i);
  Setup(&owner->transform, Instanced);
  IRenderable::SetMesh(owner->mesh);
  IRenderable::SetMaterial(owner->material);
}

InstanceRenderer::Draw::~Draw() {
  if (!matrixBuffer.IsNull()) Graphics::FreeBuffer(matrixBuffer);
  FreeSet(transformSet);
  FreeSet(arraySet);
  for (vk::Buffer& buffer : arrayBuffers)
    if (!buffer.IsNull()) Graphics::FreeBuffer(buffer);
}

// Replaces the draw's transform set, for example after a material change. It is fatal when the
// pipeline has no reserved transform binding within its set layouts.
void InstanceRenderer::Draw::BindTransformSet() {
  FreeSet(transformSet);
  Material* m = owner->MaterialOrNull();
  Pipeline* pipeline = m ? m->GetPipeline() : nullptr;
  if (pipeline == nullptr || pipeline->TransformBinding().setSlot >= pipeline->setLayouts.size())
    FatalError(msg::instanceNoTransform);
  const Pipeline::ReservedBinding& binding = pipeline->TransformBinding();
  transformSet = AllocateDescriptorSet(pipeline->setLayouts[binding.setSlot]);
  if (transformSet != VK_NULL_HANDLE) QueueUniformWrite(transformSet, binding.binding, matrixBuffer);
}

// All array buffers share the set of the first one, and AddInstancedArrayBuffer refuses any other
// set. That set is allocated once, with the first buffer, and each buffer gets its own binding in
// it.
void InstanceRenderer::Draw::CreateArrayBuffer(uint32_t index) {
  const InstancedArrayBuffer& source = owner->arrayBuffers[index];
  Material* m = owner->MaterialOrNull();
  Pipeline* pipeline = m ? m->GetPipeline() : nullptr;
  const uint32_t setNumber = owner->arrayBuffers[0].set;
  if (arraySet == VK_NULL_HANDLE && pipeline != nullptr) {
    const int slot = pipeline->SlotOfSet(setNumber);
    if (slot >= 0 && static_cast<size_t>(slot) < pipeline->setLayouts.size())
      arraySet = AllocateDescriptorSet(pipeline->setLayouts[slot]);
  }
  arraySetNumber = static_cast<int32_t>(setNumber);
  Graphics::CreateBuffer(source.elementSize * owner->instancesPerDraw, arrayBuffers[index], BufferType::Uniform);
  if (arraySet != VK_NULL_HANDLE)
    QueueUniformWrite(arraySet, static_cast<uint32_t>(source.binding), arrayBuffers[index]);
}

// Uploads one contiguous range per buffer, from the first to the last dirty instance of this draw,
// including any clean ones between them. Example: with 64-byte matrices, dirty instances 2 and 5
// give one upload of bytes 128 to 384.
void InstanceRenderer::Draw::UpdateBuffers() {
  struct Range {
    int64_t start = -1;
    int64_t end = 0;
    void Cover(int64_t from, int64_t to) {
      if (start < 0) start = from;
      end = to;
    }
  };
  const size_t arrayCount = owner->arrayBuffers.size();
  Range matrices;
  Range arrays[maxInstancedArrayBuffers];
  // Starting at 0 makes the upload begin at the buffer start; with allDirty every instance is
  // covered, so the ranges end after the last one.
  if (allDirty) {
    matrices.start = 0;
    for (size_t l = 0; l < arrayCount; ++l) arrays[l].start = 0;
  }
  // These are the instances this draw owns. Example: 2500 instances at 1024 per draw and
  // firstInstance 2048 give 452; a draw that starts past the end gets 0.
  const int64_t left = static_cast<int64_t>(owner->instances.size()) - firstInstance;
  const int64_t n = std::clamp<int64_t>(left, 0, owner->instancesPerDraw);
  for (int64_t k = 0; k < n; ++k) {
    Instance& instance = owner->instances[static_cast<size_t>(firstInstance + k)];
    const bool moved = (instance.dirty & matrixDirty) != 0 || instance.transform->IsGpuDirty();
    if (moved || allDirty) {
      instance.transform->UploadGpuMatrix();
      // Fills slot k of the staging array, which matches byte offset k * 64 in this draw's buffer.
      BuildModelMatrix(instance.transform->worldMatrix, instance.transform->origin, staging.get() + 16 * k);
      matrices.Cover(k * matrixBytes, (k + 1) * matrixBytes);
    }
    for (size_t l = 0; l < arrayCount; ++l) {
      const int64_t size = owner->arrayBuffers[l].elementSize;
      if (allDirty || (instance.dirty & ArrayDirty(static_cast<uint32_t>(l))) != 0) arrays[l].Cover(k * size, (k + 1) * size);
    }
    // Every flag is cleared once the draw has consumed it.
    instance.dirty = 0;
  }
  // A start of -1 with an end of 0 means nothing was dirty, and nothing is sent.
  if (matrices.end > std::max<int64_t>(matrices.start, 0)) {
    const int64_t start = std::max<int64_t>(matrices.start, 0);
    Graphics::BufferData(matrixBuffer, static_cast<uint32_t>(start), static_cast<uint32_t>(matrices.end - start),
                         reinterpret_cast<const uint8_t*>(staging.get()) + start);
    // Only a matrix upload marks the bounds for PostFrameUpdate to recompute.
    owner->boundsDirty = true;
  }
  for (size_t l = 0; l < arrayCount; ++l) {
    const int64_t start = std::max<int64_t>(arrays[l].start, 0);
    if (arrays[l].end <= start) continue;
    const InstancedArrayBuffer& source = owner->arrayBuffers[l];
    // The owner keeps array data for all instances, so the source offset adds this draw's
    // firstInstance while the buffer offset does not.
    const size_t from = static_cast<size_t>(firstInstance) * source.elementSize + static_cast<size_t>(start);
    Graphics::BufferData(arrayBuffers[l], static_cast<uint32_t>(start), static_cast<uint32_t>(arrays[l].end - start),
                         source.data.data() + from);
  }
  allDirty = false;
}

// ---- the renderer ------------------------------------------------------------------

InstanceRenderer::InstanceRenderer(sptr<Mesh*> newMesh, sptr<Material*> newMaterial, bool calculate)
    : calculateBounds(calculate), scene(Zel::GetBoundScene()) {
  // Fixed at construction from the stride at that time and the device's uniform range limit.
  instancesPerDraw = InstanceCapacity(instanceStride, vkContext.deviceProperties.limits.maxUniformBufferRange);
  bounds.type = BoundsType::Sphere;
  SetMaterial(std::move(newMaterial));
  SetMesh(std::move(newMesh));
}

InstanceRenderer::~InstanceRenderer() {
  // Leaves the scene's list through its stored index.
  if (scene != nullptr) scene->EraseIndexed(scene->instanceRenderers, this, sceneIndex, &InstanceRenderer::sceneIndex);
  arrayBuffers.clear();
  draws.clear();
  instances.clear();
  scratch.reset();
  material = nullptr;
  mesh = nullptr;
}

sptr<InstanceRenderer*> InstanceRenderer::Create(sptr<Mesh*> mesh, sptr<Material*> material, bool calculate) {
  sptr<InstanceRenderer*> handle(new InstanceRenderer(std::move(mesh), std::move(material), calculate));
  // Joining the bound scene's list is what lets UpdateInstanceRenderers call PostFrameUpdate on it
  // each frame.
  if (handle->scene != nullptr) PushIndexed(handle->scene->instanceRenderers, handle, handle->sceneIndex);
  handle->dynamic = true;
  return handle;
}

sptr<InstanceRenderer*> InstanceRenderer::CreateStatic(sptr<Mesh*> mesh, sptr<Material*> material,
                                                       std::vector<Instance>& list) {
  // Example at 1024 per draw with 2500 instances: two full draws are made here while dynamic is
  // false. AddInstances then adds the third draw at 2048, and one PostFrameUpdate uploads
  // everything.
  sptr<InstanceRenderer*> handle = Create(std::move(mesh), std::move(material), true);
  InstanceRenderer& r = *handle;
  r.dynamic = false;
  const size_t full = list.size() / r.instancesPerDraw;
  for (size_t i = 0; i < full; ++i)
    r.draws.push_back(std::make_unique<Draw>(&r, static_cast<int32_t>(i * r.instancesPerDraw)));
  r.dynamic = true;
  r.AddInstances(list);
  r.PostFrameUpdate();
  r.dynamic = false;
  r.staticInstanceCount = static_cast<int32_t>(r.instances.size());
  // The draws keep the counts RecountDraws gave them, so clearing the CPU instances leaves them
  // drawing; staticInstanceCount remembers the total. The caller's list is left holding moved-from
  // instances.
  r.instances.clear();
  for (auto& draw : r.draws) draw->FreeStaging();
  return handle;
}

Material* InstanceRenderer::MaterialOrNull() const { return material.Get(); }

void InstanceRenderer::AppendDrawsFor(size_t count) {
  // Adds draws until there are more than count / instancesPerDraw. Example: 2048 instances at 1024
  // per draw end with 3 draws, the last one empty until more instances arrive.
  while (count / instancesPerDraw >= draws.size())
    draws.push_back(std::make_unique<Draw>(this, static_cast<int32_t>(draws.size() * instancesPerDraw)));
}

void InstanceRenderer::RecountDraws() {
  const int64_t count = static_cast<int64_t>(instances.size());
  for (auto& draw : draws)
    draw->instanceCount = static_cast<int32_t>(std::clamp<int64_t>(count - draw->firstInstance, 0, instancesPerDraw));
}

// Static renderers return -1. The instance is moved in, which leaves the caller's object without a
// transform. Array data grows zero-filled, and the return value is the new index.
int InstanceRenderer::AddInstance(Instance& instance) {
  if (!dynamic) return -1;
  if (instances.size() + 1 > maxInstances) FatalError(msg::instanceOverflow);
  boundsDirty = true;
  instances.push_back(std::move(instance));
  const size_t count = instances.size();
  for (InstancedArrayBuffer& buffer : arrayBuffers) buffer.data.resize(buffer.elementSize * count, 0);
  instances.back().dirty = 0xFF;
  AppendDrawsFor(count);
  RecountDraws();
  return static_cast<int>(count - 1);
}

// Returns the index of the first added instance; each element of the list is moved from.
int InstanceRenderer::AddInstances(std::vector<Instance>& list) {
  if (!dynamic) return -1;
  const size_t previous = instances.size();
  if (previous + list.size() > maxInstances) FatalError(msg::instanceOverflow);
  boundsDirty = true;
  instances.reserve(previous + list.size());
  for (Instance& instance : list) {
    instances.push_back(std::move(instance));
    instances.back().dirty = 0xFF;
  }
  const size_t count = instances.size();
  for (InstancedArrayBuffer& buffer : arrayBuffers) buffer.data.resize(buffer.elementSize * count, 0);
  AppendDrawsFor(count);
  RecountDraws();
  return static_cast<int>(previous);
}

// Removes the half-open range [first, end) from the instances and the same element range from each
// array buffer's bytes.
void InstanceRenderer::EraseRange(size_t first, size_t end) {
  boundsDirty = true;
  instances.erase(instances.begin() + static_cast<ptrdiff_t>(first), instances.begin() + static_cast<ptrdiff_t>(end));
  for (InstancedArrayBuffer& buffer : arrayBuffers) {
    const size_t from = first * buffer.elementSize;
    const size_t to = std::min(end * buffer.elementSize, buffer.data.size());
    if (from < to) buffer.data.erase(buffer.data.begin() + static_cast<ptrdiff_t>(from),
                                     buffer.data.begin() + static_cast<ptrdiff_t>(to));
  }
  // Everything behind the gap moved down one or more places.
  for (size_t i = first; i < instances.size(); ++i) instances[i].dirty = 0xFF;
  while (draws.size() > instances.size() / instancesPerDraw + 1) draws.pop_back();
  RecountDraws();
}

void InstanceRenderer::RemoveInstance(unsigned index) {
  if (!dynamic) return;
  if (index >= instances.size()) {
    PrintError(OutOfRange(index, instances.size()));
    return;
  }
  EraseRange(index, static_cast<size_t>(index) + 1);
}

// last is inclusive: first 2 and last 4 remove instances 2, 3 and 4. When first equals last
// nothing happens, so a single instance needs RemoveInstance.
void InstanceRenderer::RemoveInstances(unsigned first, unsigned last) {
  if (!dynamic) return;
  if (first >= last) return;
  if (last >= instances.size()) {
    PrintError(msg::instanceRemovePrefix + std::to_string(first) + msg::instanceRemoveMiddle + std::to_string(last) +
               msg::instanceRemoveOf + std::to_string(instances.size()) + msg::instanceRemoveSuffix);
    return;
  }
  EraseRange(first, static_cast<size_t>(last) + 1);
}

// Drops every draw as well. The array buffers keep their definitions and lose only their data.
void InstanceRenderer::ClearInstances() {
  if (!dynamic) return;
  boundsDirty = true;
  draws.clear();
  instances.clear();
  for (InstancedArrayBuffer& buffer : arrayBuffers) buffer.data.clear();
}

// An out-of-range index prints an error and returns one shared scratch instance, so writes through
// it reach no drawn instance. Indexing a static renderer is fatal.
InstanceRenderer::Instance& InstanceRenderer::operator[](int index) {
  if (!dynamic) FatalError(msg::instanceIndexOnStatic);
  if (index >= 0 && static_cast<size_t>(index) < instances.size()) return instances[static_cast<size_t>(index)];
  PrintError(OutOfRange(index, instances.size()));
  if (!scratch) {
    // Outside every scene's map, so it may outlive the scene bound now.
    scratch = std::make_unique<Instance>();
    Transform3D* t = scratch->transform;
    // Takes the scratch transform out of the spatial map of the scene it was made in.
    if (t->scene != nullptr && t->scene->HasSpatialTransformMap()) t->scene->transformMap.Remove(t, t->position);
    t->scene = nullptr;
  }
  return *scratch;
}

unsigned InstanceRenderer::GetInstanceCount() const {
  return dynamic ? static_cast<unsigned>(instances.size()) : static_cast<unsigned>(staticInstanceCount);
}

void InstanceRenderer::SetMaterial(sptr<Material*> newMaterial) {
  // A null material falls back to the error material. Each draw then rebinds its transform set,
  // because the new pipeline may use a different layout.
  material = newMaterial != nullptr ? std::move(newMaterial) : materialDefaults.errorMaterial;
  for (auto& draw : draws) {
    draw->IRenderable::SetMaterial(material);
    draw->BindTransformSet();
  }
}

void InstanceRenderer::SetMesh(sptr<Mesh*> newMesh) {
  mesh = std::move(newMesh);
  for (auto& draw : draws) draw->IRenderable::SetMesh(mesh);
}

void InstanceRenderer::AddInstancedArrayBuffer(const std::string& name) {
  if (arrayBuffers.size() >= maxInstancedArrayBuffers) {
    PrintError(msg::arrayBufferMaxPrefix + std::to_string(maxInstancedArrayBuffers) + msg::arrayBufferMaxSuffix);
    return;
  }
  // A name that is already present is ignored without an error.
  for (const InstancedArrayBuffer& buffer : arrayBuffers)
    if (buffer.name == name) return;
  Material* m = MaterialOrNull();
  if (m == nullptr) {
    PrintError(msg::arrayBufferNullMaterial);
    return;
  }
  const Pipeline* pipeline = m->GetPipeline();
  const Pipeline::UniformBuffer* found = nullptr;
  if (pipeline != nullptr)
    for (const Pipeline::UniformBuffer& b : pipeline->uniformBuffers)
      if (b.name == name) {
        found = &b;
        break;
      }
  if (found == nullptr) {
    PrintError(msg::arrayBufferMissingPrefix + m->GetName() + msg::arrayBufferMissingMiddle + name +
               msg::arrayBufferMissingSuffix);
    return;
  }
  // Each draw has a single array set, so every array buffer must sit in the set of the previous
  // one.
  if (!arrayBuffers.empty() && arrayBuffers.back().set != found->set) {
    PrintError(msg::arrayBufferSetPrefix + std::to_string(arrayBuffers.back().set) + msg::arrayBufferSetSuffix);
    return;
  }
  InstancedArrayBuffer buffer;
  buffer.name = name;
  buffer.binding = static_cast<int32_t>(found->binding);
  buffer.set = found->set;
  // One element per instance already present, so every index below the count is writable.
  buffer.data.assign(static_cast<size_t>(buffer.elementSize) * instances.size(), 0);
  arrayBuffers.push_back(std::move(buffer));
  // The matrix stays the largest element: the stride and the capacity do not change.
  instanceStride = std::max<uint64_t>(instanceStride, arrayBuffers.back().elementSize);
  const uint32_t index = static_cast<uint32_t>(arrayBuffers.size() - 1);
  // Each existing draw gets a GPU buffer for the new array and a full upload at the next
  // PostFrameUpdate.
  for (auto& draw : draws) {
    draw->CreateArrayBuffer(index);
    draw->allDirty = true;
  }
}

InstanceRenderer::InstancedArrayBufferHandle InstanceRenderer::GetInstancedArrayBuffer(const std::string& name) {
  for (size_t i = 0; i < arrayBuffers.size(); ++i)
    if (arrayBuffers[i].name == name) return {this, static_cast<int32_t>(i)};
  PrintError(msg::arrayBufferNotFoundPrefix + name + msg::arrayBufferNotFoundSuffix);
  // Index -1 marks the handle invalid, and Set rejects it.
  return {this, -1};
}

// Writes the Vector4 into the instance's slot and sets that instance's dirty bit for this array,
// so the next PostFrameUpdate uploads it.
void InstanceRenderer::InstancedArrayBufferHandle::Set(unsigned instance, const Vector4& value) const {
  if (renderer == nullptr || index < 0 || static_cast<size_t>(index) >= renderer->arrayBuffers.size()) {
    PrintError(msg::arrayHandleInvalid);
    return;
  }
  InstancedArrayBuffer& buffer = renderer->arrayBuffers[static_cast<size_t>(index)];
  const size_t count = renderer->instances.size();
  if (instance >= count || static_cast<size_t>(instance + 1) * buffer.elementSize > buffer.data.size()) {
    PrintError(OutOfRange(instance, count));
    return;
  }
  std::memcpy(buffer.data.data() + static_cast<size_t>(instance) * buffer.elementSize, &value, sizeof value);
  renderer->instances[instance].dirty |= ArrayDirty(static_cast<uint32_t>(index));
}

void InstanceRenderer::DrawBoundsBox() {
  if (!calculateBounds) return PrintError(msg::instanceBoundsNotCalculated);
  Debug::ShapeBoundsBox(transform.GetPosition() + bounds.center, bounds.size * transform.GetScale());
}

void InstanceRenderer::DrawBoundsSphere() {
  if (!calculateBounds) return PrintError(msg::instanceBoundsNotCalculated);
  Debug::ShapeBoundsSphere(transform.GetPosition() + bounds.center, bounds.size, bounds.radius);
}

// Treats each instance as a cube around its position plus the mesh centre, with a half size of e *
// k: e is half the mesh's largest extent, and k is 1.21 times the largest absolute scale. Example:
// a mesh of size 2 at scale 1 at the origin spans -1.21 to 1.21 on each axis. With no instances or
// no mesh the bounds are zero.
void InstanceRenderer::RecalculateBounds() {
  Mesh* m = mesh.Get();
  if (instances.empty() || m == nullptr) {
    bounds.SetFromMinMax(Vector3(0, 0, 0), Vector3(0, 0, 0));
    return;
  }
  const Vector3 size = Vector3::Abs(m->bounds.size);
  const float e = std::max({size.x, size.y, size.z}) / 2;
  constexpr float big = std::numeric_limits<float>::max();
  Vector3 lo(big, big, big), hi(-big, -big, -big);
  for (const Instance& instance : instances) {
    const Vector3 s = Vector3::Abs(instance.transform->GetScale());
    const float k = 1.21f * std::max({s.x, s.y, s.z});
    const float h = e * k;
    const Vector3 centre = instance.transform->GetPosition() + m->bounds.center;
    lo = Vector3(std::min(lo.x, centre.x - h), std::min(lo.y, centre.y - h), std::min(lo.z, centre.z - h));
    hi = Vector3(std::max(hi.x, centre.x + h), std::max(hi.y, centre.y + h), std::max(hi.z, centre.z + h));
  }
  bounds.SetFromMinMax(lo, hi);
}

void InstanceRenderer::PostFrameUpdate() {
  // Static renderers keep what CreateStatic uploaded and never recompute their bounds.
  if (!dynamic) return;
  for (auto& draw : draws) draw->UpdateBuffers();
  if (boundsDirty) {
    boundsDirty = false;
    RecalculateBounds();
  }
}

void UpdateInstanceRenderers() {
  const size_t sceneCount = sceneList.size();
  // sceneCount is fixed before the loop, so scenes added during it are skipped; the second check
  // stops the loop if scenes are removed while it runs.
  for (size_t s = 0; s < sceneCount && s < sceneList.size(); ++s) {
    auto& list = sceneList[s]->instanceRenderers;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] != nullptr) list[i]->PostFrameUpdate();
  }
}

} // namespace zel
