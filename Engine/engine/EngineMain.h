// The engine's one entry, zel::EngineMain::Start: start-up in a fixed order
// of steps (each with its checkpoint), the splash screen, the application's
// before-first-frame callback, the frame loop, shutdown and the final config
// save; and the process's last line of defence, which turns an escaping
// exception into "./Crash Log.txt" and exit code 1.
//
// Window close requests are recorded by the close callback and carried out
// right after the event pump returns: GLFW forbids destroying a window or
// terminating the library from inside its own callbacks.
#pragma once

#include <cstdint>
#include <string>

struct ZelEngineStartInfo {
  uint8_t splashStyle = 3;
  std::string applicationName = "ZelApp";
  bool lightingEnabled = true;
};

namespace zel {

namespace EngineMain {
// Runs the whole engine life. 0 after a normal end and after a missing
// resource pack; -1 when the main window has no native window. Does not
// return after a main-window close request, "quit" or an escaping exception.
int Start(const ZelEngineStartInfo* info);
inline int Start(const ZelEngineStartInfo& info) { return Start(&info); }
// Runs frames until the main window should close, a quit was requested or *stop is true.
void FrameLoop(bool* stop);
void PostFrameTransformUpdate();
// The physics step: the facade's frame update, then the test body's velocity
// tracked as "Velocity" in the debug overlay when it stepped.
void PhysicsStep();
// Carries out the close requests recorded since the last event pump.
void CarryOutCloseRequests();
// The style given to the splash screen for a splashScreen config value.
uint8_t SplashStyleFor(int splashScreenSetting, uint8_t startInfoStyle);
} // namespace EngineMain

// Hooks of the frame loop's clock and event pump; tests replace them (null
// restores GLFW's clock and the window event pump).
using FrameClock = double (*)();
using EventPump = void (*)();
void SetFrameClock(FrameClock clock);
void SetEventPump(EventPump pump);

// Stores the raw delta: clamped to maxDeltaTime, times timeScale.
void SetDeltaTime(double raw);

} // namespace zel
