// zel::InstanceRenderer: one mesh drawn with one material many times, each
// copy (an instance) placed by its own transform and optionally given
// per-instance vec4 values through named uniform blocks of the material's
// shader ("instanced array buffers"). Instances are split into draws of a
// fixed capacity; each zel::InstanceRenderer::Draw owns the GPU buffers of its
// share and is the renderable (kind 1) the cameras draw with one instanced
// draw call. A renderer lives in its scene's instance-renderer list; the frame
// loop runs PostFrameUpdate on each once per frame, which uploads what changed
// (one contiguous range per buffer and draw) and recomputes dirty bounds.
//
// Capacity: the per-draw buffers are uniform buffers, so a draw holds no more
// instances than the device's maxUniformBufferRange allows for the largest
// per-instance element (64 bytes, one matrix), and no more than the shaders'
// instance arrays hold (instanceBlockBytes, 64 KiB: 1024 matrices, 4096
// vec4s); within both, min(2000000 / stride, 27000).
//
// Shader contract: ZEL_TRANSFORM is an array of mat4 indexed by
// gl_InstanceIndex (ZEL_DECLARE_INSTANCE_TRANSFORMS); every instanced array
// buffer is a vec4 array in one set of its own.
//
// Known limits: main thread only. An index out of range (operator[],
// RemoveInstance(s), an array-buffer handle) is reported and changes nothing.
#pragma once

#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/MeshBounds.h"
#include "Engine/render/Renderable.h"
#include "Engine/scene/Transform3D.h"
#include "Engine/vulkan/Buffer.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class Material;
class Mesh;
class Scene;

// Bytes of the instance arrays in the engine's shaders (ZelEngine.glsl).
inline constexpr uint32_t instanceBlockBytes = 65536;
inline constexpr uint32_t maxInstancedArrayBuffers = 7;

// Instances per draw for the largest per-instance element (stride bytes) on a
// device whose maxUniformBufferRange is maxUniformRange (0: unknown, taken as
// instanceBlockBytes).
uint32_t InstanceCapacity(uint64_t stride, uint32_t maxUniformRange);

class InstanceRenderer {
public:
  // Bits of an instance's dirty mask: the matrix, then one per array buffer.
  static constexpr uint8_t matrixDirty = 1;
  static constexpr uint8_t ArrayDirty(uint32_t index) { return static_cast<uint8_t>(2u << index); }

  struct Instance {
    Instance();
    explicit Instance(const Vector3& position);
    Instance(float x, float y, float z);
    // Takes the other's transform (and, when constructing, its dirty state:
    // the list's own growth is no change); an assigned instance becomes dirty.
    Instance(Instance&& other) noexcept;
    Instance& operator=(Instance&& other) noexcept;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    // Forwarders to the transform; its GPU-dirty state reports the change.
    void SetPosition(const Vector3& position);
    void SetScale(const Vector3& scale);
    void SetScaleX(float x);
    void SetRotation(const Quaternion& rotation);

    uint8_t dirty = 0xFF; // matrixDirty and ArrayDirty bits
    bool ownsTransform = false;
    Transform3D* transform = nullptr;
  };

  struct InstancedArrayBuffer {
    std::string name;
    int32_t binding = 0;
    uint32_t set = 0;
    uint32_t elementSize = 16;
    std::vector<uint8_t> data; // elementSize x instance count
  };

  struct InstancedArrayBufferHandle {
    InstanceRenderer* renderer = nullptr;
    int32_t index = -1;
    // Writes one instance's value; an invalid handle or instance is reported.
    void Set(unsigned instance, const Vector4& value) const;
  };

  // One draw call over up to capacity consecutive instances.
  class Draw final : public IRenderable {
  public:
    Draw(InstanceRenderer* owner, int32_t firstInstance);
    Draw(const Draw&) = delete;
    Draw& operator=(const Draw&) = delete;
    ~Draw();

    // A ZEL_TRANSFORM set of the owner's material bound to the matrix buffer.
    void BindTransformSet();
    // The GPU buffer of the owner's array buffer i, bound in the array set.
    void CreateArrayBuffer(uint32_t index);
    // Uploads the changed matrices and array values (dynamic owners).
    void UpdateBuffers();
    // Frees the CPU matrix staging (static owners after their one upload).
    void FreeStaging() { staging.reset(); }

