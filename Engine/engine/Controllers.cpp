// Game controllers and the controllers.txt reader (see Controllers.h).
#include "Engine/engine/Controllers.h"

#include "Engine/assets/pack/Resources.h"
#include "Engine/engine/Input.h"
#include "Engine/engine/detail/Messages.h"
#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/Window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace zel {

namespace msg = messages::engine;

// The maps become identities, so device index i drives engine index i until a controllers.txt line
// says otherwise. Reset leaves the dead zones untouched.
void ControllerSlot::Reset() {
  axes.fill(0);
  buttons.fill(0);
  axisCount = 0;
  buttonCount = 0;
  for (int i = 0; i < controllerAxisCount; ++i) axisMap[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < controllerButtonCount; ++i) buttonMap[i] = static_cast<uint8_t>(i);
  connected = false;
  unrecognised = false;
  listIndex = 0;
  name.clear();
}

namespace Input {

// Slots are indexed by joystick id. connectedControllers holds those ids in order of connection.
std::array<ControllerSlot, controllerSlotCount> controllerSlots;
std::vector<uint8_t> connectedControllers;

namespace {

// The default backend. packText loads the pack's controllers resource.
const ControllerDevice glfwDevice{
    [](int id) { return glfwJoystickPresent(id) != 0; },
    [](int id, int* count) { return glfwGetJoystickAxes(id, count); },
    [](int id, int* count) { return glfwGetJoystickButtons(id, count); },
    [](int id) { return glfwGetJoystickName(id); },
    [] { return Resources::Load_Text(msg::controllersResource); },
};
// The active backend. Every device read in this file goes through it, and SetControllerDevice
// swaps it.
ControllerDevice device = glfwDevice;

// The slot behind an application's controller index, or null when the index
// is outside the list or its slot is not connected.
const ControllerSlot* ListedSlot(int controller) {
  if (controller < 0 || static_cast<size_t>(controller) >= connectedControllers.size()) return nullptr;
  const uint8_t id = connectedControllers[controller];
  // A listed id whose slot is no longer connected also answers null.
  if (id >= controllerSlotCount || !controllerSlots[id].connected) return nullptr;
  return &controllerSlots[id];
}

const WindowInput* MainInput() {
  // Window id 0 is the main window.
  Window* w = Graphics::FindWindow(0);
  return w ? &w->input : nullptr;
}

// The slot and main window input of an unblocked query; null when either is missing or input is blocked.
const ControllerSlot* QuerySlot(int controller, const WindowInput*& in) {
  in = MainInput();
  if (!in || in->inputBlocked) return nullptr;
  return ListedSlot(controller);
}

// A magnitude below deadZone becomes zero. A larger one is rescaled from [deadZone, 1] to [0, 1]
// along the same direction. For example, with a dead zone of 0.3, (0.3, 0.4) has m = 0.5, scale ≈
// 0.286, and becomes about (0.171, 0.229). The clamp bounds each component when m exceeds 1.
void RadialDeadZone(float& x, float& y, float deadZone) {
  const float m = std::sqrt(x * x + y * y);
  if (m < deadZone) {
    x = y = 0;
    return;
  }
  const float scale = (m - deadZone) / (1 - deadZone);
  x = std::clamp(x / m * scale, -1.0f, 1.0f);
  y = std::clamp(y / m * scale, -1.0f, 1.0f);
}

// Values from the dead zone up to 1 map linearly onto 0 to 1. For example, 0.6 with a dead zone of
// 0.2 gives 0.5.
float TriggerDeadZone(float v, float deadZone) { return v < deadZone ? 0 : (v - deadZone) / (1 - deadZone); }

// A decimal integer after optional leading blanks; what follows the digits is ignored.
// Values beyond the int range saturate (every such value is out of any map's range).
bool ReadEntry(std::string_view text, long long& value) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
  long long v = 0;
  // Capping at 2^40 on every step keeps v·10 far from long long overflow. For example, " 12x"
  // reads as 12, and "+3" reads as 3.
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) v = std::min(v * 10 + (text[p] - '0'), 1LL << 40);
  value = negative ? -v : v;
  return true;
}

