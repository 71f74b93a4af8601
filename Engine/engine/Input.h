// Window input: the poll that fills every window's input block (the blocks and
// the queries that read them are in Engine/vulkan/WindowInput.h), the event
// pump, and the GLFW callbacks that keep window records and input blocks
// current.
//
// Input is polled once per frame per window; typed text and scrolling arrive
// as events. Key and mouse-button presses are also recorded as they arrive,
// and the next poll counts a recorded press as down: a click or a key tap that
// begins and ends between two polls (a slow frame) still reads as pressed and
// held for one frame and as released on the next. Tests feed input through
// the injection hook below: the
// injected state replaces GLFW's answers at the next poll and injected events
// run through the same callbacks right after the event pump, so nothing
// downstream can tell them from real input.
// Known limits: US keyboard mapping for typed text whatever the layout; key
// codes 42, 43, 45 and 51 to 57 are fed by no key.
#pragma once

#include "Engine/vulkan/WindowInput.h"

struct GLFWwindow;

namespace zel {

// GLFW key that feeds an engine key code, or -1 for the codes no key feeds.
int GlfwKeyOf(Key key);
// Character typed by a GLFW key (US layout), or 0 when the key types nothing.
char TypedCharOf(int glfwKey, bool shift);

extern bool windowHasFocus;
extern int focusedWindowId;

namespace Input {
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
void MouseButtonEvent(int window, int button, int action);
void ScrollEvent(int window, double offset);
void SizeEvent(int window, int width, int height);
void CloseEvent(int window);
// Drops every injected state and pending event; GLFW answers again.
void Clear();
} // namespace Inject
} // namespace Input

// Window callbacks that window creation registers on every window: start-up
// hands them to Window::eventCallbacks (InstallWindowCallbacks) before the
// main window is made.
void InstallWindowCallbacks();
void GlfwCallback_WindowSize(GLFWwindow* handle, int width, int height);
void GlfwCallback_WindowIconify(GLFWwindow* handle, int iconified);
void GlfwCallback_WindowFocus(GLFWwindow* handle, int focused);
void GlfwCallback_WindowClose(GLFWwindow* handle);
void GlfwCallback_Key(GLFWwindow* handle, int key, int scancode, int action, int mods);
void GlfwCallback_MouseButton(GLFWwindow* handle, int button, int action, int mods);
void GlfwCallback_Scroll(GLFWwindow* handle, double xOffset, double yOffset);

} // namespace zel
