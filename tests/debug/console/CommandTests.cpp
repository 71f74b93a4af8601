// The built-in commands run through the registry's execution, with the real
// configuration store and a main-window record without a display.
#include "Engine/core/Config.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/frame/RenderLists.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/LogCapture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace cc = zel::CommandConsole;
using zel::test::LogCapture;

// Each test starts with only the built-in commands in the root context, an empty configuration and
// one main window. TearDown deletes the windows and puts back every global the commands change, so
// no test's settings reach the next.
class CommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    cc::Registry.clear();
    cc::currentContext.clear();
    cc::RegisterBuiltinCommands();
    zel::Config::entries.clear();
    auto* w = new zel::Window();
    // The handle only has to be a non-null address that lives as long as the fixture.
    w->handle = reinterpret_cast<GLFWwindow*>(&handleStorage);
    w->input = zel::WindowInput(w->handle);
    // Taking the next ID keeps nextWindowId in step with the window list, so the main window gets
    // ID 0; TearDown sets the counter back to 0.
    w->windowId = zel::vkContext.nextWindowId++;
    zel::vkContext.windows.push_back(w);
    zel::vkContext.mainWindow = w;
  }
  void TearDown() override {
    for (zel::Window* w : zel::vkContext.windows) delete w;
    zel::vkContext.windows.clear();
    zel::vkContext.mainWindow = nullptr;
    zel::vkContext.nextWindowId = 0;
    zel::Config::entries.clear();
    zel::Config::dirty = false;
    cc::Registry.clear();
    zel::timeScale = 1;
    // The same interval the table restores before each row and expects after a failed fpsLimit.
    zel::frameInterval = 1.0 / 1500;
    zel::cullingEnabled = true;
    zel::Debug::overlayVisible = true;
  }
  // Returns only what this one command logged, because the capture lives just for the call.
  std::string Run(const std::string& line) {
    LogCapture log;
    cc::Execute(line);
    return log.Text();
  }
  int handleStorage = 0;
};

