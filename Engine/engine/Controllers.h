// Game controllers: one slot per GLFW joystick id, the list of connected
// controllers that applications index, the per-frame controller step (run by
// the main window's input poll) and the controllers.txt reader that maps a
// device's buttons and axes onto the engine's 16 buttons and 6 axes.
//
// Devices are read through GLFW's raw joystick functions (presence, axes,
// buttons, name), never through its gamepad mappings. Those four calls sit
// behind zel::Input::ControllerDevice, which tests replace.
// Known limits: a device is usable only when controllers.txt names it; maps
// that are not permutations leave some engine indices without a device value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

inline constexpr int controllerSlotCount = 16;
inline constexpr int controllerAxisCount = 6;
inline constexpr int controllerButtonCount = 16;

// Engine axes.
namespace ControllerAxes {
inline constexpr uint8_t LeftX = 0, LeftY = 1, LeftTrigger = 2, RightX = 3, RightY = 4, RightTrigger = 5;
}

// State byte bits of a controller button. Bit 1 differs from the keyboard's:
// it means "pressed this frame".
inline constexpr uint8_t controllerDown = 1;
inline constexpr uint8_t controllerPressed = 2;
inline constexpr uint8_t controllerReleased = 4;

struct ControllerSlot {
  float leftStickDeadZone = 0.3f;
  float rightStickDeadZone = 0.3f;
  float leftTriggerDeadZone = 0.2f;
  float rightTriggerDeadZone = 0.2f;
  std::array<float, controllerAxisCount> axes{};
  std::array<uint8_t, controllerButtonCount> buttons{};
  int32_t axisCount = 0;   // device axes at connection, at most 6
  int32_t buttonCount = 0; // device buttons at connection, at most 16
  std::array<uint8_t, controllerAxisCount> axisMap{};     // device axis i drives engine axis axisMap[i]
  std::array<uint8_t, controllerButtonCount> buttonMap{}; // device button i drives engine button buttonMap[i]
  bool connected = false;    // recognised and listed
  bool unrecognised = false; // present without a usable controllers.txt line; not retried until it leaves
  uint8_t listIndex = 0;     // position in the connected list at connection (for messages)
  std::string name;

  ControllerSlot() { Reset(); }
  // Everything but the dead zones back to a new slot's values.
  void Reset();
};

namespace Input {

// Indexed by GLFW joystick id.
extern std::array<ControllerSlot, controllerSlotCount> controllerSlots;
// Joystick ids in order of connection; an application's controller index is a position here.
extern std::vector<uint8_t> connectedControllers;

// Queries: engine button or axis first (not checked: below 16 and 6), controller index second.
// A missing main window, an index outside the list or a slot not connected give false or 0.
bool IsControllerConnected(int controller);
float GetControllerAxis(uint8_t axis, int controller);
bool ControllerButtonHeld(uint8_t button, int controller);
bool ControllerButtonPressed(uint8_t button, int controller);
bool ControllerButtonReleased(uint8_t button, int controller);
bool AnyControllerActivity(int controller);

// The controller step: connects, disconnects and refreshes all 16 joystick ids.
void PollControllers();
void OnControllerConnected(ControllerSlot& slot, int joystickId);
void OnControllerDisconnected(ControllerSlot& slot, int joystickId);
// Finds the name in controllers.txt and fills the slot's maps for its counts.
bool ReadControllerConfig(ControllerSlot& slot, const std::string& name);

// The raw device calls. Counts come back through the int pointer as GLFW's do.
struct ControllerDevice {
  bool (*present)(int id);
  const float* (*axes)(int id, int* count);
  const unsigned char* (*buttons)(int id, int* count);
  const char* (*name)(int id);
  // The pack's controllers.txt text (empty after the loader's report when missing).
  std::string (*packText)();
};
// Installs a device backend; null restores GLFW and the resource pack.
void SetControllerDevice(const ControllerDevice* device);

// The dead-zone maths of the step, on a slot's six mapped axes (after the sign flips and
// trigger rescaling).
void ApplyDeadZones(ControllerSlot& slot);

} // namespace Input
} // namespace zel
