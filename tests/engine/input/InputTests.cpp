// Window input without a display: window records with stand-in handles in
// the window list, key, button and cursor state fed through the injection
// hook, and events delivered through the same callbacks GLFW would call.
#include "Engine/core/Callbacks.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Time.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zel;

class InputTest : public ::testing::Test {
protected:
  void SetUp() override {
    frameCount = 1;
    deltaTime = 1.0 / 60.0;
    AddWindow(); // main window, id 0
    vkContext.mainWindow = vkContext.windows.front();
  }
  void TearDown() override {
    for (Window* w : vkContext.windows) delete w;
    vkContext.windows.clear();
    vkContext.mainWindow = nullptr;
    vkContext.rebuildQueue.clear();
    vkContext.nextWindowId = 0;
    Input::Inject::Clear();
    callbacks::windowResize = nullptr;
    frameCount = 0;
    deltaTime = 0;
  }

  Window* AddWindow() {
    auto* w = new Window();
    // A distinct non-null handle per window; never passed to GLFW while injection is active.
    auto* handle = reinterpret_cast<GLFWwindow*>(&handles[vkContext.windows.size()]);
    w->handle = handle;
    w->input = WindowInput(handle);
    w->windowId = vkContext.nextWindowId++;
    w->size = w->clientSize = {800, 600};
    vkContext.windows.push_back(w);
    return w;
  }

  // One frame's input step: events, then the poll of every window.
  void Frame() {
    Input::PumpEvents();
    for (Window* w : vkContext.windows) Input::PollWindow(w == vkContext.mainWindow ? 0 : w->windowId);
    ++frameCount;
  }
  void EndFrame() {
    for (Window* w : vkContext.windows) {
      w->input.typedText.clear();
      w->input.scroll = 0;
    }
  }

  static void Hold(int glfwKey, bool down) { Input::Inject::KeyState(glfwKey, down); }
  static void Type(int glfwKey, int action = GLFW_PRESS) { Input::Inject::KeyEvent(0, glfwKey, action); }

  int handles[4]{};
};

TEST_F(InputTest, KeyStateTransitionsAcrossPolls) {
  struct Step {
    bool down;
    bool held, pressed, released;
  };
  const Step steps[] = {
      {true, true, true, false},   // first poll that sees it down
      {true, true, false, false},  // still down
      {false, false, false, true}, // first poll that sees it up
      {false, false, false, false},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(frame++));
    Hold(GLFW_KEY_W, s.down);
    Frame();
    EXPECT_EQ(Input::KeyHeld(Keys::W), s.held);
    EXPECT_EQ(Input::KeyPressed(Keys::W), s.pressed);
    EXPECT_EQ(Input::KeyReleased(Keys::W), s.released);
  }
}

// A key tap or a click whose press and release both arrive between two polls
// (a slow frame) reads as pressed and held for one frame, then as released.
TEST_F(InputTest, PressesBetweenTwoPollsCountForOneFrame) {
  Input::Inject::CursorPosition(10, 10); // the state comes from the hook, up at every poll
  Type(GLFW_KEY_W, GLFW_PRESS);
  Type(GLFW_KEY_W, GLFW_RELEASE);
  Input::Inject::MouseButtonEvent(0, 0, GLFW_PRESS);
  Input::Inject::MouseButtonEvent(0, 0, GLFW_RELEASE);
  struct Step {
    bool held, pressed, released;
  };
  const Step steps[] = {{true, true, false}, {false, false, true}, {false, false, false}};
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(frame++));
    Frame();
    EXPECT_EQ(Input::KeyHeld(Keys::W), s.held);
    EXPECT_EQ(Input::KeyPressed(Keys::W), s.pressed);
    EXPECT_EQ(Input::KeyReleased(Keys::W), s.released);
    EXPECT_EQ(Input::MouseButtonHeld(0), s.held);
    EXPECT_EQ(Input::MouseButtonPressed(0), s.pressed);
    EXPECT_EQ(Input::MouseButtonReleased(0), s.released);
    EXPECT_FALSE(Input::MouseButtonHeld(1));
  }

  // Releases, repeats and unknown keys press nothing; a press belongs to its own window.
  Window* second = AddWindow();
  Type(GLFW_KEY_A, GLFW_RELEASE);
  Type(GLFW_KEY_A, GLFW_REPEAT);
  Type(GLFW_KEY_UNKNOWN, GLFW_PRESS);
  Input::Inject::MouseButtonEvent(0, 2, GLFW_RELEASE);
  Input::Inject::MouseButtonEvent(second->windowId, 1, GLFW_PRESS);
  Frame();
  EXPECT_FALSE(Input::AnyKeyHeld(0));
  EXPECT_FALSE(Input::AnyMouseActivity(0));
  EXPECT_TRUE(Input::MouseButtonPressed(1, second->windowId));

  // A press still held at the poll is the ordinary press.
  Type(GLFW_KEY_W, GLFW_PRESS);
  Hold(GLFW_KEY_W, true);
  Frame();
  EXPECT_TRUE(Input::KeyPressed(Keys::W));
  Frame();
  EXPECT_TRUE(Input::KeyHeld(Keys::W));
  EXPECT_FALSE(Input::KeyPressed(Keys::W));
}

