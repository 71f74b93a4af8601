#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Runs `body` on a new thread and gives back the text of the exception it threw, or "" when none.
template <typename F>
std::string ThrownOnOtherThread(F body) {
  std::string thrown;
  std::thread worker([&] {
    try {
      body();
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
  });
  worker.join();
  return thrown;
}
} // namespace

TEST(Facade, MainThreadGuardPassesOnlyOnTheMainThread) {
  zel::test::LogCapture log;
  zel::test::BecomeMainThread();
  EXPECT_NO_THROW(Zel::AssertMainThread("Buffer::Create"));
  EXPECT_TRUE(zel::test::Dialogs().errorBoxes.empty());

  EXPECT_EQ(ThrownOnOtherThread([] { Zel::AssertMainThread("Buffer::Create"); }),
            "Thread Unsafe function called on secondary thread. context: 'Buffer::Create'");
  ASSERT_EQ(zel::test::Dialogs().errorBoxes.size(), 1u); // the fatal-error report
  EXPECT_TRUE(zel::test::Dialogs().errorBoxes[0].text.starts_with("Thread Unsafe function called"));
  zel::FlushQueuedPrints();
}

TEST(Facade, MainThreadGuardFailsBeforeStartUpRecordedTheMainThread) {
  zel::test::LogCapture log;
  zel::mainThreadId = 0;
  EXPECT_THROW(Zel::AssertMainThread("early"), std::runtime_error);
  zel::FlushQueuedPrints();
  zel::test::BecomeMainThread();
}

TEST(Facade, FrameRateCapSetsTheFrameInterval) {
  struct Case {
    unsigned fps;
    double interval;
  } cases[] = {{0, 1.0 / 1500}, {5000, 1.0 / 1500}, {1501, 1.0 / 1500}, {1500, 1.0 / 1500}, {60, 1.0 / 60}, {1, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    Zel::SetFrameRateCap(c.fps);
    EXPECT_EQ(zel::frameInterval, c.interval);
  }
  zel::frameInterval = 1.0 / 1500;
}

TEST(Facade, LightingSwitchIsMirroredIntoTheRenderer) {
  EXPECT_TRUE(Zel::IsLightingEnabled());
  EXPECT_TRUE(zel::rendererLightingEnabled);
  Zel::SetLightingEnabled(false);
  EXPECT_FALSE(Zel::IsLightingEnabled());
  EXPECT_FALSE(zel::rendererLightingEnabled);
  Zel::SetLightingEnabled(true);
  EXPECT_TRUE(Zel::IsLightingEnabled());
  EXPECT_TRUE(zel::rendererLightingEnabled);
}

TEST(Facade, QuitRequestStaysSet) {
  EXPECT_FALSE(Zel::quitRequested);
  Zel::Quit();
  Zel::Quit();
  EXPECT_TRUE(Zel::quitRequested);
  Zel::quitRequested = false;
}

TEST(Facade, EnginePathsAndClocksStartAsTheEngineExpects) {
  EXPECT_EQ(Zel::scriptBuildFolder, "Include/DLL HELL/Release");
  EXPECT_EQ(Zel::GetDataFolder(), "./");
  EXPECT_EQ(Zel::resourcesPath, "resources.brelk");
  EXPECT_EQ(Zel::projectFolder, "<>");
  EXPECT_EQ(Zel::shaderFolders, (std::vector<fs::path>{"Resources/Shaders", "Resources/Shaders/Vertex",
                                                         "Resources/Shaders/Fragment", "../Built", "VK shader cache"}));
  Zel::SetProjectFolder("../rain");
  EXPECT_EQ(Zel::projectFolder, "<>");
  Zel::SetVulkanSdkPath("/usr/share/vulkan");
  EXPECT_EQ(Zel::vulkanSdkPath, "/usr/share/vulkan");

  EXPECT_EQ(zel::GetDeltaTime(), 0.0);
  EXPECT_EQ(zel::GetApplicationTime(), 0.0);
  EXPECT_EQ(zel::GetFrameCount(), 0u);
  EXPECT_EQ(zel::timeScale, 1.0f);
  EXPECT_EQ(zel::shaderTime, 0.0f);
  EXPECT_EQ(zel::maxDeltaTime, std::numeric_limits<double>::max());
}

TEST(Facade, WorkingDirectoryBecomesTheExecutablesFolder) {
  const fs::path previous = fs::current_path();
  zel::test::TempFolder elsewhere;
  fs::current_path(elsewhere.Path());
  Zel::SetWorkingDirectoryToExe();
  EXPECT_EQ(fs::current_path(), zel::platform::ExecutablePath().parent_path());
  fs::current_path(previous);
}