    std::unique_ptr<float[]> staging; // capacity x 16 floats
    vk::Buffer matrixBuffer;
    vk::Buffer arrayBuffers[maxInstancedArrayBuffers];
    int32_t arraySetNumber = -1;
    VkDescriptorSet transformSet = VK_NULL_HANDLE;
    VkDescriptorSet arraySet = VK_NULL_HANDLE;
    int32_t firstInstance = 0;
    int32_t instanceCount = 0;
    InstanceRenderer* owner = nullptr;
    bool allDirty = true;
  };

  static sptr<InstanceRenderer*> Create(sptr<Mesh*> mesh, sptr<Material*> material, bool calculateBounds);
  // Filled once from the list and never updated again.
  static sptr<InstanceRenderer*> CreateStatic(sptr<Mesh*> mesh, sptr<Material*> material,
                                              std::vector<Instance>& instances);

  InstanceRenderer(sptr<Mesh*> mesh, sptr<Material*> material, bool calculateBounds);
  InstanceRenderer(const InstanceRenderer&) = delete;
  InstanceRenderer& operator=(const InstanceRenderer&) = delete;
  ~InstanceRenderer();

  // Takes the instance over (moved from). The new index, or -1 on a static renderer.
  int AddInstance(Instance& instance);
  // The index of the first added instance, or -1 on a static renderer.
  int AddInstances(std::vector<Instance>& list);
  void RemoveInstance(unsigned index);
  // first to last inclusive; first >= last removes nothing.
  void RemoveInstances(unsigned first, unsigned last);
  void ClearInstances();
  // Fatal on a static renderer; an index out of range is reported and gives a
  // scratch instance whose changes go nowhere.
  Instance& operator[](int index);
  unsigned GetInstanceCount() const;

  void SetEnabled(bool on) { enabled = on; }
  void SetMaterial(sptr<Material*> material);
  void SetMesh(sptr<Mesh*> mesh);
  sptr<Material*> GetMaterial() const { return material; }
  sptr<Mesh*> GetMesh() const { return mesh; }

  void AddInstancedArrayBuffer(const std::string& name);
  InstancedArrayBufferHandle GetInstancedArrayBuffer(const std::string& name);

  void RecalculateBounds();
  // The bounds in magenta through the debug shapes (Engine/core/DebugShapes.h)
  // under the renderer's own transform; an error line when it keeps no bounds.
  void DrawBoundsBox();
  void DrawBoundsSphere();
  // Once per frame (the frame loop): every draw's UpdateBuffers, then the bounds when dirty.
  void PostFrameUpdate();

  uint32_t GetInstancesPerDraw() const { return instancesPerDraw; }
  const std::vector<std::unique_ptr<Draw>>& GetDraws() const { return draws; }
  const std::vector<InstancedArrayBuffer>& GetArrayBuffers() const { return arrayBuffers; }
  const MeshBounds& GetBounds() const { return bounds; }
  bool IsDynamic() const { return dynamic; }

  uint64_t renderLayers = 1;
  bool enabled = true;
  bool calculateBounds = true;
  bool boundsDirty = true;
  Transform3D transform{false};
  Scene* scene = nullptr;
  int32_t sceneIndex = -1;

private:
  friend class Draw;
  friend struct InstancedArrayBufferHandle;

  void AppendDrawsFor(size_t count);
  void RecountDraws();
  void EraseRange(size_t first, size_t end);
  Material* MaterialOrNull() const;

  uint32_t instancesPerDraw = 0;
  bool dynamic = true;
  int32_t staticInstanceCount = 0;
  MeshBounds bounds;
  uint64_t instanceStride = 64;
  sptr<Mesh*> mesh;
  sptr<Material*> material;
  std::vector<Instance> instances;
  std::vector<std::unique_ptr<Draw>> draws;
  std::vector<InstancedArrayBuffer> arrayBuffers;
  std::unique_ptr<Instance> scratch; // handed out for indices out of range
};

// The frame loop's stage: PostFrameUpdate of every instance renderer of every scene.
void UpdateInstanceRenderers();

} // namespace zel
