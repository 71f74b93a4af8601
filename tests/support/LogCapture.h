// Test helpers: captured log output with a fixed clock, and the scripted
// dialog backend every test program runs with (a fatal error never waits for
// a click).
#pragma once

#include "Engine/platform/Dialogs.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zel::test {

// Captures everything the log writes while alive; stamps lines with 3:07:09.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& Text() const { return text; }
  bool Contains(const std::string& needle) const { return text.find(needle) != std::string::npos; }
  void Clear() { text.clear(); }

private:
  std::string text;
};

// The scripted backend installed by the test main; cleared before each test.
platform::ScriptedDialogBackend& Dialogs();

// Makes the calling thread the engine's main thread (log calls write at once).
void BecomeMainThread();

// Folder of the project's test fixtures (tests/data).
std::filesystem::path DataFolder();
// The shared real Rain World data, or empty when absent.
std::filesystem::path RainWorldData();

// A fresh empty folder under the system's temporary folder, removed on destruction.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path; }

private:
  std::filesystem::path path;
};

} // namespace zel::test
