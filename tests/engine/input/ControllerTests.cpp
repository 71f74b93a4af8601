// Game controllers without devices: a scripted joystick backend behind the
// controller seam, a stand-in main window, and controllers.txt text from the
// test (the pack's part) and from a temporary data folder (the user's part).
#include "Engine/engine/detail/Messages.h"
#include "Engine/engine/Controllers.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zel;

// One scripted device per joystick id: whether it is plugged in, its name, and its raw axis and
// button values.
struct FakeJoystick {
  bool present = false;
  std::string name;
  std::vector<float> axes;
  std::vector<unsigned char> buttons;
};

std::array<FakeJoystick, controllerSlotCount> joysticks;
// The text the device hands back as the pack's controllers.txt, read when a controller connects.
std::string packText;

// The callbacks in ControllerDevice's order are presence, axes, buttons, name and pack text. Each
// reads joysticks at the id it is given.
const Input::ControllerDevice fakeDevice{
    [](int id) { return joysticks[id].present; },
    [](int id, int* count) -> const float* {
      *count = static_cast<int>(joysticks[id].axes.size());
      // An empty list yields nullptr with a count of 0.
      return joysticks[id].axes.empty() ? nullptr : joysticks[id].axes.data();
    },
    [](int id, int* count) -> const unsigned char* {
      *count = static_cast<int>(joysticks[id].buttons.size());
      return joysticks[id].buttons.empty() ? nullptr : joysticks[id].buttons.data();
    },
    [](int id) { return joysticks[id].name.c_str(); },
    [] { return packText; },
};

class ControllerTest : public ::testing::Test {
protected:
  // Points the data folder at the temporary folder so that UserFile writes where the reader looks.
  // It also installs a main window, because the queries read that window's input block state. The
  // default pack line maps "Pad" one to one with 4 buttons and 6 axes.
  void SetUp() override {
    test::BecomeMainThread();
    joysticks = {};
    packText = "\"Pad\" [0, 1, 2, 3] [0, 1, 2, 3, 4, 5]\n";
    Input::SetControllerDevice(&fakeDevice);
    savedDataFolder = Zel::dataFolder;
    Zel::dataFolder = folder.Path();
    window.handle = nullptr;
    window.input = WindowInput(nullptr);
    vkContext.windows.push_back(&window);
    vkContext.mainWindow = &window;
  }
  // Slots, the connected list, the device and the window pointers are globals, so each is reset.
  // Otherwise the next test would see this one's controllers and a destroyed window.
  void TearDown() override {
    for (ControllerSlot& slot : Input::controllerSlots) slot.Reset();
    Input::connectedControllers.clear();
    Input::SetControllerDevice(nullptr);
    Zel::dataFolder = savedDataFolder;
    vkContext.windows.clear();
    vkContext.mainWindow = nullptr;
  }

  // Binary mode keeps line endings exactly as given, including the \r\n case.
  void UserFile(const std::string& text) {
    std::ofstream(folder.Path() / "controllers.txt", std::ios::binary) << text;
  }
  static void Plug(int id, const std::string& name, int axes = 6, int buttons = 4) {
    joysticks[id] = {true, name, std::vector<float>(axes, 0.0f), std::vector<unsigned char>(buttons, 0)};
    joysticks[id].axes.resize(axes);
    if (axes > 2) joysticks[id].axes[2] = -1; // triggers at rest
    if (axes > 5) joysticks[id].axes[5] = -1;
  }
  // Connects a device with the given counts and returns its slot's maps as read.
  ControllerSlot& Read(int axes, int buttons, const std::string& name = "Pad") {
    // Device 0 connects on this poll, which is when both config texts are read and the slot's maps
    // are filled.
    Plug(0, name, axes, buttons);
    Input::PollControllers();
    return Input::controllerSlots[0];
  }

  test::TempFolder folder;
  std::filesystem::path savedDataFolder;
  Window window;
};

