// Window input: every window's input block (key and mouse-button state
// bytes, cursor, scroll, typed text, the console's input block), the polled
// queries of zel::Input by window index (0 is the main window), and the GLFW
// callbacks that keep window records and input blocks current.
//
// Input is polled once per frame per window; only typed text and scrolling
// arrive as events. Tests feed input through the injection hook below: the
// injected state replaces GLFW's answers at the next poll and injected events
// run through the same callbacks right after the event pump, so nothing
// downstream can tell them from real input.
// Known limits: US keyboard mapping for typed text whatever the layout; key
// codes 42, 43, 45 and 51 to 57 are fed by no key.
#pragma once

#include "Engine/core/Vector.h"

#include <cstdint>
#include <memory>
#include <string>

struct GLFWwindow;

namespace zel {

struct Window;

// Engine key codes 0 to 74 (index into the key state array).
using Key = int16_t;
namespace Keys {
inline constexpr Key A = 0, B = 1, C = 2, W = 22, Z = 25;
inline constexpr Key LeftShift = 26, LeftControl = 27, Tab = 28, CapsLock = 29, Grave = 30, Space = 31;
inline constexpr Key Num1 = 32, Num0 = 41, Backspace = 44, Enter = 46, RightShift = 47, RightControl = 48;
inline constexpr Key LeftAlt = 49, RightAlt = 50, Escape = 58, F1 = 59, F12 = 70;
inline constexpr Key Left = 71, Right = 72, Up = 73, Down = 74;
} // namespace Keys
inline constexpr int keyCount = 75;
inline constexpr int mouseButtonCount = 3;

// State byte bits of a key or mouse button.
inline constexpr uint8_t stateDown = 1;     // down at this poll
inline constexpr uint8_t stateWasDown = 2;  // down at the previous poll
inline constexpr uint8_t stateReleased = 4; // down at the previous poll, up at this one

// GLFW key that feeds an engine key code, or -1 for the codes no key feeds.
int GlfwKeyOf(Key key);
// Character typed by a GLFW key (US layout), or 0 when the key types nothing.
char TypedCharOf(int glfwKey, bool shift);

struct WindowInput {
  GLFWwindow* glfwWindow = nullptr;
  bool inputBlocked = false;
  bool inputBlockedLastFrame = false;
  bool cursorEnabled = true;
  float scroll = 0;
  Vector2 cursorPosition;
  Vector2 cursorNdc;
  Vector2 cursorLast;
  std::unique_ptr<uint8_t[]> keys;
  std::unique_ptr<uint8_t[]> mouseButtons;
  int16_t heldCharLastFrame = 0;
  int16_t heldChar = 0;
  float heldCharTimer = 0;
  char heldCharOut = 0;
  std::string typedText;
  Vector2 cursorDelta;

  WindowInput() = default;
  explicit WindowInput(GLFWwindow* window);
  // Copies the handle and both state arrays; nothing else.
  WindowInput& operator=(const WindowInput& other);
  WindowInput(const WindowInput&) = delete;
};

extern bool windowHasFocus;
extern int focusedWindowId;

namespace Input {
bool KeyHeld(Key key, int window = 0);
bool KeyPressed(Key key, int window = 0);
bool KeyReleased(Key key, int window = 0);
bool KeyHeldUnblocked(Key key, int window = 0);
bool KeyPressedUnblocked(Key key, int window = 0);
bool KeyReleasedUnblocked(Key key, int window = 0);
bool MouseButtonHeld(int8_t button, int window = 0);
bool MouseButtonPressed(int8_t button, int window = 0);
bool MouseButtonReleased(int8_t button, int window = 0);
bool AnyKeyHeld(int window = 0);
bool AnyMouseActivity(int window = 0);
float GetMouseScroll(int window = 0);
Vector2 GetMousePosition(int window = 0);
Vector2 GetMousePositionUv(int window = 0);
Vector2Int GetMousePixel(int window = 0);
Vector2 GetMouseDelta();
char GetHeldChar(int window = 0);
void ApplyTypedText(std::string& text, int window = 0);
void ApplyTypedTextUnblocked(std::string& text, int window = 0);
void AppendTypedText(std::string& text, int window);
void EnableCursor(int window = 0);
void DisableCursor(int window = 0);

// Frame-loop entry points.
void PollWindow(int window);
void UpdateCursor(int window);

// The event pump: glfwPollEvents, then the injected events, then the window
// requests that callbacks may not carry out themselves (closing a window
// destroys it, which GLFW forbids inside its own callbacks).
void PumpEvents();

// Test hook. Injected state stays in force until changed; events are
// delivered once, at the next PumpEvents.
namespace Inject {
void KeyState(int glfwKey, bool down);
void MouseButtonState(int button, bool down);
void CursorPosition(double x, double y); // window units, origin top-left
void KeyEvent(int window, int glfwKey, int action);
void ScrollEvent(int window, double offset);
void SizeEvent(int window, int width, int height);
void CloseEvent(int window);
// Drops every injected state and pending event; GLFW answers again.
void Clear();
} // namespace Inject
} // namespace Input

// Window callbacks that window creation registers on every window.
void GlfwCallback_WindowSize(GLFWwindow* handle, int width, int height);
void GlfwCallback_WindowIconify(GLFWwindow* handle, int iconified);
void GlfwCallback_WindowFocus(GLFWwindow* handle, int focused);
void GlfwCallback_WindowClose(GLFWwindow* handle);
void GlfwCallback_Key(GLFWwindow* handle, int key, int scancode, int action, int mods);
void GlfwCallback_Scroll(GLFWwindow* handle, double xOffset, double yOffset);

} // namespace zel
