// zel::Material push constants: values written into and read from the block
// by the member names of the pipeline's reflection.
#include "Engine/render/detail/PushConstants.h"

#include "Engine/core/Log.h"
#include "Engine/render/Material.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/vulkan/Pipeline.h"

#include <cstring>

namespace zel {

namespace msg = messages::render;

// Writes and reads a material's push-constant members by name. Each name is looked up in the
// pipeline's reflected push-constant list, and raw bytes are copied at that member's offset into
// or out of the material's block. Setters copy 4 bytes for int and float and packed floats for
// vectors. Getters start from zeroed storage, so a failed lookup or an out-of-range read returns
// zeros. The colour variants convert sRGB to linear on write and back on read.
Vector4 SrgbToLinearColor(const Vector4& srgb) { return srgb.ToLinearColor(); }

Vector4 LinearToSrgbColor(const Vector4& linear) {
  // Only x, y and z are converted; w (alpha) passes through unchanged, and each converted channel
  // is narrowed to float.
  return {static_cast<float>(LinearToSrgb(linear.x)), static_cast<float>(LinearToSrgb(linear.y)),
          static_cast<float>(LinearToSrgb(linear.z)), linear.w};
}

namespace {

// Linear scan by exact name: with duplicate names the first match wins, and an unknown name gives
// nullptr.
const ShaderReflection::PushConstant* FindMember(const Pipeline& pipeline, const std::string& name) {
  for (const auto& member : pipeline.pushConstants)
    if (member.name == name) return &member;
  return nullptr;
}

} // namespace

// Returns the member's byte offset, or -1 after printing an error. It fails when the name is not
// reflected, when no block is allocated, or when offset + width exceeds the block size. For
// example, with a 64-byte block and offset 56, width 8 ends at 64 and is accepted, while width 16
// ends at 72 and is refused.
int Material::WritableOffset(const std::string& member, size_t width) const {
  const ShaderReflection::PushConstant* found = FindMember(*pipeline, member);
  if (found == nullptr) {
    PrintError(msg::pushSetMissingPrefix + member + msg::pushMissingSuffix);
    return -1;
  }
  if (pushConstants == nullptr || size_t(found->offset) + width > pipeline->pushConstantSize) {
    PrintError(msg::pushOutOfBounds + member + "'");
    return -1;
  }
  return found->offset;
}

// A read that would run past the block gives zero (the block is never overrun).
int Material::ReadableOffset(const std::string& member, size_t width) const {
  // Unlike the write path, a missing block or an out-of-range read returns -1 without any message;
  // only an unknown name is reported.
  const ShaderReflection::PushConstant* found = FindMember(*pipeline, member);
  if (found == nullptr) {
    PrintError(msg::pushGetMissingPrefix + member + msg::pushMissingSuffix);
    return -1;
  }
  if (pushConstants == nullptr || size_t(found->offset) + width > pipeline->pushConstantSize) return -1;
  return found->offset;
}

void Material::WritePush(const std::string& member, const void* value, size_t width) {
  const int offset = WritableOffset(member, width);
  // Nothing is copied on -1, so a bad write leaves the block untouched.
  if (offset >= 0) std::memcpy(pushConstants.get() + offset, value, width);
}

void Material::ReadPush(const std::string& member, void* value, size_t width) const {
  const int offset = ReadableOffset(member, width);
  if (offset >= 0) std::memcpy(value, pushConstants.get() + offset, width);
}

// Both overloads copy exactly 4 bytes, matching a 32-bit shader int or float member.
void Material::SetPushConstant(const std::string& member, const int& value) { WritePush(member, &value, 4); }
void Material::SetPushConstant(const std::string& member, const float& value) { WritePush(member, &value, 4); }
void Material::SetPushConstant(const std::string& member, const Vector2& value) {
  // Components are copied into a plain float array so the bytes sent are packed x, y with no
  // dependence on Vector2's layout.
  const float v[2] = {value.x, value.y};
  WritePush(member, v, sizeof v);
}
void Material::SetPushConstant(const std::string& member, const Vector3& value) {
  const float v[3] = {value.x, value.y, value.z};
  WritePush(member, v, sizeof v);
}
void Material::SetPushConstantVec4(const std::string& member, const Vector4& value) {
  const float v[4] = {value.x, value.y, value.z, value.w};
  WritePush(member, v, sizeof v);
}
void Material::SetPushConstantColor(const std::string& member, const Vector4& srgbColor) {
  // The shader receives linear values; GetPushConstantColor reverses this conversion.
  SetPushConstantVec4(member, SrgbToLinearColor(srgbColor));
}

int Material::GetPushConstantInt(const std::string& member) const {
  // The zero start is what a caller gets back when ReadPush copies nothing.
  int value = 0;
  ReadPush(member, &value, 4);
  return value;
}
float Material::GetPushConstantFloat(const std::string& member) const {
  float value = 0;
  ReadPush(member, &value, 4);
  return value;
}
Vector2 Material::GetPushConstantVec2(const std::string& member) const {
  float v[2] = {};
  ReadPush(member, v, sizeof v);
  return {v[0], v[1]};
}
Vector3 Material::GetPushConstantVec3(const std::string& member) const {
  float v[3] = {};
  ReadPush(member, v, sizeof v);
  return {v[0], v[1], v[2]};
}
Vector4 Material::GetPushConstantVec4(const std::string& member) const {
  float v[4] = {};
  ReadPush(member, v, sizeof v);
  return {v[0], v[1], v[2], v[3]};
}
// Reads the stored linear vector and converts x, y and z back to sRGB for the caller.
Vector4 Material::GetPushConstantColor(const std::string& member) const {
  return LinearToSrgbColor(GetPushConstantVec4(member));
}

} // namespace zel
