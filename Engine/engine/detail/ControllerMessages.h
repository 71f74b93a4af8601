// Texts of the game-controller step and of the controllers.txt reader.
#pragma once

#include <string>

namespace zel::messages::core {

// These are the same texts and builders as the controller part of Messages.h, but they live in
// zel::messages::core, so both headers can be included together without a clash; the two copies
// change independently.
inline constexpr const char* controllerEntryInvalid = "controller entry invalid.";
// Ends with a space so the index can be appended straight after it.
inline constexpr const char* badButtonMapping = "bad button mapping read at index ";
inline constexpr const char* badAxisMapping = "bad axis mapping read at index ";
inline constexpr const char* notEnoughButtonMappings = "not enough button mappings";
inline constexpr const char* notEnoughAxisMappings = "not enough axis mappings";
inline constexpr const char* controllerConfigSuboptimal = "[Controller config suboptimal]";

// controllers.txt: the user's file in the data folder and the pack's resource.
inline constexpr const char* controllersFileName = "controllers.txt";
inline constexpr const char* controllersResource = ".engine/hardware/controllers.txt";

inline std::string ControllerNotRecognised(const std::string& name) {
  return "Controller '" + name + "' is not recognized by the engine.";
}
// ControllerConnected(2, "Pad") gives "Controller 2 'Pad' connected."; the name goes in as given,
// between single quotes.
inline std::string ControllerConnected(int index, const std::string& name) {
  return "Controller " + std::to_string(index) + " '" + name + "' connected.";
}
inline std::string ControllerDisconnected(int index, const std::string& name) {
  return "Controller " + std::to_string(index) + " '" + name + "' disconnected.";
}

} // namespace zel::messages::core
