// The player, its camera control and its tile picking (see Player.h).
#include "samples/tiles/Player.h"

#include "Engine/assets/ImageLoaders.h"
#include "Engine/render/ModelLoader.h"
#include "Engine/assets/Texture.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Time.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Transform.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/Window.h"
#include "samples/tiles/Chunk.h"
#include "samples/tiles/PlayerView.h"
#include "samples/tiles/TileTypes.h"

#include <algorithm>
#include <cmath>

namespace jex {

namespace {

// Engine key codes of the keys the player reads.
constexpr zel::Key keyW = zel::Keys::W, keyS = 18, keyA = zel::Keys::A, keyD = 3, keyF11 = 69;
// Mouse button indices passed to zel::Input: 2 turns the camera while held, and a press of 0
// clicks the selection.
constexpr int8_t middleButton = 2, leftButton = 0;

// Callers reach the Renderer3D added here as renderers[0] to set its material and mesh and to push
// the frame constants.
zel::sptr<zel::Object3D*> MarkerObject() {
  zel::sptr<zel::Object3D*> object = zel::Object3D::Create("unnamed object");
  object->AddComponent<zel::Renderer3D>();
  return object;
}

// A marker material: white tint and texture on "mainTex"; framed ones also get the texture's size and 16 x 16 frames.
zel::sptr<zel::Material*> MarkerMaterial(zel::Pipeline* pipeline, const char* texturePath, bool framed) {
  zel::sptr<zel::Material*> material(new zel::Material(pipeline));
  material->SetPushConstantColor("color", zel::Vector4(1, 1, 1, 1));
  zel::sptr<zel::Texture*> texture = zel::Resources::Load_Texture(texturePath, zel::textureFilterNearest);
  material->SetTexture("mainTex", texture, true);
  if (framed) {
    // With no texture loaded, the size falls back to 1 x 1, so the frame constants still get a
    // value.
    material->SetPushConstant("texResX", texture != nullptr ? int(texture->width) : 1);
    material->SetPushConstant("texResY", texture != nullptr ? int(texture->height) : 1);
    // Frames are 16 x 16 texels; UpdatePointer picks one each frame through "frameX".
    material->SetPushConstant("frameWidth", 16);
    material->SetPushConstant("frameHeight", 16);
  }
  return material;
}

// An index past the end of the model's mesh list gives an empty pointer instead of reading out of
// range. For example, a model with two meshes gives an empty wall marker for index 2.
zel::sptr<zel::Mesh*> MeshOrEmpty(const std::vector<zel::sptr<zel::Mesh*>>& meshes, size_t index) {
  return index < meshes.size() ? meshes[index] : zel::sptr<zel::Mesh*>();
}

// Empty meshes arrive here for MarkShape::None; that is how UpdatePointer shows no mark.
void ShowMark(const zel::sptr<zel::Object3D*>& object, const zel::sptr<zel::Mesh*>& mesh) {
  object->renderers[0]->SetMesh(mesh);
}

} // namespace

// Sets the camera 3 units from the pivot along its local Z and pitches the pivot to -20.
// cameraEuler.x gets the same -20, so later drags and swings start from the pitch the pivot really
// has. Without a pivot, only cameraEuler is set.
Player::Player(zel::sptr<zel::Camera*> playerCamera) : camera(std::move(playerCamera)) {
  camera->SetLocalPositionZ(3);
  if (cameraPivot != nullptr) cameraPivot->SetRotation(zel::Quaternion::FromEuler(zel::Vector3(-20, 0, 0)));
  cameraEuler.x = -20;

  body = zel::Object3D::Create("plr");
  body->SetPositionZ(0);
  body->transform->SetOriginY(-0.5f);

  light = zel::Light::Create(1, 5, 1);
  light->SetFlag(0);
  // This is only a starting spot; Update moves the light beside the camera every frame.
  light->SetPosition(float(tile.x), 0, float(tile.y));
  light->SetRange(30);
  motion.height = 0.001f;

  zel::PipelineSettings spriteSettings;
  spriteSettings.alphaBlend = true;
  spriteSettings.cullMode = 0;
  // Registers the "entity" pipeline with the sprite settings. This constructor itself draws only
  // with the "player" pipeline.
  zel::AddPipeline(".engine/sprite", "entity", &spriteSettings);
  zel::Pipeline* playerPipeline = zel::AddPipeline("player", "player", &spriteSettings);

  zel::sptr<zel::Material*> material(new zel::Material(playerPipeline));
  zel::TextureSettings clamped;
  clamped.addressModeU = clamped.addressModeVW = 2;
  material->SetTexture("mainTex", zel::Resources::Load_Texture("plr.png", zel::textureFilterNearest, &clamped), true);
  zel::sptr<zel::Renderer3D*> renderer = body->AddComponent<zel::Renderer3D>();
  renderer->SetMesh(zel::Mesh::CreateQuad(true));
  renderer->SetMaterial(material);

  // The model's meshes are taken by index: 0 is the fade mark, 1 the floor mark and 2 the wall
  // mark.
  const std::vector<zel::sptr<zel::Mesh*>> marks = zel::Resources::Load_Model("tileHighlight.fbx");
  wallMarkerMesh = MeshOrEmpty(marks, 2);
  floorMarkerMesh = MeshOrEmpty(marks, 1);
  fadeMarkerMesh = MeshOrEmpty(marks, 0);

  zel::PipelineSettings markSettings;
  markSettings.alphaBlend = true;
  markSettings.depthWrite = false;
  zel::Pipeline* highlight = zel::AddPipeline("tileHighlight", "tileHighlight", &markSettings);
  selectMarker = MarkerObject();
  selectMarker->renderers[0]->SetMaterial(MarkerMaterial(highlight, "tile_select.png", true));
  hoverMarker = MarkerObject();
  // GetPipeline looks up the pipeline added just above, so the hover and select marks share it.
  hoverMarker->renderers[0]->SetMaterial(MarkerMaterial(zel::GetPipeline("tileHighlight"), "tile_highlight.png", true));
  // This is set only after the first two marks' pipeline was added, so it reaches only the fade
  // pipeline. That material is not framed and gets "cameraAngle" instead of "frameX".
  markSettings.cullMode = 0;
  selectFade = MarkerObject();
  selectFade->renderers[0]->SetMaterial(
      MarkerMaterial(zel::AddPipeline("tileHighlight_fade", "tileHighlightFade", &markSettings), "tile_select_fade.png",
                     false));
}

Player::~Player() {
  // Clears the global only when it names this object, so destroying any other Player leaves it
  // alone.
  if (jex::player == this) jex::player = nullptr;
}

// Order matters. The step uses last frame's yaw, because UpdateCamera runs after it.
// cameraBackward is set before Entity::Update, whose facing flip reads it. The pivot follows the
// eased motion.position rather than the tile, so the camera glides with each hop.
void Player::Update() {
  const int w = zel::Input::KeyPressed(keyW), s = zel::Input::KeyPressed(keyS);
  const int a = zel::Input::KeyPressed(keyA), d = zel::Input::KeyPressed(keyD);
  // StepForKeys' heading: 180 plus the camera's yaw.
  const zel::Vector2Int step = StepForKeys(180 + cameraEuler.y, w, s, a, d);
  playerChunk = WorldToChunk(tile.x, tile.y);
  const zel::Vector2Int target = tile + step;
  if (CanMoveTo(target.x, target.y)) {
    MoveTo(target.x, target.y);
    playerChunk = WorldToChunk(tile.x, tile.y);
  }
  UpdateCamera();
  // Built from yaw alone, so it stays level whatever the pitch.
  cameraBackward = -zel::Quaternion::FromEuler(zel::Vector3(0, cameraEuler.y, 0)).GetForward();
  Entity::Update();
  if (cameraPivot != nullptr) cameraPivot->SetPosition(zel::Vector3(motion.position.x, 0.5f, motion.position.y));
  // The sprite takes the camera's full angles, so the quad turns the same way as the camera.
  if (body != nullptr) body->SetRotation(zel::Quaternion::FromEuler(cameraEuler));
  // One unit right of and one unit above the camera, in the camera's own axes.
  light->SetPosition(camera->GetPosition() + camera->transform->GetRight() + camera->transform->GetUp());
}

// UpdateScene calls this after Update, so the grid is built around the tile reached this frame.
// UpdatePointer reads that grid afterwards.
void Player::HandleInput() { UpdateVisibility(visibility, viewRadius); }

void Player::UpdateVisibility(std::vector<float>& grid, int r) { UpdateViewGrid(tile, r, grid); }

// Moves pitch towards -90 at 360 degrees a second and yaw towards 0 at 900 degrees a second, never
// past the targets. Example with dt 0.02: yaw 30 goes to 12, then -6, which is snapped to 0, while
// pitch -20 goes to -27.2. Both values land exactly on -90 and 0, so the exact comparisons end the
// swing.
bool ResetStep(zel::Vector3& euler, double dt) {
  euler.x = float(std::max(double(euler.x) - 360 * dt, -90.0));
  if (euler.y < 0) {
    euler.y = float(double(euler.y) + 900 * dt);
    if (euler.y >= 0) euler.y = 0;
  } else if (euler.y > 0) {
    euler.y = float(double(euler.y) - 900 * dt);
    if (euler.y <= 0) euler.y = 0;
  }
  return !(euler.x == -90 && euler.y == 0);
}

// Mouse y raises the pitch and mouse x lowers the yaw. Example with sensitivity 0.5 and delta (10,
// 4): pitch -20 becomes -18 and yaw 0 becomes -5. A pitch of -90 left by a swing jumps to -80 on
// the first drag.
void DragStep(zel::Vector3& euler, const zel::Vector2& mouseDelta, float sensitivity) {
  euler.x += mouseDelta.y * sensitivity;
  euler.y -= mouseDelta.x * sensitivity;
  euler.x = std::clamp(euler.x, -80.0f, -8.0f);
  WrapEuler(euler);
}

// localZ is the positive distance, and each wheel unit moves 0.5 closer. localZ 3 with wheel 2
// gives -3 + 1 = -2, so 2. Wheel -40 gives -23, clamped to -20, so 20.
float ZoomedDistance(float localZ, float wheel) { return -std::clamp(-localZ + 0.5f * wheel, -20.0f, -1.0f); }

void Player::UpdateCamera() {
  if (zel::Input::KeyPressed(keyF11)) zel::Graphics::SetFullscreen(!zel::IsFullscreen(0), 0);
  // The swing continues frame by frame until ResetStep reports it done, or until a middle-button
  // drag cancels it.
  if (zel::Input::KeyPressed(zel::Keys::RightAlt)) resettingCamera = true;
  if (resettingCamera) {
    resettingCamera = ResetStep(cameraEuler, zel::GetDeltaTime());
    WrapEuler(cameraEuler);
    if (cameraPivot != nullptr) cameraPivot->SetRotation(zel::Quaternion::FromEuler(cameraEuler));
  }
  if (zel::Input::MouseButtonHeld(middleButton)) {
    // The cursor is hidden only while the button is held and is shown again on every other frame.
    zel::Input::DisableCursor();
    resettingCamera = false;
    DragStep(cameraEuler, zel::Input::GetMouseDelta(), mouseSensitivity);
    if (cameraPivot != nullptr) cameraPivot->SetRotation(zel::Quaternion::FromEuler(cameraEuler));
  } else {
    zel::Input::EnableCursor();
  }
  const zel::Vector3 local = camera->transform->GetLocalPosition();
  camera->SetLocalPositionZ(ZoomedDistance(local.z, zel::Input::GetMouseScroll()));
}

zel::Vector2Int TileOfHit(const zel::RaycastHit& h) {
  // Half a tile into the box along the face's normal, then the tile whose
  // square holds that point: a side face lies on the border of two tiles, and
  // rounding the face's own coordinate would name the outer one for the west
  // and north faces.
  const float x = h.point.x - 0.5f * h.normal.x, z = h.point.z - 0.5f * h.normal.z;
  // Tile centres lie on integers and each square spans ±0.5. floor(x + 0.5) keeps negative
  // coordinates right: z of -1.7 gives floor(-1.2) = -2, where int() would give -1. Example: a hit
  // on the west face of the wall at x 5 has point 4.5 and normal -1, so x becomes 5, giving tile
  // 5.
  return {int(std::floor(x + 0.5f)), int(std::floor(z + 0.5f))};
}

// Walks the hits in the given order, passing every hit no farther than the sprite, and stops at
// the last hit. Distances 2, 5 and 9 with a sprite at 4 give index 1. A single hit gives 0.
size_t PickHit(const std::vector<zel::RaycastHit>& hits, float spriteDistance) {
  size_t i = 0;
  if (hits.size() >= 2)
    while (i < hits.size() - 1 && hits[i].distance <= spriteDistance)
      ++i;
  return i;
}

// A dropped selection also resets selected to noTile.
void ClickSelection(bool hoverValid, const zel::Vector2Int& hover, bool& hasSelection, zel::Vector2Int& selected) {
  if (hasSelection) {
    if (!hoverValid || hover == selected) {
      hasSelection = false;
      selected = noTile;
    } else {
      selected = hover;
    }
  } else if (hoverValid) {
    hasSelection = true;
    selected = hover;
  }
}

// The hover mark goes to farAway when the hover is invalid or sits on the selected tile, so the
// two marks never overlap. Walkable tiles are marked at floor height -0.5, and solid ones at their
// top, 0.5. A walkable selection adds a fade mark at 0.5. A solid selection leaves fadeShape as
// None, so the fade mesh is emptied. Without a selection, both selection shapes are None.
MarkPlacement PlaceMarks(bool hoverValid, const zel::Vector2Int& hover, bool hoverWalkable, bool hasSelection,
                         const zel::Vector2Int& selected, bool selectedWalkable) {
  MarkPlacement p;
  p.moveHover = true;
  if (!hoverValid || hover == selected) {
    p.hoverPosition = zel::Vector3(farAway, farAway, farAway);
  } else {
    p.hoverPosition = zel::Vector3(float(hover.x), hoverWalkable ? -0.5f : 0.5f, float(hover.y));
    p.hoverShape = hoverWalkable ? MarkShape::Floor : MarkShape::Wall;
  }
  if (!hasSelection) return p;
  p.moveSelection = true;
  const float x = float(selected.x), y = float(selected.y);
  if (selectedWalkable) {
    p.selectPosition = zel::Vector3(x, -0.5f, y);
    p.selectShape = MarkShape::Floor;
    p.fadePosition = zel::Vector3(x, 0.5f, y);
    p.fadeShape = MarkShape::Fade;
  } else {
    p.selectPosition = p.fadePosition = zel::Vector3(x, 0.5f, y);
    p.selectShape = MarkShape::Wall;
  }
  return p;
}

void Player::UpdatePointer() {
  std::vector<zel::RaycastHit> hits;
  bool hoverValid = false, walkable = false;
  if (!chunks.empty() &&
      zel::RaycastFromScreen(camera, zel::Input::GetMousePosition(), chunks.front()->colliderRefs, hits, true)) {
    // Hits no farther than the player's sprite are passed over, so a wall between the camera and
    // the player does not take the pointer.
    const zel::Vector3 toBody = camera->GetPosition() - body->transform->GetPosition();
    const zel::RaycastHit& h = hits[PickHit(hits, float(toBody.Length()))];
    hoverTile = TileOfHit(h);
    // The tile is valid only where the view grid is above 0, and GetTileAt is asked only for such
    // tiles.
    hoverValid = TileSeen(visibility, tile, viewRadius, hoverTile);
    if (hoverValid) walkable = !GetTileAt(hoverTile.x, hoverTile.y)->solid;
  }
  if (!hoverValid) hoverTile = noTile;

  if (zel::Input::MouseButtonPressed(leftButton)) ClickSelection(hoverValid, hoverTile, hasSelection, selectedTile);
  // The selection drops by itself once its tile leaves the view, for example after the player
  // walks away.
  if (hasSelection && !TileSeen(visibility, tile, viewRadius, selectedTile)) {
    hasSelection = false;
    selectedTile = noTile;
  }

  const bool selectedWalkable = hasSelection && !GetTileAt(selectedTile.x, selectedTile.y)->solid;
  const MarkPlacement p = PlaceMarks(hoverValid, hoverTile, walkable, hasSelection, selectedTile, selectedWalkable);
  auto shape = [this](MarkShape s) {
    return s == MarkShape::Floor  ? floorMarkerMesh
           : s == MarkShape::Wall ? wallMarkerMesh
           : s == MarkShape::Fade ? fadeMarkerMesh
                                  : zel::sptr<zel::Mesh*>();
  };
  hoverMarker->SetPosition(p.hoverPosition);
  ShowMark(hoverMarker, shape(p.hoverShape));
  // Without a selection, the select and fade marks keep their old places but show empty meshes. A
  // wall selection likewise leaves the fade mark in place.
  if (p.moveSelection) {
    selectMarker->SetPosition(p.selectPosition);
    if (p.fadeShape != MarkShape::None) selectFade->SetPosition(p.fadePosition);
  }
  ShowMark(selectMarker, shape(p.selectShape));
  ShowMark(selectFade, shape(p.fadeShape));

  const double dt = zel::GetDeltaTime();
  // The hover runs at 2 frames a second through frames 0 and 1. Resetting to 0 rather than
  // subtracting drops any leftover time.
  hoverFrameTime = float(hoverFrameTime + 2 * dt);
  if (hoverFrameTime >= 2) hoverFrameTime = 0;
  hoverMarker->renderers[0]->GetMaterial()->SetPushConstant("frameX", int(std::floor(hoverFrameTime)));
  // The select mark runs at 20 frames a second over 30 frames, which is 1.5 seconds a loop.
  selectFrameTime = float(selectFrameTime + 20 * dt);
  if (selectFrameTime >= 30) selectFrameTime = 0;
  selectMarker->renderers[0]->GetMaterial()->SetPushConstant("frameX", int(std::floor(selectFrameTime)));
  // Pitch -90 (top-down) gives 1, -20 gives about 0.22 and -8 about 0.09.
  selectFade->renderers[0]->GetMaterial()->SetPushConstant("cameraAngle", 1 - (cameraEuler.x + 90) / 90);
}

} // namespace jex
