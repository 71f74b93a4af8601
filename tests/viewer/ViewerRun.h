// Test side of the viewer's end-to-end driver: a small synthetic game folder
// and a run of the driver with a script in a folder of its own (a copy of the
// resource pack and a config.ini whose rainworldPath names the game folder).
#pragma once

#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rain::test {

using zel::test::harness::AppRun;
using zel::test::harness::Rgb;

// Colours of the synthetic palettes 0, 1 and 2: the camera's background
// colour (column 2 of the top row) and the colour of every other pixel, which
// the room shader gives the synthetic screens' surfaces.
inline constexpr Rgb sky0{40, 90, 160};
inline constexpr Rgb sky1{200, 60, 30};
inline constexpr Rgb sky2{0, 200, 100};
inline constexpr Rgb body0{10, 20, 30};
inline constexpr Rgb body1{70, 80, 90};
inline constexpr Rgb body2{130, 40, 20};

// A game folder (the folder holding RainWorld_Data) with region "tt":
//  - tt_a01: 139 x 40 tiles, two screens side by side (cameras at x 0 and
//    1366), both screen images, settings with palette 1, fade palette 2 at
//    0.5 and 1, effect colours 3 and 25;
//  - tt_nocam: a room whose geometry lists no camera;
//  - palettes 0, 1, 2, noise.png and effectcolors.png.
// withPalette0 false leaves palette 0 out.
void WriteGameFolder(const std::filesystem::path& root, bool withPalette0 = true);
// An RGBA image filled with `fill`, with `sky` at (skyX, 0) and `open` at (0, 0) when given.
void WriteImage(const std::filesystem::path& file, int width, int height, Rgb fill, int skyX = -1, Rgb sky = {},
                std::optional<Rgb> open = std::nullopt);
// A 32 x 16 palette image: `body` everywhere but the sky pixel.
void WritePalette(const std::filesystem::path& file, Rgb sky, Rgb body);
// The same with `open` at column 0 of the top row, the colour the room
// shader gives open sky (white screen pixels).
void WritePalette(const std::filesystem::path& file, Rgb sky, Rgb body, Rgb open);
// A room of region "tt" with one screen of width x height pixels of `fill`
// (70 x 40 tiles, a camera at 0, 0) and settings naming `palette`.
void WriteOneScreenRoom(const std::filesystem::path& root, const std::string& name, int width, int height, Rgb fill,
                        int palette);
// The colour `fade` of the way from a to b, as the game mixes stored values.
Rgb Mix(Rgb a, Rgb b, float fade);
void WriteText(const std::filesystem::path& file, const std::string& text);

// Runs the driver in `folder` with the script lines and config.ini lines (one
// each; "rainworldPath=..." among them or not, as the case needs). The window
// is 640 x 240 unless the config sets its size.
AppRun RunViewer(const std::filesystem::path& folder, const std::vector<std::string>& script,
                 const std::string& config);

// "rainworldPath=<root>\n".
std::string GamePathConfig(const std::filesystem::path& root);

// Within `tolerance` on every channel.
::testing::AssertionResult Near(const AppRun& run, const std::string& probe, Rgb expected, int tolerance = 3);

// Lines every run may print: the pack's viewer assets and shaders that the
// synthetic runs do not depend on, and the start room that the synthetic game
// folder does not hold.
inline const std::vector<std::string> startFailure = {"Failed to load Room : "};

// A synthetic game folder and a run folder of its own for each test.
class ViewerRun : public ::testing::Test {
protected:
  void SetUp() override {
    game = folder.Path() / "game";
    run = folder.Path() / "run";
    std::filesystem::create_directories(run);
    WriteGameFolder(game);
  }
  AppRun Run(const std::vector<std::string>& script, const std::string& config) {
    return RunViewer(run, script, config);
  }
  AppRun Run(const std::vector<std::string>& script) { return Run(script, GamePathConfig(game)); }
  static void ExpectClean(const AppRun& app, std::vector<std::string> allowed = {}) {
    allowed.insert(allowed.end(), startFailure.begin(), startFailure.end());
    // A pack without the viewer's shaders draws with the missing-shader
    // pipeline, which has none of the names the viewer sets.
    if (app.Has("shader 'room' is missing or broken!"))
      allowed.insert(allowed.end(), {"shader 'room' is missing", "shader 'icon' is missing",
                                     "No texture found by the name of", "push constant '"});
    EXPECT_EQ(app.exitCode, 0) << app.output;
    EXPECT_FALSE(app.Has("app: gave up")) << app.output;
    for (const std::string& line : app.UnexpectedErrors(allowed)) ADD_FAILURE() << "unexpected: " << line;
  }
  // The rest of every line that starts with "app: <what> ", in order.
  static std::vector<std::string> Reports(const AppRun& app, const std::string& what);

  zel::test::TempFolder folder;
  std::filesystem::path game;
  std::filesystem::path run;
};

} // namespace rain::test

// Declares `name` as the real data set's folder; without the data set the
// test is skipped, or fails when the environment variable CI is set.
#define RAIN_REQUIRE_RWDATA(name)                                                                                     \
  const std::filesystem::path name = zel::test::RainWorldData();                                                     \
  if (name.empty()) {                                                                                                 \
    if (std::getenv("CI")) FAIL() << "real Rain World data (../shared/rwdata) is absent";                             \
    GTEST_SKIP() << "real Rain World data (../shared/rwdata) is absent";                                              \
  }
