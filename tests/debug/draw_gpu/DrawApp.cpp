// The debug-drawing pixel-test application. Two orthographic cameras of the
// harness (HarnessScene.h) draw into the main window: camera A (clears to
// black) and camera B (drawn after it, no clear), which stands 2 units to the
// right, so a shape at world x appears 2 units further left through B. The
// shapes sit in the right half of A's view; whichever camera is the main
// camera shows them, the other must not. Further scenarios: the console's
// debug views over a small scene, and the unimplemented point marker.
#include "Engine/core/Log.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/DebugDraw.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"
#include "Engine/core/Octree.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "tests/support/HarnessApp.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zel::test::harness::app;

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
    SaveScreenshot(Main(), std::string(folder) + "/" + name + ".png");
  }
}

std::unique_ptr<octree<int, 8>> tree;

// The debug views' scene through camera A: a grey quad turned by 45 degrees
// in the upper left quarter (its world bounds are the square around the
// diamond), a blue point light of range 0.5 in the upper right quarter, and a
// cluster of empty objects in the lower half, which splits the scene's
// spatial transform map into small leaves.
struct ViewScene {
  sptr<Mesh*> quad;
  sptr<Material*> grey;
  std::vector<sptr<Object3D*>> objects;
  sptr<Light*> light;
};
std::unique_ptr<ViewScene> views;

void MakeViewScene() {
  Zel::mainCamera = MakeCamera(Vector4(0, 0, 0, 1), 0);
  views = std::make_unique<ViewScene>();
  const Vertex vertices[4] = {{{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
                              {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},
                              {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
                              {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}}};
  const unsigned indices[6] = {3, 1, 0, 2, 1, 3};
  views->quad = sptr<Mesh*>(new Mesh());
  views->quad->SetVertices(vertices, 4);
  views->quad->SetIndices(indices, 6);
  views->quad->Apply(true);
  views->grey = sptr<Material*>(new Material(GetPipeline("unlit color")));
  views->grey->SetPushConstantColor("color", Vector4(0.3f, 0.3f, 0.3f, 1));
  sptr<Object3D*> diamond = Object3D::Create(-1, 0.75f, z, "diamond");
  diamond->transform->SetRotation(0, 0, 45);
  sptr<Renderer3D*> renderer = diamond->AddComponent<Renderer3D>();
  renderer->SetMesh(views->quad);
  renderer->SetMaterial(views->grey);
  views->objects.push_back(diamond);
  views->light = Light::Create(0, 0.5f, 1);
  views->light->SetColor(0, 0, 1, 1);
  views->light->SetPosition(1, 0.75f, z);
  for (int i = 0; i < 40; ++i)
    views->objects.push_back(
        Object3D::Create(-0.5f + 0.025f * static_cast<float>(i), -0.75f - 0.01f * static_cast<float>(i % 5), z, "dot"));
}

// Pixels of each kind in the whole window: any drawing (not black), the
// quad's grey, the mesh bounds' orange (1, 0.34, 0.14) and the light's blue
// (0, 0, 1) as the sRGB window shows them, and the octree's leaf colours
// (red and green by depth, no blue).
void CountKinds(const std::string& phase) {
  const auto count = [&](const char* kind, const std::function<bool(const Rgb&)>& accept) {
    Say(phase + " " + kind + " " + std::to_string(CountPixels(Main(), 0, 0, 1, 1, accept)));
  };
  Say(phase + " drawn " + std::to_string(CountDiffering(Main(), 0, 0, 1, 1, black, 40)));
  count("grey", [](const Rgb& p) { return Within(p, {77, 77, 77}, 12); });
  count("orange", [](const Rgb& p) { return Within(p, {255, 158, 105}, 12); });
  count("blue", [](const Rgb& p) { return Within(p, {0, 0, 255}, 12); });
  count("leaves", [](const Rgb& p) { return p.b < 10 && std::max(p.r, p.g) > 200; });
  Screenshot("views_" + phase);
}

// Each view is switched on through the console, shown for a settled stretch
// and switched off again; the pixels are counted before, during each and after.
bool ViewFrames(int frame) {
  static const char* commands[] = {"showMeshBounds", "showLightBounds", "showOctreeTransform"};
  static const char* phases[] = {"mesh", "light", "octree"};
  const int phase = frame / settle - 1; // 0, 1, 2 while a view is on
  if (frame % settle != 0) return true;
  if (frame == settle) CountKinds("before");
  if (phase >= 1 && phase <= 3) {
    CountKinds(phases[phase - 1]);
    CommandConsole::Execute(std::string(commands[phase - 1]) + " off");
  }
  if (phase >= 0 && phase <= 2) CommandConsole::Execute(std::string(commands[phase]) + " on");
  if (phase == 4) CountKinds("after");
  return phase < 4;
}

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
  s["views"] = {MakeViewScene, ViewFrames, [] {
                  views.reset();
                  ReleaseCameras();
                }};
  s["point"] = {nullptr, [](int) {
                  Say(std::string("record before ") + (Debug::drawing != nullptr ? "yes" : "no"));
                  try {
                    Debug::DrawPoint(Vector3(0, 0, z));
                  } catch (const FatalErrorException& e) {
                    Say(std::string("fatal ") + e.what());
                  }
                  Say(std::string("record after ") + (Debug::drawing != nullptr ? "yes" : "no"));
                  return false;
                }};
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
