// Application side of the engine harness (see EngineHarness.h): the scenario
// runner on the engine's callbacks and the X11 pixel reads.
#include "Engine/assets/image/Image.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/core/Callbacks.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/EngineHarness.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// GLFW's native access (glfw3native.h would pull in the Xrandr headers).
extern "C" Display* glfwGetX11Display(void);
// Declared here by hand for the same reason as the line above; both are resolved from GLFW's X11
// build at link time.
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace zel::test::harness {

namespace {
// The scenario RunApp picked; each engine callback below dereferences it without a null check, so
// it must be set before the engine starts.
const Scenario* current = nullptr;
// Counts FrameUpdate calls, so the first update sees frame 1.
int frame = 0;

// The frame loop reads its clock twice a frame: two half steps make 1/60 s.
double SteppedClock() {
  // Static so every call advances one shared clock that never resets within the process: two calls
  // add 2/120 = 1/60 s, one frame's step.
  static double now = 0;
  now += 1.0 / 120.0;
  return now;
}

void BeforeSplash() {
  if (current->beforeSplash) current->beforeSplash();
}

void BeforeFirstFrame() {
  if (current->setup) current->setup();
}

void FrameUpdate() {
  ++frame;
  // The limit is inclusive: with frameLimit 3, frames 1 to 3 run the scenario's callback, and
  // frame 4 prints "gave up" and quits instead.
  if (frame > current->frameLimit) {
    Say("gave up");
    Zel::Quit();
    return;
  }
  // A frame callback returning false ends the run; a scenario without one only ends through the
  // limit above.
  if (current->frame && !current->frame(frame)) Zel::Quit();
}

void Shutdown() {
  if (current->teardown) current->teardown();
}

// Scales one packed colour field to 0..255 by shifting to the mask's lowest set bit and dividing
// by the field's maximum: mask 0xF800 gives shift 11 and max 31, so a field of 31 reads 255.
int Channel(unsigned long pixel, unsigned long mask) {
  // A visual without this channel reads 0; the check also keeps the bit search below from running
  // past the word.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}
} // namespace

void Say(const std::string& text) {
  // Each line carries the "app: " prefix, and the flush keeps it out of the stdio buffer.
  std::printf("app: %s\n", text.c_str());
  std::fflush(stdout);
}

namespace {
// Every pixel of the window, row by row from the top, or empty when unreadable.
std::vector<Rgb> ReadWindow(Window* window, int& width, int& height) {
  std::vector<Rgb> pixels;
  width = height = 0;
  if (window == nullptr || window->handle == nullptr) return pixels;
  Display* display = glfwGetX11Display();
  const ::Window native = glfwGetX11Window(window->handle);
  // The framebuffer size, not the window size, bounds the X read below.
  glfwGetFramebufferSize(window->handle, &width, &height);
  if (display == nullptr || width <= 0 || height <= 0) return pixels;
  // Copies the window's contents from the X server as packed pixels that XGetPixel and the image's
  // masks decode.
  XImage* image = XGetImage(display, native, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels.push_back({Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask)});
    }
  // The image is freed once its pixels are copied; the returned vector holds its own Rgb values.
  XDestroyImage(image);
  return pixels;
}

// The 5 x 5 block around (fx, fy), row by row; empty when unreadable.
std::vector<Rgb> ReadBlock(Window* window, float fx, float fy) {
  std::vector<Rgb> block;
  int width = 0, height = 0;
  const std::vector<Rgb> pixels = ReadWindow(window, width, height);
  if (pixels.empty()) return block;
  // Fractions become pixel positions by truncation: fx 0.5 on a 320-wide window gives cx 160, so
  // the block spans x 158..162.
  const int cx = static_cast<int>(fx * static_cast<float>(width));
  const int cy = static_cast<int>(fy * static_cast<float>(height));
  // Pixels outside the window are skipped, so near an edge the block holds fewer than 25 entries;
  // at (0, 0) only the 3 x 3 corner remains.
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x)
      if (x >= 0 && y >= 0 && x < width && y < height) block.push_back(pixels[static_cast<size_t>(y * width + x)]);
  return block;
}
} // namespace

