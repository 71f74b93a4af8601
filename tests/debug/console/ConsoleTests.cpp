// The command registry and line execution, the argument readers, the error
// report, and the console's per-frame step without a display: a main-window
// record with a stand-in handle in the window list, keys fed through the
// input layer's injection hook.
#include "Engine/engine/Input.h"
#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Time.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/LogCapture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace cc = zel::CommandConsole;
using zel::test::LogCapture;

// What the recording handlers saw, in call order.
std::vector<std::string> calls;

// Puts each word in brackets so an empty word shows as [] and the word count can be seen.
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += "[" + a + "]";
  return text;
}
void RecordA(std::vector<std::string>& args) { calls.push_back("A" + Joined(args)); }
void RecordB(std::vector<std::string>& args) { calls.push_back("B" + Joined(args)); }
// These handlers fail in three ways: a standard exception, a thrown value that is not a standard
// exception, and the engine's fatal error.
void ThrowsStandard(std::vector<std::string>&) { throw std::out_of_range("index 7 is past the end"); }
void ThrowsOther(std::vector<std::string>&) { throw 42; }
void ThrowsFatal(std::vector<std::string>&) { zel::FatalError("boom"); }

class ConsoleTest : public ::testing::Test {
protected:
  // Three recording commands go in the root context and setPosition only in zel_obj3d; text in
  // angle brackets names a parameter.
  void SetUp() override {
    zel::test::BecomeMainThread();
    cc::Registry.clear();
    cc::currentContext.clear();
    calls.clear();
    cc::AddCommand("fov <fov>", RecordA, "");
    cc::AddCommand("room <name>", RecordA, "");
    cc::AddCommand("help", RecordB, "");
    cc::AddCommand("setPosition <id> <x=current>", RecordB, "zel_obj3d");
  }
  void TearDown() override {
    cc::Registry.clear();
    cc::currentContext.clear();
  }
};

// Execute splits the line at every single blank, so a double blank makes an empty word and a
// leading blank makes an empty name, while a trailing blank adds no word. Names match
// case-sensitively in the current context. A bare help also reaches the root context, but help
// with words does not. exit returns to the root context from anywhere, and an empty line runs
// nothing and logs nothing.
TEST_F(ConsoleTest, ExecutionTable) {
  struct Case {
    const char* context; // current context before the line
    const char* line;
    const char* call;      // the recorded call, "" for none
    const char* error;     // an error line the log must hold, "" for none
    const char* contextAfter;
  } cases[] = {
      {"", "fov 90", "A[90]", "", ""},
      {"", "fov", "A", "", ""},
      {"", "fov  90", "A[][90]", "", ""},             // two blanks: an empty word
      {"", "fov 90 ", "A[90]", "", ""},               // a trailing blank adds no word
      {"", " fov", "", "Command '' not found.", ""},  // a leading blank: empty name
      {"", "Fov 1", "", "Command 'Fov' not found.", ""},
      {"", "help", "B", "", ""},
      {"zel_obj3d", "help", "B", "", "zel_obj3d"},   // the bare help looks in the root context
      {"zel_obj3d", "help me", "", "Command 'help' not found.", "zel_obj3d"},
      {"zel_obj3d", "setPosition 0 1", "B[0][1]", "", "zel_obj3d"},
      {"", "setPosition 0", "", "Command 'setPosition' not found.", ""},
      {"zel_obj3d", "exit", "", "", ""},
      {"", "exit", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.line + "' in '" + c.context + "'");
    cc::currentContext = c.context;
    calls.clear();
    LogCapture log;
    cc::Execute(c.line);
    if (*c.call) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], c.call);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    // A row with no error requires a silent log, so an unknown command must not slip through
    // unnoticed.
    if (*c.error) EXPECT_TRUE(log.Contains(c.error)) << log.Text();
    else EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(cc::currentContext, c.contextAfter);
  }
}

// In a context with no commands, only the first line warns about the context, but every line still
// reports the unknown command.
TEST_F(ConsoleTest, AnUnknownContextIsReportedOnlyForItsFirstLine) {
  cc::currentContext = "zel_scene";
  LogCapture log;
  cc::Execute("ls");
  EXPECT_TRUE(log.Contains("no commands found in context: 'zel_scene'. type 'exit' to leave the current context."));
  EXPECT_TRUE(log.Contains("Command 'ls' not found."));
  log.Clear();
  cc::Execute("ls");
  EXPECT_FALSE(log.Contains("no commands found"));
  EXPECT_TRUE(log.Contains("Command 'ls' not found."));
}

