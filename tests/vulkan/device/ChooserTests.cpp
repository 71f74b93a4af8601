// The device and swapchain choices as tables, without a GPU: the GPU score
// and useGpu, surface format, present mode (and what it records as the
// current mode), extent and image count.
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/VulkanInit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

using namespace zel;

VkPhysicalDevice FakeDevice(uintptr_t n) { return reinterpret_cast<VkPhysicalDevice>(n); }

TEST(GpuChoice, ScoreTable) {
  const GpuChoiceEntry integrated{FakeDevice(1), true, false, 65536};
  const GpuChoiceEntry discrete{FakeDevice(2), true, true, 65536};
  const GpuChoiceEntry bigIntegrated{FakeDevice(3), true, false, 200000};
  const GpuChoiceEntry unsuitable{FakeDevice(4), false, true, 1u << 30};
  struct Case {
    const char* name;
    std::vector<GpuChoiceEntry> entries;
    int useGpu;
    int index;
    bool forced, refused;
  };
  const Case cases[] = {
      {"discrete doubles an equal range", {integrated, discrete}, -1, 1, false, false},
      {"equal scores keep the first", {integrated, integrated}, -1, 0, false, false},
      {"a larger range beats discrete", {discrete, bigIntegrated}, -1, 1, false, false},
      {"unsuitable never chosen", {unsuitable, integrated}, -1, 1, false, false},
      {"nothing suitable", {unsuitable}, -1, -1, false, false},
      {"no devices", {}, -1, -1, false, false},
      {"forced index", {discrete, integrated}, 1, 1, true, false},
      {"forced beyond the count", {integrated}, 1, -1, true, true},
      {"forced unsuitable", {unsuitable, integrated}, 0, -1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GpuChoice choice = VulkanInit::ChooseGpu(c.entries, c.useGpu);
    EXPECT_EQ(choice.index, c.index);
    EXPECT_EQ(choice.forced, c.forced);
    EXPECT_EQ(choice.forcedUnsuitable, c.refused);
  }
}

TEST(GpuChoice, CandidateOrder) {
  const GpuCandidate none;
  const GpuCandidate a{FakeDevice(1), false, 100};
  const GpuCandidate b{FakeDevice(2), true, 100};
  EXPECT_FLOAT_EQ(b.Score(), 200.0f);
  EXPECT_TRUE(none.IsBetterThan(none));
  EXPECT_FALSE(none.IsBetterThan(a));
  EXPECT_TRUE(a.IsBetterThan(none));
  EXPECT_TRUE(b.IsBetterThan(a));
  EXPECT_FALSE(a.IsBetterThan(a)); // strictly greater
}

TEST(SwapchainChoice, SurfaceFormat) {
  const VkSurfaceFormatKHR srgb{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
  const VkSurfaceFormatKHR unorm{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
  EXPECT_EQ(VulkanInit::ChooseSurfaceFormat({unorm, srgb}).format, VK_FORMAT_B8G8R8A8_SRGB);
  EXPECT_EQ(VulkanInit::ChooseSurfaceFormat({unorm}).format, VK_FORMAT_B8G8R8A8_UNORM);
}

TEST(SwapchainChoice, PresentModeTable) {
  test::BecomeMainThread();
  const std::vector<VkPresentModeKHR> all{VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                          VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_FIFO_RELAXED_KHR};
  const std::vector<VkPresentModeKHR> fifoOnly{VK_PRESENT_MODE_FIFO_KHR};
  struct Case {
    const char* name;
    std::vector<VkPresentModeKHR> modes;
    bool secondary;
    int32_t requested, currentBefore;
    VkPresentModeKHR result;
    int32_t currentAfter;
    bool error;
  };
  const Case cases[] = {
      {"main window takes the current mode", all, false, INT_MAX, VK_PRESENT_MODE_MAILBOX_KHR,
       VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_MAILBOX_KHR, false},
      {"main window vsync off without immediate", fifoOnly, false, INT_MAX, VK_PRESENT_MODE_IMMEDIATE_KHR,
       VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_FIFO_KHR, true},
      {"secondary asks immediate, current unchanged", all, true, VK_PRESENT_MODE_IMMEDIATE_KHR,
       VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR, false},
      {"secondary falls back to FIFO, current unchanged", fifoOnly, true, VK_PRESENT_MODE_IMMEDIATE_KHR,
       VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    vkContext.currentPresentMode = c.currentBefore;
    EXPECT_EQ(VulkanInit::ChoosePresentMode(c.modes, c.secondary, c.requested), c.result);
    EXPECT_EQ(vkContext.currentPresentMode, c.currentAfter);
    EXPECT_EQ(log.Contains("present mode not supported"), c.error);
  }
  vkContext.currentPresentMode = VK_PRESENT_MODE_FIFO_KHR;
}

TEST(SwapchainChoice, ExtentAndImageCount) {
  VkSurfaceCapabilitiesKHR caps{};
  caps.minImageExtent = {100, 100};
  caps.maxImageExtent = {1000, 800};
  caps.currentExtent = {640, 480};
  EXPECT_EQ(VulkanInit::ChooseSwapExtent(caps, VkExtent2D{5000, 50}).width, 640u);
  caps.currentExtent.width = std::numeric_limits<uint32_t>::max();
  const VkExtent2D clamped = VulkanInit::ChooseSwapExtent(caps, VkExtent2D{5000, 50});
  EXPECT_EQ(clamped.width, 1000u);
  EXPECT_EQ(clamped.height, 100u);

  struct Case {
    uint32_t min, max, expected;
  };
  for (const Case c : {Case{2, 0, 2}, Case{3, 2, 2}, Case{3, 8, 3}}) {
    SCOPED_TRACE(std::to_string(c.min) + "/" + std::to_string(c.max));
    caps.minImageCount = c.min;
    caps.maxImageCount = c.max;
    EXPECT_EQ(VulkanInit::ChooseImageCount(caps), c.expected);
  }
}

} // namespace

namespace {

using namespace zel;

// The rebuild queue without a device: only the paths that rebuild nothing.
class RebuildQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::BecomeMainThread();
    for (int id : {0, 1}) {
      auto* w = new Window();
      w->windowId = id;
      vkContext.windows.push_back(w);
    }
    vkContext.mainWindow = vkContext.windows.front();
  }
  void TearDown() override {
    for (Window* w : vkContext.windows) delete w;
    vkContext.windows.clear();
    vkContext.mainWindow = nullptr;
    vkContext.rebuildQueue.clear();
    vkContext.currentPresentMode = VK_PRESENT_MODE_FIFO_KHR;
  }
  test::LogCapture log;
};

TEST_F(RebuildQueueTest, VsyncOffAndOnInOneFrameLeavesOneRequestAndFifo) {
  Graphics::SetVSync(false);
  EXPECT_EQ(vkContext.currentPresentMode, VK_PRESENT_MODE_IMMEDIATE_KHR);
  Graphics::SetVSync(true);
  EXPECT_EQ(vkContext.currentPresentMode, VK_PRESENT_MODE_FIFO_KHR);
  ASSERT_EQ(vkContext.rebuildQueue.size(), 1u);
  EXPECT_EQ(vkContext.rebuildQueue[0], (SwapchainRebuildRequest{0, 0}));
  EXPECT_TRUE(log.Contains("disabled vsync"));
  EXPECT_TRUE(log.Contains("enabled vsync"));
}

TEST_F(RebuildQueueTest, WaitingGoneFullscreenAndUnknownRequests) {
  vkContext.windows[1]->resizeSettleTime = 0.05f;
  vkContext.rebuildQueue = {{0, 1}, {0, 7}, {1, 0}, {5, 0}};
  Graphics::ProcessSwapchainRebuilds();
  // The settling window waits, the missing window's request is dropped, the
  // full-screen request stays with its error, an unknown kind is dropped.
  EXPECT_EQ(vkContext.rebuildQueue, (std::vector<SwapchainRebuildRequest>{{0, 1}, {1, 0}}));
  EXPECT_TRUE(log.Contains("Fullscreen temporarily disabled.  Windowed-fullscreen coming soon"));
}

TEST(RenderSettings, FaceCullOverrideAndPresentModeNames) {
  Graphics::SetFaceCullOverride(2);
  EXPECT_TRUE(vkContext.faceCullOverrideEnabled);
  EXPECT_EQ(vkContext.faceCullOverrideMode, 2);
  Graphics::SetFaceCullOverride(INT_MAX);
  EXPECT_FALSE(vkContext.faceCullOverrideEnabled);
  EXPECT_EQ(Graphics::PresentModeName(0), "IMMEDIATE_KHR");
  EXPECT_EQ(Graphics::PresentModeName(3), "FIFO_RELAXED_KHR");
  EXPECT_EQ(Graphics::PresentModeName(9), "Unknown");
}

} // namespace

namespace {

using namespace zel;

TEST(WindowRecord, DestroyingAWindowDetachesEachOfItsCamerasOnce) {
  test::BecomeMainThread();
  auto* window = new Window();
  window->windowId = 0;
  vkContext.windows.push_back(window);
  vkContext.mainWindow = window;
  sptr<Camera*> first = Camera::Create(64, 64, 0);
  sptr<Camera*> second = Camera::Create(64, 64, 0);
  first->SetRenderTargetWindow(0);
  second->SetRenderTargetWindow(0);
  ASSERT_EQ(CamerasOfWindow(*window).size(), 2u);
  vkContext.windows.clear();
  vkContext.mainWindow = nullptr;
  delete window;
  EXPECT_EQ(first->renderTargetKind, RenderTargetKind::None);
  EXPECT_EQ(second->renderTargetKind, RenderTargetKind::None);
  first.Delete();
  second.Delete();
}

} // namespace
