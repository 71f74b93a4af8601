// A window's input block (key and mouse-button state bytes, cursor, scroll,
// typed text, the console's block) and the queries of zel::Input that read
// the blocks by window index (0 is the main window). The engine's assembly
// fills the blocks: the poll, the event pump and the GLFW callbacks are in
// Engine/engine/Input.h.
//
// Blockable queries follow the console's block: nothing while blocked, and the
// block's start and end turn held keys into a release and a press.
#pragma once

#include "Engine/core/Vector.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

struct GLFWwindow;

namespace zel {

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
  // Presses the key and mouse-button callbacks saw since the last poll.
  std::bitset<keyCount> keysPressedSincePoll;
  std::bitset<mouseButtonCount> buttonsPressedSincePoll;

  WindowInput() = default;
  explicit WindowInput(GLFWwindow* window);
  // Copies the handle and both state arrays; nothing else.
  WindowInput& operator=(const WindowInput& other);
  WindowInput(const WindowInput&) = delete;
};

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
} // namespace Input
} // namespace zel
