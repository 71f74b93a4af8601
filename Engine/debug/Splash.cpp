// The splash screen (see Splash.h).
#include "Engine/debug/Splash.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/ImageLoaders.h"
#include "Engine/core/Callbacks.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/debug/Messages.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/Window.h"

#include <algorithm>
#include <optional>

SplashState* splashState = nullptr;

namespace {

using namespace zel;
namespace msg = messages::debug;

// What the running splash replaced: the bound scene and the application's frame callback.
Scene* rememberedScene = nullptr;
callbacks::Void applicationFrameUpdate = nullptr;

struct SplashStyle {
  const char* logo;
  Vector4 background;
  int thickness;
  std::optional<Vector4> outline; // not set for style 2
};

SplashStyle StyleOf(uint8_t style) {
  switch (style) {
  case 1: return {msg::splashLogoSnow, {0.2f, 0.2f, 0.25f, 1}, 0, Vector4(0, 0, 0, 0)};
  case 2: return {msg::splashLogo, {0.36078432f, 0.11764706f, 0.12156863f, 1}, 0, std::nullopt};
  case 4: return {msg::splashLogoSnow, {0.078431375f, 0.078431375f, 0.078431375f, 1}, 4, Vector4(0.8f, 0.8f, 1, 1)};
  default: return {msg::splashLogo, {0, 0, 0, 1}, 4, Vector4(1, 1, 1, 1)};
  }
}

Pipeline* OutlinePipeline() {
  if (!IsPipelineNameFree(msg::splashPipeline)) return GetPipeline(msg::splashPipeline);
  PipelineSettings settings;
  settings.alphaBlend = true;
  settings.depthTest = true;
  settings.depthWrite = false;
  return AddPipeline(msg::splashPipeline, msg::splashPipeline, &settings);
}

// The logo, the fade overlay and the build line on the bound canvas; returns the overlay's material.
sptr<Material*> BuildSplash(const SplashStyle& style, sptr<Camera*>& camera) {
  sptr<Material*> logoMaterial(new Material(OutlinePipeline()));
  sptr<Texture*> texture = Resources::Load_Texture(style.logo, 0);
  if (texture != nullptr) {
    sptr<Object2D*> logo = Object2D::CreateSprite(logoMaterial);
    Transform2D& t = logo->transform2D;
    t.SetOrigin2D(0, 0);
    t.SetScaleFunction(ScaleModeFixed);
    t.SetAnchorFunction(AnchorMiddle);
    const float h = Zel::GetWindowSize(0).y;
    t.SetScale2D(h / 1080, h / 1080);
  } else {
    PrintError(std::string(msg::splashNoLogoPrefix) + style.logo + msg::splashNoLogoSuffix);
  }
  logoMaterial->SetPushConstant("thickness", style.thickness);
  if (style.outline) logoMaterial->SetPushConstantColor("color", *style.outline);
  camera->clearColor = style.background;
  if (texture != nullptr) {
    logoMaterial->SetTexture("mainTex", texture, true);
    logoMaterial->SetPushConstant("texDimensions",
                                  Vector2(static_cast<float>(texture->width), static_cast<float>(texture->height)));
  }

  sptr<Material*> overlayMaterial(new Material(GetPipeline(msg::splashOverlayPipeline)));
  sptr<Object2D*> overlay = Object2D::CreateSprite(overlayMaterial);
  overlay->transform2D.SetPosition2D(0, 0, 1);
  overlay->transform2D.SetScale2D(10, 10);
  overlay->transform2D.SetScaleFunction(ScaleModeStretchXY);
  overlay->transform2D.SetAnchorFunction(AnchorMiddle);
  overlayMaterial->SetPushConstantColor("color", Vector4(style.background.x, style.background.y, style.background.z, 0));

  sptr<Font*> font = GetDefaultFont();
  if (font != nullptr) {
    sptr<Object2D*> build = Object2D::Create(msg::splashBuildObject);
    Transform2D& t = build->transform2D;
    t.SetScaleFunction(ScaleModeFixed);
    t.SetAnchorFunction(AnchorBottomLeft);
    t.SetScale2D(0.05f, 0.05f);
    t.SetPosition2D(0, 0, 200);
    t.SetOrigin2D(-1.1f, -1.1f);
    sptr<FontRenderer*> text = build->AddComponent<FontRenderer>();
    text->SetFont(font);
    text->SetAlignment(0, 2);
    text->text = std::string(msg::splashBuildPrefix) + msg::buildPlatform + msg::buildVersion;
    text->UpdateMesh();
  }
  return overlayMaterial;
}
} // namespace

void SplashFrameUpdate() {
  if (splashState == nullptr) return;
  SplashState& s = *splashState;
  const float t = static_cast<float>(GetApplicationTime());
  if (t > s.holdTime) {
    s.fadeColor.w = std::clamp((t - s.holdTime) / s.fadeTime, 0.0f, 1.0f);
    if (s.fadeMaterial != nullptr) s.fadeMaterial->SetPushConstantColor("color", s.fadeColor);
  }
  if (t > s.holdTime + s.fadeTime + s.endDelay) s.done = true;
}

bool BeginSplashScreen(uint8_t style) {
  if (style == 0) return false;
  callbacks::splashScreenRunning = true;
  rememberedScene = Zel::GetBoundScene();
  Zel::BindScene(new Scene(msg::splashSceneName));

  // The handles made here go before the scene that owns their objects.
  {
    sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
    camera->SetRenderTargetWindow(0);
    Zel::mainCamera = camera;
    Zel::BindCanvas(camera->GetCanvas());
    splashState = new SplashState();
    splashState->fadeMaterial = BuildSplash(StyleOf(style), camera);
  }
  applicationFrameUpdate = callbacks::frameUpdate;
  callbacks::frameUpdate = SplashFrameUpdate;
  return true;
}

void EndSplashScreen() {
  delete splashState;
  splashState = nullptr;
  callbacks::frameUpdate = applicationFrameUpdate;
  deltaTime = 0;
  applicationTime = 0;
  shaderTime = 0;

  // The splash camera goes with its scene, and with it Zel::mainCamera and its canvas's objects.
  delete Zel::GetBoundScene();
  Zel::BindScene(rememberedScene);
  rememberedScene = nullptr;
  callbacks::splashScreenRunning = false;
}
