// Fixed texts of core: the log and the fatal-error report, configuration,
// the crash log, the Zel facade, the utilities and System_Init. The crash
// log's section lines are part of its file layout, which tools and people
// read, so they stay here beside the messages.
#pragma once

namespace zel::messages::core {

// Log and fatal-error report
inline constexpr const char* crashCaption = "ZelEngine : Crash";
inline constexpr const char* errorHistoryHeader = "\n---------- error history ----------\n";
inline constexpr const char* optionalCrashHintOn =
    " [set 'Debug::optionalCrashes = false' to stop this message from causing a crash!]";
inline constexpr const char* optionalCrashHintOff =
    " [set 'Debug::optionalCrashes = true' to cause this to crash and show you where the problem occurs!]";
inline constexpr const char* rollarrayOutOfRange = "rollarray: index out of range.";

// config.ini
inline constexpr const char* configFileName = "config.ini";
inline constexpr const char* configTempSuffix = ".tmp";
inline constexpr const char* configMissingValue = "null";
inline constexpr const char* configBadLine = "Failed to read config line ";
inline constexpr const char* configDuplicateKeyBegin = "config.ini : Failed to add duplicate key '";
inline constexpr const char* configDuplicateKeyEnd = "'.";
inline constexpr const char* configUnreadable = "config.ini : Failed to read ";
inline constexpr const char* configIsFolder = "a folder, not a file";
inline constexpr const char* configSaveFailed = "config.ini : Failed to save settings to ";
inline constexpr const char* configSaveKept = "; the previous file is kept and the save is retried.";

// Crash log
inline constexpr const char* crashLogPath = "./Crash Log.txt";
inline constexpr const char* crashFatalError = "Fatal Error: ";
inline constexpr const char* crashFrame = "Frame #: ";
inline constexpr const char* crashApplicationTime = "\nApplication time: ";
inline constexpr const char* crashHardwareInfo = "\n\n----- hardware info -----\n\nGpu: ";
inline constexpr const char* crashGpuUnknown = "N/A";
inline constexpr const char* crashPrintHistory = "\n\n----- print history -----\n\n";
inline constexpr const char* crashEndPrintHistory = "\n----- end print history -----\n\n----- checkpoints -----\n\n";
inline constexpr const char* crashCheckpoint = "[checkpoint] ";
inline constexpr const char* crashEndCheckpoints = "\n----- end checkpoints -----\n\n";

// Zel facade
inline constexpr const char* threadUnsafeCall = "Thread Unsafe function called on secondary thread. context: '";

// Utilities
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

// System_Init
inline constexpr const char* processorCountUnknown = "Unable to determine processor count, defaulting to 12";
inline constexpr const char* processorCountDefault = "No way to detect processor count implemented, defaulting to 12";
inline constexpr const char* avxSupported = "AVX256 supported!";
inline constexpr const char* avxUnsupported = "AVX256 not supported.";
inline constexpr const char* avxRequired =
    "CPU must support AVX256 to run this application.  To disable this warning and proceed anyway (potentially "
    "unstable); add the line 'avxWarn=0' to the config.ini . ";

} // namespace zel::messages::core
