// The build-time shader compiler: stage sections, dependency files, interface
// checks and whole runs of zel_shaderc on good and broken sources.
#include "Engine/platform/Platform.h"
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "tests/support/LogCapture.h"
#include "tools/shaderc/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace zel::shaderc {
namespace {

TEST(ShaderCompiler, SplitsSectionsKeepingLineNumbers) {
  const SplitResult r = SplitStages("// comment\n\n#stage vert\nA\nB\n#stage  frag \nC\n");
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.sections.size(), 2u);
  EXPECT_EQ(r.sections[0].name, "vert");
  EXPECT_EQ(r.sections[0].text, "\n\n\nA\nB\n\n\n");
  EXPECT_EQ(r.sections[1].name, "frag");
  EXPECT_EQ(r.sections[1].text, "\n\n\n\n\n\nC\n");
}

TEST(ShaderCompiler, RefusesMalformedSources) {
  const char* sources[] = {
      "",                              // no section
      "void main() {}\n#stage vert\n", // code before the first section
      "#stage\nA\n",                   // no stage name
      "#stage vert frag\nA\n",         // two names
      "#stage vert\nA\n#stage vert\n", // a stage twice
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(SplitStages(source).error.empty());
  }
  // A directive-like word that is not "#stage" is ordinary text.
  EXPECT_EQ(SplitStages("#stage vert\n#stages\n").sections.size(), 1u);
}

TEST(ShaderCompiler, DepfilePathsRoundTrip) {
  const std::string rule = "out\\ put.zelshader: " + EscapeDepfilePath("/a/unlit color.shader") + " \\\n  " +
                           EscapeDepfilePath("/inc/x#1.glsl") + " /inc/cost$$.glsl\n";
  const std::vector<std::string> deps = ParseDepfilePrerequisites(rule);
  ASSERT_EQ(deps.size(), 3u);
  EXPECT_EQ(deps[0], "/a/unlit color.shader");
  EXPECT_EQ(deps[1], "/inc/x#1.glsl");
  EXPECT_EQ(deps[2], "/inc/cost$.glsl");
}

struct ToolRun {
  int code;
  std::string output;
};

ToolRun Shaderc(const std::filesystem::path& source, const std::filesystem::path& folder) {
  ToolRun run;
  run.code = platform::RunProgram({ZEL_SHADERC, "--glslc", ZEL_GLSLC_PATH, "--source", source.string(), "--output",
                                   (folder / "out.zelshader").string(), "--work", (folder / "work").string(),
                                   "--include", ZEL_SHADER_INCLUDE, "--depfile", (folder / "out.d").string()},
                                  {}, &run.output, &run.output);
  return run;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShaderCompiler, CompilesStagesIntoAContainerWithDependencies) {
  test::TempFolder temp;
  const auto source = temp.Path() / "with blank.shader";
  std::ofstream(source) << "#stage vert\n#version 450\n#include \"ZelEngine.glsl\"\nZEL_DECLARE_TRANSFORM\n"
                           "void main() { gl_Position = zelTransform.model * vec4(1.0); }\n"
                           "#stage frag\n#version 450\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n"
                           "#stage frag_gl\nvoid main() {}\n";
  const ToolRun run = Shaderc(source, temp.Path());
  ASSERT_EQ(run.code, 0) << run.output;

  const std::string bytes = ReadFile(temp.Path() / "out.zelshader");
  const auto stages = TryReadShaderFile(bytes);
  ASSERT_TRUE(stages.has_value());
  ASSERT_EQ(stages->size(), 3u);
  EXPECT_EQ((*stages)[0].name, "vert");
  EXPECT_EQ((*stages)[0].words.at(0), 0x07230203u); // SPIR-V magic
  EXPECT_EQ((*stages)[1].name, "frag");
  EXPECT_EQ((*stages)[2].name, "frag_gl");
  EXPECT_NE((*stages)[2].text.find("void main() {}"), std::string::npos);

  const auto deps = ParseDepfilePrerequisites(ReadFile(temp.Path() / "out.d"));
  ASSERT_EQ(deps.size(), 2u);
  EXPECT_EQ(deps[0], source.string());
  EXPECT_NE(deps[1].find("ZelEngine.glsl"), std::string::npos);
}