// A user line whose exact, case-sensitive name matches wins over the pack even when broken, as in
// the name-only and one-list cases. Quotes are optional, whitespace is tolerated, and text between
// or after the lists is ignored. An empty log string checks for no particular message.
TEST_F(ControllerTest, ConfigLinesMatchByExactNameUserFirst) {
  struct Case {
    const char* user;
    const char* pack;
    bool recognised;
    uint8_t button0;
    const char* log;
  };
  const Case cases[] = {
      {"", "\"Pad\" [3, 2, 1, 0] [0, 1, 2, 3, 4, 5]", true, 3, ""},
      {"  \t\"Pad\"  [1,0,2,3][0,1,2,3,4,5]", "\"Pad\" [3, 2, 1, 0] [0, 1, 2, 3, 4, 5]", true, 1, ""},
      {"Pad [2,0,1,3] x [0,1,2,3,4,5] trailing", "", true, 2, ""},
      {"pad [2,0,1,3] [0,1,2,3,4,5]", "", false, 0, "Controller 'Pad' is not recognized by the engine."},
      {"\"Pad\" ", "\"Pad\" [3, 2, 1, 0] [0, 1, 2, 3, 4, 5]", false, 0, "controller entry invalid."},
      {"Pad [0,1,2,3]", "\"Pad\" [3, 2, 1, 0] [0, 1, 2, 3, 4, 5]", false, 0,
       "Controller 'Pad' is not recognized by the engine."},
      {"Pad [0,1,2,3] [0,1,2", "", false, 0, "Controller 'Pad' is not recognized by the engine."},
      {"Pad [0,1,2,3\r\nPad [3,2,1,0] [0,1,2,3,4,5]", "", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("user: ") + c.user);
    UserFile(c.user);
    packText = c.pack;
    test::LogCapture log;
    ControllerSlot& slot = Read(6, 4);
    EXPECT_EQ(slot.connected, c.recognised);
    EXPECT_EQ(slot.unrecognised, !c.recognised);
    if (c.recognised) {
      EXPECT_EQ(slot.buttonMap[0], c.button0);
    }
    EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    // Unplugging and polling makes the next case connect afresh and read the files again.
    joysticks[0].present = false;
    Input::PollControllers();
  }
}

// Empty entries are skipped. Out-of-range values, negative and huge ones included, become the last
// index. A leading number such as "2abc" reads as 2. Missing entries are filled one to one (10, 11
// for twelve buttons). An empty list warns only if there are buttons to map.
TEST_F(ControllerTest, ListEntriesFillMapsWithWarnings) {
  struct Case {
    const char* buttons;
    int buttonCount;
    std::vector<uint8_t> map;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"1,,0", 2, {1, 0}, {}},
      {" 1,,0,", 2, {1, 0}, {}},
      {"1,,2", 2, {1, 1}, {"[Controller config suboptimal]"}},
      {"0,1,2,3,4,5,6,7,8,9", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {"not enough button mappings", "[Controller config suboptimal]"}},
      {"0, 1, 2, x, 3", 5, {0, 1, 2, 3, 3}, {"bad button mapping read at index 3", "[Controller config suboptimal]"}},
      {"-1, 4, 0, 1", 4, {3, 3, 0, 1}, {"[Controller config suboptimal]"}},
      {"99999999999999999999, 2abc, 1, 0", 4, {3, 2, 1, 0}, {"[Controller config suboptimal]"}},
      {"", 3, {0, 1, 2}, {"not enough button mappings", "[Controller config suboptimal]"}},
      {"", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("buttons: ") + c.buttons);
    // The pack line names Pad without quotes, which the reader also accepts.
    packText = std::string("Pad [") + c.buttons + "] [0,1,2,3,4,5]";
    test::LogCapture log;
    ControllerSlot& slot = Read(6, c.buttonCount);
    ASSERT_TRUE(slot.connected);
    for (size_t i = 0; i < c.map.size(); ++i) EXPECT_EQ(slot.buttonMap[i], c.map[i]) << "entry " << i;
    for (const std::string& w : c.warnings) EXPECT_TRUE(log.Contains(w)) << log.Text();
    if (c.warnings.empty()) {
      EXPECT_FALSE(log.Contains("suboptimal")) << log.Text();
    }
    joysticks[0].present = false;
    Input::PollControllers();
  }
}

// The bad entry "y" at index 3 is reported, and the map ends as {0, 1, 3, 3, 4, 5}. The short list
// also triggers the not-enough warning.
TEST_F(ControllerTest, AxisListAndShortAxisListWarn) {
  packText = "Pad [0,1,2,3] [0, 1, 3, y]";
  test::LogCapture log;
  ControllerSlot& slot = Read(6, 4);
  ASSERT_TRUE(slot.connected);
  EXPECT_EQ(slot.axisMap, (std::array<uint8_t, 6>{0, 1, 3, 3, 4, 5}));
  EXPECT_TRUE(log.Contains("bad axis mapping read at index 3"));
  EXPECT_TRUE(log.Contains("not enough axis mappings"));
  EXPECT_TRUE(log.Contains("[Controller config suboptimal]"));
  // The reader's messages come before the connection message.
  EXPECT_LT(log.Text().find("suboptimal"), log.Text().find("Controller 0 'Pad' connected."));
}

// A million-byte user file is skipped without an "invalid" message, so the pack's Pad line still
// connects.
TEST_F(ControllerTest, OversizedUserFileIsIgnoredSilently) {
  UserFile("Pad\n" + std::string(1000000, '#'));
  test::LogCapture log;
  EXPECT_TRUE(Read(6, 4).connected);
  EXPECT_FALSE(log.Contains("invalid")) << log.Text();
}

