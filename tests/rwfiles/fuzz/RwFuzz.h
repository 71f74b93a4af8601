// Shared body of the Rain World file fuzzers: any bytes must read without a
// crash, a hang or an out-of-bounds access, and what was read must survive
// a write and a second read unchanged (tests/rwfiles/RoundTrip.h). Files go
// to a private temporary folder, removed at exit.
#pragma once

#include "rwfiles/detail/Text.h"
#include "tests/rwfiles/RoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace nuv::fuzz {

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "rwfuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    detail::SetReportSink([](std::string_view) {}); // parse reports are expected
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

template <typename RoundTrip>
int Run(const uint8_t* data, size_t size, const char* format, RoundTrip&& roundTrip) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string written;
  const std::string problem = roundTrip(Folder(), text, &written);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s changed after writing and reading back\nwritten: %s\n", format, problem.c_str(),
                 written.c_str());
    std::abort();
  }
  return 0;
}

} // namespace nuv::fuzz

// One fuzzer program per format: NUV_ROUND_TRIP_FUZZER(nuv::test::MapRoundTrip, "map file").
#define NUV_ROUND_TRIP_FUZZER(roundTrip, format)                                                                     \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                                         \
    return nuv::fuzz::Run(data, size, format, [](const std::filesystem::path& folder, const std::string& text,     \
                                                 std::string* written) { return roundTrip(folder, text, written); }); \
  }
