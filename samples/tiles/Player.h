// The tile sample's player: an entity moved one tile per key press relative
// to the camera's heading, with an orbiting camera (middle-button drag turns,
// the wheel zooms, Right Alt swings to a top-down view), a light beside the
// camera, and tile picking: the tile under the pointer is marked, a click
// selects it, and both marks show only on tiles the player sees.
//
// The pure steps (hit to tile, which hit the pointer takes, clicks on the
// selection, where the marks go) are free functions so they can be checked
// without a device. Known limits: main thread only; only the first chunk of
// jex::chunks can be picked.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Raycast.h"
#include "samples/tiles/Entity.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace zel {
class Camera;
class Light;
class Mesh;
class Object3D;
} // namespace zel

namespace jex {

inline constexpr zel::Vector2Int noTile{-2147483647 - 1, -2147483647 - 1};

class Player : public Entity {
public:
  explicit Player(zel::sptr<zel::Camera*> playerCamera);
  ~Player() override;

  // Keys, camera, motion step, camera pivot, sprite turn and light.
  void Update() override;
  // Rebuilds the view grid (and the chunks' light grids).
  void HandleInput() override;
  void UpdateVisibility(std::vector<float>& grid, int r);
  void UpdateCamera();
  void UpdatePointer();

  zel::sptr<zel::Camera*> camera;
  zel::sptr<zel::Light*> light;
  zel::Vector2Int hoverTile{0, 0};
  zel::Vector2Int selectedTile{0, 0};
  bool hasSelection = false;
  zel::sptr<zel::Object3D*> hoverMarker;
  zel::sptr<zel::Object3D*> selectMarker;
  zel::sptr<zel::Object3D*> selectFade;
  zel::sptr<zel::Mesh*> wallMarkerMesh;
  zel::sptr<zel::Mesh*> floorMarkerMesh;
  zel::sptr<zel::Mesh*> fadeMarkerMesh;
  float hoverFrameTime = 0;
  float selectFrameTime = 0;
  float mouseSensitivity = 0.5f;
  std::vector<float> visibility;
  bool resettingCamera = false;
};

// The tile a pointer hit names: the tile under the hit point, or the wall
// whose side was hit (any side, also at negative coordinates).
zel::Vector2Int TileOfHit(const zel::RaycastHit& hit);
// The hit the pointer takes: with several, the first one not in front of the
// sprite (or the last one).
size_t PickHit(const std::vector<zel::RaycastHit>& hits, float spriteDistance);

// A click: drops the selection when the hover is not valid or is the selected
// tile, else moves it there; without a selection a valid hover selects.
void ClickSelection(bool hoverValid, const zel::Vector2Int& hover, bool& hasSelection, zel::Vector2Int& selected);

// Where the marks go this frame and which shape each shows.
enum class MarkShape : uint8_t { None, Floor, Wall, Fade };
struct MarkPlacement {
  bool moveHover = false;
  zel::Vector3 hoverPosition;
  MarkShape hoverShape = MarkShape::None;
  bool moveSelection = false;
  zel::Vector3 selectPosition, fadePosition;
  MarkShape selectShape = MarkShape::None, fadeShape = MarkShape::None;
};
inline constexpr float farAway = -3.4028235e38f;
MarkPlacement PlaceMarks(bool hoverValid, const zel::Vector2Int& hover, bool hoverWalkable, bool hasSelection,
                         const zel::Vector2Int& selected, bool selectedWalkable);

// The camera's steps, applied to the rig's angles: the swing to top-down,
// the drag (pitch kept within -80 .. -8) and the zoom (distance 1 .. 20).
// ResetStep answers whether the swing is still under way.
bool ResetStep(zel::Vector3& euler, double dt);
void DragStep(zel::Vector3& euler, const zel::Vector2& mouseDelta, float sensitivity);
float ZoomedDistance(float localZ, float wheel);

} // namespace jex
