// Test side of the engine harness (see EngineHarness.h).
#include "tests/support/EngineHarness.h"

#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zel::test::harness {

namespace fs = std::filesystem;

// Counts occurrences that do not overlap, because each search resumes after the whole match: "aa"
// in "aaaa" counts 2, not 3.
size_t AppRun::Count(const std::string& text) const {
  size_t n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
  return n;
}

// Only the first probe line with this name is read. The three integers after the key are parsed,
// and nullopt is returned when the line is missing or a number is malformed.
std::optional<Rgb> AppRun::ProbeValue(const std::string& name) const {
  const std::string key = "app: probe " + name + " ";
  const size_t at = output.find(key);
  if (at == std::string::npos) return std::nullopt;
  // With no newline after the key, the computed length wraps to a huge unsigned value, and substr
  // then takes the rest of the output.
  std::istringstream in(output.substr(at + key.size(), output.find('\n', at) - at - key.size()));
  // The classic locale keeps number parsing independent of the process's global locale.
  in.imbue(std::locale::classic());
  Rgb rgb;
  if (!(in >> rgb.r >> rgb.g >> rgb.b)) return std::nullopt;
  return rgb;
}

// The trailing space in the key stops "end red" from matching a longer name that begins with it.
// Only the first such line counts.
double AppRun::Said(const std::string& name) const {
  const std::string key = "app: " + name + " ";
  const size_t at = output.find(key);
  if (at == std::string::npos) return -1;
  std::istringstream in(output.substr(at + key.size(), output.find('\n', at) - at - key.size()));
  in.imbue(std::locale::classic());
  double value = -1;
  in >> value;
  return value;
}

// Lines are scanned in order. A line is an error if it contains the red ANSI escape, "Validation
// Layer:" or "Validation Error", or if it directly follows a short "Validation Layer:" header.
std::vector<std::string> AppRun::UnexpectedErrors(const std::vector<std::string>& allowed) const {
  std::vector<std::string> found;
  std::istringstream in(output);
  std::string line;
  bool validationFollows = false;
  while (std::getline(in, line)) {
    // A validation message is printed as "Validation Layer:" and the message on the next line.
    const bool isError = line.find("\x1b[31m") != std::string::npos || line.find("Validation Layer:") != std::string::npos ||
                         line.find("Validation Error") != std::string::npos || validationFollows;
    // This is computed after isError, so it marks only the next line. A header shorter than 40
    // characters carries no message itself, and the message on the following line gets no marker
    // of its own.
    validationFollows = line.find("Validation Layer:") != std::string::npos && line.size() < 40;
    if (!isError) continue;
    bool ok = false;
    // Any allowed substring anywhere in the line excuses it.
    for (const std::string& text : allowed) ok = ok || line.find(text) != std::string::npos;
    if (!ok) found.push_back(line);
  }
  return found;
}

AppRun RunEngineApp(const std::string& exe, const std::string& pack, const std::string& folder,
                    const std::string& scenario, const std::string& extraConfig) {
  const fs::path dir(folder);
  // The executable keeps its own file name, and the pack is always renamed resources.brelk in the
  // folder.
  const fs::path target = dir / fs::path(exe).filename();
  fs::copy_file(exe, target, fs::copy_options::overwrite_existing);
  fs::copy_file(pack, dir / "resources.brelk", fs::copy_options::overwrite_existing);
  // The defaults, except the keys extraConfig sets itself (config.ini refuses a key twice).
  std::string config;
  for (const char* line : {"windowRes_X=320", "windowRes_Y=240", "splashScreen=0", "vulkanValidationLayers=1"}) {
    // The key includes its '=', so "windowRes_X=" does not match "windowRes_XY=". A default is
    // dropped when extraConfig starts with its key or has it at the start of a later line;
    // "splashScreen=1\n" therefore replaces splashScreen=0.
    const std::string key = std::string(line).substr(0, std::string(line).find('=') + 1);
    if (extraConfig.rfind(key, 0) != 0 && extraConfig.find("\n" + key) == std::string::npos)
      config += std::string(line) + "\n";
  }
  // The surviving defaults come first, then extraConfig exactly as given.
  std::ofstream(dir / "config.ini") << config << extraConfig;
  AppRun run;
  // A private X server for each run: windows of tests running in parallel on
  // a shared server would cover each other, and covered pixels cannot be read.
#ifdef ZEL_GPU_ENV
  const fs::path gpuEnv = ZEL_GPU_ENV;
#else
  const fs::path gpuEnv = DataFolder() / ".." / ".." / "tools" / "gpu-env.sh";
#endif
  // Standard output and standard error both go into run.output, so the parsers see the log and the
  // "app: " lines together.
  if (fs::exists(gpuEnv))
    run.exitCode =
        platform::RunProgram({"bash", gpuEnv.string(), target.string(), scenario}, dir, &run.output, &run.output);
  else
    run.exitCode = platform::RunProgram({target.string(), scenario}, dir, &run.output, &run.output);
  return run;
}

AppRun RunEngineAppCleanly(const std::string& exe, const std::string& pack, const std::string& folder,
                           const std::string& scenario, const std::string& extraConfig) {
  AppRun run = RunEngineApp(exe, pack, folder, scenario, extraConfig);
  // Non-fatal checks are used here, so the test still gets the run back and can inspect its output
  // after a failure.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(run.Has("app: gave up")) << run.output;
  for (const std::string& line : run.UnexpectedErrors())
    ADD_FAILURE() << "unexpected: " << line;
  return run;
}

} // namespace zel::test::harness
