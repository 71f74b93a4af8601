// Window input and window events (see Input.h).
#include "Engine/engine/Input.h"

#include "Engine/core/Callbacks.h"
#include "Engine/core/Time.h"
#include "Engine/engine/Controllers.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zel {

// Set by the focus callback: true after a known window gains focus, false after any focus loss.
// focusedWindowId is not reset on loss, so it keeps the last window that had focus.
bool windowHasFocus = false;
int focusedWindowId = 0;

namespace {

// GLFW key of every engine key code; -1 where no key feeds the code.
constexpr std::array<int16_t, keyCount> glfwKeyOfCode = [] {
  // Every code not set below stays -1, which GlfwKeyOf and the poll read as fed by no key.
  std::array<int16_t, keyCount> table{};
  table.fill(-1);
  // Codes 0 to 25 take A to Z in order, relying on GLFW's letter keys being consecutive; code 3,
  // for instance, gets GLFW_KEY_D.
  for (int i = 0; i < 26; ++i) table[i] = static_cast<int16_t>(GLFW_KEY_A + i);
  table[26] = GLFW_KEY_LEFT_SHIFT;
  table[27] = GLFW_KEY_LEFT_CONTROL;
  table[28] = GLFW_KEY_TAB;
  table[29] = GLFW_KEY_CAPS_LOCK;
  table[30] = GLFW_KEY_GRAVE_ACCENT;
  table[31] = GLFW_KEY_SPACE;
  for (int i = 0; i < 9; ++i) table[32 + i] = static_cast<int16_t>(GLFW_KEY_1 + i);
  table[41] = GLFW_KEY_0;
  table[44] = GLFW_KEY_BACKSPACE;
  table[46] = GLFW_KEY_ENTER;
  table[47] = GLFW_KEY_RIGHT_SHIFT;
  table[48] = GLFW_KEY_RIGHT_CONTROL;
  table[49] = GLFW_KEY_LEFT_ALT;
  table[50] = GLFW_KEY_RIGHT_ALT;
  table[58] = GLFW_KEY_ESCAPE;
  for (int i = 0; i < 12; ++i) table[59 + i] = static_cast<int16_t>(GLFW_KEY_F1 + i);
  table[71] = GLFW_KEY_LEFT;
  table[72] = GLFW_KEY_RIGHT;
  table[73] = GLFW_KEY_UP;
  table[74] = GLFW_KEY_DOWN;
  return table;
}();

// The fixed poll order; it decides the held character when several character keys are down.
constexpr std::array<int8_t, 65> pollOrder = [] {
  // 26 letters, 9 digits, 13 single codes, 12 function keys and 5 more make the 65 entries. Later
  // entries overwrite heldChar, so space (31) beats any letter, and of A and D held together D
  // wins.
  std::array<int8_t, 65> order{};
  size_t n = 0;
  for (int i = 0; i <= 25; ++i) order[n++] = static_cast<int8_t>(i);
  for (int i = 32; i <= 40; ++i) order[n++] = static_cast<int8_t>(i);
  for (int code : {41, 31, 30, 28, 29, 26, 47, 27, 48, 49, 50, 44, 46}) order[n++] = static_cast<int8_t>(code);
  for (int i = 59; i <= 70; ++i) order[n++] = static_cast<int8_t>(i);
  for (int code : {73, 74, 71, 72, 58}) order[n++] = static_cast<int8_t>(code);
  return order;
}();

// Only letters and space have a held character: code 3 gives 'a' + 3 = 'd', space gives ' ', and
// anything else gives -1, which the poll reads as none.
int16_t HeldCharOf(Key code) {
  if (code >= 0 && code <= 25) return static_cast<int16_t>('a' + code);
  if (code == Keys::Space) return ' ';
  return -1;
}

// Injected input: while active, GLFW's key, button and cursor state is not read.
struct Injection {
  // Set by the first state injection and cleared only by Clear; while set, every key and button
  // not injected reads as up and the cursor reads as (0, 0) until injected.
  bool active = false;
  std::array<bool, GLFW_KEY_LAST + 1> keys{};
  std::array<bool, mouseButtonCount> buttons{};
  double cursorX = 0, cursorY = 0;
  enum class Kind { Key, MouseButton, Scroll, Size, Close };
  struct Event {
    Kind kind;
    int window;
    int a;
    int b;
    double value;
  };
  // Kept in injection order; PumpEvents delivers them in that order.
  std::vector<Event> events;
};
Injection injection;

bool RawKeyDown(GLFWwindow* handle, int glfwKey) {
  if (injection.active) return glfwKey >= 0 && glfwKey <= GLFW_KEY_LAST && injection.keys[glfwKey];
  return handle && glfwGetKey(handle, glfwKey) == GLFW_PRESS;
}

bool RawButtonDown(GLFWwindow* handle, int button) {
  if (injection.active) return injection.buttons[button];
  return handle && glfwGetMouseButton(handle, button) == GLFW_PRESS;
}

void RawCursor(GLFWwindow* handle, double& x, double& y) {
  x = y = 0;
  if (injection.active) {
    x = injection.cursorX;
    y = injection.cursorY;
  } else if (handle) {
    glfwGetCursorPos(handle, &x, &y);
  }
}

// Builds the state bits from the old down bit and the new reading: down then up gives stateWasDown
// | stateReleased, and a second frame up gives 0, so released lasts one poll.
uint8_t NextState(uint8_t old, bool down) {
  const bool prev = (old & stateDown) != 0;
  return static_cast<uint8_t>((down ? stateDown : 0) | (prev ? stateWasDown : 0) |
                              (prev && !down ? stateReleased : 0));
}

// An unknown id falls back to the main window, which may itself be null; callers check.
Window* WindowOrMain(int window) {
  Window* w = Graphics::FindWindow(window);
  return w ? w : vkContext.mainWindow;
}

} // namespace