TEST(ShaderCompiler, FailuresNameTheSourceAndWriteNothing) {
  test::TempFolder temp;
  ToolRun run = Shaderc(test::DataFolder() / "shader" / "broken.shader", temp.Path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("undeclaredThing"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("broken.shader:9"), std::string::npos) << run.output; // the source's own line
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "out.zelshader"));

  // A placement rule broken in the source fails the build, not the start-up.
  const auto misplaced = temp.Path() / "misplaced.shader";
  std::ofstream(misplaced) << "#stage vert\n#version 450\n"
                              "layout(set = 1, binding = 0) uniform ZEL_TRANSFORM { mat4 model; } t;\n"
                              "void main() { gl_Position = t.model * vec4(1.0); }\n";
  run = Shaderc(misplaced, temp.Path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("ZEL_TRANSFORM buffer MUST have set = 0, binding = 0"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "out.zelshader"));

  const auto unknown = temp.Path() / "unknown.shader";
  std::ofstream(unknown) << "#stage geom\n#version 450\nvoid main() {}\n";
  run = Shaderc(unknown, temp.Path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("unknown stage \"geom\""), std::string::npos) << run.output;
}

ShaderStageSource FixtureStage(const std::string& name, ShaderStage stage) {
  std::ifstream in(std::string(ZEL_SHADER_FIXTURES) + "/" + name + ".spv", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ShaderStageSource source{.name = name, .stage = stage, .isText = false, .words = {}, .text = {}};
  source.words.resize(bytes.size() / 4);
  std::memcpy(source.words.data(), bytes.data(), source.words.size() * 4);
  return source;
}

TEST(ShaderCompiler, InterfaceChecksNamesAndSizesOverAllStages) {
  // push.vert reads the push members offset and scale; reserved.frag reads the
  // sampler mainTex, the push member strength and one float of PairBlock (8 bytes declared).
  const std::vector<ShaderStageSource> stages = {FixtureStage("push.vert", ShaderStage::Vertex),
                                                 FixtureStage("reserved.frag", ShaderStage::Fragment)};
  struct Case {
    const char* requirements;
    const char* problems;
  };
  const Case cases[] = {
      {"# all met\n\nsampler mainTex\nblock PairBlock 8\npush strength 4\npush offset 8\npush scale 4\n", ""},
      {"sampler normals\n", "interface line 1: no stage reads the sampler \"normals\"\n"},
      {"\nblock PairBlock 4\n", "interface line 2: the uniform block \"PairBlock\" has 8 bytes, not 4\n"},
      {"block Missing 16\n", "interface line 1: no stage reads the uniform block \"Missing\"\n"},
      {"push unusedValue 4\npush offset 16\n",
       "interface line 1: no stage reads the push constant \"unusedValue\"\n"
       "interface line 2: the push constant \"offset\" has 8 bytes, not 16\n"},
      {"texture mainTex\npush strength\n",
       "interface line 1: expected \"sampler <name>\", \"block <name> <bytes>\" or \"push <name> <bytes>\"\n"
       "interface line 2: expected \"sampler <name>\", \"block <name> <bytes>\" or \"push <name> <bytes>\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requirements);
    EXPECT_EQ(CheckInterface(c.requirements, stages), c.problems);
  }
}

TEST(ShaderCompiler, ABrokenInterfaceFailsTheBuildStep) {
  test::TempFolder temp;
  const auto source = temp.Path() / "s.shader";
  std::ofstream(source) << "#stage vert\n#version 450\nlayout(push_constant) uniform C { vec4 color; } c;\n"
                           "void main() { gl_Position = c.color; }\n";
  std::ofstream(temp.Path() / "s.interface") << "push color 16\nsampler mainTex\n";
  ToolRun run;
  run.code = platform::RunProgram({ZEL_SHADERC, "--glslc", ZEL_GLSLC_PATH, "--source", source.string(), "--output",
                                   (temp.Path() / "out.zelshader").string(), "--work", (temp.Path() / "work").string(),
                                   "--interface", (temp.Path() / "s.interface").string()},
                                  {}, &run.output, &run.output);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("interface line 2: no stage reads the sampler \"mainTex\""), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "out.zelshader"));
}

} // namespace
} // namespace zel::shaderc