// The cases fit a radial stick dead zone of 0.3 and a trigger read as (raw + 1) / 2 with a dead
// zone of 0.2. For example, 0.65 gives (0.65 - 0.3) / 0.7 = 0.5, and raw trigger 0 gives 0.5,
// which becomes (0.5 - 0.2) / 0.8 = 0.375.
TEST_F(ControllerTest, DeadZonesAndTriggers) {
  struct Case {
    float rawX, rawY, rawTrigger;
    float x, y, trigger;
  };
  const Case cases[] = {
      {0.2f, 0.2f, -1.0f, 0.0f, 0.0f, 0.0f},
      {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.375f},
      {0.65f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f},
      {0.0f, -1.0f, -0.7f, 0.0f, 1.0f, 0.0f}, // stick up reads +1; trigger 0.15 is inside its dead zone
      {0.6f, -0.8f, 0.0f, 0.6f, 0.8f, 0.375f},  // full deflection keeps its direction
      {-1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.375f}, // corners clamp
  };
  Read(6, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rawX) + ", " + std::to_string(c.rawY) + ", " + std::to_string(c.rawTrigger));
    // The same raw values go to both sticks and both triggers, so the loop below checks both
    // halves.
    joysticks[0].axes = {c.rawX, c.rawY, c.rawTrigger, c.rawX, c.rawY, c.rawTrigger};
    Input::PollControllers();
    for (int stick : {0, 3}) {
      EXPECT_NEAR(Input::GetControllerAxis(stick, 0), c.x, 1e-5f);
      EXPECT_NEAR(Input::GetControllerAxis(stick + 1, 0), c.y, 1e-5f);
      EXPECT_NEAR(Input::GetControllerAxis(stick + 2, 0), c.trigger, 1e-5f);
    }
  }
}

TEST_F(ControllerTest, MappedAxesAndButtonEdges) {
  // Engine button 3 reads device button 0. The axis list sends device axis 2 to right x and device
  // axis 4 to the left trigger.
  packText = "Pad [3, 2, 1, 0] [0, 1, 3, 4, 2, 5]";
  Read(6, 4);
  joysticks[0].axes = {0, 0, 1, 0, 1, -1}; // device axis 4 is the left trigger, device axis 2 the right stick x
  struct Step {
    unsigned char device0;
    bool held, pressed, released;
  };
  // Pressed is true only on the first frame down, and released only on the first frame up.
  const Step steps[] = {{1, true, true, false}, {1, true, false, false}, {0, false, false, true}, {0, false, false, false}};
  for (const Step& s : steps) {
    joysticks[0].buttons[0] = s.device0;
    Input::PollControllers();
    EXPECT_EQ(Input::ControllerButtonHeld(3, 0), s.held);
    EXPECT_EQ(Input::ControllerButtonPressed(3, 0), s.pressed);
    EXPECT_EQ(Input::ControllerButtonReleased(3, 0), s.released);
    // Engine button 0 reads device button 3, which is never pressed.
    EXPECT_FALSE(Input::ControllerButtonHeld(0, 0));
  }
  EXPECT_FLOAT_EQ(Input::GetControllerAxis(ControllerAxes::RightX, 0), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetControllerAxis(ControllerAxes::LeftTrigger, 0), 1.0f);
  // Device axis 5 is at rest (-1), so the right trigger reads 0.
  EXPECT_FLOAT_EQ(Input::GetControllerAxis(ControllerAxes::RightTrigger, 0), 0.0f);
}

// Controller indices are positions in connectedControllers, not device ids. A at device 2 becomes
// 0 and B at device 5 becomes 1, and removing A moves B to 0.
TEST_F(ControllerTest, ConnectAndDisconnectShiftIndices) {
  packText = "A [0,1,2,3] [0,1,2,3,4,5]\nB [0,1,2,3] [0,1,2,3,4,5]\n";
  test::LogCapture log;
  Plug(2, "A");
  Plug(5, "B");
  Input::PollControllers();
  EXPECT_TRUE(log.Contains("Controller 0 'A' connected.")) << log.Text();
  EXPECT_TRUE(log.Contains("Controller 1 'B' connected.")) << log.Text();
  joysticks[5].buttons[1] = 1;
  joysticks[2].present = false;
  Input::PollControllers();
  EXPECT_TRUE(log.Contains("Controller 0 'A' disconnected.")) << log.Text();
  EXPECT_EQ(Input::connectedControllers, std::vector<uint8_t>{5});
  EXPECT_TRUE(Input::IsControllerConnected(0));
  EXPECT_TRUE(Input::ControllerButtonHeld(1, 0)); // B moved up to index 0
  EXPECT_FALSE(Input::IsControllerConnected(1));
  // A negative index is rejected.
  EXPECT_FALSE(Input::IsControllerConnected(-1));
  joysticks[5].present = false;
  Input::PollControllers();
  EXPECT_TRUE(log.Contains("Controller 1 'B' disconnected.")) << log.Text();
  EXPECT_TRUE(Input::connectedControllers.empty());
}

