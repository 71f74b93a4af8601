// Materials on hand-made pipeline descriptions, with the recording GPU, and
// named pipelines entered into the registry for the test's life.
#pragma once

#include "Engine/render/Material.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "tests/render/RenderTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace zel::test {

class MaterialTest : public RenderTest {
protected:
  void TearDown() override {
    for (const std::string& name : registered) {
      // Fake handles: nothing of them may reach the device on the way out.
      Pipeline& p = *pipelineTable[name].pipeline;
      p.descriptorSets.clear();
      p.setLayouts.clear();
      pipelineTable.erase(name);
    }
    RenderTest::TearDown();
  }

  Pipeline* Register(const std::string& name, Pipeline description) {
    auto owned = std::make_unique<Pipeline>(std::move(description));
    Pipeline* raw = owned.get();
    pipelineTable[name] = PipelineEntry(nullptr, std::move(owned));
    registered.push_back(name);
    return raw;
  }

  std::vector<std::string> registered;
};

// One uniform block "waterBuffer" (set 1, binding 0), samplers "mainTex" (set
// 1, binding 1) and "palette" (set 1, binding 2), ZEL_CAMERA in set 0 and a
// 32-byte push block: "color" at 0, "scale" at 16, "mousePos" at 24.
inline Pipeline SpritePipeline() {
  Pipeline p = MakePipeline({0, 1}, {0}, 0);
  p.uniformBuffers.push_back({0, 1, 16, "waterBuffer", true});
  p.samplers.push_back({1, 1, "mainTex"});
  p.samplers.push_back({2, 1, "palette"});
  p.pushConstantSize = 32;
  p.pushConstants = {{true, "color", 0, 16}, {true, "scale", 16, 4}, {true, "mousePos", 24, 8}};
  return p;
}

} // namespace zel::test