int GlfwKeyOf(Key key) { return key >= 0 && key < keyCount ? glfwKeyOfCode[key] : -1; }

// Letters follow shift alone, so caps lock has no effect; a return of 0 tells the key callback to
// append nothing.
char TypedCharOf(int glfwKey, bool shift) {
  if (glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z)
    return static_cast<char>((shift ? 'A' : 'a') + (glfwKey - GLFW_KEY_A));
  static constexpr const char* digitsShifted = ")!@#$%^&*(";
  // Shifted digits index the string by digit: shift+2 gives digitsShifted[2], which is '@'.
  if (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9)
    return shift ? digitsShifted[glfwKey - GLFW_KEY_0] : static_cast<char>('0' + (glfwKey - GLFW_KEY_0));
  switch (glfwKey) {
  case GLFW_KEY_SPACE: return ' ';
  case GLFW_KEY_COMMA: return shift ? '<' : ',';
  case GLFW_KEY_MINUS: return shift ? '_' : '-';
  case GLFW_KEY_PERIOD: return shift ? '>' : '.';
  case GLFW_KEY_SLASH: return shift ? '?' : '/';
  case GLFW_KEY_SEMICOLON: return shift ? ':' : ';';
  case GLFW_KEY_EQUAL: return shift ? '+' : '=';
  case GLFW_KEY_LEFT_BRACKET: return shift ? '{' : '[';
  case GLFW_KEY_BACKSLASH: return shift ? '|' : '\\';
  case GLFW_KEY_RIGHT_BRACKET: return shift ? '}' : ']';
  case GLFW_KEY_BACKSPACE: return 8;
  default: return 0;
  }
}

