// Fixed texts of start-up and shutdown, and of the game controllers.
#pragma once

#include <string>

namespace zel::messages::engine {
// Begins with a space because it is made to follow a name.
inline constexpr const char* resourcesMissing = " not found! Can't play a game without its resources can we?";
inline constexpr const char* forceOpengl = "AppConfig: ForceOpengl failed.  application compiled without OpenGL code.";
inline constexpr const char* compiledInGameMode = "Compiled in Game mode! Graphics API: Vulkan 1.1";
// The two callback notices each come as a message and a hint; the message names the setter to call
// before Start().
inline constexpr const char* noBeforeFirstFrame =
    "No Before First Frame callback set, use SetCallback_BeforeFirstFrame(void()*) before calling Start() to have an "
    "initializing method!";
inline constexpr const char* noBeforeFirstFrameHint =
    "The Before First Frame callback is a perfect place to initialize things before your first frame, as most "
    "functions won't behave properly before engine start.";
inline constexpr const char* noFrameUpdate =
    "No Frame Update callback set, use SetCallback_FrameUpdate(void()*) before calling Start() to have a method that "
    "is called every frame!";
inline constexpr const char* noFrameUpdateHint =
    "Zelmora doesn't call Update() on behavior scripts like other engines, you are in charge of how updates are "
    "handled within your own method!  You may find it helpful to, within this method; iterate a vector of a custom "
    "class type (possibly even use polymorphism to create your own Behavior script functionality) to call Update() "
    "methods of a dynamic amount of objects.  This is how other engines operate, though you're free to do things "
    "however you see fit.";
inline constexpr const char* typeHelp = "type 'help' for a list of commands";
inline constexpr const char* bye = "Bye! <3";
inline constexpr const char* unknownException = "unknown exception";
// The debug overlay's name for the physics test body's velocity.
inline constexpr const char* trackedVelocity = "Velocity";

// The game-controller step and the controllers.txt reader (Controllers.cpp)
inline constexpr const char* controllerEntryInvalid = "controller entry invalid.";
// From controllerEntryInvalid on, these texts repeat the zel::messages::core ones word for word
// but are separate constants, so a change of wording must be made in both to keep them alike. The
// two index messages end with a space so the index can be appended directly.
inline constexpr const char* badButtonMapping = "bad button mapping read at index ";
inline constexpr const char* badAxisMapping = "bad axis mapping read at index ";
inline constexpr const char* notEnoughButtonMappings = "not enough button mappings";
inline constexpr const char* notEnoughAxisMappings = "not enough axis mappings";
// This one is a bracketed tag rather than a sentence like the texts above.
inline constexpr const char* controllerConfigSuboptimal = "[Controller config suboptimal]";

// controllers.txt: the user's file in the data folder and the pack's resource.
inline constexpr const char* controllersFileName = "controllers.txt";
inline constexpr const char* controllersResource = ".engine/hardware/controllers.txt";

// Names go in as given, between single quotes: ControllerNotRecognised("Pad") gives "Controller
// 'Pad' is not recognized by the engine."
inline std::string ControllerNotRecognised(const std::string& name) {
  return "Controller '" + name + "' is not recognized by the engine.";
}
inline std::string ControllerConnected(int index, const std::string& name) {
  return "Controller " + std::to_string(index) + " '" + name + "' connected.";
}
// ControllerDisconnected(0, "Pad") gives "Controller 0 'Pad' disconnected."; std::to_string prints
// the index in decimal.
inline std::string ControllerDisconnected(int index, const std::string& name) {
  return "Controller " + std::to_string(index) + " '" + name + "' disconnected.";
}
} // namespace zel::messages::engine
