// The voxel sample's player: a free-flying first-person camera on a body
// object, its position kept in double precision, steered by mouse and
// keyboard or by game controller 0 (whichever was used last); the console
// commands "tp <x> <y> <z>" and "blockinfo <id>".
//
// The look and move maths are free functions so they can be checked without
// a window. Main thread only.
#pragma once

#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {
class Camera;
class Object3D;
} // namespace zel

namespace quarnite {

struct Block;

class Player {
public:
  Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  // Releases the camera, then the body.
  ~Player();

  void Update();
  void LookMouse();
  void MoveKeyboard();
  void LookController();
  void MoveController();

  zel::Vector3d position;
  float moveSpeed = 10;
  zel::sptr<zel::Object3D*> body;
  zel::sptr<zel::Camera*> camera;
  bool controllerMode = false;
  float pitchSpeed = 70;
  float yawSpeed = 140;
  zel::Vector3 look; // yaw (x), pitch (y, -90..90), unused (z)
};

// ---- look and move maths ----

// Keys held for the keyboard motion.
struct MoveKeys {
  bool forward = false, back = false, left = false, right = false, up = false, down = false;
};

// The scheme after this frame's input: the controller takes over when it
// shows activity; a held key (while in controller mode) or mouse activity
// gives control back to mouse and keyboard.
bool NextControllerMode(bool controllerMode, bool controllerActivity, bool keyHeld, bool mouseActivity);
// yaw += dx * 0.1, pitch += dy * 0.1 (in double), then the pitch clamp.
void ApplyMouseLook(zel::Vector3& look, const zel::Vector2& mouseDelta);
// yaw += axis3 * yawSpeed * dt, pitch += -axis4 * pitchSpeed * dt, then the pitch clamp.
void ApplyControllerLook(zel::Vector3& look, float axis3, float axis4, float yawSpeed, float pitchSpeed, double dt);
// Q(0, -yaw, 0) x Q(pitch, 0, 0).
zel::Quaternion MouseLookRotation(const zel::Vector3& look);
// Q(pitch, 0, 0) x Q(0, yaw, 0).
zel::Quaternion ControllerLookRotation(const zel::Vector3& look);
// The keyboard's step: forward and right of Q(0, -yaw, 0), world up, times speed * dt.
zel::Vector3 KeyboardMotion(float yaw, const MoveKeys& keys, float speed, double dt);
// The controller's step along the camera's own forward and right, plus up and down.
zel::Vector3 ControllerMotion(const zel::Quaternion& cameraRotation, float axis0, float axis1, bool up, bool down,
                              float speed, double dt);
void AddTo(zel::Vector3d& position, const zel::Vector3& step);

// ---- console commands ----

// Registers "tp <x> <y> <z>" and "blockinfo <id>" in the root context.
void RegisterCommands();
void CmdTeleport(std::vector<std::string>& args);
void CmdBlockInfo(std::vector<std::string>& args);
// The word at index read as a double, or the default when there is no such word.
double GetArgDouble(const std::vector<std::string>& args, uint8_t index, double defaultValue);
// A double from the start of the word (C locale); when none, logs
// "parameter '<word>' not recognized as a valid double." and gives the default.
double ParseDouble(const std::string& word, double defaultValue);
// The block's name, or "(id: <id>)" when it has none.
std::string GetBlockDisplayName(const Block* block);
// The "blockinfo" line for a block.
std::string BlockInfoLine(const Block* block);

// The player the commands act on (the scene's).
extern zel::sptr<Player*> player;

} // namespace quarnite
