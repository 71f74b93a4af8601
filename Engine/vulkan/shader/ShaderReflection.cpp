// Reflection through SPIRV-Cross's core compiler; one compiler per call.
#include "Engine/vulkan/shader/ShaderReflection.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/shader/Messages.h"

#include <spirv-tools/libspirv.hpp>
#include <spirv_cross.hpp>

#include <algorithm>

namespace zel {

namespace {

enum ReservedKind : uint8_t { Misc = 0, Camera = 1, Transform = 2, Lighting = 3, Blit = 4 };

int ReservedKindOf(const std::string& name) {
  for (size_t i = 0; i < reservedBufferNames.size(); ++i)
    if (name == reservedBufferNames[i]) return static_cast<int>(i);
  return -1;
}

void CheckSetAndBinding(uint32_t set, uint32_t binding) {
  if (set > 127) FatalError(messages::shader::setRange);
  if (binding > 127) FatalError(messages::shader::bindingRange);
}

uint8_t& IndexOf(ShaderReflection& r, int kind) {
  switch (kind) {
  case Misc: return r.misc;
  case Camera: return r.camera;
  case Transform: return r.transform;
  case Lighting: return r.lighting;
  default: return r.blit;
  }
}

} // namespace

bool IsReservedBufferName(const std::string& name) { return ReservedKindOf(name) >= 0; }

std::optional<std::string> FindSpirvProblem(const std::vector<uint32_t>& words) {
  spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
  std::string problem;
  tools.SetMessageConsumer([&](spv_message_level_t level, const char*, const spv_position_t&, const char* message) {
    if (problem.empty() && level <= SPV_MSG_ERROR && message) problem = message;
  });
  if (tools.Validate(words)) return std::nullopt;
  return problem.empty() ? std::string(messages::shader::spirvRejected) : problem;
}

ShaderReflection ReflectShader(const std::vector<uint32_t>& words, const std::string& path, bool vertexStage) {
  spirv_cross::Compiler compiler(words);
  const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
  ShaderReflection r;

  auto collect = [&](const spirv_cross::SmallVector<spirv_cross::Resource>& list, bool storage) {
    for (const spirv_cross::Resource& res : list) {
      uint32_t size = 0;
      for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(res.id))
        size += static_cast<uint32_t>(range.range);
      const std::string blockName = compiler.get_name(res.base_type_id);
      const uint32_t set = compiler.get_decoration(res.id, spv::DecorationDescriptorSet);
      const uint32_t binding = compiler.get_decoration(res.id, spv::DecorationBinding);
      CheckSetAndBinding(set, binding);

      ShaderReflection::Buffer buffer{.name = res.name,
                                      .set = static_cast<uint8_t>(set),
                                      .binding = binding,
                                      .size = static_cast<uint16_t>(size),
                                      .dynamic = false,
                                      .storage = storage};
      const int kind = ReservedKindOf(blockName);
      if (kind < 0) {
        r.buffers.push_back(std::move(buffer));
        continue;
      }
      IndexOf(r, kind) = static_cast<uint8_t>(r.reservedBuffers.size());
      if (kind == Camera) buffer.dynamic = true;
      if (kind == Transform && (set != 0 || binding != 0)) FatalError(path + messages::shader::transformPlacement);
      r.reservedBuffers.push_back(std::move(buffer));
    }
  };
  collect(resources.storage_buffers, true);
  collect(resources.uniform_buffers, false);

  if (!resources.push_constant_buffers.empty()) {
    const spirv_cross::Resource& block = resources.push_constant_buffers.front();
    for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(block.id)) {
      ShaderReflection::PushConstant member{.vertexStage = vertexStage,
                                            .name = compiler.get_member_name(block.base_type_id, range.index),
                                            .offset = static_cast<uint16_t>(range.offset),
                                            .size = static_cast<uint8_t>(range.range)};
      r.pushConstantSize = std::max<uint16_t>(r.pushConstantSize, static_cast<uint16_t>(member.offset + member.size));
      r.pushConstants.push_back(std::move(member));
    }
  }

  for (const spirv_cross::Resource& res : resources.sampled_images) {
    if (res.name == blitSamplerName) r.blitSampler = static_cast<uint8_t>(r.samplers.size());
    const uint32_t set = compiler.get_decoration(res.id, spv::DecorationDescriptorSet);
    const uint32_t binding = compiler.get_decoration(res.id, spv::DecorationBinding);
    CheckSetAndBinding(set, binding);
    r.samplers.push_back({.set = static_cast<uint8_t>(set), .binding = binding, .name = res.name});
    if (r.blit != reflectionAbsent && r.blitSampler != reflectionAbsent &&
        r.reservedBuffers[r.blit].set != r.samplers[r.blitSampler].set)
      FatalError(path + messages::shader::blitPlacement);
  }
  return r;
}

} // namespace zel
