/*
 * Implements the test helpers that LogCapture.h declares. While a LogCapture lives, the engine's
 * log writer appends to its string and the log clock is fixed; its destructor unhooks both. The
 * folder helpers read environment variables and fall back to built-in defaults, and each
 * TempFolder makes its own fresh folder.
 */
#include "tests/support/LogCapture.h"

#include "Engine/core/Log.h"
#include "Engine/platform/Platform.h"

#include <atomic>
#include <unistd.h>

namespace zel::test {

LogCapture::LogCapture() {
  // The writer captures this, so the capture must outlive any logging it records.
  SetLogWriter([this](std::string_view s) { text.append(s); });
  SetLogClock([] {
    std::tm t{};
    t.tm_hour = 3;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
  });
}

LogCapture::~LogCapture() {
  SetLogWriter(nullptr);
  SetLogClock(nullptr);
}

platform::ScriptedDialogBackend& Dialogs() {
  static platform::ScriptedDialogBackend backend;
  return backend;
}

void BecomeMainThread() { mainThreadId = platform::CurrentThreadId(); }

std::filesystem::path DataFolder() {
  const char* env = std::getenv("ZEL_TEST_DATA");
  return env ? std::filesystem::path(env) : std::filesystem::path(ZEL_TEST_DATA_DEFAULT);
}

std::filesystem::path RainWorldData() {
  const char* env = std::getenv("ZEL_RWDATA");
  std::filesystem::path p = env ? std::filesystem::path(env) : std::filesystem::path(ZEL_RWDATA_DEFAULT);
  std::error_code ec;
  return std::filesystem::is_directory(p / "RainWorld_Data", ec) ? p : std::filesystem::path{};
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  // Process id plus a shared counter keeps folders apart within a run and across parallel test
  // processes; a leftover folder of the same name is removed first.
  path = std::filesystem::temp_directory_path() /
         ("zel-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

} // namespace zel::test