TEST_F(InputTest, UnfedCodesNeverReadHeldAndUnknownWindowsAreNeutral) {
  for (int k = 0; k <= GLFW_KEY_LAST; ++k) Hold(k, true);
  Input::Inject::MouseButtonState(0, true);
  Frame();
  for (Key code : {42, 43, 45, 51, 52, 53, 54, 55, 56, 57}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(Input::KeyHeld(code));
  }
  EXPECT_TRUE(Input::KeyHeld(Keys::F12));
  EXPECT_TRUE(Input::MouseButtonPressed(0));
  EXPECT_FALSE(Input::KeyHeld(Keys::A, 7));
  EXPECT_FALSE(Input::MouseButtonHeld(0, 7));
  EXPECT_EQ(Input::GetMouseScroll(7), 0.0f);
  EXPECT_EQ(Input::GetMousePositionUv(7), Vector2(0, 0));
  EXPECT_EQ(Input::GetHeldChar(7), static_cast<char>(-1));
}

TEST_F(InputTest, ConsoleBlockTurnsHeldKeysIntoEdges) {
  Window* main = vkContext.mainWindow;
  Hold(GLFW_KEY_W, true);
  Frame();
  Frame();
  // The console opens: blocked, and not blocked last frame.
  main->input.inputBlocked = true;
  main->input.inputBlockedLastFrame = false;
  EXPECT_TRUE(Input::KeyReleased(Keys::W));
  EXPECT_FALSE(Input::KeyHeld(Keys::W));
  EXPECT_TRUE(Input::KeyHeldUnblocked(Keys::W));
  EXPECT_EQ(Input::GetMousePositionUv(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(Input::GetMousePixel(), Vector2Int(400, 300));
  // Next frame still open.
  main->input.inputBlockedLastFrame = true;
  Frame();
  EXPECT_FALSE(Input::KeyReleased(Keys::W));
  EXPECT_FALSE(Input::KeyPressed(Keys::W));
  // The console closes with W still held: pressed once.
  main->input.inputBlocked = false;
  main->input.inputBlockedLastFrame = true;
  Frame();
  EXPECT_TRUE(Input::KeyPressed(Keys::W));
  main->input.inputBlockedLastFrame = false;
  Frame();
  EXPECT_FALSE(Input::KeyPressed(Keys::W));
  EXPECT_TRUE(Input::KeyHeld(Keys::W));
}

TEST_F(InputTest, TypedTextUsesLeftShiftOfTheLastPollAndBackspace) {
  Type(GLFW_KEY_H);
  Type(GLFW_KEY_1);
  Type(GLFW_KEY_APOSTROPHE); // types nothing
  Type(GLFW_KEY_I, GLFW_RELEASE); // releases type nothing
  Frame();
  EXPECT_EQ(vkContext.mainWindow->input.typedText, "h1");

  // Left Shift pressed in the same frame as the letter does not change it.
  EndFrame();
  Hold(GLFW_KEY_LEFT_SHIFT, true);
  Type(GLFW_KEY_B);
  Frame();
  // Shift held since the last poll: capitals and shifted symbols.
  Type(GLFW_KEY_B);
  Type(GLFW_KEY_2, GLFW_REPEAT);
  Type(GLFW_KEY_SLASH);
  Frame();
  Hold(GLFW_KEY_LEFT_SHIFT, false);
  Hold(GLFW_KEY_RIGHT_SHIFT, true);
  Frame();
  Type(GLFW_KEY_C); // only Right Shift: small letter
  Frame();
  EXPECT_EQ(vkContext.mainWindow->input.typedText, "bB@?c");

  std::string text = "xy";
  Input::ApplyTypedText(text);
  EXPECT_EQ(text, "xybB@?c");

  EndFrame();
  for (int i = 0; i < 3; ++i) Type(GLFW_KEY_BACKSPACE);
  Frame();
  std::string target = "ab";
  Input::ApplyTypedText(target);
  EXPECT_EQ(target, ""); // two removed, the third finds nothing
  // Several readers in one frame see the same characters.
  std::string again = "abcd";
  Input::ApplyTypedTextUnblocked(again);
  EXPECT_EQ(again, "a");

  vkContext.mainWindow->input.inputBlocked = true;
  std::string blocked = "q";
  Input::ApplyTypedText(blocked);
  EXPECT_EQ(blocked, "q");
}

TEST_F(InputTest, TypedCharacterTable) {
  struct Case {
    int key;
    char plain, shifted;
  };
  const Case cases[] = {{GLFW_KEY_SPACE, ' ', ' '},  {GLFW_KEY_COMMA, ',', '<'},         {GLFW_KEY_MINUS, '-', '_'},
                        {GLFW_KEY_PERIOD, '.', '>'}, {GLFW_KEY_0, '0', ')'},             {GLFW_KEY_6, '6', '^'},
                        {GLFW_KEY_9, '9', '('},      {GLFW_KEY_SEMICOLON, ';', ':'},     {GLFW_KEY_EQUAL, '=', '+'},
                        {GLFW_KEY_Z, 'z', 'Z'},      {GLFW_KEY_LEFT_BRACKET, '[', '{'},  {GLFW_KEY_BACKSLASH, '\\', '|'},
                        {GLFW_KEY_RIGHT_BRACKET, ']', '}'}, {GLFW_KEY_BACKSPACE, 8, 8}, {GLFW_KEY_GRAVE_ACCENT, 0, 0},
                        {GLFW_KEY_TAB, 0, 0},        {GLFW_KEY_ENTER, 0, 0},             {GLFW_KEY_KP_1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(TypedCharOf(c.key, false), c.plain);
    EXPECT_EQ(TypedCharOf(c.key, true), c.shifted);
  }
}

TEST_F(InputTest, HeldCharacterRepeatsEveryThreeTenths) {
  Hold(GLFW_KEY_A, true);
  std::vector<int> emittedAt;
  for (int frame = 0; frame < 60; ++frame) { // one second at 60 fps
    Frame();
    if (Input::GetHeldChar() == 'a') emittedAt.push_back(frame);
    else EXPECT_EQ(Input::GetHeldChar(), 0);
  }
  // The first frame, then each time the 0.3 s timer has run down (restarted at 0.3 minus
  // the emitting frame's delta, so 18 or 19 frames apart at 60 fps).
  ASSERT_GE(emittedAt.size(), 3u);
  EXPECT_EQ(emittedAt[0], 0);
  for (size_t i = 1; i < emittedAt.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(emittedAt[i] - emittedAt[i - 1], 18);
    EXPECT_LE(emittedAt[i] - emittedAt[i - 1], 20);
  }

  // The space beats every letter; Left Shift capitalises letters only.
  Hold(GLFW_KEY_SPACE, true);
  Frame();
  EXPECT_EQ(Input::GetHeldChar(), ' ');
  Hold(GLFW_KEY_SPACE, false);
  Hold(GLFW_KEY_LEFT_SHIFT, true);
  Frame(); // shift seen down from here on
  Hold(GLFW_KEY_A, false);
  Hold(GLFW_KEY_B, true);
  Frame();
  EXPECT_EQ(Input::GetHeldChar(), 'B');
  Hold(GLFW_KEY_B, false);
  Frame();
  EXPECT_EQ(Input::GetHeldChar(), 0); // Left Shift alone emits nothing
}

TEST_F(InputTest, CursorMappingDeltaAndCapturedCursor) {
  Input::Inject::CursorPosition(200, 150); // window units, origin top-left
  frameCount = 0;
  Frame();
  EXPECT_EQ(Input::GetMouseDelta(), Vector2(0, 0)); // first frame: no delta
  EXPECT_EQ(Input::GetMousePosition(), Vector2(-0.5f, 0.5f));
  EXPECT_EQ(Input::GetMousePixel(), Vector2Int(200, 450));
  EXPECT_EQ(Input::GetMousePositionUv(), Vector2(0.25f, 0.75f));

  vkContext.mainWindow->input.cursorEnabled = false; // captured (mouse look)
  Input::Inject::CursorPosition(210, 140);
  Frame();
  EXPECT_EQ(Input::GetMouseDelta(), Vector2(10, 10));
  EXPECT_EQ(Input::GetMousePosition(), Vector2(-0.5f, 0.5f)); // frozen
  EXPECT_TRUE(Input::AnyMouseActivity());

  vkContext.mainWindow->input.cursorEnabled = true;
  Frame();
  EXPECT_EQ(Input::GetMousePixel(), Vector2Int(210, 460));
  EXPECT_FALSE(Input::AnyMouseActivity());
}

TEST_F(InputTest, ScrollKeepsTheLastEventOfAFrame) {
  Input::Inject::ScrollEvent(0, 1);
  Input::Inject::ScrollEvent(0, -1);
  Frame();
  EXPECT_EQ(Input::GetMouseScroll(), -1.0f);
  EndFrame();
  EXPECT_EQ(Input::GetMouseScroll(), 0.0f);
}

TEST_F(InputTest, SizeEventsQueueOneRebuildPerWindowAndSettle) {
  static int resizes = 0;
  resizes = 0;
  callbacks::windowResize = [](int, int) { ++resizes; };
  Window* second = AddWindow();
  Input::Inject::SizeEvent(1, 640, 480);
  Input::Inject::SizeEvent(1, 650, 490);
  Frame();
  EXPECT_TRUE(second->resized);
  EXPECT_EQ(second->size, Vector2(650, 490));
  EXPECT_EQ(second->windowedSize, Vector2(650, 490));
  ASSERT_EQ(vkContext.rebuildQueue.size(), 1u);
  EXPECT_EQ(vkContext.rebuildQueue[0], (SwapchainRebuildRequest{0, 1}));
  EXPECT_FLOAT_EQ(second->resizeSettleTime, 0.1f); // the second event found the request queued
  EXPECT_EQ(resizes, 2);

  // A minimised window: size (0, 0), no request, settle time stays 0.1.
  vkContext.rebuildQueue.clear();
  GlfwCallback_WindowIconify(vkContext.mainWindow->handle, 1);
  GlfwCallback_WindowSize(vkContext.mainWindow->handle, 0, 0);
  EXPECT_TRUE(vkContext.mainWindow->minimised);
  EXPECT_EQ(vkContext.mainWindow->size, Vector2(0, 0));
  EXPECT_TRUE(vkContext.rebuildQueue.empty());
  EXPECT_FLOAT_EQ(vkContext.mainWindow->resizeSettleTime, 0.1f);

  // The settle time runs down by the frame time; `resized` outlives the poll.
  deltaTime = 0.06;
  second->UpdateResizeTimer();
  EXPECT_NEAR(second->resizeSettleTime, 0.04f, 1e-6);
  EXPECT_TRUE(second->resized);
  second->UpdateResizeTimer();
  EXPECT_EQ(second->resizeSettleTime, 0.0f);
}

TEST_F(InputTest, FocusAndWindowLookups) {
  Window* second = AddWindow();
  GlfwCallback_WindowFocus(second->handle, 1);
  EXPECT_TRUE(windowHasFocus);
  EXPECT_EQ(focusedWindowId, 1);
  GlfwCallback_WindowFocus(second->handle, 0);
  EXPECT_FALSE(windowHasFocus);
  EXPECT_EQ(Graphics::FindWindow(0), vkContext.mainWindow);
  EXPECT_EQ(Graphics::FindWindow(1), second);
  EXPECT_EQ(Graphics::FindWindow(9), nullptr);
  EXPECT_EQ(Graphics::FindWindowByHandle(second->handle), second);
  EXPECT_EQ(Zel::GetWindowOrMain(9), vkContext.mainWindow);
  second->size = {300, 150};
  EXPECT_FLOAT_EQ(Zel::GetWindowAspectRatio(1), 2.0f);
  EXPECT_EQ(&Zel::GetWindowSize(9), &vkContext.mainWindow->size);
  vkContext.mainWindow->fullscreen = true;
  EXPECT_TRUE(IsFullscreen(9));
  EXPECT_FALSE(IsFullscreen(1));
}

} // namespace
