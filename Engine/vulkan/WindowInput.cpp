// The queries of the windows' input blocks (see WindowInput.h).
#include "Engine/vulkan/WindowInput.h"

#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstring>

namespace zel {

namespace {

// Gives null for an unknown id. Unlike WindowOrMain, there is no fallback except id 0, which
// FindWindow maps to the main window.
WindowInput* InputOf(int window) {
  Window* w = Graphics::FindWindow(window);
  return w ? &w->input : nullptr;
}

enum class Edge { Held, Pressed, Released };

// One state byte read as held, pressed or released. Blockable queries follow
// the console's block: nothing while blocked, and the block's start and end
// turn held keys into a release and a press.
bool Query(const WindowInput& in, uint8_t state, Edge edge, bool blockable) {
  const bool down = state & stateDown;
  switch (edge) {
  // A blockable held query is false on every blocked frame.
  case Edge::Held: return down && !(blockable && in.inputBlocked);
  case Edge::Pressed:
    // An unblockable press is down now and was not down last frame.
    if (!blockable) return down && !(state & stateWasDown);
    if (in.inputBlocked) return false;
    // On the first unblocked frame after a block, every key still down reads as pressed. For
    // example, W held through the block gives KeyPressed true on the frame the block ends.
    return down && (in.inputBlockedLastFrame || !(state & stateWasDown));
  case Edge::Released:
    // On the first blocked frame, held keys read as released. Later blocked frames report nothing,
    // because inputBlockedLastFrame is then true.
    if (blockable && in.inputBlocked) return down && !in.inputBlockedLastFrame;
    // Outside a block, release comes only from the stateReleased bit.
    return (state & stateReleased) != 0;
  }
  return false;
}

bool KeyQuery(Key key, int window, Edge edge, bool blockable) {
  const WindowInput* in = InputOf(window);
  // A missing window or a null key array reads as false for every edge.
  return in && in->keys && Query(*in, in->keys[key], edge, blockable);
}

bool ButtonQuery(int8_t button, int window, Edge edge) {
  const WindowInput* in = InputOf(window);
  // Mouse-button queries are always blockable; there is no unblocked variant.
  return in && in->mouseButtons && Query(*in, in->mouseButtons[button], edge, true);
}

Window* WindowOrMain(int window) {
  Window* w = Graphics::FindWindow(window);
  return w ? w : vkContext.mainWindow;
}

} // namespace

// Both arrays are value-initialised, so every key and button starts at state 0.
WindowInput::WindowInput(GLFWwindow* window)
    : glfwWindow(window), keys(new uint8_t[keyCount]()), mouseButtons(new uint8_t[mouseButtonCount]()) {}

// Copies only glfwWindow and the two arrays, into fresh arrays. A null source array leaves the new
// one all zeros.
WindowInput& WindowInput::operator=(const WindowInput& other) {
  if (this == &other) return *this;
  glfwWindow = other.glfwWindow;
  keys.reset(new uint8_t[keyCount]());
  mouseButtons.reset(new uint8_t[mouseButtonCount]());
  if (other.keys) std::memcpy(keys.get(), other.keys.get(), keyCount);
  if (other.mouseButtons) std::memcpy(mouseButtons.get(), other.mouseButtons.get(), mouseButtonCount);
  return *this;
}

namespace Input {

bool KeyHeld(Key key, int window) { return KeyQuery(key, window, Edge::Held, true); }
bool KeyPressed(Key key, int window) { return KeyQuery(key, window, Edge::Pressed, true); }
bool KeyReleased(Key key, int window) { return KeyQuery(key, window, Edge::Released, true); }
bool KeyHeldUnblocked(Key key, int window) { return KeyQuery(key, window, Edge::Held, false); }
bool KeyPressedUnblocked(Key key, int window) { return KeyQuery(key, window, Edge::Pressed, false); }
bool KeyReleasedUnblocked(Key key, int window) { return KeyQuery(key, window, Edge::Released, false); }
bool MouseButtonHeld(int8_t button, int window) { return ButtonQuery(button, window, Edge::Held); }
bool MouseButtonPressed(int8_t button, int window) { return ButtonQuery(button, window, Edge::Pressed); }
bool MouseButtonReleased(int8_t button, int window) { return ButtonQuery(button, window, Edge::Released); }

bool AnyKeyHeld(int window) {
  const WindowInput* in = InputOf(window);
  // A block hides all keys.
  if (!in || !in->keys || in->inputBlocked) return false;
  return std::any_of(in->keys.get(), in->keys.get() + keyCount, [](uint8_t s) { return (s & stateDown) != 0; });
}

bool AnyMouseActivity(int window) {
  const WindowInput* in = InputOf(window);
  if (!in || !in->mouseButtons || in->inputBlocked) return false;
  // Cursor movement alone counts as activity, even with no button down.
  if (in->cursorDelta.x != 0 || in->cursorDelta.y != 0) return true;
  return std::any_of(in->mouseButtons.get(), in->mouseButtons.get() + mouseButtonCount,
                     [](uint8_t s) { return (s & stateDown) != 0; });
}

float GetMouseScroll(int window) {
  const WindowInput* in = InputOf(window);
  return in && !in->inputBlocked ? in->scroll : 0.0f;
}

Vector2 GetMousePosition(int window) {
  const WindowInput* in = InputOf(window);
  return in && !in->inputBlocked ? in->cursorNdc : Vector2{};
}

Vector2 GetMousePositionUv(int window) {
  const WindowInput* in = InputOf(window);
  if (!in) return {};
  // While blocked, the cursor reads as the centre.
  if (in->inputBlocked) return {0.5f, 0.5f};
  // Maps -1 to 0 and 1 to 1; for example, 0.5 gives 0.75.
  return {in->cursorNdc.x * 0.5f + 0.5f, in->cursorNdc.y * 0.5f + 0.5f};
}

Vector2Int GetMousePixel(int window) {
  Window* w = Graphics::FindWindow(window);
  if (!w) return {};
  if (w->input.inputBlocked)
    return {static_cast<int32_t>(w->size.x / 2), static_cast<int32_t>(w->size.y / 2)};
  return {static_cast<int32_t>(w->input.cursorPosition.x), static_cast<int32_t>(w->input.cursorPosition.y)};
}

Vector2 GetMouseDelta() {
  Window* main = vkContext.mainWindow;
  // The block is read from the main window, but the delta from the first listed window.
  if (!main || main->input.inputBlocked || vkContext.windows.empty()) return {};
  return vkContext.windows.front()->input.cursorDelta;
}

char GetHeldChar(int window) {
  const WindowInput* in = InputOf(window);
  // -1 when the window does not exist.
  return in ? in->heldCharOut : static_cast<char>(-1);
}

void AppendTypedText(std::string& text, int window) {
  const WindowInput* in = InputOf(window);
  if (!in) return;
  for (char c : in->typedText) {
    // Character 8 deletes the last character and is ignored on an empty string. For example, "ab"
    // with typed "c", 8, 8, "d" gives "ad".
    if (c == 8) {
      if (!text.empty()) text.pop_back();
    } else {
      text.push_back(c);
    }
  }
}

void ApplyTypedText(std::string& text, int window) {
  const WindowInput* in = InputOf(window);
  if (in && !in->inputBlocked) AppendTypedText(text, window);
}

// Ignores the block, so typed text applies even while input is blocked.
void ApplyTypedTextUnblocked(std::string& text, int window) { AppendTypedText(text, window); }

void EnableCursor(int window) {
  // Unknown ids act on the main window.
  Window* w = WindowOrMain(window);
  if (!w) return;
  if (w->handle) glfwSetInputMode(w->handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  // The flag changes even when the window has no handle.
  w->input.cursorEnabled = true;
}

void DisableCursor(int window) {
  Window* w = WindowOrMain(window);
  if (!w) return;
  if (w->handle) glfwSetInputMode(w->handle, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
  w->input.cursorEnabled = false;
}

} // namespace Input
} // namespace zel