bool SaveScreenshot(Window* window, const std::string& path) {
  int width = 0, height = 0;
  const std::vector<Rgb> pixels = ReadWindow(window, width, height);
  if (pixels.empty()) return false;
  PixelBuffer buffer(width, height, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb& p = pixels[static_cast<size_t>(y * width + x)];
      // The buffer counts rows from the bottom.
      buffer.SetPixel(x, height - 1 - y,
                      {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b), 255});
    }
  // The rows were flipped above to the buffer's bottom-up order, and every pixel is written fully
  // opaque.
  return SavePng(&buffer, path, false);
}

std::optional<Rgb> ReadPixel(Window* window, float fx, float fy) {
  const std::vector<Rgb> block = ReadBlock(window, fx, fy);
  if (block.empty()) return std::nullopt;
  Rgb sum;
  for (const Rgb& p : block) {
    sum.r += p.r;
    sum.g += p.g;
    sum.b += p.b;
  }
  const int n = static_cast<int>(block.size());
  // The mean truncates: 25 green values totalling 6380 give 255.
  return Rgb{sum.r / n, sum.g / n, sum.b / n};
}

// Compares the green channel only; -1 marks an unreadable window and 0 a uniform block.
int ReadSpread(Window* window, float fx, float fy) {
  const std::vector<Rgb> block = ReadBlock(window, fx, fy);
  if (block.empty()) return -1;
  // The bounds start at opposite ends of 0..255, so the first pixel sets both.
  int low = 255, high = 0;
  for (const Rgb& p : block) {
    low = std::min(low, p.g);
    high = std::max(high, p.g);
  }
  return high - low;
}

int CountPixels(Window* window, float fx0, float fy0, float fx1, float fy1,
                const std::function<bool(const Rgb&)>& accept) {
  int width = 0, height = 0;
  const std::vector<Rgb> pixels = ReadWindow(window, width, height);
  if (pixels.empty()) return -1;
  // Bounds are clamped to the window, and the right and bottom edges are exclusive: fx0 0.5 to fx1
  // 1.0 on width 320 covers x 160..319; an empty or inverted region counts 0, while -1 means
  // unreadable.
  const int x0 = std::max(0, static_cast<int>(fx0 * static_cast<float>(width)));
  const int x1 = std::min(width, static_cast<int>(fx1 * static_cast<float>(width)));
  const int y0 = std::max(0, static_cast<int>(fy0 * static_cast<float>(height)));
  const int y1 = std::min(height, static_cast<int>(fy1 * static_cast<float>(height)));
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (accept(pixels[static_cast<size_t>(y * width + x)])) ++count;
  return count;
}

int CountDiffering(Window* window, float fx0, float fy0, float fx1, float fy1, Rgb colour, int tolerance) {
  // Counts the pixels that Within rejects against colour at this tolerance.
  return CountPixels(window, fx0, fy0, fx1, fy1, [&](const Rgb& p) { return !Within(p, colour, tolerance); });
}

void Probe(const std::string& name, Window* window, float fx, float fy) {
  const std::optional<Rgb> rgb = ReadPixel(window, fx, fy);
  if (!rgb) {
    Say("probe " + name + " unreadable");
    return;
  }
  // Prints "probe <name> r g b" with the averaged 5 x 5 block.
  Say("probe " + name + " " + std::to_string(rgb->r) + " " + std::to_string(rgb->g) + " " + std::to_string(rgb->b));
}

int RunApp(int argc, char** argv, const std::map<std::string, Scenario>& scenarios) {
  // With no argument the name is empty, and a name not in the map returns 2 before the engine
  // starts.
  const std::string name = argc > 1 ? argv[1] : "";
  const auto found = scenarios.find(name);
  if (found == scenarios.end()) {
    Say("unknown scenario '" + name + "'");
    return 2;
  }
  // Set before the callbacks are installed, since each of them reads it.
  current = &found->second;
  SetCallback_BeforeSplashScreen(BeforeSplash);
  SetCallback_BeforeFirstFrame(BeforeFirstFrame);
  SetCallback_FrameUpdate(FrameUpdate);
  SetCallback_Shutdown(Shutdown);
  // Without steppedClock the engine keeps its own frame clock.
  if (current->steppedClock) SetFrameClock(SteppedClock);
  ZelEngineStartInfo info;
  info.applicationName = "Engine harness";
  // Start runs the whole frame loop; its result is printed and then returned.
  const int result = EngineMain::Start(&info);
  Say("start returned " + std::to_string(result));
  return result;
}

} // namespace zel::test::harness
