// Logging at four levels (plain, success, warning, error) and the one
// fatal-error routine. The main thread writes standard output and the
// console's output ring at once; other threads queue their lines, which the
// frame loop writes once per frame (FlushQueuedPrints). Errors are also kept
// in a history of the last ten, shown in every error report.
#pragma once

#include "Engine/core/RollArray.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

enum class PrintType : uint8_t { Plain = 0, Error = 1, Success = 2, Warning = 3 };

struct QueuedPrint {
  PrintType type;
  std::string text;
};

extern std::vector<QueuedPrint> printQueue;
extern std::mutex printMutex;
// Operating-system id of the thread that runs start-up; 0 until recorded.
extern uint32_t mainThreadId;
// The last ten error texts. Guarded by printMutex on every thread.
extern rollarray<std::string> ErrorHistory;
extern bool warningsEnabled;
extern bool errorsEnabled;

void Print(const std::string& text);
void PrintSuccess(const std::string& text);
void PrintWarning(const std::string& text);
void PrintError(const std::string& text);
void PrintTimestamp();
void FlushQueuedPrints();
[[noreturn]] void FatalError(const std::string& message);

// True on the thread recorded as the main thread.
bool IsMainThread();

// Copy of the error history, oldest first, taken under printMutex.
std::vector<std::string> ErrorHistorySnapshot();

// Where log text goes and which clock stamps it. Tests replace both; null
// restores the defaults (standard output, flushed per write; local time).
using LogWriter = std::function<void(std::string_view)>;
using LogClock = std::function<std::tm()>;
void SetLogWriter(LogWriter writer);
void SetLogClock(LogClock clock);

namespace Debug {
extern bool optionalCrashes;
void OptionalCrash(const std::string& message);
inline void Log(const std::string& text) { Print(text); }
inline void LogSuccess(const std::string& text) { PrintSuccess(text); }
inline void LogWarning(const std::string& text) { PrintWarning(text); }
inline void LogError(const std::string& text) { PrintError(text); }
[[noreturn]] inline void Crash(const std::string& message) { FatalError(message); }
// Style 0: entries joined by line feeds; 1: each prefixed "- "; 2: greentext.
std::string FormatErrorHistory(int style);
// Modal error box: the message, then the error history when there is one.
void ShowErrorReport(const std::string& message, const std::string& caption);
} // namespace Debug

// What zel::FatalError throws: a standard exception, so start-up's handler
// writes the crash log, and a type of its own, so the console lets it pass
// where it turns a command's other exceptions into error lines.
class FatalErrorException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The console's output and command-history rings (128 lines each) live with
// the log, which feeds the output before the console exists; the crash log
// prints the output ring as its print history.
namespace CommandConsole {
extern rollarray<std::string> output;
extern rollarray<std::string> history;
// Set whenever a line is appended; the console rebuilds its text and clears it.
extern bool outputDirty;
void AddOutputLine(const std::string& line);
inline void Print(const std::string& text) { zel::Print(text); }
inline void PrintError(const std::string& text) { zel::PrintError(text); }
} // namespace CommandConsole

} // namespace zel
