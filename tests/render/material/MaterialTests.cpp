// Materials without a device: slot tables (own, shared and camera sets, no
// sets, too many), the null pipeline, texture and buffer bindings by name,
// copies, the default materials and their start-up step.
#include "tests/render/material/MaterialFixture.h"

#include "Engine/vulkan/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace zel {
namespace {

using test::FakeHandle;
using test::LogCapture;
using test::MakePipeline;
using test::MaterialTest;

// Each case builds a material on a hand-made pipeline and checks which slots it allocates. A slot
// gets a set of its own when it is not shared or when it is the camera slot; any other slot reuses
// the pipeline's descriptor set for that index.
TEST_F(MaterialTest, SlotTables) {
  struct Case {
    const char* name;
    Pipeline pipeline;
    size_t allocations; // sets the material allocates
    // 255 stands for no camera slot, as the "no sets" and "gapped, no camera" cases expect.
    uint8_t cameraSlot;
    std::vector<bool> ownedSlot; // per slot, in set-number order
  };
  Case cases[] = {
      // Set 1 shared, set 0 holds ZEL_CAMERA.
      {"own camera set, shared set 1", MakePipeline({0, 1}, {1}, 0), 1, 0, {true, false}},
      // The only shared set holds ZEL_CAMERA: still the material's own.
      {"shared camera set", MakePipeline({2}, {0}, 0), 1, 0, {false}},
      {"no sets", MakePipeline({}), 0, 255, {}},
      {"gapped, no camera", MakePipeline({0, 3}), 2, 255, {true, true}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so the counts and the freed-equals-allocated check see only this case's
    // sets.
    gpu.allocatedSets.clear();
    gpu.freedSets.clear();
    {
      // The inner scope destroys the material before Flush, so its frees are recorded by the time
      // they are compared.
      Material material(&c.pipeline);
      EXPECT_EQ(material.GetName(), "unnamed");
      EXPECT_EQ(gpu.allocatedSets.size(), c.allocations);
      EXPECT_EQ(material.GetCameraSlotIndex(), c.cameraSlot);
      ASSERT_EQ(material.GetSlotCount(), c.ownedSlot.size());
      for (uint8_t k = 0; k < material.GetSlotCount(); ++k) {
        const auto& slot = material.GetSlot(k);
        EXPECT_EQ(slot.setNumber, c.pipeline.setNumbers[k]);
        const bool allocated =
            std::find(gpu.allocatedSets.begin(), gpu.allocatedSets.end(), slot.set) != gpu.allocatedSets.end();
        // Slot k must be allocated exactly when it is owned or is the camera slot, e.g. in the
        // first case slot 0 is allocated and slot 1 is not.
        EXPECT_EQ(allocated, c.ownedSlot[k] || k == c.cameraSlot) << "slot " << int(k);
        if (!allocated) {
          EXPECT_EQ(slot.set, c.pipeline.descriptorSets[k]) << "the pipeline's shared set";
        }
      }
    }
    Flush();
    // EXPECT_EQ on the two vectors also requires the frees in the same order as the allocations.
    EXPECT_EQ(gpu.freedSets, gpu.allocatedSets) << "exactly the allocated sets are freed";
  }
}

// Set numbers 0 to 32 make 33 sets, one over the limit of 32, so the constructor must throw with
// the logged text; 0 to 31 must build 32 slots.
TEST_F(MaterialTest, ThirtyThreeSetsAreFatalAndThirtyTwoAreNot) {
  LogCapture log;
  std::vector<uint8_t> numbers(33);
  for (uint8_t i = 0; i < 33; ++i)
    numbers[i] = i;
  Pipeline tooMany = MakePipeline(numbers);
  try {
    Material material(&tooMany);
    // Reached only if the constructor returns instead of throwing.
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Material 'unnamed' created with 33 descripter sets.  Max is 32.");
  }
  // Dropping set number 32 leaves exactly 32 sets, the largest count allowed.
  numbers.pop_back();
  Pipeline most = MakePipeline(numbers);
  Material material(&most);
  EXPECT_EQ(material.GetSlotCount(), 32);
}

// A null pipeline is logged and replaced by the registered ".engine/missing shader" pipeline. The
// name becomes "unnamed Materialmissing", not the "water" that was passed.
TEST_F(MaterialTest, NullPipelineFallsBackToTheMissingShader) {
  LogCapture log;
  Pipeline* missing = Register(".engine/missing shader", MakePipeline({}));
  Material material("water", nullptr);
  EXPECT_TRUE(log.Contains("pipeline was nullptr in constructor for Material 'water'."));
  EXPECT_EQ(material.GetPipeline(), missing);
  EXPECT_EQ(material.GetName(), "unnamed Materialmissing");
}

TEST_F(MaterialTest, TextureBindingsByNameAndBinding) {
  LogCapture log;
  Pipeline pipeline = test::SpritePipeline();
  Material material("room", &pipeline);
  ASSERT_EQ(material.GetTextureBindings().size(), 2u);
  Flush();
  // Flushed first so writes made during construction are already counted in the baseline.
  const size_t writesBefore = gpu.descriptorWrites.size();

  material.SetTexture("noSuchTex", sptr<Texture*>());
  EXPECT_TRUE(log.Contains("No texture found by the name of 'noSuchTex'."));
  // SpritePipeline has samplers only at bindings 1 and 2, so binding 7 is unknown.
  material.SetTexture(7, sptr<Texture*>(), true);
  EXPECT_TRUE(log.Contains("No texture found at binding point 7."));
  Flush();
  EXPECT_EQ(gpu.descriptorWrites.size(), writesBefore) << "unknown names change no descriptor";

  log.Clear();
  material.SetTexture("palette", sptr<Texture*>());
  EXPECT_EQ(material.GetTexture("palette"), nullptr);
  EXPECT_EQ(material.GetTexture(2), nullptr);
  EXPECT_FALSE(log.Contains("No texture")) << "a null texture is not an error";
  EXPECT_EQ(material.GetTexture("lost"), nullptr);
  EXPECT_TRUE(log.Contains("No texture found by the name of 'lost'."));
  EXPECT_EQ(material.GetTexture(9), nullptr);
  EXPECT_TRUE(log.Contains("No texture found at binding point 9."));

  int set = 0;
  int binding = 0;
  material.FindTextureBinding("palette", set, binding);
  EXPECT_EQ(set, 1);
  EXPECT_EQ(binding, 2);
  // A name the pipeline has no sampler for yields -1 for both set and binding.
  material.FindTextureBinding("ZEL_BLIT_SAMPLER", set, binding);
  EXPECT_EQ(set, -1);
  EXPECT_EQ(binding, -1);
}

TEST_F(MaterialTest, BuffersByName) {
  LogCapture log;
  Pipeline pipeline = test::SpritePipeline();
  Material material(&pipeline);
  EXPECT_EQ(material.GetBuffer("waterBuffer"), nullptr) << "starts on the null buffer";

  vk::Buffer water;
  Graphics::CreateBuffer(16, water, BufferType::Uniform);
  material.SetBuffer("waterBuffer", &water);
  EXPECT_EQ(material.GetBuffer("waterBuffer"), &water);
  Flush();
  // Slot 1 holds set number 1, where SpritePipeline places "waterBuffer" at binding 0.
  const VkDescriptorSet set1 = material.GetSlot(1).set;
  // Searching from the back finds the latest write to that set and binding, the one SetBuffer
  // caused.
  const auto written = std::find_if(gpu.descriptorWrites.rbegin(), gpu.descriptorWrites.rend(),
                                    [&](const auto& w) { return w.set == set1 && w.binding == 0; });
  ASSERT_NE(written, gpu.descriptorWrites.rend());
  EXPECT_EQ(written->type, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
  EXPECT_EQ(written->buffer, water.GetRecord()->buffer);

  material.SetBuffer("waterBuffer", nullptr);
  EXPECT_EQ(material.GetBuffer("waterBuffer"), nullptr);
  // This buffer was never created with CreateBuffer, so attaching it reads back as the null
  // buffer.
  vk::Buffer never;
  material.SetBuffer("waterBuffer", &never);
  EXPECT_EQ(material.GetBuffer("waterBuffer"), nullptr) << "a null buffer attaches the null buffer";

  // An unknown name is logged by both the setter and the getter, and the getter returns null.
  material.SetBuffer("fogBuffer", &water);
  EXPECT_TRUE(log.Contains("buffer 'fogBuffer' not found."));
  EXPECT_EQ(material.GetBuffer("fogBuffer"), nullptr);
  EXPECT_TRUE(log.Contains("No buffer by the name of 'fogBuffer' attached to material"));
  Graphics::FreeBuffer(water);
}

// A copy keeps the name and pipeline but gets its own camera set. It also starts without the
// source's buffer, colour or texture.
TEST_F(MaterialTest, ACopyStartsFresh) {
  Pipeline pipeline = test::SpritePipeline();
  Material source("room", &pipeline);
  vk::Buffer water;
  Graphics::CreateBuffer(16, water, BufferType::Uniform);
  source.SetBuffer("waterBuffer", &water);
  source.SetPushConstantColor("color", Vector4(1, 0, 0, 1));
  Material copy(source);
  EXPECT_EQ(copy.GetName(), "room");
  EXPECT_EQ(copy.GetPipeline(), &pipeline);
  EXPECT_NE(copy.GetSlot(0).set, source.GetSlot(0).set) << "a camera set of its own";
  EXPECT_EQ(copy.GetBuffer("waterBuffer"), nullptr);
  EXPECT_EQ(copy.GetPushConstantVec4("color"), Vector4(0, 0, 0, 0));
  EXPECT_EQ(copy.GetTexture("mainTex"), nullptr);
  Graphics::FreeBuffer(water);
}

// Material_Init builds the error material on "errorMat" and the default material on
// ".engine/color_sprite". CreateDefault returns a separate material on the same pipeline, so
// changing its colour leaves the shared default at zero. Material_Shutdown resets both defaults to
// null.
TEST_F(MaterialTest, StartUpMakesTheErrorAndDefaultMaterials) {
  Pipeline* error = Register("errorMat", MakePipeline({0}, {}, 0));
  Pipeline* sprite = Register(".engine/color_sprite", test::SpritePipeline());
  Material_Init();
  ASSERT_NE(materialDefaults.errorMaterial, nullptr);
  EXPECT_EQ(materialDefaults.errorMaterial->GetPipeline(), error);
  EXPECT_EQ(materialDefaults.defaultMaterial->GetPipeline(), sprite);
  sptr<Material*> mine = Material::CreateDefault();
  EXPECT_NE(mine.Get(), materialDefaults.defaultMaterial.Get());
  EXPECT_EQ(mine->GetPipeline(), sprite);
  EXPECT_EQ(mine->GetName(), "unnamed");
  mine->SetPushConstantColor("color", Vector4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(materialDefaults.defaultMaterial->GetPushConstantVec4("color"), Vector4(0, 0, 0, 0));
  // Released before shutdown so no material outlives the default state.
  mine = nullptr;
  Material_Shutdown();
  EXPECT_EQ(materialDefaults.errorMaterial, nullptr);
  EXPECT_EQ(materialDefaults.defaultMaterial, nullptr);
}

} // namespace
} // namespace zel
