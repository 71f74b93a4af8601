// The device-free half of pipeline creation: merging reflection into set
// layouts, vertex input, push-constant ranges, polygon modes and the set
// number bookkeeping of gapped layouts.
#include "Engine/core/Log.h"
#include "Engine/vulkan/VertexStructure.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/detail/Messages.h"

#include <algorithm>

namespace zel {

namespace {

// One buffer binding after merging both stages: stages gains the fragment bit when the fragment
// stage uses the same set and binding, and reserved marks an entry taken from reservedBuffers.
struct BufferBinding {
  const ShaderReflection::Buffer* buffer;
  bool reserved;
  VkShaderStageFlags stages;
};

struct SamplerBinding {
  const ShaderReflection::Sampler* sampler;
  VkShaderStageFlags stages;
};

// Linear search by set and binding that returns the first match or null; if constexpr picks the
// buffer or sampler pointer of the entry.
template <typename T, typename List>
T* FindSameBinding(List& list, uint8_t set, uint32_t binding) {
  for (auto& entry : list) {
    const auto* item = [&]() {
      if constexpr (std::is_same_v<T, BufferBinding>) return entry.buffer;
      else return entry.sampler;
    }();
    if (item->set == set && item->binding == binding) return &entry;
  }
  return nullptr;
}

// UV ids give two floats, position and normal ids three, and the ten colour ids four; every id not
// covered returns VK_FORMAT_UNDEFINED so the caller skips it.
VkFormat AttributeFormat(uint8_t id) {
  if (id == INT) return VK_FORMAT_R32_SINT;
  if (id == UINT) return VK_FORMAT_R32_UINT;
  if (id == FLOAT) return VK_FORMAT_R32_SFLOAT;
  if (id == DOUBLE) return VK_FORMAT_R64_SFLOAT;
  if (id == VEC2 || (id >= UV_0 && id < NORMAL_0)) return VK_FORMAT_R32G32_SFLOAT;
  if (id == VEC3 || (id >= POSITION_0 && id < UV_0) || (id >= NORMAL_0 && id < COLOR_0))
    return VK_FORMAT_R32G32B32_SFLOAT;
  if (id == VEC4 || (id >= COLOR_0 && id < COLOR_0 + 10)) return VK_FORMAT_R32G32B32A32_SFLOAT;
  return VK_FORMAT_UNDEFINED; // _null and ids above 47
}

} // namespace

// Linear search returning the first slot with that set number. In BuildSetLayouts every set it is
// asked about came from the merged lists, so the -1 case does not arise there.
int Pipeline::SlotOfSet(uint32_t set) const {
  for (size_t i = 0; i < setNumbers.size(); ++i)
    if (setNumbers[i] == set) return static_cast<int>(i);
  return -1;
}

std::vector<SetLayoutRecord> BuildSetLayouts(const ShaderReflection& vertex, const ShaderReflection& fragment,
                                             Pipeline& pipeline) {
  std::vector<BufferBinding> buffers;
  // Vertex entries are pushed unmerged; a fragment entry with the same set and binding keeps the
  // vertex entry's pointer and reserved flag and only adds its stage bit.
  for (const auto& b : vertex.buffers) buffers.push_back({&b, false, VK_SHADER_STAGE_VERTEX_BIT});
  for (const auto& b : vertex.reservedBuffers) buffers.push_back({&b, true, VK_SHADER_STAGE_VERTEX_BIT});
  auto addFragment = [&](const std::vector<ShaderReflection::Buffer>& list, bool reserved) {
    for (const auto& b : list) {
      if (BufferBinding* same = FindSameBinding<BufferBinding>(buffers, b.set, b.binding))
        same->stages |= VK_SHADER_STAGE_FRAGMENT_BIT;
      else buffers.push_back({&b, reserved, VK_SHADER_STAGE_FRAGMENT_BIT});
    }
  };
  addFragment(fragment.buffers, false);
  addFragment(fragment.reservedBuffers, true);

  std::vector<SamplerBinding> samplers;
  // Samplers merge the other way round: fragment entries come first and a matching vertex entry
  // only adds the vertex bit.
  for (const auto& s : fragment.samplers) samplers.push_back({&s, VK_SHADER_STAGE_FRAGMENT_BIT});
  for (const auto& s : vertex.samplers) {
    if (SamplerBinding* same = FindSameBinding<SamplerBinding>(samplers, s.set, s.binding))
      same->stages |= VK_SHADER_STAGE_VERTEX_BIT;
    else samplers.push_back({&s, VK_SHADER_STAGE_VERTEX_BIT});
  }

  // Sets in order of first appearance; a set is shared when its first buffer
  // binding is reserved.
  struct SetInfo {
    uint8_t set;
    bool shared;
  };
  std::vector<SetInfo> sets;
  auto known = [&](uint8_t set) {
    return std::any_of(sets.begin(), sets.end(), [&](const SetInfo& s) { return s.set == set; });
  };
  // Whether a set is shared depends on its first buffer in merge order, so a set first seen
  // through a plain buffer is not shared even if it also holds reserved ones, and sampler-only
  // sets are never shared.
  for (const BufferBinding& b : buffers)
    if (!known(b.buffer->set)) sets.push_back({b.buffer->set, b.reserved});
  for (const SamplerBinding& s : samplers)
    if (!known(s.sampler->set)) sets.push_back({s.sampler->set, false});
  // Example: sets first seen as 2 then 0 become slot 0 for set 0 and slot 1 for set 2.
  std::stable_sort(sets.begin(), sets.end(), [](const SetInfo& a, const SetInfo& b) { return a.set < b.set; });

  std::vector<SetLayoutRecord> records;
  pipeline.setNumbers.clear();
  pipeline.sharedSets.clear();
  for (size_t slot = 0; slot < sets.size(); ++slot) {
    records.push_back({sets[slot].set, {}});
    pipeline.setNumbers.push_back(sets[slot].set);
    if (sets[slot].shared) pipeline.sharedSets.push_back(static_cast<uint8_t>(slot));
  }
  pipeline.setCount = static_cast<uint8_t>(sets.size());
  pipeline.sharedSetCount = static_cast<uint8_t>(pipeline.sharedSets.size());

  pipeline.uniformBuffers.clear();
  // Reserved buffers are left out because materials bind only the uniformBuffers list; uniform is
  // false for storage blocks.
  for (const BufferBinding& b : buffers)
    if (!b.reserved)
      pipeline.uniformBuffers.push_back(
          {b.buffer->binding, b.buffer->set, b.buffer->size, b.buffer->name, !b.buffer->storage});
  pipeline.samplers.clear();
  for (const SamplerBinding& s : samplers)
    pipeline.samplers.push_back({s.sampler->binding, s.sampler->set, s.sampler->name});

  for (const BufferBinding& b : buffers) {
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    // A dynamic buffer stays a uniform-buffer-dynamic descriptor even when it is also marked
    // storage.
    if (b.buffer->dynamic) type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    else if (b.buffer->storage) type = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    records[pipeline.SlotOfSet(b.buffer->set)].bindings.push_back({b.buffer->binding, type, 1, b.stages, nullptr});
  }
  for (const SamplerBinding& s : samplers)
    records[pipeline.SlotOfSet(s.sampler->set)].bindings.push_back(
        {s.sampler->binding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, s.stages, nullptr});

  // Reserved table: the vertex stage's entry first, else the fragment stage's.
  auto reservedOf = [](const ShaderReflection& r, int kind) -> const ShaderReflection::Buffer* {
    // This array's order matches ReservedIndex from Misc to Blit, so kind indexes both it and
    // pipeline.reserved.
    const uint8_t index[] = {r.misc, r.camera, r.transform, r.lighting, r.blit};
    return r.Reserved(index[kind]);
  };
  pipeline.reserved = {};
  for (int kind = Pipeline::Misc; kind <= Pipeline::Blit; ++kind) {
    const ShaderReflection::Buffer* b = reservedOf(vertex, kind);
    if (!b) b = reservedOf(fragment, kind);
    if (b) pipeline.reserved[kind] = {static_cast<uint8_t>(pipeline.SlotOfSet(b->set)), static_cast<uint16_t>(b->binding)};
  }
  // The blit sampler index points into the chosen stage's own samplers list, with the vertex stage
  // preferred.
  const ShaderReflection& samplerSource = vertex.blitSampler != reflectionAbsent ? vertex : fragment;
  if (samplerSource.blitSampler != reflectionAbsent) {
    const auto& s = samplerSource.samplers[samplerSource.blitSampler];
    pipeline.reserved[Pipeline::BlitSampler] = {static_cast<uint8_t>(pipeline.SlotOfSet(s.set)),
                                                static_cast<uint16_t>(s.binding)};
  }
  return records;
}

std::vector<VkVertexInputAttributeDescription> MakeVertexInput(uint32_t* stride, const VertexStructure* structure) {
  std::vector<VkVertexInputAttributeDescription> attributes;
  if (!structure) {
    // Position at 0, normal at 12 and uv at 24, 32 bytes in all.
    attributes = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                  {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
                  {2, 0, VK_FORMAT_R32G32_SFLOAT, 24}};
    if (stride) *stride = 32;
    return attributes;
  }
  uint32_t offset = 0;
  // The location is the attribute's index in the structure, so a skipped attribute leaves a gap in
  // locations; each offset is the sum of VertexAttributeSize over the attributes kept before it.
  for (size_t i = 0; i < structure->attributes.size(); ++i) {
    const uint8_t id = structure->attributes[i];
    if (id == _null) PrintError(messages::vulkan::nullAttribute);
    const VkFormat format = AttributeFormat(id);
    if (format == VK_FORMAT_UNDEFINED) continue; // no bytes and nothing Vulkan could accept
    attributes.push_back({static_cast<uint32_t>(i), 0, format, offset});
    offset += VertexAttributeSize(structure->attributes[i]);
  }
  if (stride) *stride = offset;
  return attributes;
}

VkPushConstantRange Pipeline::MakePushConstantRange(const ShaderModule* vertex, const ShaderModule* fragment) {
  pushConstants.clear();
  uint32_t extent[2] = {0, 0};
  const ShaderModule* stages[2] = {vertex, fragment};
  // Each stage's extent is its largest offset + size. Example: vertex members ending at 64 and
  // fragment members ending at 16 give a size of 80.
  for (int i = 0; i < 2; ++i) {
    if (!stages[i]) continue;
    for (const auto& member : stages[i]->reflection.pushConstants) {
      extent[i] = std::max<uint32_t>(extent[i], member.offset + member.size);
      pushConstants.push_back(member);
    }
  }
  // The sum of both stages' extents, not the larger one: it covers either.
  pushConstantSize = static_cast<uint16_t>(extent[0] + extent[1]);
  // One range from offset 0 visible to both stages, so either stage's members fit inside it.
  return {VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, pushConstantSize};
}

VkPolygonMode PolygonModeFor(uint8_t primitive, bool fillModeNonSolid) {
  if (!fillModeNonSolid) return VK_POLYGON_MODE_FILL; // lines and points rasterise as such anyway
  if (primitive == Lines) return VK_POLYGON_MODE_LINE;
  if (primitive == Points) return VK_POLYGON_MODE_POINT;
  return VK_POLYGON_MODE_FILL;
}

std::vector<DescriptorBindRun> DescriptorBindRuns(const std::vector<uint8_t>& setNumbers) {
  std::vector<DescriptorBindRun> runs;
  // Requires ascending set numbers. Example: 0, 1, 3 gives {slot 0, 2 sets, set 0} and {slot 2, 1
  // set, set 3}: slot 1 extends the first run because 0 + 1 == 1, and slot 2 starts a new run
  // because 0 + 2 != 3.
  for (uint32_t slot = 0; slot < setNumbers.size(); ++slot) {
    if (!runs.empty() && runs.back().firstSet + runs.back().count == setNumbers[slot]) {
      ++runs.back().count;
      continue;
    }
    runs.push_back({slot, 1, setNumbers[slot]});
  }
  return runs;
}

std::vector<VkDescriptorSetLayout> LayoutsBySetNumber(const std::vector<uint8_t>& setNumbers,
                                                      const std::vector<VkDescriptorSetLayout>& slotLayouts,
                                                      VkDescriptorSetLayout gap) {
  if (setNumbers.empty()) return {};
  // The last entry is the highest set because slots are ascending. Example: sets 0 and 2 give
  // three entries, slot 0's layout, the gap and slot 1's layout; slotLayouts must hold one layout
  // per slot.
  std::vector<VkDescriptorSetLayout> bySet(setNumbers.back() + 1u, gap);
  for (size_t slot = 0; slot < setNumbers.size(); ++slot) bySet[setNumbers[slot]] = slotLayouts[slot];
  return bySet;
}

} // namespace zel
