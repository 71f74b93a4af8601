// Fixed texts of the configuration store, the crash log and the Zel facade.
// The crash log's section lines are part of its file layout, which tools and
// people read, so they stay here beside the messages.
#pragma once

namespace zel::messages {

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

} // namespace zel::messages
