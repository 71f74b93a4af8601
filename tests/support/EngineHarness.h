// A harness for tests that run the whole engine: an application side (a
// program that starts the engine with test callbacks and reports pixels of
// its windows) and a test side (runs that program in a folder of its own with
// the resource pack and a config.ini, and reads what it reported).
//
// The application reports on standard output in lines that start with
// "app: "; a probe line is "app: probe <name> <r> <g> <b>" (8-bit sRGB values
// averaged over a 5 x 5 block). Pixels are read from the X server
// (XGetImage), so the application must run under X (tools/gpu-env.sh).
//
// Known limits: one scenario per run; the application must finish within
// its frame limit or it quits and reports "gave up".
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zel {
struct Window;
}

namespace zel::test::harness {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// True when no channel of p differs from q by more than the tolerance.
inline bool Within(const Rgb& p, const Rgb& q, int tolerance) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

// ---- application side (link with the engine) ----

struct Scenario {
  std::function<void()> setup;             // at the before-first-frame callback
  std::function<bool(int frame)> frame;    // each frame from 1; false ends the run (quit)
  std::function<void()> teardown;          // at the shutdown hook: release what setup made
  int frameLimit = 600;
  std::function<void()> beforeSplash;      // at the before-splash-screen callback
  bool steppedClock = false;               // the frame loop's clock advances 1/60 s a frame, however fast the machine
};

void Say(const std::string& text);
// The pixel at fractions (fx, fy) of the window (from its top-left corner).
std::optional<Rgb> ReadPixel(Window* window, float fx, float fy);
// The largest difference of the green channel within the 5 x 5 block at (fx, fy); -1 when unreadable.
int ReadSpread(Window* window, float fx, float fy);
// Saves the window as an RGB PNG (for looking at what a test drew); false when unreadable or unwritable.
bool SaveScreenshot(Window* window, const std::string& path);
// How many pixels of the rectangle between the fractions (fx0, fy0) and
// (fx1, fy1) differ from the colour by more than the tolerance in a channel;
// -1 when unreadable.
int CountDiffering(Window* window, float fx0, float fy0, float fx1, float fy1, Rgb colour, int tolerance);
// How many pixels of that rectangle the predicate accepts; -1 when unreadable.
int CountPixels(Window* window, float fx0, float fy0, float fx1, float fy1,
                const std::function<bool(const Rgb&)>& accept);
// Reads the pixel and reports it as a probe line.
void Probe(const std::string& name, Window* window, float fx, float fy);
// Starts the engine with the scenario named by argv[1]; returns Start's result.
int RunApp(int argc, char** argv, const std::map<std::string, Scenario>& scenarios);

// ---- test side ----

struct AppRun {
  int exitCode = -1;
  std::string output;
  bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
  size_t Count(const std::string& text) const;
  std::optional<Rgb> ProbeValue(const std::string& name) const;
  // The number the application said after "app: <name> "; -1 when it said none.
  double Said(const std::string& name) const;
  // Error-level log lines and validation messages (also the layer's own "Validation Error" lines), except those containing one of the allowed texts.
  std::vector<std::string> UnexpectedErrors(const std::vector<std::string>& allowed = {}) const;
};

// Copies exe and the resource pack into folder, writes config.ini (a small
// window, no splash screen, validation on, then extraConfig, whose keys
// replace those defaults) and runs the
// scenario there, under a private X server (tools/gpu-env.sh, or the script
// named by ZEL_GPU_ENV).
AppRun RunEngineApp(const std::string& exe, const std::string& pack, const std::string& folder,
                    const std::string& scenario, const std::string& extraConfig = "");

// RunEngineApp, then the test fails unless the application ended with 0
// within its frame limit and logged no error or validation line.
AppRun RunEngineAppCleanly(const std::string& exe, const std::string& pack, const std::string& folder,
                           const std::string& scenario, const std::string& extraConfig = "");

} // namespace zel::test::harness