TEST_F(CommandTest, CommandTable) {
  struct Case {
    const char* line;
    const char* output; // a text the log must hold; "" for a silent command
    std::function<bool()> effect;
  } cases[] = {
      {"timescale -3", "Set Timescale to 0.000000", [] { return zel::timeScale == 0; }},
      {"timescale 500000", "Set Timescale to 99999.000000", [] { return zel::timeScale == 99999; }},
      {"timescale 2", "Set Timescale to 2.000000", [] { return zel::timeScale == 2; }},
      {"timescale x", "parameter 'x' not recognized as a valid float.", [] { return zel::timeScale == 1; }},
      {"fpsLimit 0", "Set fps cap to: 1000000", [] { return zel::frameInterval == 1.0 / 1000000; }},
      {"fpsLimit 60", "Set fps cap to: 60", [] { return zel::frameInterval == 1.0 / 60; }},
      {"fpsLimit", "Not enough arguments, 1 expected.", [] { return zel::frameInterval == 1.0 / 1500; }},
      {"culling off", "", [] { return !zel::cullingEnabled; }},
      {"culling", "Not enough arguments, 1 expected.", [] { return zel::cullingEnabled; }},
      {"configWrite a = b c", "key successfully updated: a = b c",
       [] { return zel::Config::GetString("a") == "b c" && zel::Config::dirty; }},
      {"configWrite url = x=y", "key successfully updated: url = x=y", [] { return zel::Config::GetString("url") == "x=y"; }},
      {"configWrite abc", "proper syntax: 'configWrite key name = value'", [] { return zel::Config::entries.empty(); }},
      {"configWrite", "proper syntax: 'configWrite key name = value'", [] { return zel::Config::entries.empty(); }},
      {"configWrite  = 5", "configWrite: the key before '=' is empty.", [] { return zel::Config::entries.empty(); }},
      {"configRead some key", "some key = null", [] { return true; }},
      {"configRead", "proper syntax: 'configRead key'", [] { return true; }},
      {"fov 90", "There is no main camera (Zel::mainCamera) to apply this to.", [] { return true; }},
      {"showDebug off", "Debug hidden", [] { return !zel::Debug::overlayVisible; }},
      {"showDebug", "Debug hidden", [] { return !zel::Debug::overlayVisible; }}, // flips the shown overlay
      {"overrideFaceCull FRONT", "unrecognized cull mode.  please pick one of the following: front, back, front_back, "
                                 "none, normal (normal disables any override)",
       [] { return true; }},
      {"overrideFaceCull", "Not enough arguments.  please pick one of the following:", [] { return true; }},
      {"overrideFaceCull front_back", "Set face cull override to front and back.", [] { return true; }},
      {"overrideFaceCull normal", "Set face cull override to normal (no override).", [] { return true; }},
      {"vsync", "Not enough arguments. < 0/1 / false/true / off/on>", [] { return true; }},
      {"doLighting off", "Lighting disabled.", [] { return !Zel::IsLightingEnabled(); }},
      {"doLighting", "Lighting enabled.", [] { return Zel::IsLightingEnabled(); }},
      {"setWindowDimensions 0 100", "0 is too low of a value.", [] { return true; }},
      {"setWindowDimensions 100 -1", "-1 is too low of a value.", [] { return true; }},
      {"setWindowDimensions 100 100 7", "Window ID '7' is invalid.", [] { return true; }},
      {"setWindowDimensions 640 480", "Set Window Dimensions to: 640x480", [] { return true; }},
      {"fullscreen on", "parameter 'on' not recognized as a valid bool.", [] { return true; }},
      {"fullscreen 0", "Set to windowed.", [] { return true; }},
      {"moons", "----", [] { return true; }},
      {"setPosition 0", "Command 'setPosition' not found.", [] { return true; }},
  };
  // The rows show the clamps and parsing rules. timescale stays within 0 to 99999, so -3 gives 0
  // and 500000 gives 99999. fpsLimit 0 is taken as 1000000. configWrite splits at the first '=',
  // so "x=y" stays the value. A failed parse or a missing argument leaves the old value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The globals are reset before each row because each effect check reads them, and otherwise
    // one row's change would reach the next.
    zel::Debug::overlayVisible = true;
    zel::timeScale = 1;
    zel::frameInterval = 1.0 / 1500;
    zel::cullingEnabled = true;
    zel::Config::entries.clear();
    const std::string output = Run(c.line);
    // A row either requires its text somewhere in the log or requires a completely empty log.
    if (*c.output) EXPECT_NE(output.find(c.output), std::string::npos) << output;
    else EXPECT_EQ(output, "");
    EXPECT_TRUE(c.effect());
  }
}

// Every line of "zelinfo", with the staging sizes of this process and a known uniform range.
TEST_F(CommandTest, ZelInfoPrintsVersionApiAndGpuFacts) {
  // The range is saved and restored around the run so that the shared device properties stay
  // unchanged, and 65536 gives a known limits line.
  const uint32_t savedRange = zel::vkContext.deviceProperties.limits.maxUniformBufferRange;
  zel::vkContext.deviceProperties.limits.maxUniformBufferRange = 65536;
  const std::string output = Run("zelinfo");
  zel::vkContext.deviceProperties.limits.maxUniformBufferRange = savedRange;
  const std::string expected = "ZelEngine Version: <c(0, 1, .5)>LINUX 25.12.13<c(1, 1, 1)>\n"
                               "<c(.9, .33, .86)>made with love <3<c(1, 1, 1)>\n"
                               "Graphics Api: Vulkan 1.1\n"
                               "---------gpu---------\n"
                               "staging buffer (cpu & gpu): " +
                               zel::FormatBytes(zel::StagingSize(), 10000, 10000000, 10000000000ull) +
                               "\n"
                               "texture staging buffer (gpu): 33.55mb\n"
                               "--------limits-------\n"
                               "maxUniformBufferRange: 65.53kb\n";
  // zelinfo logs one multi-line entry, so only its first line carries a stamp, and the comparison
  // starts just after it.
  const size_t stamp = output.find("] "); // the log line's time stamp
  ASSERT_NE(stamp, std::string::npos) << output;
  EXPECT_EQ(output.substr(stamp + 2), expected);
}

