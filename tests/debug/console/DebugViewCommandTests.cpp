// The debug-view commands and the handlers nothing registers, run through the
// registry's execution (or called directly, for the unregistered ones)
// without a device: frame-loop functions started and stopped, the refusals
// without a main camera, the ls listing and its wrapping, the context switch,
// the terminal mode reading lines until its input ends, and the hidden
// command's monologue.
#include "Engine/core/Registries.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/detail/DebugViewCommands.h"
#include "Engine/scene/Scene.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

namespace cc = zel::CommandConsole;
using zel::test::LogCapture;

class DebugViewCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    cc::Registry.clear();
    cc::currentContext.clear();
    cc::RegisterBuiltinCommands();
    zel::frameloopFunctions.clear();
  }
  void TearDown() override {
    // The hidden command's state is the heap data of its function, which the engine never releases.
    if (zel::frameloopFunction* hidden = zel::GetFrameloopFunction("marrowvane"))
      delete static_cast<cc::detail::MarrowvaneState*>(hidden->heapDataPtr);
    zel::frameloopFunctions.clear();
    cc::Registry.clear();
    cc::currentContext.clear();
    cc::detail::SetTerminalInput(nullptr);
    Zel::quitRequested = false;
  }
  static std::string Run(const std::string& line) {
    LogCapture log;
    cc::Execute(line);
    return log.Text();
  }
  static int Running(const std::string& name) {
    int count = 0;
    for (const zel::frameloopFunction& f : zel::frameloopFunctions) count += f.name == name ? 1 : 0;
    return count;
  }
};

TEST_F(DebugViewCommandTest, TheViewsStartAndStopTheirFrameFunctions) {
  struct Case {
    const char* line;
    const char* output; // a text the log must hold; "" for none
    const char* function;
    int running; // entries of that function afterwards
  } cases[] = {
      {"showMeshBounds on", "", "DrawMeshBounds", 1},
      {"showMeshBounds yes", "", "DrawMeshBounds", 1}, // on twice keeps one
      {"showMeshBounds off", "", "DrawMeshBounds", 0},
      {"showMeshBounds off", "", "DrawMeshBounds", 0}, // stopping what does not run
      {"showMeshBounds", "Not enough arguments, 1 expected.", "DrawMeshBounds", 0},
      {"showLightBounds on", "There is no main camera (Zel::mainCamera) to apply this to.", "DrawLightBounds", 0},
      {"showLightBounds off", "", "DrawLightBounds", 0},
      {"showLightBounds", "Not enough arguments, 1 expected.", "DrawLightBounds", 0},
      {"showOctreeTransform true", "There is no main camera (Zel::mainCamera) to apply this to.", "showOctTransform", 0},
      {"showOctreeTransform off", "", "showOctTransform", 0},
      {"showOctreeTransform", "Not enough arguments, 1 expected.", "showOctTransform", 0},
  };
  ASSERT_TRUE(Zel::mainCamera == nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string output = Run(c.line);
    if (*c.output) EXPECT_NE(output.find(c.output), std::string::npos) << output;
    else EXPECT_EQ(output, "");
    EXPECT_EQ(Running(c.function), c.running);
  }
  // Without a main camera the running mesh-bounds view draws nothing, and says nothing.
  Run("showMeshBounds on");
  LogCapture log;
  zel::RunFrameloopFunctions();
  EXPECT_EQ(log.Text(), "");
}

TEST_F(DebugViewCommandTest, ListsWrapBeforeAnEntryThatWouldPass120Columns) {
  using cc::detail::FormatList;
  const std::string fifty(50, 'a');
  const std::string long130(130, 'b');
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::string expected;
  } cases[] = {
      {"empty", {}, ""},
      {"one line", {"x", "yz"}, "[0: x] [1: yz] "},
      // 55 + 55 = 110; the third entry (55) would reach 165.
      {"third entry wraps", {fifty, fifty, fifty},
       "[0: " + fifty + "] [1: " + fifty + "] \n[2: " + fifty + "] "},
      {"a long first entry stands alone without a leading break", {long130, "c"},
       "[0: " + long130 + "] \n[1: c] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatList(c.names), c.expected);
  }
}

