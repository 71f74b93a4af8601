// The tile sample run whole on the engine: the scenario "sample" starts it
// with its own start-up, frame and shutdown functions, waits until the first
// mesh task is collected, reports the scene's counts and probes the drawn
// chunk, then presses D (one tile along +x with the camera's start heading)
// and reports where the player ends; the console's "showPlrVision on" prints
// the view grid over the tiles all along. A screenshot of the first picture goes
// to "tiles.png" in the working folder.
#include "Engine/engine/Input.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/VulkanContext.h"
#include "samples/tiles/Chunk.h"
#include "samples/tiles/ChunkMeshing.h"
#include "samples/tiles/Player.h"
#include "samples/tiles/TileScene.h"
#include "samples/tiles/TileTypes.h"
#include "tests/support/EngineHarness.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <map>
#include <string>

namespace {

using zel::test::harness::Probe;
using zel::test::harness::Say;
using zel::test::harness::Scenario;

// Frames after the mesh's collection before the picture is read (the upload
// and the descriptor writes land a frame or two later).
constexpr int settle = 4;

int collectedAt = -1;
int pressAt = -1;

std::string Tile(const zel::Vector2Int& t) { return std::to_string(t.x) + " " + std::to_string(t.y); }

void ReportScene() {
  const jex::Chunk& c = *jex::chunks.front();
  int walls = 0;
  for (int i = 0; i < jex::chunkTileCount; ++i)
    walls += c.tiles[size_t(i)] == jex::tileWall;
  Say("chunks " + std::to_string(jex::chunks.size()) + " walls " + std::to_string(walls) + " colliders " +
      std::to_string(c.colliders.size()));
  const zel::sptr<zel::Mesh*> mesh = jex::chunkSlots[jex::centreSlot].object->renderers[0]->mesh;
  Say("slot mesh " + std::to_string(mesh == c.mesh) + " vertices " + std::to_string(mesh->GetVertexCount()));
  const zel::sptr<zel::Material*> material = jex::chunkSlots[jex::centreSlot].object->renderers[0]->GetMaterial();
  Say("cameraAngle " + std::to_string(int(material->GetPushConstantFloat("cameraAngle"))));
}

bool Frame(int frame) {
  jex::UpdateScene();
  if (collectedAt < 0) {
    if (jex::pendingMeshTasks.empty() && jex::chunks.front()->meshTask < 0 && !jex::chunks.front()->meshDirty) {
      collectedAt = frame;
      ReportScene();
    }
    return true;
  }
  if (frame == collectedAt + settle) {
    Say("player " + Tile(jex::player->tile));
    Probe("floor", zel::vkContext.mainWindow, 0.5f, 0.92f);
    Probe("sky", zel::vkContext.mainWindow, 0.5f, 0.03f);
    zel::test::harness::SaveScreenshot(zel::vkContext.mainWindow, "tiles.png");
    zel::Input::Inject::KeyState(GLFW_KEY_D, true);
    pressAt = frame;
    return true;
  }
  if (pressAt > 0 && frame == pressAt + 1) zel::Input::Inject::KeyState(GLFW_KEY_D, false);
  if (pressAt > 0 && jex::player->motion.progress >= 1 && frame > pressAt + 1) {
    Say("moved to " + Tile(jex::player->tile));
    zel::test::harness::SaveScreenshot(zel::vkContext.mainWindow, "tiles_moved.png");
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  Scenario sample;
  sample.setup = [] {
    jex::InitScene();
    jex::StartScene();
    // The statistics overlay would cover the small window's picture.
    zel::Debug::overlayVisible = false;
    zel::CommandConsole::Execute("showPlrVision on");
  };
  sample.frame = Frame;
  sample.teardown = jex::ShutdownScene;
  sample.frameLimit = 400;
  return zel::test::harness::RunApp(argc, argv, {{"sample", sample}});
}
