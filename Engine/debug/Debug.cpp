// Start-up and shutdown of the debug module, the frames-per-second counter and
// the tracked-value overlay (see Debug.h).
#include "Engine/debug/Debug.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/FontLoader.h"
#include "Engine/core/Config.h"
#include "Engine/core/Stopwatch.h"
#include "Engine/core/Time.h"
#include "Engine/debug/DebugDraw.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform2D.h"

#include <limits>

namespace zel::Debug {

namespace msg = messages::debug;

Scene* DebugScene = nullptr;
sptr<Camera*> debugCamera;
sptr<Font*> debugFont;
sptr<Canvas*> debugCanvas;
sptr<Object2D*> overlayObject;
bool overlayVisible = true;

namespace {
int fpsFrames = 0;
float fpsElapsed = 0;
float fps = 0;
float fpsInterval = 1.0f;
} // namespace

void UpdateFpsCounter() {
  fpsFrames += 1;
  fpsElapsed = static_cast<float>(static_cast<double>(fpsElapsed) + GetDeltaTime());
  if (fpsElapsed >= fpsInterval) {
    fps = static_cast<float>(fpsFrames) / fpsInterval;
    fpsFrames = 0;
    fpsElapsed = 0;
  }
}

float GetFPS() { return fps; }
void SetFpsInterval(float seconds) { fpsInterval = seconds; }

void SetOverlayVisible(bool enabled) {
  if (debugCanvas != nullptr) debugCanvas->SetEnabled(enabled);
}

std::string OverlayText() {
  std::string text = msg::overlayColourTag;
  for (size_t i = 0; i < trackedValues.size(); ++i) {
    TrackedValue& entry = trackedValues[i];
    text += "[" + std::to_string(i);
    if (!entry.name.empty()) text += " : " + entry.name;
    text += "] " + FormatTrackedValue(entry) + "\n";
  }
  return text;
}

void UpdateOverlay() {
  UpdateFpsCounter();
  if (debugCanvas == nullptr) return;
  if (trackedValues.empty() || !overlayVisible) {
    debugCanvas->SetEnabled(false);
    return;
  }
  if (!debugCanvas->IsEnabled()) debugCanvas->SetEnabled(true);
  if (overlayObject == nullptr) return;
  sptr<FontRenderer*> renderer = overlayObject->GetComponent<FontRenderer>(0);
  if (renderer == nullptr) return;
  renderer->text = OverlayText();
  renderer->UpdateMesh();
}

} // namespace zel::Debug

void Debug_Init() {
  using namespace zel;
  using namespace zel::Debug;
  warningsEnabled = Config::GetInt("silenceWarnings", 0, 1, 0) == 0;
  errorsEnabled = Config::GetInt("silenceErrors", 0, 1, 0) == 0;

  Scene* previousScene = Zel::GetBoundScene();
  DebugScene = new Scene(msg::debugSceneName);
  Zel::BindScene(DebugScene);

  debugCamera = Camera::Create(1920, 1080, 0);
  debugCamera->passOrder = 3; // the canvas pass alone
  debugCamera->SetRenderTargetWindow(0);
  debugCamera->renderOrder = std::numeric_limits<float>::max();
  debugCamera->clearColor = Vector4{0, 0, 0, 0};
  debugCamera->SetRenderLayers(debugRenderLayer);

  Zel::BindCanvas(debugCamera->GetCanvas());
  debugCanvas = Canvas::Create(1, 1920, 1080);
  Zel::BindCanvas(debugCanvas);
  debugCanvas->name = msg::debugCanvasName;
  debugCanvas->transform.SetPositionZ(4000);

  overlayObject = Object2D::Create("unnamed object");
  Transform2D& t = overlayObject->transform2D;
  t.SetAnchorType(AnchorType::TopLeft);
  t.SetAxisFlags(false, false);
  t.SetAnchorFunction(AnchorTopLeft);
  t.SetScaleFunction(ScaleModeFixed);
  t.SetScale2D(0.06f, 0.06f);
  t.SetOrigin2D(-1, 1);
  t.SetPosition2D(0.015f, -0.04f, 200);
  sptr<FontRenderer*> text = overlayObject->AddComponent<FontRenderer>();
  overlayObject->renderLayers = debugRenderLayer;

  debugFont = Resources::Load_Font(defaultFontPath);
  SetDefaultFont(debugFont);
  text->SetFont(debugFont);

  Zel::BindDefaultCanvas(0);
  debugCanvas->SetEnabled(false);
  if (StopwatchRegistry.capacity() < 2) StopwatchRegistry.reserve(2);
  Zel::BindScene(previousScene);
  InstallDrawing();
}

void Debug_Shutdown() {
  using namespace zel::Debug;
  UninstallDrawing();
  debugCamera.Delete();
  debugFont.Delete();
  zel::SetDefaultFont(zel::sptr<zel::Font*>());
  debugCanvas.Delete();
  overlayObject.Delete();
  for (TrackedValue& entry : trackedValues) entry.FreeValue();
  // The scene went with every other scene before the module shutdowns.
  DebugScene = nullptr;
}