// An unrecognised device never joins connectedControllers. It is reported once while it stays
// plugged in, is not reported as disconnected, and is reported again when plugged back in.
TEST_F(ControllerTest, UnrecognisedDeviceReportedOncePerConnection) {
  test::LogCapture log;
  Plug(1, "Mystery");
  for (int frame = 0; frame < 3; ++frame) Input::PollControllers();
  const std::string message = "Controller 'Mystery' is not recognized by the engine.";
  // find and rfind agree only when the message occurs at most once.
  EXPECT_EQ(log.Text().find(message), log.Text().rfind(message));
  EXPECT_TRUE(Input::connectedControllers.empty());
  joysticks[1].present = false;
  Input::PollControllers();
  EXPECT_FALSE(log.Contains("disconnected")) << log.Text();
  joysticks[1].present = true;
  Input::PollControllers();
  EXPECT_NE(log.Text().find(message), log.Text().rfind(message));
}

// On the frame the block starts, a held button reads as released and as not held, axes read 0 and
// the controller reads as disconnected, yet activity is still seen. When the block lifts, the
// button reads as pressed for exactly one frame.
TEST_F(ControllerTest, QueriesFollowTheConsoleBlock) {
  Read(6, 4);
  joysticks[0].buttons[0] = 1;
  joysticks[0].axes[0] = 1;
  Input::PollControllers();
  Input::PollControllers(); // held, no edge
  WindowInput& in = window.input;
  in.inputBlocked = true; // the frame the console opens
  EXPECT_TRUE(Input::ControllerButtonReleased(0, 0));
  EXPECT_FALSE(Input::ControllerButtonHeld(0, 0));
  EXPECT_FALSE(Input::IsControllerConnected(0));
  EXPECT_EQ(Input::GetControllerAxis(0, 0), 0.0f);
  EXPECT_TRUE(Input::AnyControllerActivity(0));
  in.inputBlockedLastFrame = true; // while it stays open
  EXPECT_FALSE(Input::ControllerButtonReleased(0, 0));
  in.inputBlocked = false; // the frame it closes
  EXPECT_TRUE(Input::ControllerButtonPressed(0, 0));
  in.inputBlockedLastFrame = false;
  EXPECT_FALSE(Input::ControllerButtonPressed(0, 0));
  EXPECT_TRUE(Input::ControllerButtonHeld(0, 0));

  // Without a main window there is no block state to read, so every query reports nothing.
  vkContext.windows.clear();
  vkContext.mainWindow = nullptr;
  EXPECT_FALSE(Input::ControllerButtonHeld(0, 0));
  EXPECT_FALSE(Input::AnyControllerActivity(0));
}

// Every controller the pack names connects with its full counts and no warning.
TEST_F(ControllerTest, ShippedControllersReadCleanly) {
  // The pack's shipped controllers file, reached relative to the test data folder.
  std::ifstream file(test::DataFolder() / "../../resources/.engine/hardware/controllers.txt", std::ios::binary);
  ASSERT_TRUE(file);
  packText.assign(std::istreambuf_iterator<char>(file), {});
  std::istringstream lines(packText);
  std::string line;
  int controllers = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    // The name is taken as the text between the first two quotes.
    const std::string name = line.substr(1, line.find('"', 1) - 1);
    // A list's entry count is its commas plus one, counted up to the closing bracket.
    const auto count = [&](size_t open) {
      const std::string list = line.substr(open, line.find(']', open) - open);
      return static_cast<int>(std::count(list.begin(), list.end(), ',')) + 1;
    };
    const size_t buttons = line.find('[');
    test::LogCapture log;
    // The first bracket opens the button list and the second opens the axis list, so the counts
    // given to Read are axes from the second and buttons from the first.
    ControllerSlot& slot = Read(count(line.find('[', buttons + 1)), count(buttons), name);
    EXPECT_TRUE(slot.connected);
    EXPECT_FALSE(log.Contains("suboptimal")) << log.Text();
    joysticks[0].present = false;
    Input::PollControllers();
    ++controllers;
  }
  // At least one entry must have been read, or a file of comments alone would pass.
  EXPECT_GT(controllers, 0);
}

} // namespace
