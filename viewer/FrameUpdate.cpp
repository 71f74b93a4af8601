// The viewer's frame step, rain::Rain::Update: the viewer's keys, the room
// camera sized to the window, the hot-reload check, panning and the screen
// switch at the window edges, the tile under the pointer, the pointer's
// splashes in the water, the shortcut icons' pulses, the statistics on the
// overlay and the UI scale. The arithmetic lives in ViewControl.cpp.
//
// Main thread only.
#include "Engine/engine/Input.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Time.h"
#include "Engine/debug/Debug.h"
#include "Engine/render/BlitChain.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/Material.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/Window.h"
#include "rwfiles/Room.h"
#include "viewer/Rain.h"
#include "viewer/ViewControl.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rain {

namespace {

// Engine key codes and mouse buttons.
constexpr zel::Key keyH = 7;
constexpr zel::Key keyF1 = 59;
constexpr zel::Key keyF2 = 60;
constexpr zel::Key keyF3 = 61;
constexpr zel::Key keyF11 = 69;
constexpr zel::Key keyF12 = 70;
constexpr int8_t rightButton = 1;
constexpr int8_t middleButton = 2;

constexpr uint64_t uiLayer = 4;
constexpr float viewDepth = 1000;
// Seconds between the records of a path pulse started by the pointer.
constexpr float hoverPulseStep = 0.02f;
// Byte thresholds of the overlay's kb, mb and gb.
constexpr uint64_t kbFrom = 10000;
constexpr uint64_t mbFrom = 10000000;
constexpr uint64_t gbFrom = 10000000000;
// Water columns across one screen image (two per tile).
constexpr float waterColumnsPerScreen = 140;
constexpr int solidFlag = 0x001;

void SetCameraXY(zel::Camera& camera, float x, float y) {
  camera.SetLocalPosition(x, y, camera.GetPosition().z);
}

void TrackStatistics() {
  using zel::Debug::TrackValue;
  const zel::RenderStats* stats = zel::GetRenderStats();
  TrackValue(static_cast<int>(stats->drawCalls), "draw calls");
  TrackValue(static_cast<int>(stats->vertices), "vertices");
  TrackValue(stats->renderTime, "Render Time (ms)");
  TrackValue(static_cast<int>(zel::Debug::GetFPS()), "FPS");
  TrackValue(zel::FormatBytes(zel::Graphics::GetVramAllocated(), kbFrom, mbFrom, gbFrom), "vram (Allocated)");
  TrackValue(zel::FormatBytes(zel::Graphics::GetVramInUse(), kbFrom, mbFrom, gbFrom), "vram (in use)");
}

} // namespace

void Rain::Update() {
  if (zel::Input::KeyPressed(keyH) && uiCanvas.Get()) uiCanvas->SetEnabled(!uiCanvas->IsEnabled());
  UpdateViewport();
  fadePanel.Update();
  if (room.Get()) CheckHotReload();

  // Both cameras show 38.4 tiles of height; the width follows the room camera's aspect.
  const float width = ViewWidthTiles(roomCamera->GetResolution());
  roomCamera->SetOrthographicSize(width, viewTilesY, viewDepth);
  uiCamera->SetOrthographicSize(width, viewTilesY, viewDepth);
  if (showGrid) DrawGrid();

  if (zel::Input::KeyPressed(keyF11)) {
    if (zel::Window* window = Zel::GetWindow(0)) zel::Graphics::SetFullscreen(!window->fullscreen, 0);
  }
  if (zel::Input::KeyPressed(keyF12)) {
    showStats = !showStats;
    if (!showStats) zel::Debug::ClearTrackedValues();
  }
  if (zel::Input::KeyPressed(keyF1)) {
    showFeatureIcons = !showFeatureIcons;
    ApplyIconVisibility();
  }
  if (zel::Input::KeyPressed(keyF2)) {
    showGeometryIcons = !showGeometryIcons;
    ApplyIconVisibility();
  }
  if (zel::Input::KeyPressed(keyF3)) showGrid = !showGrid;
  if (showStats) TrackStatistics();

  UpdatePointer();

  // The neuron toggle hands the pointer to the room shader; otherwise it sits far outside the image.
  if (zel::sptr<zel::Material*> material = RoomMaterial(); material.Get()) {
    const zel::Vector2 uv = TileToScreenUV(pointerTile.x, pointerTile.y, false);
    material->SetPushConstant("mousePos", neuronToggle ? zel::Vector2(uv.x, 1 - uv.y) : zel::Vector2(0, -999999));
  }

  if (room.Get()) {
    PulseFeatureIcons();
    UpdateWaterInteraction();
  }
  const float dt = static_cast<float>(zel::GetDeltaTime());
  for (RoomIcon& icon : icons) icon.Tick(dt, pathColour);

  // A wave starts once each time the pointer enters a path's start tile.
  for (RoomIcon* entrance : shortcutEntrances) {
    const bool over = std::abs(static_cast<float>(entrance->x) - pointerTile.x) < 0.5f &&
                      std::abs(static_cast<float>(entrance->y) - pointerTile.y) < 0.5f;
    if (over && !entrance->flag) SendPathPulse(entrance->index, hoverPulseStep);
    entrance->flag = over;
  }

  if (zel::Input::KeyHeld(zel::Keys::LeftControl))
    uiScale = ScrolledUiScale(uiScale, static_cast<double>(zel::Input::GetMouseScroll()));
  // The engine keeps the scale as a reference height, which does not give the float back exactly.
  const float applied = AppliedUiScale(uiScale, Zel::GetWindowSize(0).y);
  const float engineScale = zel::uiReferenceHeight / zel::uiBaseReferenceHeight;
  if (applied > 0 && std::abs(applied - engineScale) > 1e-5f * applied) Zel::SetUIScale(applied);
}

