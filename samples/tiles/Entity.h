// Things that stand on the tile grid: jex::Entity hops from tile to tile with
// an eased motion, flips its sprite to face the way it moves relative to the
// camera, and breathes while idle. Also the sample's camera-rig globals that
// entities read (the rig itself is the scene's) and the easing and angle
// helpers.
//
// Known limits: main thread only. The sprite (`body`) is optional: without
// one the motion still runs.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace zel {
class Camera;
class Object3D;
class Transform;
} // namespace zel

namespace jex {

class Player;

struct EntityMotion {
  bool animate = true;
  float idleTimer = 0;
  float progress = 0;
  zel::Vector2 from{0, 0};
  zel::Vector2 fromFacing{1, 1};
  zel::Vector2 position{0, 0};
  float height = 0.001f;
};

class Entity {
public:
  Entity();
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // The motion step: progress, eased position and facing, idle breathing, sprite placement.
  virtual void Update();
  virtual void HandleInput() {}
  // The tile's type is not solid.
  virtual bool CanMoveTo(int x, int y);

  // Starts a move to (x, y) and turns the sprite; the own tile only tracks "rot".
  void MoveTo(int x, int y);
  void SetTilePosition(int x, int y);
  void UpdateProgress();

  zel::sptr<zel::Object3D*> body;
  int32_t spare = 10;
  zel::Vector2Int tile{0, 0};
  zel::Vector2 facing{1, 1};
  int32_t viewRadius = 10;
  EntityMotion motion;
};

extern std::vector<Entity*> entities;

// Destroys every entity; the list is empty afterwards.
void DeleteEntities();

// Ease from a to b along half a sine wave; clampT maps t below 0 to 0 and above 1 to 1.
zel::Vector2 SineEase(zel::Vector2 a, zel::Vector2 b, float t, bool clampT);
// Brings each angle into -180 .. 180 by whole turns.
void WrapEuler(zel::Vector3& angles);

// The step of one tile for the move keys (1 when pressed) with the camera at
// heading a = 180 + yaw: W and S along the view, A and D across it.
zel::Vector2Int StepForKeys(float a, int w, int s, int left, int right);
// The sprite's horizontal flip after a move from `from` to `to` at heading a
// (`facingX` when the move does not turn it).
float FlipForMove(float a, const zel::Vector2Int& from, const zel::Vector2Int& to, float facingX);

// The camera rig (made by the scene).
extern zel::sptr<zel::Camera*> camera;
extern zel::sptr<zel::Transform*> cameraPivot;
extern zel::Vector3 cameraEuler;    // x pitch, y yaw, z 0 (degrees)
extern zel::Vector3 cameraBackward; // from the sprite towards the camera, level
extern Player* player;

} // namespace jex