namespace Input {

// Cursor values are kept bottom-up: with a client height of 600, a GLFW y of 100 becomes 500. NDC
// spans -1..1 over the client area; for example, x 200 of width 800 gives 2*200/800 - 1 = -0.5.
void UpdateCursor(int window) {
  Window* w = WindowOrMain(window);
  if (!w) return;
  WindowInput& in = w->input;
  const double width = w->clientSize.x, height = w->clientSize.y;
  double x = 0, y = 0;
  RawCursor(w->handle, x, y);
  const double flippedY = height - y;
  // No delta on frame 0, where cursorLast holds no earlier reading.
  if (GetFrameCount() == 0)
    in.cursorDelta = {};
  else
    in.cursorDelta = {static_cast<float>(x - in.cursorLast.x), static_cast<float>(flippedY - in.cursorLast.y)};
  in.cursorLast = {static_cast<float>(x), static_cast<float>(flippedY)};
  // Position and NDC change only while the cursor is enabled, but cursorLast above moves
  // regardless, so cursorDelta still reports motion while it is disabled.
  if (in.cursorEnabled) {
    in.cursorPosition = {static_cast<float>(x), static_cast<float>(flippedY)};
    in.cursorNdc = {static_cast<float>(2 * x / width - 1), static_cast<float>(1 - 2 * y / height)};
  }
}

void PollWindow(int window) {
  Window* w = WindowOrMain(window);
  if (!w || !w->input.keys) return;
  WindowInput& in = w->input;
  UpdateCursor(w == vkContext.mainWindow ? 0 : w->windowId);
  in.heldChar = -1;
  in.heldCharOut = 0;
  // A press recorded since the last poll counts as down even when its release
  // came before this poll.
  for (int8_t code : pollOrder) {
    const int glfwKey = glfwKeyOfCode[code];
    const bool down = RawKeyDown(in.glfwWindow, glfwKey) || in.keysPressedSincePoll[static_cast<size_t>(code)];
    const int16_t held = HeldCharOf(code);
    if (held >= 0 && down) in.heldChar = held;
    in.keys[code] = NextState(in.keys[code], down);
  }
  for (int button = 0; button < mouseButtonCount; ++button)
    in.mouseButtons[button] = NextState(in.mouseButtons[button], RawButtonDown(in.glfwWindow, button) ||
                                                                     in.buttonsPressedSincePoll[static_cast<size_t>(button)]);
  in.keysPressedSincePoll.reset();
  in.buttonsPressedSincePoll.reset();

  // Held-character repeat: emit at once, then each time the timer has run down.
  if (KeyHeld(Keys::LeftShift, 0) && in.heldChar >= 'a' && in.heldChar <= 'z') in.heldChar -= 32;
  if (in.heldChar == -1) {
    in.heldCharTimer = 0;
  } else {
    // A new character, or the timer run down to 0, emits heldCharOut and restarts a 0.3 s wait.
    if (in.heldChar != in.heldCharLastFrame || in.heldCharTimer == 0) {
      in.heldCharOut = static_cast<char>(in.heldChar & 0xFF);
      in.heldCharTimer = 0.3f;
    }
    // The wait shrinks only on frames that keep the same character, so the frame that emitted a
    // new one is not counted; the timer clamps at 0, and the next poll that finds it at 0 emits
    // again.
    if (in.heldChar == in.heldCharLastFrame)
      in.heldCharTimer = std::max(0.0f, static_cast<float>(in.heldCharTimer - GetDeltaTime()));
  }
  in.heldCharLastFrame = in.heldChar;
  if (w == vkContext.mainWindow) PollControllers();
}

void PumpEvents() {
  glfwPollEvents();
  // The queue is swapped out first, so events injected from inside a callback wait for the next
  // pump.
  std::vector<Injection::Event> events;
  events.swap(injection.events);
  for (const auto& e : events) {
    Window* w = Graphics::FindWindow(e.window);
    if (!w) continue;
    switch (e.kind) {
    case Injection::Kind::Key: GlfwCallback_Key(w->handle, e.a, 0, e.b, 0); break;
    case Injection::Kind::MouseButton: GlfwCallback_MouseButton(w->handle, e.a, e.b, 0); break;
    case Injection::Kind::Scroll: GlfwCallback_Scroll(w->handle, 0, e.value); break;
    case Injection::Kind::Size: GlfwCallback_WindowSize(w->handle, e.a, e.b); break;
    case Injection::Kind::Close: GlfwCallback_WindowClose(w->handle); break;
    }
  }
  // Runs after the injected events, so an injected close is carried out in the same pump as a real
  // one.
  EngineMain::CarryOutCloseRequests();
}

namespace Inject {
void KeyState(int glfwKey, bool down) {
  injection.active = true;
  if (glfwKey >= 0 && glfwKey <= GLFW_KEY_LAST) injection.keys[glfwKey] = down;
}
void MouseButtonState(int button, bool down) {
  injection.active = true;
  if (button >= 0 && button < mouseButtonCount) injection.buttons[button] = down;
}
void CursorPosition(double x, double y) {
  injection.active = true;
  injection.cursorX = x;
  injection.cursorY = y;
}
void KeyEvent(int window, int glfwKey, int action) {
  injection.events.push_back({Injection::Kind::Key, window, glfwKey, action, 0});
}
void MouseButtonEvent(int window, int button, int action) {
  injection.events.push_back({Injection::Kind::MouseButton, window, button, action, 0});
}
void ScrollEvent(int window, double offset) {
  injection.events.push_back({Injection::Kind::Scroll, window, 0, 0, offset});
}
void SizeEvent(int window, int width, int height) {
  injection.events.push_back({Injection::Kind::Size, window, width, height, 0});
}
void CloseEvent(int window) { injection.events.push_back({Injection::Kind::Close, window, 0, 0, 0}); }
void Clear() { injection = Injection{}; }
} // namespace Inject
} // namespace Input

