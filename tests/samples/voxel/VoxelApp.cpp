// The voxel sample on the engine, started the way an application would
// start it: the sample's preload before the splash screen, its set-up before
// the first frame, its update every frame and its shutdown as the shutdown
// hook (through the engine harness's callbacks). The world is kept to a view
// extent of 2 x 1 x 2 chunks so lavapipe on a small CI machine stays quick.
//
// Reports: "app: slots <listed> <inner> <generation tasks>" after the set-up,
// "app: meshed <waiting>" and "app: stone <lower> <upper> <samples>" at frame
// 120 (how many of a grid of samples in the lower and the upper half of the
// window look like stone), then quits. With ZEL_VOXEL_SCREENSHOT set, the
// window is also saved there as a PNG.
#include "Engine/debug/Debug.h"
#include "Engine/vulkan/VulkanContext.h"
#include "samples/voxel/Player.h"
#include "samples/voxel/Sample.h"
#include "samples/voxel/World.h"
#include "tests/support/EngineHarness.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace zel::test::harness;

constexpr int frames = 120;

// Grey and lit: the stone texture through the face shading. The clear colour is black.
bool LooksLikeStone(const Rgb& p) {
  const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
  return high >= 35 && high - low <= 16;
}

void ReportStone() {
  zel::Window* window = zel::vkContext.mainWindow;
  int lower = 0, upper = 0, samples = 0;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 12; ++column) {
      const float fx = (float(column) + 0.5f) / 12.0f;
      const float fyUpper = 0.05f + 0.4f * (float(row) + 0.5f) / 8.0f;
      const float fyLower = 0.55f + 0.4f * (float(row) + 0.5f) / 8.0f;
      const auto up = ReadPixel(window, fx, fyUpper), down = ReadPixel(window, fx, fyLower);
      if (!up || !down) {
        Say("stone unreadable");
        return;
      }
      upper += LooksLikeStone(*up) ? 1 : 0;
      lower += LooksLikeStone(*down) ? 1 : 0;
      ++samples;
    }
  Say("stone " + std::to_string(lower) + " " + std::to_string(upper) + " " + std::to_string(samples));
  Probe("ground", window, 0.5f, 0.9f);
}

Scenario World() {
  Scenario s;
  s.frameLimit = frames + 10;
  s.beforeSplash = [] {
    quarnite::settings.viewExtent = {2, 1, 2};
    quarnite::settings.poolCapacity = 256;
    quarnite::Preload();
  };
  s.setup = [] {
    quarnite::Start();
    // The overlay's tracked values would cover the view the test reads.
    zel::Debug::overlayVisible = false;
    size_t inner = 0;
    for (const quarnite::ChunkRegionSlot* slot : quarnite::slotList) inner += slot->isEdge == 0 ? 1 : 0;
    Say("slots " + std::to_string(quarnite::slotList.size()) + " " + std::to_string(inner) + " " +
        std::to_string(quarnite::generateTasks.size()));
  };
  s.frame = [](int frame) {
    quarnite::Update();
    if (frame < frames) return true;
    Say("meshed " + std::to_string(quarnite::chunksToMesh.size()) + " " +
        std::to_string(quarnite::generateTasks.size()));
    ReportStone();
    if (const char* path = std::getenv("ZEL_VOXEL_SCREENSHOT")) SaveScreenshot(zel::vkContext.mainWindow, path);
    return false;
  };
  s.teardown = [] {
    quarnite::Shutdown();
    Say("shut down " + std::to_string(quarnite::regions.size()) + " " + std::to_string(quarnite::slotList.size()));
  };
  return s;
}

} // namespace

int main(int argc, char** argv) { return RunApp(argc, argv, {{"world", World()}}); }
