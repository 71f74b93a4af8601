// The voxel sample on the engine, started the way an application would
// start it: the sample's preload before the splash screen, its set-up before
// the first frame, its update every frame and its shutdown as the shutdown
// hook (through the engine harness's callbacks). The world is kept to a view
// extent of 2 x 1 x 2 chunks so lavapipe on a small CI machine stays quick.
//
// Scenario "world" reports "app: slots <listed> <inner> <generation tasks>"
// after the set-up, "app: meshed <waiting> <generating>" and "app: stone
// <lower> <upper> <samples>" at frame 120 (how many of a grid of samples in
// the lower and the upper half of the window look like stone), then quits.
// With ZEL_VOXEL_SCREENSHOT set, the window is also saved there as a PNG.
//
// Scenario "keys" presses the sample's keys through the input injection and
// reports what they did: "app: stone ..." lines tagged shown, hidden and
// again around two presses of H, "app: instances <count> <scale x>..." after
// holding 1 for three frames and after holding 2 for one, and "app: speed
// <move speed> <moved>" after pressing 9 twice and holding W.
#include "Engine/engine/Input.h"
#include "Engine/debug/Debug.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/vulkan/VulkanContext.h"
#include "samples/voxel/Player.h"
#include "samples/voxel/Sample.h"
#include "samples/voxel/World.h"
#include "tests/support/EngineHarness.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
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

// How many samples of the lower and the upper half look like stone.
void ReportStone(const std::string& tag = "") {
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
  Say("stone " + (tag.empty() ? "" : tag + " ") + std::to_string(lower) + " " + std::to_string(upper) + " " +
      std::to_string(samples));
}

void Key(int glfwKey, bool down) { zel::Input::Inject::KeyState(glfwKey, down); }

void ReportInstances() {
  std::string line = "instances " + std::to_string(quarnite::instances->GetInstanceCount());
  for (unsigned i = 0; i < quarnite::instances->GetInstanceCount(); ++i) {
    const float sx = (*quarnite::instances)[int(i)].transform->GetScale().x;
    line += " " + std::to_string(int(std::lround(sx)));
  }
  Say(line);
}

void StartWorld() {
  quarnite::Start();
  // The overlay's tracked values would cover the view the test reads.
  zel::Debug::overlayVisible = false;
}

void PreloadSmallWorld() {
  quarnite::settings.viewExtent = {2, 1, 2};
  quarnite::settings.poolCapacity = 256;
  quarnite::Preload();
}

void ShutDownWorld() {
  quarnite::Shutdown();
  Say("shut down " + std::to_string(quarnite::regions.size()) + " " + std::to_string(quarnite::slotList.size()));
}

Scenario World() {
  Scenario s;
  s.frameLimit = frames + 10;
  s.beforeSplash = PreloadSmallWorld;
  s.setup = [] {
    StartWorld();
    size_t inner = 0;
    for (const quarnite::ChunkRegionSlot* slot : quarnite::slotList)
      inner += slot->isEdge == 0 ? 1 : 0;
    Say("slots " + std::to_string(quarnite::slotList.size()) + " " + std::to_string(inner) + " " +
        std::to_string(quarnite::generateTasks.size()));
  };
  s.frame = [](int frame) {
    quarnite::Update();
    if (frame < frames) return true;
    Say("meshed " + std::to_string(quarnite::chunksToMesh.size()) + " " +
        std::to_string(quarnite::generateTasks.size()));
    ReportStone();
    Probe("ground", zel::vkContext.mainWindow, 0.5f, 0.9f);
    if (const char* path = std::getenv("ZEL_VOXEL_SCREENSHOT")) SaveScreenshot(zel::vkContext.mainWindow, path);
    return false;
  };
  s.teardown = ShutDownWorld;
  return s;
}

// Key states set in a frame's update are read by the next frame's poll.
Scenario Keys() {
  Scenario s;
  s.frameLimit = 120;
  s.beforeSplash = PreloadSmallWorld;
  s.setup = [] {
    StartWorld();
    // Injection from the start: switching to it later moves the cursor, and the view with it.
    Key(GLFW_KEY_H, false);
  };
  s.frame = [](int frame) {
    quarnite::Update();
    switch (frame) {
    case 40:
      ReportStone("shown");
      Key(GLFW_KEY_H, true);
      break;
    case 41:
      Key(GLFW_KEY_H, false);
      break;
    case 45:
      ReportStone("hidden");
      Key(GLFW_KEY_H, true);
      break;
    case 46:
      Key(GLFW_KEY_H, false);
      break;
    case 50:
      ReportStone("again");
      Key(GLFW_KEY_1, true);
      break;
    case 53:
      Key(GLFW_KEY_1, false);
      break;
    case 55:
      ReportInstances();
      Key(GLFW_KEY_2, true);
      break;
    case 56:
      Key(GLFW_KEY_2, false);
      break;
    case 58:
      ReportInstances();
      Key(GLFW_KEY_9, true);
      break;
    case 59:
      Key(GLFW_KEY_9, false);
      break;
    case 60:
      Key(GLFW_KEY_9, true);
      break;
    case 61:
      Key(GLFW_KEY_9, false);
      break;
    case 63:
      Key(GLFW_KEY_W, true);
      break;
    case 70: {
      Key(GLFW_KEY_W, false);
      const zel::Vector3d p = quarnite::player->position;
      const bool moved = p.x != 1.0 || p.y != 1.5 || p.z != 1.0;
      Say("speed " + std::to_string(int(quarnite::player->moveSpeed)) + " " + (moved ? "moved" : "still"));
      return false;
    }
    default:
      break;
    }
    return true;
  };
  s.teardown = ShutDownWorld;
  return s;
}

} // namespace

// The imported model: the player 8 blocks in front of the spinning, stretched
// creature; "app: model <skin> <samples>" counts the samples of a grid over
// the window's upper four fifths that show its lit orange skin.
Scenario Model() {
  Scenario s;
  s.frameLimit = 60;
  s.beforeSplash = PreloadSmallWorld;
  s.setup = [] {
    StartWorld();
    quarnite::player->position = {25, 16.2, 8};
  };
  s.frame = [](int frame) {
    quarnite::Update();
    if (frame < 30) return true;
    int skin = 0, samples = 0;
    for (int row = 0; row < 12; ++row)
      for (int column = 0; column < 16; ++column) {
        const auto p =
            ReadPixel(zel::vkContext.mainWindow, (float(column) + 0.5f) / 16.0f, 0.8f * (float(row) + 0.5f) / 12.0f);
        if (p && p->r > p->g + 40 && p->r > p->b + 40) ++skin;
        ++samples;
      }
    Say("model " + std::to_string(skin) + " " + std::to_string(samples));
    if (const char* path = std::getenv("ZEL_VOXEL_SCREENSHOT")) SaveScreenshot(zel::vkContext.mainWindow, path);
    return false;
  };
  s.teardown = ShutDownWorld;
  return s;
}

int main(int argc, char** argv) {
  return RunApp(argc, argv, {{"world", World()}, {"keys", Keys()}, {"model", Model()}});
}