// SetUp already put room in the root context, so this RecordB registration is ignored and the root
// keeps RecordA with one parameter. The same name in another context is a separate command,
// reached after SetContext.
TEST_F(ConsoleTest, TheFirstRegistrationOfANameInAContextWins) {
  cc::AddCommand("room <other> <words>", RecordB, "");
  cc::AddCommand("room <name>", RecordB, "elsewhere");
  cc::Execute("room a");
  cc::SetContext("elsewhere");
  cc::Execute("room b");
  EXPECT_EQ(calls, (std::vector<std::string>{"A[a]", "B[b]"}));
  const cc::Command& room = cc::Registry[""]["room"];
  EXPECT_EQ(room.paramCount, 1);
  EXPECT_EQ(room.paramNames, std::vector<std::string>{"name"});
}

// RegisterCommand uses up the token vector it is given, leaving it empty for the next call. A
// parameter name is its word without the first and last characters, so both x and <> give an empty
// name.
TEST_F(ConsoleTest, RegistrationTakesParameterNamesAndEmptiesTheTokenList) {
  std::vector<std::string> tokens;
  cc::RegisterCommand(tokens, "setWindowDimensions <width> <height> <windowID>", RecordA, "");
  EXPECT_TRUE(tokens.empty());
  cc::RegisterCommand(tokens, "moons", RecordA, "");
  EXPECT_TRUE(tokens.empty());
  cc::RegisterCommand(tokens, "odd x <>", RecordA, "");
  const auto& root = cc::Registry[""];
  EXPECT_EQ(root.at("setWindowDimensions").paramNames, (std::vector<std::string>{"width", "height", "windowID"}));
  EXPECT_EQ(root.at("moons").paramCount, 0);
  EXPECT_TRUE(root.at("moons").paramNames.empty());
  EXPECT_EQ(root.at("odd").paramNames, (std::vector<std::string>{"", ""})); // one character: empty name
}

// Execute catches whatever a handler throws and logs it with the command name, and later commands
// still run normally.
TEST_F(ConsoleTest, AHandlersExceptionBecomesAnErrorLineAndTheProgramGoesOn) {
  cc::AddCommand("throws", ThrowsStandard, "");
  cc::AddCommand("throwsOther", ThrowsOther, "");
  LogCapture log;
  EXPECT_NO_THROW(cc::Execute("throws"));
  EXPECT_TRUE(log.Contains("Command 'throws' failed: index 7 is past the end")) << log.Text();
  EXPECT_NO_THROW(cc::Execute("throwsOther x"));
  EXPECT_TRUE(log.Contains("Command 'throwsOther' failed: an exception that is not a standard one")) << log.Text();
  cc::Execute("fov 1");
  EXPECT_EQ(calls, std::vector<std::string>{"A[1]"});
}

TEST_F(ConsoleTest, AFatalErrorInAHandlerStillEndsTheFrame) {
  cc::AddCommand("crashy", ThrowsFatal, "");
  LogCapture log;
  // Unlike the other two failures, the engine's fatal error passes out of Execute.
  EXPECT_THROW(cc::Execute("crashy"), zel::FatalErrorException);
}