void InstallWindowCallbacks() {
  Window::eventCallbacks = {GlfwCallback_WindowSize, GlfwCallback_WindowIconify, GlfwCallback_WindowFocus,
                            GlfwCallback_WindowClose, GlfwCallback_Key,        GlfwCallback_MouseButton,
                            GlfwCallback_Scroll};
}

void GlfwCallback_WindowSize(GLFWwindow* handle, int width, int height) {
  Window* w = Graphics::FindWindowByHandle(handle);
  if (!w) return;
  w->resized = true;
  // size is scaled by the content scale only on platformCode 1, while clientSize stays in window
  // units: 800x600 at scale 2 gives size 1600x1200 and clientSize 800x600.
  float sx = 1, sy = 1;
  if (vkContext.platformCode == 1 && handle) glfwGetWindowContentScale(handle, &sx, &sy);
  w->size = {static_cast<float>(width) * sx, static_cast<float>(height) * sy};
  w->clientSize = {static_cast<float>(width), static_cast<float>(height)};
  if (!w->fullscreen) w->windowedSize = w->clientSize;
  w->resizeSettleTime = 0.1f;
  const SwapchainRebuildRequest request{0, w->windowId};
  // Queued only when IsQueued() is false and both sides are non-zero, so a 0x0 minimised size
  // queues nothing.
  const bool queued = !request.IsQueued() && width != 0 && height != 0;
  if (queued) vkContext.rebuildQueue.push_back(request);
  if (callbacks::windowResize) callbacks::windowResize(width, height);
  // A queued rebuild shortens the settle time from 0.1 to 0.02, after the application's resize
  // callback has run.
  if (queued) w->resizeSettleTime = 0.02f;
}

void GlfwCallback_WindowIconify(GLFWwindow* handle, int iconified) {
  Window* w = Graphics::FindWindowByHandle(handle);
  if (!w) return;
  w->resized = true;
  w->minimised = iconified == 1;
  if (w->minimised) w->size = {0, 0};
}

void GlfwCallback_WindowFocus(GLFWwindow* handle, int focused) {
  Window* w = Graphics::FindWindowByHandle(handle);
  if (w && focused) {
    windowHasFocus = true;
    focusedWindowId = w->windowId;
  } else {
    windowHasFocus = false;
  }
}

void GlfwCallback_Key(GLFWwindow* handle, int key, int, int action, int) {
  Window* w = Graphics::FindWindowByHandle(handle);
  if (!w) return;
  // Shift comes from the left shift's polled state on window 0, not from the event's mods.
  const bool shift = Input::KeyHeldUnblocked(Keys::LeftShift, 0);
  // GLFW_KEY_UNKNOWN (-1) would match the codes no key feeds.
  if (action == GLFW_PRESS && key >= 0)
    if (const auto code = std::find(glfwKeyOfCode.begin(), glfwKeyOfCode.end(), key); code != glfwKeyOfCode.end())
      w->input.keysPressedSincePoll.set(static_cast<size_t>(code - glfwKeyOfCode.begin()));
  // Presses are recorded on GLFW_PRESS only; typed text also takes repeats, and releases stop
  // here.
  if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
  if (char c = TypedCharOf(key, shift)) w->input.typedText.push_back(c);
}

void GlfwCallback_MouseButton(GLFWwindow* handle, int button, int action, int) {
  Window* w = Graphics::FindWindowByHandle(handle);
  if (w && action == GLFW_PRESS && button >= 0 && button < mouseButtonCount)
    w->input.buttonsPressedSincePoll.set(static_cast<size_t>(button));
}

void GlfwCallback_Scroll(GLFWwindow* handle, double, double yOffset) {
  Window* w = Graphics::FindWindowByHandle(handle);
  // Each event overwrites the last, so several scroll events in one pump leave only the last
  // offset; the frame loop zeroes it after each frame.
  if (w) w->input.scroll = static_cast<float>(yOffset);
}

} // namespace zel
