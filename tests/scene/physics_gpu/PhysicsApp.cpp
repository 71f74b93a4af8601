// The physics pixel-test application: the facade's built-in test scene (a
// box at the origin, a grid of 90 boxes below and to its right, a static
// floor 50 units down) seen whole by an orthographic camera, its colliders
// drawn every frame, stepped by the engine's frame loop on a clock that
// advances 1/60 s a frame. Early on the boxes fall apart from each other;
// at the end they lie on the floor and on each other.
#include "Engine/core/Sptr.h"
#include "Engine/core/Zel.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"
#include "Engine/scene/physics/SkevPhys.h"
#include "tests/support/HarnessApp.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace zel::test::harness::app;

constexpr int early = 6;
constexpr int last = 300;

void Screenshot(const std::string& name) {
  if (const char* folder = std::getenv("ZEL_SCREENSHOTS"))
    SaveScreenshot(Main(), std::string(folder) + "/" + name + ".png");
}

// Pixels of the colliders' two colours (apart (0.3, 0.3, 1), overlapped
// (0.8, 0.3, 0.3)) and of the contacts' yellow cubes, as the sRGB window shows them.
void CountColours(const std::string& phase) {
  const auto count = [&](const char* name, bool (*accept)(const Rgb&)) {
    Say(phase + " " + name + " " + std::to_string(CountPixels(Main(), 0, 0, 1, 1, accept)));
  };
  count("blue", [](const Rgb& p) { return Within(p, {149, 149, 255}, 12); });
  count("red", [](const Rgb& p) { return Within(p, {231, 149, 149}, 12); });
  count("yellow", [](const Rgb& p) { return Within(p, {255, 255, 0}, 12); });
  Screenshot("physics_" + phase);
}

// Where the bodies are: the test body's height and how many box colliders
// (the floor's among them) are below y = -40, within ten units of the floor.
void ReportBodies(const std::string& phase) {
  std::vector<skevPhys::Collider*> boxes;
  Physics* physics = Physics::Create(); // the facade made at set-up

  physics->simulation->GetAABBs(boxes);
  int low = 0;
  for (skevPhys::Collider* box : boxes)
    if (box != nullptr && box->GetPosition().y < -40) ++low;
  Say(phase + " test body y " + std::to_string(physics->testBody->GetPosition().y));
  Say(phase + " low boxes " + std::to_string(low) + " of " + std::to_string(boxes.size()));
}

std::map<std::string, Scenario> Scenarios() {
  Scenario scene;
  scene.setup = [] {
    // 80 x 60 units around the scene: x from -20 to 60, y from -55 to 5.
    sptr<Camera*> camera = Camera::Create(320, 240, 0);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(80, 60, 200);
    camera->clearColor = Vector4(0, 0, 0, 1);
    camera->SetRenderTargetWindow(0);
    camera->transform->SetPosition(20, -25, 60);
    cameras.push_back(camera);
    Zel::mainCamera = camera;
    Physics::Create();
    ReportBodies("start");
  };
  scene.frame = [](int frame) {
    Physics::DebugDraw();
    if (frame == early) CountColours("early");
    if (frame == last) {
      CountColours("end");
      ReportBodies("end");
    }
    return frame < last;
  };
  scene.teardown = [] {
    Zel::mainCamera = sptr<Camera*>();
    cameras.clear();
  };
  scene.steppedClock = true;
  return {{"scene", scene}};
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