// Reads one bracketed list into a map of `count` entries; true when it was suboptimal.
template <size_t N>
bool ReadList(std::string_view list, std::array<uint8_t, N>& map, int count, const char* badEntry,
              const char* notEnough) {
  bool suboptimal = false;
  int i = 0;
  size_t p = 0;
  // Entries past count are never read. Map entries at count and above keep their earlier values.
  while (i < count && p < list.size()) {
    size_t q = list.find(',', p);
    if (q == std::string_view::npos) q = list.size();
    // An empty entry uses up no map index, so "1,,2" fills two entries.
    if (q == p) {
      p = q + 1;
      continue;
    }
    long long v = 0;
    if (!ReadEntry(list.substr(p, q - p), v)) {
      // An unreadable entry falls back to its identity mapping, and the warning names its index.
      map[i] = static_cast<uint8_t>(i);
      suboptimal = true;
      PrintWarning(badEntry + std::to_string(i));
    } else if (v < 0 || v >= count) {
      // An out-of-range value maps to the last engine index and gives no warning of its own. For
      // example, with count 6, the value 9 maps to 5.
      map[i] = static_cast<uint8_t>(count - 1);
      suboptimal = true;
    } else {
      map[i] = static_cast<uint8_t>(v);
    }
    p = q + 1;
    ++i;
  }
  if (i < count) {
    suboptimal = true;
    PrintWarning(notEnough);
    // Indices with no entry keep identity mappings.
    for (int j = i; j < count; ++j) map[j] = static_cast<uint8_t>(j);
  }
  return suboptimal;
}

// The user's controllers.txt from the data folder: empty when absent, unreadable or 1,000,000 bytes or more.
std::string UserControllerText() {
  const std::filesystem::path path = Zel::GetDataFolder() / msg::controllersFileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // An empty file is rejected here too.
  if (size <= 0 || size >= 1000000) return {};
  std::string text(static_cast<size_t>(size), '\0');
  file.seekg(0);
  file.read(text.data(), size);
  // The string shrinks to the bytes actually read.
  text.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return text;
}

// The name part of a line: trimmed, then one leading and one trailing double quote removed.
std::string LineName(std::string_view line) {
  // The name is the text before the first '['; the whole line is used when there is none. For
  // example, `"Pad X" [0,1] [2]` gives Pad X.
  std::string name = Trim(std::string(line.substr(0, line.find('['))));
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  return name;
}

} // namespace

void SetControllerDevice(const ControllerDevice* replacement) { device = replacement ? *replacement : glfwDevice; }

bool IsControllerConnected(int controller) {
  const WindowInput* in = nullptr;
  return QuerySlot(controller, in) != nullptr;
}

float GetControllerAxis(uint8_t axis, int controller) {
  const WindowInput* in = nullptr;
  const ControllerSlot* slot = QuerySlot(controller, in);
  return slot ? slot->axes[axis] : 0.0f;
}

bool ControllerButtonHeld(uint8_t button, int controller) {
  const WindowInput* in = nullptr;
  const ControllerSlot* slot = QuerySlot(controller, in);
  return slot && (slot->buttons[button] & controllerDown);
}

bool ControllerButtonPressed(uint8_t button, int controller) {
  const WindowInput* in = nullptr;
  const ControllerSlot* slot = QuerySlot(controller, in);
  if (!slot) return false;
  const uint8_t state = slot->buttons[button];
  // A button held on the first frame after blocked input reports as pressed, even without a new
  // press.
  if ((state & controllerDown) && in->inputBlockedLastFrame) return true;
  return (state & controllerPressed) != 0;
}

