// The debug-drawing pixel-test application. Two orthographic cameras of the
// harness (HarnessScene.h) draw into the main window: camera A (clears to
// black) and camera B (drawn after it, no clear), which stands 2 units to the
// right, so a shape at world x appears 2 units further left through B. The
// shapes sit in the right half of A's view; whichever camera is the main
// camera shows them, the other must not.
#include "Engine/core/Sptr.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/DebugDraw.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Octree.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/HarnessScene.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace zel;
using zel::test::harness::cameras;
using zel::test::harness::CountDiffering;
using zel::test::harness::Main;
using zel::test::harness::MakeCamera;
using zel::test::harness::Probe;
using zel::test::harness::Rgb;
using zel::test::harness::Say;
using zel::test::harness::Scenario;
using zel::test::harness::settle;

constexpr float z = -5;
const Rgb black{0, 0, 0};

// Window fractions of a world point through camera A (4 x 3 units, centred).
float Fx(float x) { return (x + 2) / 4; }
float Fy(float y) { return (1.5f - y) / 3; }

// Each shape many times, one pixel (1/80 unit) apart, so that it covers probe blocks.
void DrawShapes() {
  Debug::SetColor(1, 0, 0, 1);
  for (int i = 0; i < 16; ++i) {
    const float y = 0.9f + 0.0125f * static_cast<float>(i);
    Debug::DrawLine(Vector3(0.2f, y, z), Vector3(1.8f, y, z));
  }
  Debug::SetColor(0, 1, 0, 1);
  for (int i = 0; i < 12; ++i) {
    const float s = 1.0f + 0.0125f * static_cast<float>(i);
    Debug::DrawCube(Vector3(1, 0, z), Vector3(s, s, s), Vector3(0, 0, 0));
  }
  Debug::SetColor(0, 0, 1, 1);
  for (int i = 0; i < 7; ++i) Debug::DrawSphere(Vector3(1, -1, z), 0.3f + 0.0125f * static_cast<float>(i));
  // Colour returns to white every frame: the text is white without a call.
}

// DrawText places the text above the point (by half a canvas unit and the
// text's own offset): a point below camera A's view puts it in the upper right
// quarter of the small window through A, in the upper left through B.
void DrawText() { Debug::DrawText("HHHH", Vector3(1, -2.25f, z), 0.3f); }

// Probes of the three shapes at their places through A (prefix_a*) and through B (prefix_b*).
void ProbeShapes(const std::string& prefix) {
  for (const auto& [camera, shift] : {std::pair{"a", 0.0f}, std::pair{"b", -2.0f}}) {
    const std::string p = prefix + camera + "_";
    Probe(p + "line", Main(), Fx(1.0f + shift), Fy(0.99f));
    Probe(p + "cube", Main(), Fx(0.4625f + shift), Fy(0));
    Probe(p + "sphere", Main(), Fx(1.3375f + shift), Fy(-1));
  }
}

// The non-black pixels of each half of the window.
void CountHalves(const std::string& prefix) {
  Say(prefix + "left " + std::to_string(CountDiffering(Main(), 0, 0, 0.5f, 1, black, 40)));
  Say(prefix + "right " + std::to_string(CountDiffering(Main(), 0.5f, 0, 1, 1, black, 40)));
}

void TwoCameras() {
  MakeCamera(Vector4(0, 0, 0, 1), 0);
  sptr<Camera*> b = MakeCamera(Vector4(0, 0, 0, 1), 1);
  b->transform->SetPosition(2, 0, 0);
  Zel::mainCamera = cameras[0];
}

void ReleaseCameras() {
  Zel::mainCamera = sptr<Camera*>();
  cameras.clear();
}

// Frames 1-6 with A as the main camera, 7-12 with B, 13-18 without drawing
// calls; the probes run at the end of each phase. False after the last.
template <typename Draw, typename Report> bool Phases(int frame, Draw draw, Report report) {
  if (frame == settle + 1) Zel::mainCamera = cameras[1];
  if (frame <= 2 * settle) draw();
  if (frame == settle) report("a_main_");
  if (frame == 2 * settle) report("b_main_");
  if (frame == 3 * settle) report("none_");
  return frame < 3 * settle;
}

void Screenshot(const std::string& name) {
  if (const char* folder = std::getenv("ZEL_SCREENSHOTS")) {
    zel::test::harness::SaveScreenshot(Main(), std::string(folder) + "/" + name + ".png");
  }
}

std::unique_ptr<octree<int, 8>> tree;

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["shapes"] = {TwoCameras,
                 [](int frame) {
                   return Phases(frame, DrawShapes, [](const std::string& phase) {
                     ProbeShapes(phase);
                     Screenshot(phase + "shapes");
                   });
                 },
                 ReleaseCameras};
  s["text"] = {TwoCameras,
               [](int frame) {
                 return Phases(frame, DrawText, [](const std::string& phase) {
                   CountHalves(phase);
                   Screenshot(phase + "text");
                 });
               },
               ReleaseCameras};
  s["octree"] = {[] {
                   Zel::mainCamera = MakeCamera(Vector4(0, 0, 0, 1), 0);
                   tree = std::make_unique<octree<int, 8>>(Vector3(-1.2f, -1.2f, z - 1), Vector3(1.2f, 1.2f, z + 1), 10);
                   for (int i = 0; i < 40; ++i)
                     tree->Insert(i, Vector3(-1.1f + 0.05f * static_cast<float>(i), 0.9f - 0.04f * static_cast<float>(i), z));
                 },
                 [](int frame) {
                   tree->DebugDraw();
                   if (frame == settle) {
                     Say("octree_pixels " + std::to_string(CountDiffering(Main(), 0, 0, 1, 1, black, 40)));
                     Probe("octree_outside", Main(), 0.95f, 0.05f);
                     Screenshot("octree");
                   }
                   return frame < settle;
                 },
                 [] {
                   tree.reset();
                   ReleaseCameras();
                 }};
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
