// Helpers of the Rain World file-library tests: files in temporary folders,
// captured standard output and the location of the real data set.
#pragma once

#include "rwfiles/detail/Text.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace nuv::test {

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every line the file library reports on standard output while alive.
class StdoutCapture {
public:
  StdoutCapture() {
    detail::SetReportSink([this](std::string_view line) { text.append(line); });
  }
  ~StdoutCapture() { detail::SetReportSink(nullptr); }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  const std::string& Text() const { return text; }

private:
  std::string text;
};

// "<rwdata>/RainWorld_Data/StreamingAssets/", or empty when the set is absent.
inline std::filesystem::path StreamingAssets() {
  std::filesystem::path root = zel::test::RainWorldData();
  return root.empty() ? root : root / "RainWorld_Data/StreamingAssets/";
}

// Without the real data a test skips; under CI (environment variable CI set) it fails,
// so a run without the data cannot pass untested.
#define NUV_REQUIRE_RWDATA()                                                                                           \
  if (nuv::test::StreamingAssets().empty()) {                                                                          \
    if (std::getenv("CI") != nullptr) FAIL() << "real Rain World data (../shared/rwdata) is absent";                   \
    GTEST_SKIP() << "real Rain World data (../shared/rwdata) is absent";                                               \
  }

} // namespace nuv::test