void Rain::PrepareDraws() {
  if (!roomCamera.Get()) return;
  RoomColouring::Frame frame;
  const zel::sptr<zel::Material*> material = RoomMaterial();
  frame.material = material.Get();
  frame.water = water.Get() ? &water->GetBlock() : nullptr;
  frame.neuronLight = neuronToggle;
  if (const zel::Window* window = Zel::GetWindow(0)) {
    frame.windowSize = zel::Vector2(static_cast<float>(window->extent.width), static_cast<float>(window->extent.height));
    frame.minimised = window->minimised;
    frame.windowTakesCopies = window->imagesTakeCopies;
    // Through the filter the room camera renders into the blit target, not the window.
    frame.direct = !filterToggle && roomCamera->GetResolution() == frame.windowSize;
  }
  roomColouring.Update(frame);
  // While the plane's image is the backdrop of the whole window, what lies
  // behind the plane (the path sprites) is hidden by being left out.
  std::optional<zel::Vector3> coverAt;
  if (roomColouring.CoversWindow() && roomPlane.Get()) coverAt = roomPlane->transform->GetPosition();
  if (uiCamera.Get()) iconBatch.Update(iconSprites, *uiCamera, *roomCamera, coverAt);
}

void Rain::UpdateViewport() {
  zel::Window* window = Zel::GetWindow(0);
  if (!window || !roomCamera.Get()) return;
  if (zel::BlitChain* chain = zel::FindBlitChain(roomCamera.Get()); chain && chain->Count() > 0)
    chain->Get(0).enabled = filterToggle;
  const zel::Vector2 target = ViewportTarget(window->size, filterToggle);
  if (target.x <= 0 || target.y <= 0) return;
  const zel::Vector2 resolution = roomCamera->GetResolution();
  if (resolution.x != target.x || resolution.y != target.y) roomCamera->SetResolution(target.x, target.y);
}

void Rain::UpdatePointer() {
  const zel::Vector2 pointer = zel::Input::GetMousePosition();
  panning = zel::Input::MouseButtonHeld(rightButton) || zel::Input::MouseButtonHeld(middleButton);
  if (panCursor.Get()) panCursor->renderLayers = panning ? uiLayer : 0;

  const bool panningRoom = panning && room.Get();
  const ScreenLinks noLinks;
  const ScreenLinks& links = screenIndex >= 0 && static_cast<size_t>(screenIndex) < screenLinks.size()
                                 ? screenLinks[static_cast<size_t>(screenIndex)]
                                 : noLinks;
  const zel::Vector2 peek = panningRoom ? PeekOffset(pointer, links) : zel::Vector2(0, 0);
  SetCameraXY(*roomCamera, homeCameraPos.x + peek.x, homeCameraPos.y + peek.y);
  SetCameraXY(*uiCamera, homeCameraPos.x + peek.x, homeCameraPos.y + peek.y);

  const EdgeSwitch edge = SwitchAtEdges(pointer, screenSwitchLatch, panningRoom, screenIndex, screenLinks);
  screenSwitchLatch = edge.latch;
  if (edge.show) ShowScreen(*edge.show);

  pointerTile = GetPointerTile();
  if (panCursor.Get()) {
    const zel::Vector3 at = panCursor->transform->GetPosition();
    panCursor->SetPosition(pointerTile.x, -pointerTile.y, at.z);
  }

  if (room.Get()) {
    const nuv::RoomGeometry& geometry = room->geometry;
    const zel::Vector2Int tile = TileUnder(pointerTile, geometry.width, geometry.height);
    const nuv::Tile* under = GetTile(*room, tile.x, tile.y);
    tileFlagsUnderPointer = under ? under->GetFlags() : 0;
  }

  if (showStats) {
    zel::Debug::TrackValue(TileToScreenUV(pointerTile.x, pointerTile.y, false), "quad");
    zel::Debug::TrackValue(pointerTile, "world Pos");
  }
}

