// Container parsing and writing; see ShaderContainer.h for the layout.
#include "Engine/vulkan/shader/ShaderContainer.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/shader/Messages.h"

#include <cstring>

namespace zel {

namespace {

struct StageName {
  const char* name;
  ShaderStage stage;
  bool isText;
};

constexpr StageName stageNames[] = {
    {"vert", ShaderStage::Vertex, false},
    {"frag", ShaderStage::Fragment, false},
    {"frag_fwd_light", ShaderStage::Fragment, false},
    {"frag_fwd_ambient", ShaderStage::Fragment, false},
    {"comp", ShaderStage::Compute, false},
    {"vert_gl", ShaderStage::Vertex, true},
    {"frag_gl", ShaderStage::Fragment, true},
    {"frag_fwd_ambient_gl", ShaderStage::Fragment, true},
    {"frag_fwd_light_gl", ShaderStage::Fragment, true},
    {"comp_gl", ShaderStage::Compute, true},
};

const StageName* FindStageName(const std::string& name) {
  for (const StageName& s : stageNames)
    if (name == s.name) return &s;
  return nullptr;
}

uint32_t ReadU32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

void AppendU32(std::vector<char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU32(std::vector<char>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

ShaderStage ShaderStageFromName(const std::string& name) {
  const StageName* s = FindStageName(name);
  return s ? s->stage : ShaderStage::Other;
}

bool IsTextShaderStage(const std::string& name) {
  const StageName* s = FindStageName(name);
  return s && s->isText;
}

std::optional<std::vector<ShaderStageSource>> TryReadShaderFile(std::string_view bytes) {
  const uint64_t size = bytes.size();
  const char* data = bytes.data();
  if (size < 4) return std::nullopt;
  const uint64_t count = ReadU32(data);
  if (4 + 4 * count >= size) return std::nullopt;

  std::vector<ShaderStageSource> result;
  result.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t pos = ReadU32(data + 4 + 4 * i);
    ShaderStageSource& entry = result.emplace_back();
    for (;;) {
      if (pos >= size) return std::nullopt;
      const char c = data[pos++];
      if (c == '\0') break;
      entry.name.push_back(c);
    }
    if (pos + 4 >= size) return std::nullopt;
    const uint64_t length = ReadU32(data + pos);
    pos += 4;
    if (pos + length > size) return std::nullopt;
    entry.stage = ShaderStageFromName(entry.name);
    entry.isText = IsTextShaderStage(entry.name);
    if (entry.isText) {
      entry.text.assign(data + pos, length);
    } else {
      entry.words.resize(length / 4);
      if (!entry.words.empty()) std::memcpy(entry.words.data(), data + pos, entry.words.size() * 4);
    }
  }
  return result;
}

std::vector<ShaderStageSource> ReadShaderFile(const std::vector<char>& bytes) {
  auto parsed = TryReadShaderFile(std::string_view(bytes.data(), bytes.size()));
  if (!parsed) FatalError(messages::shader::readError);
  return std::move(*parsed);
}

std::vector<char> WriteShaderFile(const std::vector<ShaderStageSource>& stages) {
  // Four bytes of count alone would not read back: the reader wants bytes
  // after the offset table.
  if (stages.empty()) return {};
  std::vector<char> out;
  AppendU32(out, static_cast<uint32_t>(stages.size()));
  out.resize(4 + 4 * stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    const ShaderStageSource& s = stages[i];
    const size_t codeBytes = s.isText ? s.text.size() : s.words.size() * 4;
    if (codeBytes == 0 || s.name.find('\0') != std::string::npos) return {};
    PutU32(out, 4 + 4 * i, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), s.name.begin(), s.name.end());
    out.push_back('\0');
    AppendU32(out, static_cast<uint32_t>(codeBytes));
    if (s.isText) {
      out.insert(out.end(), s.text.begin(), s.text.end());
    } else {
      const size_t at = out.size();
      out.resize(at + codeBytes);
      std::memcpy(out.data() + at, s.words.data(), codeBytes);
    }
  }
  return out;
}

std::string ShaderNameFromPath(const std::filesystem::path& path) {
  // The path's own text, separators as the pack listing gave them.
  std::string text = path.string();
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos) text.resize(dot);
  constexpr size_t prefix = 8; // "Shaders/"
  return text.size() > prefix ? text.substr(prefix) : std::string();
}

} // namespace zel
