// Build-time shader compilation; see ShaderCompiler.h.
#include "tools/shaderc/ShaderCompiler.h"

#include "Engine/platform/Platform.h"
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "Engine/vulkan/shader/ShaderReflection.h"

#include <spirv_cross.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace zel::shaderc {

namespace {

constexpr std::string_view stageDirective = "#stage";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// glslc's -fshader-stage value of a SPIR-V stage name; empty for names the
// engine does not compile.
std::string GlslcStage(const std::string& name) {
  if (name == "vert") return "vert";
  if (name == "frag" || name == "frag_fwd_light" || name == "frag_fwd_ambient") return "frag";
  if (name == "comp") return "comp";
  return {};
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteWholeFile(const fs::path& path, const char* data, size_t size) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    if (!out) return false;
  }
  fs::rename(temp, path, ec);
  return !ec;
}

bool Fail(const CompileRequest& request, const std::string& message) {
  std::cerr << request.source.string() << ": " << message << '\n';
  return false;
}

} // namespace

SplitResult SplitStages(const std::string& source) {
  SplitResult result;
  const std::vector<std::string> lines = SplitLines(source);
  struct Range {
    std::string name;
    size_t first; // first line after the directive
    size_t end;
  };
  std::vector<Range> ranges;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.rfind(stageDirective, 0) == 0 &&
        (line.size() == stageDirective.size() || line[stageDirective.size()] == ' ' ||
         line[stageDirective.size()] == '\t')) {
      const std::string name = Trim(line.substr(stageDirective.size()));
      if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
        result.error = "line " + std::to_string(i + 1) + ": \"#stage\" needs exactly one stage name";
        return result;
      }
      for (const Range& r : ranges)
        if (r.name == name) {
          result.error = "line " + std::to_string(i + 1) + ": stage \"" + name + "\" appears twice";
          return result;
        }
      if (!ranges.empty()) ranges.back().end = i;
      ranges.push_back({name, i + 1, lines.size()});
    } else if (ranges.empty() && !line.empty() && line.rfind("//", 0) != 0) {
      result.error = "line " + std::to_string(i + 1) + ": text before the first \"#stage\" line";
      return result;
    }
  }
  if (ranges.empty()) {
    result.error = "no \"#stage\" section";
    return result;
  }
  for (const Range& r : ranges) {
    StageSection section{.name = r.name, .text = {}};
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i >= r.first && i < r.end) section.text += lines[i];
      section.text += '\n';
    }
    result.sections.push_back(std::move(section));
  }
  return result;
}

namespace {

constexpr uint32_t maxPushConstantBytes = 128;

// What the stages offer, merged over all of them.
struct OfferedInterface {
  std::set<std::string> samplers;
  std::map<std::string, uint32_t> blocks;     // declared size
  std::map<std::string, uint32_t> pushMembers; // read size
  uint32_t pushExtent = 0;
};

OfferedInterface Offered(const std::vector<ShaderStageSource>& stages) {
  OfferedInterface offered;
  for (const ShaderStageSource& stage : stages) {
    if (stage.isText || stage.words.empty()) continue;
    const ShaderReflection r = ReflectShader(stage.words, "", stage.stage == ShaderStage::Vertex);
    for (const ShaderReflection::Sampler& sampler : r.samplers) offered.samplers.insert(sampler.name);
    for (const ShaderReflection::PushConstant& member : r.pushConstants) offered.pushMembers[member.name] = member.size;
    offered.pushExtent = std::max<uint32_t>(offered.pushExtent, r.pushConstantSize);
    spirv_cross::Compiler compiler(stage.words);
    for (const spirv_cross::Resource& block : compiler.get_shader_resources().uniform_buffers)
      offered.blocks[block.name] =
          static_cast<uint32_t>(compiler.get_declared_struct_size(compiler.get_type(block.base_type_id)));
  }
  return offered;
}

} // namespace

std::string CheckInterface(const std::string& requirements, const std::vector<ShaderStageSource>& stages) {
  const OfferedInterface offered = Offered(stages);
  std::string problems;
  auto problem = [&](const std::string& text) { problems += text + "\n"; };
  const std::vector<std::string> lines = SplitLines(requirements);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::string kind, name;
    in >> kind >> name;
    if (kind.empty() || kind[0] == '#') continue;
    const std::string where = "interface line " + std::to_string(i + 1) + ": ";
    uint32_t bytes = 0;
    if (kind == "sampler" && !name.empty()) {
      if (offered.samplers.count(name) == 0) problem(where + "no stage reads the sampler \"" + name + "\"");
    } else if ((kind == "block" || kind == "push") && !name.empty() && (in >> bytes)) {
      const auto& table = kind == "block" ? offered.blocks : offered.pushMembers;
      const auto found = table.find(name);
      const std::string what = kind == "block" ? "uniform block \"" : "push constant \"";
      if (found == table.end())
        problem(where + "no stage reads the " + what + name + "\"");
      else if (found->second != bytes)
        problem(where + "the " + what + name + "\" has " + std::to_string(found->second) + " bytes, not " +
                std::to_string(bytes));
    } else {
      problem(where + "expected \"sampler <name>\", \"block <name> <bytes>\" or \"push <name> <bytes>\"");
    }
  }
  if (offered.pushExtent > maxPushConstantBytes)
    problem("push constants take " + std::to_string(offered.pushExtent) + " bytes, more than " +
            std::to_string(maxPushConstantBytes));
  return problems;
}

std::string EscapeDepfilePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

