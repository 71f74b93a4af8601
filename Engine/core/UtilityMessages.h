// Fixed texts of the core's utilities: matrices, sptr, registries,
// stopwatches and the task system.
#pragma once

namespace zel::messages {
inline constexpr const char* matrixIndexOutOfRange = "Index out of range.";

inline constexpr const char* sptrArrowNull = "Value was nullptr";
inline constexpr const char* sptrDerefNull = "Value was nullptr.";
inline constexpr const char* sptrIndexOutOfRange = "Index was out of range.";
inline constexpr const char* sptrLocked = "sptr locked.  cannot change management level.";
inline constexpr const char* sptrCastMovesPointer =
    "sptr: this cast moves the object's address, so the handles could not share one manager.";

inline constexpr const char* frameloopLeakPrefix = "Likely memory leak: frameloopFunction '";
inline constexpr const char* frameloopLeakSuffix =
    "' stopped, but heapDataPtr != nullptr.  Please clean up heap allocations before removing.";

inline constexpr const char* stopwatchAlreadyRecording =
    "Stopwatch already recording. (this debug message is going to add a ton of time)";
inline constexpr const char* stopwatchStillRecording =
    "Please stop recording a stopwatch before requesting time. (this debug message is going to add a ton of time)";
inline constexpr const char* stopwatchNoId = "No stopwatch with ID: ";

inline constexpr const char* taskUnknownIdPrefix = "Could not find a task with ID: ";
inline constexpr const char* taskUnknownThreadCount =
    "Unable to determine number of threads. defaulting to something and hoping it works.";
inline constexpr const char* taskKillingThreads = "Killing threads";
inline constexpr const char* taskThreadsTerminated = " worker threads terminated successfully.";
inline constexpr const char* taskResultsLeft = " thread tasks completed but not retrieved.  Potential memory leaked.";
} // namespace zel::messages
