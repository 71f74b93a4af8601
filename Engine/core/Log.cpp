#include "Engine/core/Log.h"

#include "Engine/core/Messages.h"
#include "Engine/platform/Dialogs.h"
#include "Engine/platform/Platform.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace zel {

std::vector<QueuedPrint> printQueue;
std::mutex printMutex;
uint32_t mainThreadId = 0;
rollarray<std::string> ErrorHistory(10);
bool warningsEnabled = true;
bool errorsEnabled = true;

namespace Debug {
bool optionalCrashes = false;
}
namespace CommandConsole {
rollarray<std::string> output(128);
rollarray<std::string> history(128);
bool outputDirty = false;
void AddOutputLine(const std::string& line) {
  output.Push(line);
  outputDirty = true;
}
} // namespace CommandConsole

namespace {

LogWriter writer;
LogClock clock;

void Write(std::string_view text) {
  if (writer) {
    writer(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout); // standard output is often a pipe (CI, launchers)
}

std::tm Now() {
  if (clock) return clock();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

struct LevelStyle {
  const char* ansi;      // nullptr: no colour
  const char* consoleOn; // nullptr: no tags
};

LevelStyle StyleOf(PrintType type) {
  switch (type) {
  case PrintType::Error: return {"\x1b[31m", "<c(1, .5, .5)>"};
  case PrintType::Success: return {"\x1b[32m", "<c(0, 1, .5)>"};
  case PrintType::Warning: return {"\x1b[33m", "<c(1, 1, .3)>"};
  case PrintType::Plain: break;
  }
  return {nullptr, nullptr};
}

// Writes one line as a main-thread call of that level does (after the prefix).
void WriteLine(PrintType type, const std::string& text) {
  LevelStyle style = StyleOf(type);
  if (style.ansi) Write(std::string(style.ansi) + text + "\x1b[0m\n");
  else Write(text + "\n");
}

std::string ConsoleLine(PrintType type, const std::string& text) {
  LevelStyle style = StyleOf(type);
  if (!style.consoleOn) return text;
  return style.consoleOn + text + "<c(1, 1, 1)>";
}

void Log(PrintType type, const std::string& text) {
  if (type == PrintType::Warning && !warningsEnabled) return;
  if (type == PrintType::Error && !errorsEnabled) return;
  if (IsMainThread()) {
    PrintTimestamp();
    WriteLine(type, text);
    if (type == PrintType::Error) {
      std::lock_guard lock(printMutex);
      ErrorHistory.Push(text);
    }
    CommandConsole::AddOutputLine(ConsoleLine(type, text));
    return;
  }
  std::lock_guard lock(printMutex);
  printQueue.push_back({type, text});
  if (type == PrintType::Error) ErrorHistory.Push(text);
  // Loggers and the frame's flush take turns on the mutex.
  std::this_thread::sleep_for(std::chrono::microseconds(10));
}

} // namespace

void SetLogWriter(LogWriter w) { writer = std::move(w); }
void SetLogClock(LogClock c) { clock = std::move(c); }

bool IsMainThread() { return mainThreadId != 0 && platform::CurrentThreadId() == mainThreadId; }

void PrintTimestamp() {
  std::tm t = Now();
  int hour = t.tm_hour % 12;
  if (hour == 0) hour = 12;
  Write("[" + std::to_string(hour) + ":" + std::to_string(t.tm_min) + ":" + std::to_string(t.tm_sec) + "] ");
}

void Print(const std::string& text) { Log(PrintType::Plain, text); }
void PrintSuccess(const std::string& text) { Log(PrintType::Success, text); }
void PrintWarning(const std::string& text) { Log(PrintType::Warning, text); }
void PrintError(const std::string& text) { Log(PrintType::Error, text); }

void FlushQueuedPrints() {
  std::lock_guard lock(printMutex);
  const size_t n = printQueue.size();
  for (size_t i = 0; i < n; ++i) {
    const QueuedPrint& line = printQueue[i];
    PrintTimestamp();
    WriteLine(line.type, line.text);
    CommandConsole::AddOutputLine(ConsoleLine(line.type, line.text));
  }
  printQueue.clear();
}

std::vector<std::string> ErrorHistorySnapshot() {
  std::lock_guard lock(printMutex);
  std::vector<std::string> entries;
  for (uint32_t i = 0; i < ErrorHistory.Count(); ++i) entries.push_back(ErrorHistory[i]);
  return entries;
}

void FatalError(const std::string& message) {
  PrintError(message);
  Debug::ShowErrorReport(message, messages::core::crashCaption);
  throw FatalErrorException(message);
}

void RaiseStringError(const std::string& message) {
  Write("\x1b[31m" + message + "\n");
  throw std::out_of_range(message);
}

namespace Debug {

void OptionalCrash(const std::string& message) {
  const char* hint = optionalCrashes ? messages::core::optionalCrashHintOn : messages::core::optionalCrashHintOff;
  PrintTimestamp();
  Write("\x1b[31m" + message + hint + "\x1b[0m\n");
  CommandConsole::AddOutputLine(ConsoleLine(PrintType::Error, message));
  // A standard exception, so that start-up's handler writes the crash log.
  if (optionalCrashes) throw std::runtime_error(message);
}

std::string FormatErrorHistory(int style) {
  std::vector<std::string> entries = ErrorHistorySnapshot();
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool last = i + 1 == entries.size();
    if (style == 1) out += "- ";
    if (style == 2) {
      if (i == 0) out += "> be me\n";
      out += last ? "> tfw " : "> ";
    }
    out += entries[i];
    if (!last) out += "\n";
  }
  return out;
}

void ShowErrorReport(const std::string& message, const std::string& caption) {
  std::string text = message;
  std::string history = FormatErrorHistory(1);
  if (!history.empty()) text += messages::core::errorHistoryHeader + history;
  ShowErrorMessageBox(text, caption);
}

} // namespace Debug
} // namespace zel
