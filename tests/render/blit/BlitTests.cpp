// Blit image sizing, the blit state, and blit chains without a device (the
// recording backend stands in for buffers and descriptor sets).
#include "Engine/render/Blitting.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/Pipeline.h"
#include "tests/scene/model/SceneFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zel {
namespace {

class BlitTest : public test::SceneTest {
protected:
  void SetUp() override {
    test::SceneTest::SetUp();
    blitModule.imageWidth = blitModule.imageHeight = 0;
    blitModule.blitState = 0;
    blitModule.resize = false;
  }
  void TearDown() override {
    cameras.clear();
    test::SceneTest::TearDown(); // the scene takes its cameras (and their blit records) with it
  }
  Camera* MakeCamera(int width, int height) {
    cameras.push_back(Camera::Create(width, height, 0));
    return cameras.back().Get();
  }
  // A pipeline with one set; the blit buffer and sampler bindings as asked.
  static Pipeline MakePipeline(bool blitBuffer, bool blitSampler) {
    Pipeline p;
    p.setCount = 1;
    p.setNumbers = {0};
    p.setLayouts = {reinterpret_cast<VkDescriptorSetLayout>(uintptr_t{0x77})};
    p.descriptorSets = {VK_NULL_HANDLE};
    if (blitBuffer) p.BlitBinding() = {0, 0};
    if (blitSampler) p.BlitSamplerBinding() = {0, 1};
    return p;
  }
  test::LogCapture log;
  std::vector<sptr<Camera*>> cameras;
};

TEST_F(BlitTest, ImagesAreOnePixelLargerThanTheLargestResolutionAndNeverShrink) {
  Camera* big = MakeCamera(1920, 1080);
  CameraBlitTarget& first = BlitTargetOf(big);
  EXPECT_EQ(blitModule.imageWidth, 1921u);
  EXPECT_EQ(blitModule.imageHeight, 1081u);
  EXPECT_EQ(blitModule.blitState, 2);
  EXPECT_TRUE(blitModule.resize);
  EXPECT_TRUE(first.dirty);

  blitModule.blitState = 0;
  blitModule.resize = false;
  Camera* small = MakeCamera(800, 600);
  CameraBlitTarget& second = BlitTargetOf(small);
  EXPECT_EQ(blitModule.imageWidth, 1921u);
  EXPECT_EQ(blitModule.imageHeight, 1081u);
  EXPECT_EQ(blitModule.blitState, 1); // only the dirty targets
  EXPECT_FALSE(blitModule.resize);
  EXPECT_TRUE(second.dirty);
  EXPECT_EQ(second.width, 800);

  // A camera's new resolution reaches its target at the next frame update.
  small->SetResolution(2000, 600);
  Blitting::FrameUpdate();
  EXPECT_EQ(second.width, 2000);
  EXPECT_EQ(blitModule.imageWidth, 2001u);
  EXPECT_EQ(blitModule.imageHeight, 1081u);
}

TEST_F(BlitTest, TargetsOfDestroyedCamerasAreDropped) {
  Camera* camera = MakeCamera(64, 64);
  BlitChainOf(camera);
  ASSERT_NE(FindBlitChain(camera), nullptr);
  const size_t targets = blitModule.targets.size();
  cameras.back().Delete();
  // Gone with the camera itself.
  EXPECT_EQ(FindBlitChain(camera), nullptr);
  EXPECT_EQ(blitModule.targets.size(), targets - 1);
}

TEST_F(BlitTest, AnUnsuitableMaterialIsReportedTwiceAndItsPassStaysWithoutSets) {
  struct Case {
    const char* name;
    bool buffer, sampler;
    const char* message;
  };
  for (const Case& c : {Case{"no sampler", true, false, "It lacks the ZEL_BLIT_SAMPLER sampler."},
                        Case{"no buffer", false, true, "It lacks the ZEL_BLIT buffer."}}) {
    SCOPED_TRACE(c.name);
    log.Clear();
    Pipeline pipeline = MakePipeline(c.buffer, c.sampler);
    sptr<Material*> material(new Material("post", &pipeline));
    BlitChain& chain = BlitChainOf(MakeCamera(64, 64));
    chain.Add(material);
    ASSERT_EQ(chain.Count(), 1);
    EXPECT_TRUE(chain.Get(0).enabled);
    EXPECT_FALSE(chain.Get(0).HasSets());
    const std::string message = std::string("Camera Blit Material 'post' is not a suitable blit material.  ") + c.message;
    const std::string& text = log.Text();
    const size_t first = text.find(message);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(message, first + 1), std::string::npos) << "reported twice";
    chain.Clear();
  }
}

TEST_F(BlitTest, ASuitablePassGetsTwoSetsAndTheImageSizeInBothFirstPairs) {
  Pipeline pipeline = MakePipeline(true, true);
  sptr<Material*> material(new Material("post", &pipeline));
  Camera* camera = MakeCamera(300, 200);
  BlitChain& chain = BlitChainOf(camera);
  chain.Add(material);
  chain.Add(material);
  ASSERT_TRUE(chain.Get(0).HasSets());
  EXPECT_NE(chain.Get(0).setA, chain.Get(0).setB);

  Flush();
  const VkBuffer block = BlitTargetOf(camera).blitBuffer.GetRecord()->buffer;
  const test::RecordingGpu::Write* last = nullptr;
  for (const auto& write : gpu.writes)
    if (write.buffer == block) last = &write;
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(last->bytes.size(), sizeof(BlitBlock));
  BlitBlock written;
  std::memcpy(&written, last->bytes.data(), sizeof(written));
  EXPECT_EQ(written.imageSize[0], 301);
  EXPECT_EQ(written.cameraSize[0], 301);
  EXPECT_EQ(written.cameraSize[1], 201);

  // Enabled passes are counted; a disabled pass 0 leaves the chain blitting.
  EXPECT_EQ(chain.CountEnabled(), 2);
  chain.Get(0).enabled = false;
  EXPECT_EQ(chain.CountEnabled(), 1);
  chain.Get(1).enabled = false;
  EXPECT_EQ(chain.CountEnabled(), 0);
  chain.Clear();
  Flush();
  EXPECT_EQ(gpu.freedSets.size(), 4u);
}

} // namespace
} // namespace zel