std::vector<std::string> ParseDepfilePrerequisites(const std::string& text) {
  std::vector<std::string> out;
  // Skip the target: everything up to the first unescaped ':' that ends it.
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (text[i] == ':' && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n' ||
                           text[i + 1] == '\t' || text[i + 1] == '\r'))
      break;
  }
  std::string current;
  auto flush = [&] {
    if (!current.empty()) out.push_back(current);
    current.clear();
  };
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '\n' || next == '\r') { // line continuation
        flush();
        ++i;
        continue;
      }
      if (next == ' ' || next == '#') {
        current += next;
        ++i;
        continue;
      }
    }
    if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') {
      current += '$';
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') flush();
    else current += c;
  }
  flush();
  return out;
}

bool CompileShader(const CompileRequest& request) {
  const std::optional<std::string> source = ReadWholeFile(request.source);
  if (!source) return Fail(request, "cannot read the file");
  SplitResult split = SplitStages(*source);
  if (!split.error.empty()) return Fail(request, split.error);

  std::error_code ec;
  fs::create_directories(request.workFolder, ec);
  if (ec) return Fail(request, "cannot create the work folder " + request.workFolder.string());

  std::vector<ShaderStageSource> stages;
  std::set<std::string> dependencies;
  for (const StageSection& section : split.sections) {
    ShaderStageSource stage;
    stage.name = section.name;
    stage.stage = ShaderStageFromName(section.name);
    stage.isText = IsTextShaderStage(section.name);
    if (stage.isText) {
      stage.text = section.text;
      stages.push_back(std::move(stage));
      continue;
    }
    const std::string glslcStage = GlslcStage(section.name);
    if (glslcStage.empty()) return Fail(request, "unknown stage \"" + section.name + "\"");

    const fs::path glsl = request.workFolder / (section.name + ".glsl");
    const fs::path spv = request.workFolder / (section.name + ".spv");
    const fs::path dep = request.workFolder / (section.name + ".d");
    if (!WriteWholeFile(glsl, section.text.data(), section.text.size()))
      return Fail(request, "cannot write " + glsl.string());

    std::vector<std::string> argv = {request.glslc.string(), "-fshader-stage=" + glslcStage,
                                     "--target-env=vulkan1.1", "-MD", "-MF", dep.string()};
    for (const fs::path& folder : request.includeFolders) argv.push_back("-I" + folder.string());
    argv.insert(argv.end(), {"-o", spv.string(), glsl.string()});
    // glslc's diagnostics come on standard error: both streams, in order.
    std::string output;
    const int code = platform::RunProgram(argv, {}, &output, &output);
    // Line numbers already match the source; let messages name it too.
    for (size_t at = 0; (at = output.find(glsl.string(), at)) != std::string::npos;) {
      output.replace(at, glsl.string().size(), request.source.string());
      at += request.source.string().size();
    }
    if (code != 0) {
      std::cerr << output;
      return Fail(request, "stage \"" + section.name + "\" failed to compile (glslc exit code " +
                               std::to_string(code) + ")");
    }
    if (!output.empty()) std::cerr << output;

    const std::optional<std::string> words = ReadWholeFile(spv);
    if (!words || words->empty() || words->size() % 4 != 0)
      return Fail(request, "glslc wrote no usable SPIR-V for stage \"" + section.name + "\"");
    stage.words.resize(words->size() / 4);
    std::memcpy(stage.words.data(), words->data(), words->size());

    if (const std::optional<std::string> depText = ReadWholeFile(dep))
      for (const std::string& file : ParseDepfilePrerequisites(*depText))
        if (fs::path(file) != glsl) dependencies.insert(file);
    stages.push_back(std::move(stage));
  }

  const std::vector<char> container = WriteShaderFile(stages);
  if (container.empty()) return Fail(request, stages.empty() ? "the shader has no stages" : "a stage has no code");

  // The engine reads it back exactly as it will at start-up: a container the
  // engine would refuse never reaches the pack. Placement rules that
  // reflection enforces raise here, at build time, instead of at start-up.
  const auto parsed = TryReadShaderFile(std::string_view(container.data(), container.size()));
  if (!parsed || parsed->size() != stages.size()) return Fail(request, "the written container does not read back");
  const std::string label = request.source.filename().string();
  for (const ShaderStageSource& stage : *parsed) {
    if (stage.isText) continue;
    if (std::optional<std::string> problem = FindSpirvProblem(stage.words))
      return Fail(request, "stage \"" + stage.name + "\" is not valid SPIR-V: " + *problem);
    ReflectShader(stage.words, label, stage.stage == ShaderStage::Vertex);
  }
  if (!request.interfaceFile.empty()) {
    const std::optional<std::string> requirements = ReadWholeFile(request.interfaceFile);
    if (!requirements) return Fail(request, "cannot read the interface file " + request.interfaceFile.string());
    const std::string problems = CheckInterface(*requirements, *parsed);
    if (!problems.empty())
      return Fail(request, "does not offer the interface of " + request.interfaceFile.string() + ":\n" + problems);
    dependencies.insert(request.interfaceFile.string());
  }

  if (!WriteWholeFile(request.output, container.data(), container.size()))
    return Fail(request, "cannot write " + request.output.string());

  if (!request.depfile.empty()) {
    std::string rule = EscapeDepfilePath(request.output.string()) + ":";
    rule += " " + EscapeDepfilePath(request.source.string());
    for (const std::string& file : dependencies) rule += " " + EscapeDepfilePath(file);
    rule += "\n";
    if (!WriteWholeFile(request.depfile, rule.data(), rule.size()))
      return Fail(request, "cannot write " + request.depfile.string());
  }
  return true;
}

} // namespace zel::shaderc
