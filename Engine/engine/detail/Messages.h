// Fixed texts of start-up and shutdown.
#pragma once

namespace zel::messages::engine {
inline constexpr const char* resourcesMissing = " not found! Can't play a game without its resources can we?";
inline constexpr const char* forceOpengl = "AppConfig: ForceOpengl failed.  application compiled without OpenGL code.";
inline constexpr const char* compiledInGameMode = "Compiled in Game mode! Graphics API: Vulkan 1.1";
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
} // namespace zel::messages::engine
