// Player construction, per-frame steering, and the sample's console commands.
#include "samples/voxel/Player.h"

#include "Engine/engine/Controllers.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/platform/Numbers.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/Messages.h"

#include <optional>

namespace quarnite {

// The player that CmdTeleport moves. Start assigns it and Shutdown sets it back to null, so the
// command checks it before use.
zel::sptr<Player*> player;

namespace {
// World up, used for vertical steps in both schemes. It ignores the look rotation, so up and down
// moves always go straight along y.
constexpr zel::Vector3 up{0, 1, 0};

// Only pitch (y) is clamped, so yaw (x) grows without bound. For example, a pitch of 95 becomes 90
// and -120 becomes -90.
void ClampPitch(zel::Vector3& look) {
  if (look.y < -90.0f) look.y = -90.0f;
  if (look.y > 90.0f) look.y = 90.0f;
}
} // namespace

// The controller check comes first, so controller activity while in mouse mode wins even when the
// mouse also moved that frame: (false, true, true, true) gives true. A held key only leaves
// controller mode; mouse activity always ends in mouse mode.
bool NextControllerMode(bool controllerMode, bool controllerActivity, bool keyHeld, bool mouseActivity) {
  if (!controllerMode && controllerActivity) return true;
  if ((controllerMode && keyHeld) || mouseActivity) return false;
  return controllerMode;
}

// Each unit of mouse delta turns the look by 0.1; a dx of 20 adds 2 to yaw. The sum is formed in
// double and then narrowed to float.
void ApplyMouseLook(zel::Vector3& look, const zel::Vector2& d) {
  look.x = float(double(look.x) + double(d.x) * 0.1);
  look.y = float(double(look.y) + double(d.y) * 0.1);
  ClampPitch(look);
}

// The rate is multiplied by dt, so the turn does not depend on frame rate: axis3 = 0.5, yawSpeed =
// 140 and dt = 0.01 add 0.7 to yaw. Axis 4 is negated before it is applied to pitch.
void ApplyControllerLook(zel::Vector3& look, float axis3, float axis4, float yawSpeed, float pitchSpeed, double dt) {
  look.x = float(double(look.x) + double(axis3) * double(yawSpeed) * dt);
  look.y = float(double(look.y) + double(-axis4) * double(pitchSpeed) * dt);
  ClampPitch(look);
}

// Negates yaw and applies the yaw rotation before the pitch rotation. ControllerLookRotation uses
// +yaw and the reverse order, so one look vector gives different orientations in the two schemes.
zel::Quaternion MouseLookRotation(const zel::Vector3& look) {
  return zel::Quaternion(0, -look.x, 0) * zel::Quaternion(look.y, 0, 0);
}

zel::Quaternion ControllerLookRotation(const zel::Vector3& look) {
  return zel::Quaternion(look.y, 0, 0) * zel::Quaternion(0, look.x, 0);
}

// Uses yaw only, negated as in MouseLookRotation, so forward stays horizontal whatever the pitch.
// Opposite keys cancel out, and diagonals are summed without normalising.
zel::Vector3 KeyboardMotion(float yaw, const MoveKeys& keys, float speed, double dt) {
  const zel::Quaternion q(0, -yaw, 0);
  const zel::Vector3 forward = q.GetForward();
  const zel::Vector3 right = q.GetRight();
  // speed 10 and dt 0.016 give s = 0.16 per held key.
  const float s = float(double(speed) * dt);
  zel::Vector3 step;
  if (keys.forward) step = step + forward * s;
  if (keys.back) step = step + forward * -s;
  if (keys.left) step = step + right * -s;
  if (keys.right) step = step + right * s;
  if (keys.up) step = step + up * s;
  if (keys.down) step = step + up * -s;
  return step;
}

// Uses the camera's full rotation, pitch included, so pushing forward while looking down also
// moves the player down. axis1 scales forward and axis0 scales right.
zel::Vector3 ControllerMotion(const zel::Quaternion& rotation, float axis0, float axis1, bool goUp, bool goDown,
                              float speed, double dt) {
  const float s = float(double(speed) * dt);
  zel::Vector3 step = rotation.GetForward() * (axis1 * s) + rotation.GetRight() * (axis0 * s);
  if (goUp) step = step + up * s;
  if (goDown) step = step + up * -s;
  return step;
}

// The float step is widened per component and added in double, so the position keeps its precision
// far from zero.
void AddTo(zel::Vector3d& p, const zel::Vector3& step) {
  p.x += double(step.x);
  p.y += double(step.y);
  p.z += double(step.z);
}

// ---- player ----

Player::Player() {
  // The camera is a child of the body at height 1.8. The body is only ever moved; it is never
  // rotated.
  body = zel::Object3D::Create(messages::objectName);
  camera = zel::Camera::Create(1920, 1080, 0);
  camera->SetParent(body);
  camera->SetLocalPosition(0, 1.8f, 0);
  // Bit 8 is the chunk layer: chunk slot objects use it, and Sample's H key flips it with XOR.
  camera->SetRenderLayers(camera->GetRenderLayers() | 8);
  camera->SetRenderTargetWindow(0);
  camera->SetUniformColor(0.2f, 0.2f, 0.4f, 1);
  camera->SetRenderMode(0);
}

// The camera, a child of the body, is dropped before its parent.
Player::~Player() {
  camera = nullptr;
  body = nullptr;
}

// The scheme is settled from this frame's input before any steering, so the first controller input
// already steers in the same frame. Look runs before move because MoveController reads the
// rotation that LookController just set.
void Player::Update() {
  controllerMode = NextControllerMode(controllerMode, zel::Input::AnyControllerActivity(0), zel::Input::AnyKeyHeld(0),
                                      zel::Input::AnyMouseActivity(0));
  if (controllerMode) {
    LookController();
    MoveController();
  } else {
    LookMouse();
    MoveKeyboard();
  }
}

// Rotates the camera only. The body is not rotated.
void Player::LookMouse() {
  ApplyMouseLook(look, zel::Input::GetMouseDelta());
  camera->SetRotation(MouseLookRotation(look));
}

void Player::LookController() {
  ApplyControllerLook(look, zel::Input::GetControllerAxis(3, 0), zel::Input::GetControllerAxis(4, 0), yawSpeed,
                      pitchSpeed, zel::GetDeltaTime());
  camera->SetRotation(ControllerLookRotation(look));
}

// S and D are read by raw key code. Only the position changes here; Sample's Update then moves the
// body through UpdateOrigin.
void Player::MoveKeyboard() {
  using namespace zel::Keys;
  MoveKeys keys;
  keys.forward = zel::Input::KeyHeld(W, 0);
  keys.back = zel::Input::KeyHeld(zel::Key(18), 0); // S
  keys.left = zel::Input::KeyHeld(A, 0);
  keys.right = zel::Input::KeyHeld(zel::Key(3), 0); // D
  keys.up = zel::Input::KeyHeld(Space, 0);
  keys.down = zel::Input::KeyHeld(LeftShift, 0);
  AddTo(position, KeyboardMotion(look.x, keys, moveSpeed, zel::GetDeltaTime()));
}

// Button 0 moves up and button 9 moves down; the axes and buttons are read from controller 0.
void Player::MoveController() {
  AddTo(position, ControllerMotion(camera->transform->GetRotation(), zel::Input::GetControllerAxis(0, 0),
                                   zel::Input::GetControllerAxis(1, 0), zel::Input::ControllerButtonHeld(0, 0),
                                   zel::Input::ControllerButtonHeld(9, 0), moveSpeed, zel::GetDeltaTime()));
}

// ---- commands ----

double ParseDouble(const std::string& word, double defaultValue) {
  // On a parse failure the error is logged and the default is used, so "tp a 1 2" still teleports,
  // with x = 0.
  const std::optional<double> value = zel::platform::ParseDouble(word);
  if (value) return *value;
  zel::PrintError(std::string(messages::parameterBegin) + word + messages::parameterEnd + messages::doubleTypeName +
                  ".");
  return defaultValue;
}

// An index past the end gives the default without logging.
double GetArgDouble(const std::vector<std::string>& args, uint8_t index, double defaultValue) {
  if (index >= args.size()) return defaultValue;
  return ParseDouble(args[index], defaultValue);
}

// The block must not be null. An empty name falls back to the id shown between the messages'
// brackets.
std::string GetBlockDisplayName(const Block* block) {
  if (!block->name.empty()) return block->name;
  return messages::displayIdBegin + std::to_string(block->id) + messages::displayIdEnd;
}

// Models other than None and Block are all shown as unnamed.
std::string BlockInfoLine(const Block* block) {
  const char* model = block->model == BlockModel::None    ? messages::modelNone
                      : block->model == BlockModel::Block ? messages::modelBlock
                                                          : messages::modelUnnamed;
  return std::string(messages::blockInfoName) + "\"" + GetBlockDisplayName(block) + "\"" + messages::blockInfoId +
         std::to_string(block->id) + messages::blockInfoModel + model;
}

// Needs at least three words and ignores any extra ones. The success message is printed even when
// player is null or a coordinate fell back to 0.
void CmdTeleport(std::vector<std::string>& args) {
  if (args.size() < 3) {
    zel::PrintError(messages::teleportTooFew);
    return;
  }
  const zel::Vector3d target{GetArgDouble(args, 0, 0), GetArgDouble(args, 1, 0), GetArgDouble(args, 2, 0)};
  if (player != nullptr) player->position = target;
  zel::PrintSuccess(messages::teleported + zel::Debug::DoubleVector3ToString(target));
}

// GetArgInt's result is cast to uint16_t, so 65537 asks for block 1 and -1 asks for 65535.
// GetBlock's result goes straight to BlockInfoLine.
void CmdBlockInfo(std::vector<std::string>& args) {
  if (args.empty()) {
    zel::PrintError(messages::blockInfoTooFew);
    return;
  }
  const int id = zel::CommandConsole::GetArgInt(args, 0, 0);
  zel::Print(BlockInfoLine(GetBlock(static_cast<uint16_t>(id))));
}

// Called once from Start. The empty third argument is passed as it stands.
void RegisterCommands() {
  zel::CommandConsole::AddCommand(messages::teleportUsage, CmdTeleport, "");
  zel::CommandConsole::AddCommand(messages::blockInfoUsage, CmdBlockInfo, "");
}

} // namespace quarnite
