// The UI pixel-test application: a layout built on the main camera's canvas
// and its elements fetched by name, a nine-slice button under an injected
// mouse, and the splash screen handing the frame loop back. With the
// environment variable ZEL_UI_SCREENSHOTS naming a folder, each scenario also
// saves its window there as PNG.
#include "Engine/core/Callbacks.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Time.h"
#include "Engine/debug/Splash.h"
#include "Engine/render/Material.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/UI.h"
#include "Engine/ui/UIEventListener.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/EngineHarness.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace zel;
using zel::test::harness::Probe;
using zel::test::harness::Say;
using zel::test::harness::Scenario;

constexpr int settle = 6;

sptr<Camera*> camera;
std::unique_ptr<UI> layout;
std::vector<sptr<Object2D*>> objects;

Window* Main() { return vkContext.mainWindow; }

void Screenshot(const std::string& name) {
  if (const char* folder = std::getenv("ZEL_UI_SCREENSHOTS"))
    test::harness::SaveScreenshot(Main(), std::string(folder) + "/" + name + ".png");
}

void MakeCamera() {
  camera = Camera::Create(320, 240, 0);
  camera->clearColor = {0.25f, 0.5f, 0.75f, 1};
  camera->SetRenderTargetWindow(0);
  Zel::mainCamera = camera;
}

// Window units from the top-left corner, for a point at fractions of the window.
void MoveMouse(float fx, float fy) {
  const Vector2 size = Zel::GetWindowSize(0);
  Input::Inject::CursorPosition(fx * size.x, fy * size.y);
}

void Release() {
  Say("shutdown hook");
  Input::Inject::Clear();
  objects.clear();
  layout.reset();
  camera = nullptr;
}