// The readers parse a prefix, so "12abc" reads as 12 and " 7" as 7, while "abc" fails. A failed
// parse logs and returns the default, and an index past the end returns the default silently. A
// negative number is not a valid unsigned int, and bool takes "1" but not "on".
TEST_F(ConsoleTest, ArgumentReaders) {
  const std::vector<std::string> args{"12abc", "abc", "-5", "2.5", "on", "1", " 7"};
  struct Case {
    const char* name;
    std::function<std::string()> read;
    const char* value;
    const char* error; // "" for none
  } cases[] = {
      {"int prefix", [&] { return std::to_string(cc::GetArgInt(args, 0, 9)); }, "12", ""},
      {"int bad", [&] { return std::to_string(cc::GetArgInt(args, 1, 9)); }, "9",
       "parameter 'abc' not recognized as a valid int."},
      {"int missing", [&] { return std::to_string(cc::GetArgInt(args, 20, 9)); }, "9", ""},
      {"int leading blank", [&] { return std::to_string(cc::GetArgInt(args, 6, 9)); }, "7", ""},
      {"int negative", [&] { return std::to_string(cc::GetArgInt(args, 2, 9)); }, "-5", ""},
      {"unsigned negative", [&] { return std::to_string(cc::GetArgUnsignedInt(args, 2, 3)); }, "3",
       "parameter '-5' not recognized as a valid unsigned int."},
      {"unsigned bad", [&] { return std::to_string(cc::GetArgUnsignedInt(args, 1, 3)); }, "3",
       "parameter 'abc' not recognized as a valid unsigned int."},
      {"unsigned", [&] { return std::to_string(cc::GetArgUnsignedInt(args, 0, 3)); }, "12", ""},
      {"long", [&] { return std::to_string(cc::GetArgLong(args, 2, 0)); }, "-5", ""},
      {"long bad", [&] { return std::to_string(cc::GetArgLong(args, 1, 4)); }, "4",
       "parameter 'abc' not recognized as a valid long."},
      {"float", [&] { return std::to_string(cc::GetArgFloat(args, 3, 0)); }, "2.500000", ""},
      {"float bad", [&] { return std::to_string(cc::GetArgFloat(args, 1, 1)); }, "1.000000",
       "parameter 'abc' not recognized as a valid float."},
      {"bool word", [&] { return std::to_string(cc::GetArgBool(args, 4, false)); }, "0",
       "parameter 'on' not recognized as a valid bool."},
      {"bool", [&] { return std::to_string(cc::GetArgBool(args, 5, false)); }, "1", ""},
      {"bool missing", [&] { return std::to_string(cc::GetArgBool(args, 200, true)); }, "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(c.read(), c.value);
    if (*c.error) EXPECT_TRUE(log.Contains(c.error)) << log.Text();
    else EXPECT_EQ(log.Text(), "");
  }
}

TEST_F(ConsoleTest, CheckArgCount) {
  LogCapture log;
  // Fewer arguments than required logs the expected count and returns false; exactly enough logs
  // nothing.
  EXPECT_FALSE(cc::CheckArgCount({}, 1));
  EXPECT_TRUE(log.Contains("Not enough arguments, 1 expected."));
  log.Clear();
  EXPECT_TRUE(cc::CheckArgCount({"a", "b"}, 2));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ConsoleTest, HelpListsTheCurrentContextInByteOrderWithoutTheHiddenCommand) {
  cc::Registry.clear();
  cc::RegisterBuiltinCommands();
  cc::AddCommand("room <name>", RecordA, "");
  cc::AddCommand("marrowvane", RecordA, "");
  cc::AddCommand("Zoom <factor>", RecordA, "");
  LogCapture log;
  cc::Execute("help");
  const size_t zoom = log.Text().find("-Zoom <factor>\n");
  const size_t help = log.Text().find("-help\n");
  const size_t room = log.Text().find("-room <name>\n");
  EXPECT_NE(zoom, std::string::npos) << log.Text();
  // Byte order puts 'Z' before 'h' and 'r'; marrowvane is registered like the others yet must not
  // be listed.
  EXPECT_LT(zoom, help); // upper case before lower case
  EXPECT_LT(help, room);
  EXPECT_FALSE(log.Contains("marrowvane"));
}

TEST(ErrorReport, CarriesTheErrorHistoryOldestFirst) {
  zel::test::BecomeMainThread();
  LogCapture log;
  // Ten errors fill the history, whatever an earlier test left there.
  for (int i = 0; i < 10; ++i) zel::PrintError("line " + std::to_string(i));
  zel::test::Dialogs().errorBoxes.clear();
  // The report becomes one recorded error box: the message, a separator line, then the history
  // oldest first with "- " before each entry.
  zel::Debug::ShowErrorReport("Something failed.", "ZelEngine");
  ASSERT_EQ(zel::test::Dialogs().errorBoxes.size(), 1u);
  EXPECT_EQ(zel::test::Dialogs().errorBoxes[0].caption, "ZelEngine");
  EXPECT_EQ(zel::test::Dialogs().errorBoxes[0].text, "Something failed.\n"
                                                     "---------- error history ----------\n"
                                                     "- line 0\n- line 1\n- line 2\n- line 3\n- line 4\n"
                                                     "- line 5\n- line 6\n- line 7\n- line 8\n- line 9");
  // The other layout opens with "> be me", puts "> " before each entry, and marks the newest with
  // "> tfw ".
  EXPECT_EQ(zel::Debug::FormatErrorHistory(2).substr(0, 16), "> be me\n> line 0");
  EXPECT_EQ(zel::Debug::FormatErrorHistory(2).substr(zel::Debug::FormatErrorHistory(2).size() - 12), "> tfw line 9");
}

// The console's frame step against a main-window record without a display.
class ConsoleWindowTest : public ConsoleTest {
protected:
  // Adds a main window, closes the console, empties the input line and sets the history cursor to
  // -1, where no history entry is selected.
  void SetUp() override {
    ConsoleTest::SetUp();
    zel::frameCount = 1;
    zel::deltaTime = 1.0 / 60.0;
    auto* w = new zel::Window();
    auto* handle = reinterpret_cast<GLFWwindow*>(&handleStorage);
    w->handle = handle;
    w->input = zel::WindowInput(handle);
    w->windowId = zel::vkContext.nextWindowId++;
    zel::vkContext.windows.push_back(w);
    zel::vkContext.mainWindow = w;
    cc::isOpen = false;
    cc::allowToggle = true;
    cc::inputLine.clear();
    cc::historyCursor = -1;
  }
  void TearDown() override {
    for (zel::Window* w : zel::vkContext.windows) delete w;
    zel::vkContext.windows.clear();
    zel::vkContext.mainWindow = nullptr;
    zel::vkContext.nextWindowId = 0;
    zel::Input::Inject::Clear();
    zel::frameloopFunctions.clear();
    cc::isOpen = false;
    cc::inputLine.clear();
    ConsoleTest::TearDown();
  }

  // One frame: events, the poll, the console step, the end-of-frame reset.
  void Frame() {
    // Events are pumped and polled before the console reads the frame's keys, and typed text is
    // cleared only after the console has taken it.
    zel::Input::PumpEvents();
    zel::Input::PollWindow(0);
    cc::Update();
    zel::vkContext.mainWindow->input.typedText.clear();
    ++zel::frameCount;
  }
  // A key held for one frame and released in the next.
  void Tap(int glfwKey) {
    // The first frame sees the key held and pressed; the second sees it released.
    zel::Input::Inject::KeyState(glfwKey, true);
    zel::Input::Inject::KeyEvent(0, glfwKey, GLFW_PRESS);
    Frame();
    zel::Input::Inject::KeyState(glfwKey, false);
    Frame();
  }
  void Type(const std::string& letters) {
    // Only lower-case letters and spaces are mapped, letters by their offset from GLFW_KEY_A.
    for (char c : letters) Tap(c == ' ' ? GLFW_KEY_SPACE : GLFW_KEY_A + (c - 'a'));
  }
  zel::WindowInput& MainInput() { return zel::vkContext.mainWindow->input; }

  int handleStorage = 0;
};

TEST_F(ConsoleWindowTest, TheGraveKeyOpensAndClosesAndBlocksTheMainWindowsInput) {
  Tap(GLFW_KEY_GRAVE_ACCENT);
  // Opening hides the debug overlay and blocks the main window's input; closing later undoes both.
  EXPECT_TRUE(cc::isOpen);
  EXPECT_TRUE(MainInput().inputBlocked);
  EXPECT_FALSE(zel::Debug::overlayVisible);
  EXPECT_EQ(cc::inputLine, ""); // the toggle key types nothing
  EXPECT_EQ(cc::PromptText(), "> ");

  zel::Input::Inject::KeyState(GLFW_KEY_W, true);
  Frame();
  EXPECT_FALSE(zel::Input::KeyHeld(zel::Keys::W, 0)); // others see the block
  zel::Input::Inject::KeyState(GLFW_KEY_W, false);
  Frame();

  Tap(GLFW_KEY_GRAVE_ACCENT);
  EXPECT_FALSE(cc::isOpen);
  EXPECT_FALSE(MainInput().inputBlocked);
  EXPECT_TRUE(zel::Debug::overlayVisible);
}

TEST_F(ConsoleWindowTest, WithoutAllowToggleTheConsoleStaysClosed) {
  cc::allowToggle = false;
  // With toggling off, the grave key changes nothing.
  Tap(GLFW_KEY_GRAVE_ACCENT);
  EXPECT_FALSE(cc::isOpen);
  EXPECT_FALSE(MainInput().inputBlocked);
}

TEST_F(ConsoleWindowTest, EnterEchoesRunsAndRecordsTheLine) {
  Tap(GLFW_KEY_GRAVE_ACCENT);
  Type("fov x");
  EXPECT_EQ(cc::PromptText(), "> fov x");
  // The history holds at most 128 lines, so a full one stays at 128 after this line is added.
  const uint32_t before = cc::history.Count();
  Tap(GLFW_KEY_ENTER);
  // Enter runs the line, echoes it after the prompt to output, records it in history and empties
  // the input.
  EXPECT_EQ(calls, std::vector<std::string>{"A[x]"});
  EXPECT_EQ(cc::output[cc::output.Count() - 1], "> fov x");
  EXPECT_EQ(cc::history[cc::history.Count() - 1], "fov x");
  EXPECT_EQ(cc::history.Count(), std::min(before + 1, 128u));
  EXPECT_EQ(cc::inputLine, "");

  Tap(GLFW_KEY_ENTER); // an empty line is echoed and recorded too
  EXPECT_EQ(cc::output[cc::output.Count() - 1], "> ");
  EXPECT_EQ(cc::history[cc::history.Count() - 1], "");
}

TEST_F(ConsoleWindowTest, UpAndDownWalkTheHistory) {
  Tap(GLFW_KEY_GRAVE_ACCENT);
  for (const char* line : {"fov a", "fov b"}) {
    Type(line);
    Tap(GLFW_KEY_ENTER);
  }
  Type("room");
  Tap(GLFW_KEY_UP);
  EXPECT_EQ(cc::inputLine, "fov b"); // text typed before the walk is not kept
  Tap(GLFW_KEY_UP);
  EXPECT_EQ(cc::inputLine, "fov a");
  Tap(GLFW_KEY_DOWN);
  EXPECT_EQ(cc::inputLine, "fov b");
  Tap(GLFW_KEY_DOWN);
  EXPECT_EQ(cc::inputLine, ""); // down from the newest: a fresh line
  Tap(GLFW_KEY_DOWN);
  // A further down at the fresh line leaves the cursor at -1.
  EXPECT_EQ(cc::historyCursor, -1);

  Tap(GLFW_KEY_UP);
  Tap(GLFW_KEY_GRAVE_ACCENT); // closing keeps the text, resets the cursor
  Tap(GLFW_KEY_GRAVE_ACCENT);
  EXPECT_EQ(cc::inputLine, "fov b");
  EXPECT_EQ(cc::historyCursor, -1);
}

TEST_F(ConsoleWindowTest, UpBeyondTheOldestEntryStaysThere) {
  Tap(GLFW_KEY_GRAVE_ACCENT);
  // The history ring may hold lines of earlier tests: walk to its oldest end.
  Type("fov c");
  Tap(GLFW_KEY_ENTER);
  // Two presses beyond the count push past the oldest entry, and the cursor stays at Count − 1, on
  // the oldest line.
  for (uint32_t i = 0; i < cc::history.Count() + 2; ++i) Tap(GLFW_KEY_UP);
  EXPECT_EQ(cc::historyCursor, static_cast<int32_t>(cc::history.Count()) - 1);
  EXPECT_EQ(cc::inputLine, cc::history[0]);
}

TEST_F(ConsoleWindowTest, FrameLoopFunctionsRunWhetherOpenOrNot) {
  int runs = 0;
  zel::StartFrameloopFunction("count", [&] { ++runs; });
  Frame();
  Tap(GLFW_KEY_GRAVE_ACCENT);
  // One frame plus the two frames of a tap make three runs, so opening the console does not stop
  // frame-loop functions.
  EXPECT_EQ(runs, 3);
}

} // namespace
