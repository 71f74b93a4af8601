// Fixed texts of the log and the fatal-error report.
#pragma once

namespace zel::messages {
inline constexpr const char* crashCaption = "ZelEngine : Crash";
inline constexpr const char* errorHistoryHeader = "\n---------- error history ----------\n";
inline constexpr const char* optionalCrashHintOn =
    " [set 'Debug::optionalCrashes = false' to stop this message from causing a crash!]";
inline constexpr const char* optionalCrashHintOff =
    " [set 'Debug::optionalCrashes = true' to cause this to crash and show you where the problem occurs!]";
inline constexpr const char* rollarrayOutOfRange = "rollarray: index out of range.";
} // namespace zel::messages