zel::Vector2 Rain::GetPointerTile() const {
  const zel::Vector3 camera = roomCamera->GetPosition();
  return PointerTile(zel::Input::GetMousePosition(), zel::Vector2(camera.x, camera.y),
                     zel::Vector2(roomCamera->orthoWidth, roomCamera->orthoHeight));
}

void Rain::PulseFeatureIcons() {
  // Alpha breathes between 0.2 and 0.8 with a period of pi seconds.
  const double t = zel::GetApplicationTime();
  const float alpha = static_cast<float>((1 + std::sin(2 * t)) * 0.5 * 0.6 + 0.2);
  for (const zel::sptr<Sprite*>& sprite : iconSprites) {
    if (!sprite.Get() || !sprite->isFeatureIcon || !sprite->object.Get() || sprite->object->GetRendererCount() == 0)
      continue;
    zel::sptr<zel::Material*> material = sprite->object->GetRenderer(0)->GetMaterial();
    if (material.Get()) material->SetPushConstantColor("color", zel::Vector4(1, 1, 1, alpha));
  }
}

void Rain::UpdateWaterInteraction() {
  waterStepTime += static_cast<float>(zel::GetDeltaTime());
  while (waterStepTime >= waterStep) {
    waterPointerDelta = waterPrevPointer - pointerTile;
    waterPrevPointer = pointerTile;
    // The water's columns run across the room from screen 0; its level belongs to the shown screen.
    const zel::Vector2 uv(TileToScreenUV(pointerTile.x, pointerTile.y, true).x,
                          TileToScreenUV(pointerTile.x, pointerTile.y, false).y);
    const bool under = water.Get() && water->IsBelowSurface(uv);
    const bool solid = (tileFlagsUnderPointer & solidFlag) != 0;
    if (showStats) zel::Debug::TrackValue(tileFlagsUnderPointer, "tile flags");
    if (water.Get() && !solid && !pointerInSolid) {
      const int column = static_cast<int>(waterColumnsPerScreen * uv.x);
      if (under != pointerUnderWater) {
        // Crossing the surface pushes the three columns under the pointer.
        const float s = std::clamp(0.5f * waterPointerDelta.y, -5.5f, 5.5f);
        water->AddImpulse(column - 1, 0.7f * s);
        water->AddImpulse(column, 1.2f * s);
        water->AddImpulse(column + 1, 0.7f * s);
      }
      if (water->IsNearSurface(uv, 0.06f, 0)) {
        // Moving along the surface raises the water ahead and lowers it behind.
        const float s = std::clamp(0.5f * waterPointerDelta.x, -0.2f, 0.2f);
        water->AddImpulse(column - 1, 0.7f * std::abs(s) * (s > 0 ? 0.8f : -0.8f));
        water->AddImpulse(column + 1, 0.7f * std::abs(s) * (s < 0 ? 0.8f : -0.8f));
      }
    }
    pointerUnderWater = under;
    pointerInSolid = solid;
    if (water.Get()) water->Update();
    waterStepTime -= waterStep;
  }
}

void Rain::SendPathPulse(int start, float step) {
  const std::vector<int> order = PulseOrder(icons, start);
  for (size_t k = 0; k < order.size(); ++k) {
    RoomIcon& icon = icons[static_cast<size_t>(order[k])];
    // The hovered start flashes at once; a timer of 0 would never run out.
    if (k == 0) icon.Flash(pathColour);
    else icon.StartTimer(static_cast<float>(k) * step);
  }
}

} // namespace rain