bool ControllerButtonReleased(uint8_t button, int controller) {
  const WindowInput* in = MainInput();
  // Unlike QuerySlot, this answers while input is blocked. A button held on the first blocked
  // frame reports as released.
  const ControllerSlot* slot = in ? ListedSlot(controller) : nullptr;
  if (!slot) return false;
  const uint8_t state = slot->buttons[button];
  if (in->inputBlocked) return (state & controllerDown) && !in->inputBlockedLastFrame;
  return (state & controllerReleased) != 0;
}

bool AnyControllerActivity(int controller) {
  // Input blocking is ignored here. A released bit alone also counts as activity.
  const ControllerSlot* slot = MainInput() ? ListedSlot(controller) : nullptr;
  if (!slot) return false;
  return std::any_of(slot->axes.begin(), slot->axes.end(), [](float a) { return a != 0; }) ||
         std::any_of(slot->buttons.begin(), slot->buttons.end(), [](uint8_t b) { return b != 0; });
}

void ApplyDeadZones(ControllerSlot& slot) {
  RadialDeadZone(slot.axes[ControllerAxes::LeftX], slot.axes[ControllerAxes::LeftY], slot.leftStickDeadZone);
  RadialDeadZone(slot.axes[ControllerAxes::RightX], slot.axes[ControllerAxes::RightY], slot.rightStickDeadZone);
  slot.axes[ControllerAxes::LeftTrigger] = TriggerDeadZone(slot.axes[ControllerAxes::LeftTrigger], slot.leftTriggerDeadZone);
  slot.axes[ControllerAxes::RightTrigger] =
      TriggerDeadZone(slot.axes[ControllerAxes::RightTrigger], slot.rightTriggerDeadZone);
}

void PollControllers() {
  for (int id = 0; id < controllerSlotCount; ++id) {
    ControllerSlot& slot = controllerSlots[id];
    const bool present = device.present(id);
    // An unrecognised slot is not retried while its device stays present. It is retried after it
    // goes and Reset clears the flag.
    if (present && !slot.unrecognised && !slot.connected) OnControllerConnected(slot, id);
    if (!present) {
      if (slot.unrecognised || slot.connected) OnControllerDisconnected(slot, id);
      continue;
    }

    int count = 0;
    const float* raw = device.axes(id, &count);
    // A null array reads no axes. Device axes past the sixth are ignored.
    const int axisCount = raw ? std::clamp(count, 0, controllerAxisCount) : 0;
    for (int i = 0; i < axisCount; ++i)
      if (slot.axisMap[i] < controllerAxisCount) slot.axes[slot.axisMap[i]] = raw[i];
    // Both Y axes are negated after mapping, so the flip applies to engine axes, not device axes.
    slot.axes[ControllerAxes::LeftY] = -slot.axes[ControllerAxes::LeftY];
    slot.axes[ControllerAxes::RightY] = -slot.axes[ControllerAxes::RightY];
    // The triggers go from [-1, 1] to [0, 1]: -1 gives 0, 0 gives 0.5 and 1 gives 1. The dead
    // zones then act on the rescaled value.
    slot.axes[ControllerAxes::RightTrigger] = (slot.axes[ControllerAxes::RightTrigger] + 1) * 0.5f;
    slot.axes[ControllerAxes::LeftTrigger] = (slot.axes[ControllerAxes::LeftTrigger] + 1) * 0.5f;
    ApplyDeadZones(slot);

    // This copy is taken before the raw bytes overwrite the buttons; the edge loop below needs the
    // last frame's down bits.
    const std::array<uint8_t, controllerButtonCount> prev = slot.buttons;
    count = 0;
    const unsigned char* rawButtons = device.buttons(id, &count);
    const int buttonCount = rawButtons ? std::clamp(count, 0, controllerButtonCount) : 0;
    for (int i = 0; i < buttonCount; ++i)
      if (slot.buttonMap[i] < controllerButtonCount) slot.buttons[slot.buttonMap[i]] = rawButtons[i];
    // Raw 1 becomes down, plus pressed when the button was not down before. Anything else becomes
    // released when it was down, and 0 otherwise. For example, raw 0, 1, 1, 0 gives the states 0,
    // 3, 1, 4.
    for (int i = 0; i < buttonCount; ++i) {
      const bool wasDown = prev[i] & controllerDown;
      if (slot.buttons[i] == 1)
        slot.buttons[i] = static_cast<uint8_t>(controllerDown | (wasDown ? 0 : controllerPressed));
      else
        slot.buttons[i] = wasDown ? controllerReleased : 0;
    }
  }
}