const char* layoutText = R"(
[panel: logo]{
  image: .engine/Splash Screen/zel.png
  imageFilter: point
  scale: 0.3, 0.3
  [text: caption]{
    text: Hello, world
    lpos: 0, -0.6
    lscale: 0.15, 0.15
    halign: center
  }
}
[text: corner]{
  anchor: Top_Left
  pos: 0.01, -0.01
  scale: 0.05, 0.05
  text: UI
}
)";

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["layout"] = {[] {
                   MakeCamera();
                   layout = std::make_unique<UI>();
                   layout->LoadFromString(layoutText, sptr<Canvas*>());
                   for (const char* name : {"logo", "caption", "corner", "missing"}) {
                     sptr<Object2D*> element = layout->GetElement(name);
                     Say(std::string("element ") + name + (element != nullptr ? " found " + std::string(element->GetName())
                                                                               : " absent"));
                   }
                   sptr<Object2D*> caption = layout->GetElement("caption");
                   sptr<Object2D*> logo = layout->GetElement("logo");
                   if (caption != nullptr && logo != nullptr)
                     Say(std::string("caption parent ") +
                         (caption->transform2D.GetParent() == &logo->transform2D ? "logo" : "other"));
                 },
                 [](int frame) {
                   if (frame < settle) return true;
                   Screenshot("layout");
                   Probe("background", Main(), 0.05f, 0.95f);
                   for (int i = 0; i <= 10; ++i) Probe("row" + std::to_string(i), Main(), i / 10.0f, 0.5f);
                   return false;
                 }};
  s["button"] = {[] {
                   MakeCamera();
                   Zel::BindCanvas(camera->GetCanvas());
                   sptr<Object2D*> object = Object2D::Create("button");
                   // The canvas of a 320 x 240 camera is 0.59 x 0.44 units.
                   object->transform2D.SetScale2D(0.3f, 0.15f);
                   object->transform2D.aspect = 2;
                   object->AddComponent<ui::Button>();
                   objects.push_back(object);
                   MoveMouse(0.02f, 0.02f);
                 },
                 [](int frame) {
                   // The hover fades in within a tenth of a second of application time.
                   static double moved = 0;
                   if (frame == settle) {
                     Screenshot("button_idle");
                     Probe("idle", Main(), 0.5f, 0.5f);
                     MoveMouse(0.5f, 0.5f);
                     moved = GetApplicationTime();
                   }
                   static int hovered = 0;
                   if (hovered == 0 && frame > settle && GetApplicationTime() > moved + 0.3) {
                     hovered = frame;
                     Screenshot("button_hover");
                     Probe("hover", Main(), 0.5f, 0.5f);
                     Input::Inject::MouseButtonState(0, true);
                   }
                   if (hovered != 0 && frame == hovered + 3) {
                     const Vector2 offset = objects[0]->GetRenderer(0)->GetMaterial()->GetPushConstantVec2("posOffset");
                     Say("held offset " + std::to_string(offset.x) + " " + std::to_string(offset.y));
                     Input::Inject::MouseButtonState(0, false);
                   }
                   if (hovered != 0 && frame == hovered + 6) {
                     const Vector2 offset = objects[0]->GetRenderer(0)->GetMaterial()->GetPushConstantVec2("posOffset");
                     Say("released offset " + std::to_string(offset.x) + " " + std::to_string(offset.y));
                     return false;
                   }
                   return true;
                 }};
  // A panel with a listener under the injected mouse: over it, press, release, off it.
  s["listener"] = {[] {
                     MakeCamera();
                     Zel::BindCanvas(camera->GetCanvas());
                     sptr<Object2D*> panel = Object2D::CreateSprite(sptr<Material*>());
                     panel->transform2D.SetScale2D(0.2f, 0.2f);
                     sptr<UIEventListener*> listener = panel->AddComponent<UIEventListener>();
                     listener->onHoverEnter = [] { Say("event hoverEnter"); };
                     listener->onHoverExit = [] { Say("event hoverExit"); };
                     listener->onMouseDownInside = [] { Say("event downInside"); };
                     listener->onMouseUpInside = [] { Say("event upInside"); };
                     listener->onClick = [] { Say("event click"); };
                     listener->onMouseDownOutside = [] { Say("event downOutside"); };
                     objects.push_back(panel);
                     MoveMouse(0.02f, 0.02f);
                   },
                   [](int frame) {
                     if (frame == 4) MoveMouse(0.5f, 0.5f);
                     if (frame == 6) Input::Inject::MouseButtonState(0, true);
                     if (frame == 8) Input::Inject::MouseButtonState(0, false);
                     if (frame == 10) MoveMouse(0.95f, 0.95f);
                     return frame < 12;
                   }};
  // The splash of the configured style runs before the first frame; the
  // probes during it come from a per-frame callback.
  s["splash"] = {[] {
                   Say("first frame time " + std::to_string(GetApplicationTime()));
                   Say(std::string("main camera ") + (Zel::mainCamera == nullptr ? "empty" : "set"));
                   Say(std::string("splash running ") + (callbacks::splashScreenRunning ? "yes" : "no"));
                   FrameCallbackList.clear();
                   MakeCamera();
                 },
                 [](int frame) {
                   if (frame == 1) Say("frame 1 time " + std::to_string(GetApplicationTime()));
                   return frame < 3;
                 },
                 nullptr, 600, [] {
                   Say("before splash");
                   FrameCallbackList.push_back({[](void*) {
                                                  static int stage = 0;
                                                  const double t = GetApplicationTime();
                                                  if (stage == 0 && t > 1.0) {
                                                    ++stage;
                                                    Say(std::string("splash state ") +
                                                        (splashState != nullptr ? "set" : "empty"));
                                                    Screenshot("splash");
                                                    Probe("splashCorner", Main(), 0.05f, 0.95f);
                                                    Probe("splashMiddle", Main(), 0.5f, 0.5f);
                                                  }
                                                  if (stage == 1 && t > 5.2) {
                                                    ++stage;
                                                    Probe("fadedCorner", Main(), 0.05f, 0.95f);
                                                  }
                                                },
                                                nullptr});
                 }};
  // Closing the main window during the splash ends the process without the application's shutdown hook.
  s["splashclose"] = s["splash"];
  s["splashclose"].beforeSplash = [] {
    FrameCallbackList.push_back({[](void*) {
                                   if (GetApplicationTime() > 0.5) Input::Inject::CloseEvent(0);
                                 },
                                 nullptr});
  };
  for (auto& entry : s)
    entry.second.teardown = Release;
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