TEST_F(CommandTest, ConfigListPrintsEveryEntryInKeyOrder) {
  // The entries are given out of order, and the printout must list a before b inside the markup
  // the command wraps around them.
  zel::Config::entries = {{"b", "2"}, {"a", "1"}};
  const std::string output = Run("configList");
  EXPECT_NE(output.find("<c(0.882353, 0.592157, 1.000000, 1.000000)>\na = 1\nb = 2<c(1.000000, 1.000000, 1.000000, "
                        "1.000000)>"),
            std::string::npos)
      << output;
}

// A first word that is not a number makes the whole rest of the line the main title, and a number
// first picks the window by ID. An over-long title is refused: the first time, the limit is raised
// from 128 to 255; later, it drops to 0 and the title is emptied. After that every title is
// ignored.
TEST_F(CommandTest, WindowTitleStateMachine) {
  zel::Window& main = *zel::vkContext.mainWindow;
  Run("setWindowTitle hello world");
  EXPECT_EQ(main.title, "hello world");
  // 0 is the ID the fixture gave the main window.
  Run("setWindowTitle 0 three words here");
  EXPECT_EQ(main.title, "three words here");
  Run("setWindowTitle 0");
  EXPECT_EQ(main.title, "");
  EXPECT_NE(Run("setWindowTitle").find("Not enough arguments, <windowID (0 is main)> <\"title text here\">"),
            std::string::npos);
  // No window has ID 3.
  EXPECT_NE(Run("setWindowTitle 3 x").find("Window invalid."), std::string::npos);

  const std::string long200(200, 'a');
  const std::string long300(300, 'b');
  EXPECT_NE(Run("setWindowTitle " + long200).find("maximum title length is 128.  That should be more than enough.  "
                                                   "what the hell is wrong with you? fine I'm upping it to 255, freak."),
            std::string::npos);
  EXPECT_EQ(main.title, "");
  Run("setWindowTitle " + long200);
  EXPECT_EQ(main.title, long200);
  EXPECT_NE(Run("setWindowTitle " + long300)
                .find("Ok shitass, you've lost your title privelages.  new maximum length is 0."),
            std::string::npos);
  EXPECT_EQ(main.title, "");
  EXPECT_NE(Run("setWindowTitle x").find("[ignored.]"), std::string::npos);
  EXPECT_EQ(main.title, "");
}

TEST_F(CommandTest, AFullScreenMainWindowIsNotResized) {
  zel::vkContext.mainWindow->fullscreen = true;
  // While the main window is marked fullscreen, a resize is refused.
  EXPECT_NE(Run("setWindowDimensions 640 480").find("Cannot resize window while fullscreen."), std::string::npos);
  // Without a word the request is the opposite of the current state.
  EXPECT_NE(Run("fullscreen").find("Set to windowed."), std::string::npos);
}

// help prints one line for each root command, with its parameter text, sorted by byte value.
TEST_F(CommandTest, HelpListsTheRootCommandsInByteOrder) {
  const std::string expected = "-configList\n-configRead\n-configWrite <key=val>\n-crash\n-culling <on/off>\n"
                               "-doLighting <on/off>\n-fov <fov>\n-fpsLimit <int>\n-fullscreen <on/off>\n-help\n"
                               "-load_Texture <resourcePath>\n-ls-resources <path>\n-moons\n"
                               "-overrideFaceCull <cullmode>\n-quit\n-setWindowDimensions <width> <height> <windowID>\n"
                               "-setWindowTitle <windowID> <title>\n-showDebug <on/off>\n-showLightBounds <on/off>\n"
                               "-showMeshBounds <on/off>\n-showOctreeTransform <on/off>\n";
  std::string output = Run("help");
  // Drop the log's timestamps.
  std::string lines;
  // For each stamp, keeps the text after "] " up to and including the line's newline.
  for (size_t at = 0; (at = output.find("] ", at)) != std::string::npos;) {
    const size_t end = output.find('\n', at);
    lines += output.substr(at + 2, end - at - 1);
    at = end;
  }
  // Only the start and a later run of lines are compared, so commands listed between them need not
  // be named here.
  EXPECT_EQ(lines.substr(0, expected.size()), expected);
  EXPECT_NE(lines.find("-timescale <value>\n-uiScale <value>\n-vsync <on/off>\n-zelinfo\n"), std::string::npos)
      << lines;
}

} // namespace
