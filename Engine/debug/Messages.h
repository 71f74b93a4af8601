// The texts of the console, its commands, the debug overlay and value tracking.
#pragma once

namespace zel::messages::debug {

// Command execution
inline constexpr const char* commandNotFoundBegin = "Command '";
inline constexpr const char* commandNotFoundEnd = "' not found.";
inline constexpr const char* noContextBegin = "no commands found in context: '";
inline constexpr const char* noContextEnd = "'. type 'exit' to leave the current context.";
inline constexpr const char* commandThrewBegin = "Command '";
inline constexpr const char* commandThrewMiddle = "' failed: ";
inline constexpr const char* commandThrewUnknown = "an exception that is not a standard one";
inline constexpr const char* notEnoughArgumentsBegin = "Not enough arguments, ";
inline constexpr const char* notEnoughArgumentsEnd = " expected.";
inline constexpr const char* exitLine = "exit";
inline constexpr const char* helpLine = "help";
inline constexpr const char* echoPrefix = "> ";
inline constexpr const char* promptSuffix = "> ";
inline constexpr const char* hiddenCommand = "marrowvane";

// Console window objects
inline constexpr const char* inputBackgroundName = "cc_textInputBG";
inline constexpr const char* backgroundPipeline = "unlit color transparent";

// Debug module
inline constexpr const char* debugSceneName = "Zel::Debug";
inline constexpr const char* debugCanvasName = "Debug Canvas";
inline constexpr const char* overlayColourTag = "<c(.4, 1, .5, .8)>";

// Value tracking
inline constexpr const char* trackUnsupportedBegin = "Failed to Track '";
inline constexpr const char* trackUnsupportedEnd = "', unsupported type!";

} // namespace zel::messages::debug