void OnControllerConnected(ControllerSlot& slot, int joystickId) {
  const char* name = device.name(joystickId);
  slot.name = name ? name : "";
  int count = 0;
  device.axes(joystickId, &count);
  // Counts fixed here bound how many map entries ReadControllerConfig reads and how many raw
  // values each poll uses.
  slot.axisCount = std::clamp(count, 0, controllerAxisCount);
  count = 0;
  device.buttons(joystickId, &count);
  slot.buttonCount = std::clamp(count, 0, controllerButtonCount);
  if (!ReadControllerConfig(slot, slot.name)) {
    PrintError(msg::ControllerNotRecognised(slot.name));
    slot.unrecognised = true;
    return;
  }
  slot.connected = true;
  connectedControllers.push_back(static_cast<uint8_t>(joystickId));
  // Later disconnects shift the list without updating this value.
  slot.listIndex = static_cast<uint8_t>(connectedControllers.size() - 1);
  Print(msg::ControllerConnected(slot.listIndex, slot.name));
}

void OnControllerDisconnected(ControllerSlot& slot, int joystickId) {
  if (!slot.unrecognised) {
    // Controllers after the removed id move down one application index.
    const auto it = std::find(connectedControllers.begin(), connectedControllers.end(), joystickId);
    if (it != connectedControllers.end()) connectedControllers.erase(it);
    Print(msg::ControllerDisconnected(slot.listIndex, slot.name));
  }
  slot.Reset();
}

bool ReadControllerConfig(ControllerSlot& slot, const std::string& name) {
  const std::string packText = device.packText();
  // User lines come first, so a user entry wins over the pack's entry of the same name. The "\n"
  // keeps the last user line and the first pack line apart.
  const std::string text = UserControllerText() + "\n" + packText;
  size_t start = 0;
  // The test uses <= so that the text after the final line break is read as a last line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // Names must match exactly, including case.
    if (LineName(line) != name) continue;

    const size_t open1 = line.find('[');
    // This error is printed only for a name matching a whole line that has no '['. The later
    // malformed cases return false silently.
    if (open1 == std::string_view::npos) {
      PrintError(msg::controllerEntryInvalid);
      return false;
    }
    const size_t close1 = line.find(']', open1 + 1);
    if (close1 == std::string_view::npos) return false;
    const size_t open2 = line.find('[', close1 + 1);
    if (open2 == std::string_view::npos) return false;
    const size_t close2 = line.find(']', open2 + 1);
    if (close2 == std::string_view::npos) return false;

    // The first bracketed list holds the buttons and the second holds the axes.
    bool suboptimal = ReadList(line.substr(open1 + 1, close1 - open1 - 1), slot.buttonMap, slot.buttonCount,
                               msg::badButtonMapping, msg::notEnoughButtonMappings);
    suboptimal |= ReadList(line.substr(open2 + 1, close2 - open2 - 1), slot.axisMap, slot.axisCount,
                           msg::badAxisMapping, msg::notEnoughAxisMappings);
    if (suboptimal) PrintWarning(msg::controllerConfigSuboptimal);
    // A suboptimal configuration still counts as recognised.
    return true;
  }
  return false;
}

} // namespace Input
} // namespace zel