TEST_F(DebugViewCommandTest, LsListsScenesIgnoringCaseAndObjectsOnlyInExactCase) {
  std::vector<std::string> args;
  LogCapture usage;
  cc::detail::Ls(args);
  EXPECT_NE(usage.Text().find("ls parameters can be 'ls < scene / canvas / obj3d / obj2d >'"), std::string::npos);

  args = {"SCENES"};
  LogCapture scenes;
  cc::detail::Ls(args);
  EXPECT_NE(scenes.Text().find("Listing currently loaded scenes"), std::string::npos);
  EXPECT_NE(scenes.Text().find("[0: " + zel::sceneList[0]->GetName() + "] "), std::string::npos) << scenes.Text();
  EXPECT_EQ(cc::currentContext, "zel_scene");

  args = {"OBJ3D"};
  LogCapture upper;
  cc::detail::Ls(args);
  EXPECT_EQ(upper.Text(), "");
  EXPECT_EQ(cc::currentContext, "zel_scene");

  args = {"obj3d"};
  LogCapture objects;
  cc::detail::Ls(args);
  EXPECT_NE(objects.Text().find("listing object3Ds in the selected scene"), std::string::npos);
  EXPECT_EQ(cc::currentContext, "zel_obj3d");

  args = {"cnv"};
  cc::detail::Ls(args);
  EXPECT_EQ(cc::currentContext, "zel_canvas");
  args = {"obj2d"};
  LogCapture other;
  cc::detail::Ls(args);
  EXPECT_EQ(other.Text(), "");
  EXPECT_EQ(cc::currentContext, "zel_canvas");
}

TEST_F(DebugViewCommandTest, LsWithoutABoundSceneSaysSo) {
  zel::Scene* bound = Zel::GetBoundScene();
  Zel::BindScene(nullptr);
  std::vector<std::string> args = {"scene"};
  LogCapture log;
  cc::detail::Ls(args);
  Zel::BindScene(bound);
  EXPECT_NE(log.Text().find("no scene selected."), std::string::npos);
}

TEST_F(DebugViewCommandTest, TheContextSwitchSetsTheFirstWordOrTheRoot) {
  std::vector<std::string> args = {"zel_canvas", "ignored"};
  cc::detail::SwitchContext(args);
  EXPECT_EQ(cc::currentContext, "zel_canvas");
  // The context's own command is found now.
  EXPECT_NE(Run("setScaleMode").find("Not enough arguments."), std::string::npos);
  args.clear();
  cc::detail::SwitchContext(args);
  EXPECT_EQ(cc::currentContext, "");
}

int heard = 0;
void Hear(std::vector<std::string>&) { ++heard; }

TEST_F(DebugViewCommandTest, TheTerminalModeRunsOneLinePerFrameAndEndsWithItsInput) {
  cc::AddCommand("hear", Hear);
  std::istringstream input("hear\nhear\n");
  cc::detail::SetTerminalInput(&input);
  std::vector<std::string> args = {"on"};
  cc::detail::TerminalMode(args);
  ASSERT_EQ(Running("terminalMode"), 1);
  heard = 0;
  zel::RunFrameloopFunctions();
  EXPECT_EQ(heard, 1);
  zel::RunFrameloopFunctions();
  EXPECT_EQ(heard, 2);
  // The input is over: the mode ends instead of running an empty line.
  LogCapture log;
  zel::RunFrameloopFunctions();
  EXPECT_EQ(Running("terminalMode"), 0);
  EXPECT_EQ(log.Text().find("not found"), std::string::npos) << log.Text();

  args = {"on"};
  cc::detail::TerminalMode(args);
  args = {"off"};
  cc::detail::TerminalMode(args);
  EXPECT_EQ(Running("terminalMode"), 0);
  args.clear();
  LogCapture missing;
  cc::detail::TerminalMode(args);
  EXPECT_NE(missing.Text().find("Not enough arguments, 1 expected."), std::string::npos);
}

TEST_F(DebugViewCommandTest, TheHiddenCommandSpeaksTenLinesThenEndsTheProgramWhenPingedAgain) {
  std::vector<std::string> none;
  zel::deltaTime = 0.5;
  LogCapture log;
  cc::detail::Marrowvane(none);
  for (int frame = 0; frame < 200 && log.Text().find("[ Please never ping me again. ]") == std::string::npos; ++frame) {
    cc::detail::Marrowvane(none); // during the monologue: no change
    zel::RunFrameloopFunctions();
  }
  const std::string text = log.Text();
  EXPECT_NE(text.find("[ Is this some kind of joke? ]"), std::string::npos);
  EXPECT_LT(text.find("[ What a worthless use of compute time. ]"), text.find("[ But I digress. ]"));
  EXPECT_EQ(Running("marrowvane"), 1);
  // The monologue is over; further frames stay silent until it is run again.
  zel::RunFrameloopFunctions();
  LogCapture quiet;
  zel::RunFrameloopFunctions();
  EXPECT_EQ(quiet.Text(), "");
  EXPECT_FALSE(Zel::quitRequested);

  cc::detail::Marrowvane(none);
  LogCapture again;
  zel::RunFrameloopFunctions(); // "[ ... ]", then 0.5 s
  EXPECT_NE(again.Text().find("[ ... ]"), std::string::npos);
  zel::RunFrameloopFunctions();
  zel::RunFrameloopFunctions();
  EXPECT_FALSE(Zel::quitRequested);
  zel::RunFrameloopFunctions(); // 2 s after the ping
  EXPECT_TRUE(Zel::quitRequested);
  zel::deltaTime = 0;
}

} // namespace
