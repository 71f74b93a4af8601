// The viewer's frame step end to end (driver under Xvfb with lavapipe, the
// synthetic game folder of ViewerRun.h): panning and the screen switch at the
// window edges, the statistics on the overlay, the UI scale, hot reloads of
// the room's files written while the viewer shows it, and the room plane's
// colouring kept between the frames that change it.
#include "tests/viewer/ViewerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rain::test {
namespace {

namespace fs = std::filesystem;

// Window pixels of a 640 x 240 window for pointer positions -0.95, 0, 0.85
// and 0.95 across, and the middle row.
constexpr int leftEdge = 16, centreX = 320, peekRight = 592, rightEdge = 624, middleY = 120;

// The plane's part of a 640 x 240 window clear of the side panel, as fractions of the window.
constexpr const char* placeholderRect = "0.2 0.05 0.8 0.95";

std::string Pointer(int x, int y) { return "pointer " + std::to_string(x) + " " + std::to_string(y); }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ViewerFrame : public ViewerRun {
protected:
  void SetUp() override {
    ViewerRun::SetUp();
    rooms = game / "RainWorld_Data/StreamingAssets/world/tt-rooms";
  }
  fs::path rooms;
};

TEST_F(ViewerFrame, PanningAtTheEdgesSwitchesScreensOncePerVisit) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 3", "probe first 0.04 0.5",
                          // Right button held at the right edge: screen 1, once.
                          Pointer(rightEdge, middleY), "button 1 down", "wait 3", "state", "probe second 0.04 0.5",
                          // Straight to the left edge: the latch holds until the pointer is back inside.
                          Pointer(leftEdge, middleY), "wait 3", "state", Pointer(centreX, middleY), "wait 2",
                          Pointer(leftEdge, middleY), "wait 3", "state",
                          // Not panning: the edge does nothing.
                          "button 1 up", Pointer(rightEdge, middleY), "wait 3", "state", "quit"});
  ExpectClean(app);
  EXPECT_EQ(Reports(app, "screen"), (std::vector<std::string>{"1", "1", "0", "0"})) << app.output;
  // Screen 0 is faded half-way into the fade palette, screen 1 fully.
  EXPECT_TRUE(Near(app, "first", Mix(sky1, sky2, 0.5f)));
  EXPECT_TRUE(Near(app, "second", sky2));
}

TEST_F(ViewerFrame, PeekingShowsTheNeighbourWhileAButtonIsHeld) {
  // Screen 0's home is tile (34.5, -19.5); its neighbour is to the right only.
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 3", Pointer(peekRight, middleY), "button 2 down",
                          "wait 2", "state", "button 2 up", "wait 2", "state", Pointer(leftEdge + 16, middleY),
                          "button 1 down", "wait 2", "state", "quit"});
  ExpectClean(app);
  EXPECT_EQ(Reports(app, "camera"), (std::vector<std::string>{"35.3 -19.5", "34.5 -19.5", "34.5 -19.5"}))
      << app.output;
  EXPECT_EQ(Reports(app, "screen"), (std::vector<std::string>{"0", "0", "0"})) << app.output;
}

TEST_F(ViewerFrame, F12ShowsTheStatisticsAndTakesThemAway) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "overlay", "key 301 down", "wait 1",
                          "key 301 up", "wait 3", "overlay", "key 301 down", "wait 1", "key 301 up", "wait 2",
                          "overlay", "quit"});
  ExpectClean(app);
  const std::vector<std::string> lines = Reports(app, "overlay");
  std::vector<std::vector<std::string>> shown(1);
  for (const std::string& line : lines) {
    if (line == "end") shown.emplace_back();
    else shown.back().push_back(line);
  }
  ASSERT_GE(shown.size(), 3u) << app.output;
  auto has = [](const std::vector<std::string>& overlay, const std::string& name) {
    for (const std::string& line : overlay)
      if (line.find(" : " + name + "] ") != std::string::npos) return true;
    return false;
  };
  const std::vector<std::string> names = {"draw calls", "vertices", "Render Time (ms)", "FPS", "vram (Allocated)",
                                          "vram (in use)", "quad", "world Pos", "tile flags"};
  for (const std::string& name : names) {
    EXPECT_FALSE(has(shown[0], name)) << name << "\n" << app.output;
    EXPECT_TRUE(has(shown[1], name)) << name << "\n" << app.output;
    EXPECT_FALSE(has(shown[2], name)) << name << "\n" << app.output;
  }
  // The memory counters read in the overlay's units.
  bool vramInUnits = false;
  for (const std::string& line : shown[1])
    if (line.find("vram (in use)") != std::string::npos &&
        (line.find("mb") != std::string::npos || line.find("kb") != std::string::npos))
      vramInUnits = true;
  EXPECT_TRUE(vramInUnits) << app.output;
}

// The render time the statistics show is measured anew each frame.
TEST_F(ViewerFrame, TheStatisticsShowEachFramesRenderTime) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "key 301 down", "wait 1", "key 301 up", "wait 3",
                          "overlay", "wait 3", "overlay", "quit"});
  ExpectClean(app);
  std::vector<double> times;
  const std::string name = " : Render Time (ms)] ";
  for (const std::string& line : Reports(app, "overlay"))
    if (const size_t at = line.find(name); at != std::string::npos)
      times.push_back(std::atof(line.c_str() + at + name.size()));
  ASSERT_EQ(times.size(), 2u) << app.output;
  EXPECT_GT(times[0], 0.0) << app.output;
  EXPECT_GT(times[1], 0.0) << app.output;
  EXPECT_NE(times[0], times[1]) << app.output;
}

TEST_F(ViewerFrame, ControlAndScrollChangeTheUiScaleWhichShutdownStores) {
  const AppRun app = Run({"wait 2", "scroll 1", "wait 2", "state", "key 341 down", "wait 1", "scroll 1", "wait 2",
                          "state", "key 341 up", "quit"});
  ExpectClean(app);
  EXPECT_EQ(Reports(app, "ui scale"), (std::vector<std::string>{"1 engine 0.2", "1.05 engine 0.21"})) << app.output;
  EXPECT_NE(ReadAll(run / "config.ini").find("quenwickUiScale = 1.050000"), std::string::npos)
      << ReadAll(run / "config.ini");
}

// A rewritten geometry file reloads the room (its water level changes here)
// on the screen shown, with the palettes, effect colours and fade values the
// user had chosen.
TEST_F(ViewerFrame, ARewrittenRoomFileReloadsAndKeepsPaletteFadeAndScreen) {
  const fs::path geometry = rooms / "tt_a01.txt";
  std::string next = ReadAll(geometry);
  next.replace(next.find("|-1|0"), 5, "|12|0");
  WriteText(run / "next.txt", next);
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "index 2", "palettes 2 1 0 7 9", "fade 0 0.25",
                          "fade 1 0.75", "screen 1", "wait 2", "state", "copy " + (run / "next.txt").string() + " " +
                          geometry.string(), "touch " + geometry.string(), "wait 3", "state", "probe reloaded 0.04 0.5",
                          "quit"});
  ExpectClean(app);
  EXPECT_EQ(Reports(app, "water level"), (std::vector<std::string>{"-1", "12"})) << app.output;
  EXPECT_EQ(Reports(app, "screen"), (std::vector<std::string>{"1", "1"})) << app.output;
  EXPECT_EQ(Reports(app, "palette index"), (std::vector<std::string>{"2 fade index 1", "2 fade index 1"}))
      << app.output;
  EXPECT_EQ(Reports(app, "fade values"), (std::vector<std::string>{"0.25 0.75", "0.25 0.75"})) << app.output;
  EXPECT_EQ(Reports(app, "fade factor"), (std::vector<std::string>{"0.75 effects 7 9", "0.75 effects 7 9"}))
      << app.output;
  EXPECT_TRUE(Near(app, "reloaded", Mix(sky2, sky1, 0.75f)));
}

// The colouring is rendered once for each frame that changes one of its
// inputs, and not for what moves (pointer, light, water) or a still frame.
TEST_F(ViewerFrame, TheColouringIsRenderedAgainOnlyWhenAnInputChanges) {
  const fs::path geometry = rooms / "tt_a01.txt";
  const struct {
    std::vector<std::string> steps;
    int added;
  } cases[] = {
      {{"wait 4"}, 0},
      {{Pointer(centreX, middleY), "wait 2", Pointer(centreX + 40, middleY + 30), "wait 2"}, 0},
      {{"pointer-on element:toggleNeuron", "wait 1", "button 0 down", "wait 2", "button 0 up", "wait 2",
        Pointer(centreX, middleY), "wait 2", Pointer(centreX - 50, middleY + 20), "wait 2"},
       0},
      {{"palettes 2 2 0.5 3 20", "wait 2"}, 1},
      {{"palettes 2 1 0.5 3 20", "wait 2"}, 1},
      {{"palettes 2 1 0.25 3 20", "wait 2"}, 1},
      {{"palettes 2 1 0.25 4 20", "wait 2"}, 1},
      {{"palettes 2 1 0.25 4 19", "wait 2"}, 1},
      {{"screen 1", "wait 2"}, 1},
      {{"touch " + geometry.string(), "wait 3"}, 1},
      {{"command room tt_a01", "wait 3"}, 1},
  };
  std::vector<std::string> script = {"wait 2", "command room tt_a01", "wait 3", "colourings"};
  for (const auto& c : cases) {
    script.insert(script.end(), c.steps.begin(), c.steps.end());
    script.push_back("colourings");
  }
  script.push_back("quit");
  const AppRun app = Run(script);
  ExpectClean(app);
  const std::vector<std::string> counts = Reports(app, "colourings");
  ASSERT_EQ(counts.size(), std::size(cases) + 1) << app.output;
  EXPECT_GE(std::stoi(counts[0]), 1) << app.output;
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(std::stoi(counts[i + 1]) - std::stoi(counts[i]), cases[i].added) << "case " << i << "\n" << app.output;
}

// A still frame with every icon shown (F1's and F2's) records one render
// pass: the room camera's draws, the icons and the widgets share it, with the
// plane drawn (this window is wider than the plane) or copied in.
TEST_F(ViewerFrame, AStillFrameWithEveryIconIsOneRenderPass) {
  for (const char* size : {"", "windowRes_X=1400\nwindowRes_Y=800\n"}) {
    SCOPED_TRACE(size);
    const AppRun app = Run({"wait 2", "command room tt_a01", "wait 3", "key 291 down", "wait 1", "key 291 up",
                            "wait 3", "backdrop", "passes", "quit"},
                           GamePathConfig(game) + size);
    ExpectClean(app);
    EXPECT_EQ(Reports(app, "backdrop"), (std::vector<std::string>{*size ? "1" : "0"})) << app.output;
    EXPECT_EQ(Reports(app, "passes"), (std::vector<std::string>{"1"})) << app.output;
  }
}

// A shortcut tile's path sprite (room camera, z -11) lies behind the room
// plane (z -5): where the plane is, the room's own pixels show, not the
// sprite's dot in the path colour (yellow in palette 5: column 10 of its top
// row). In a window the plane covers, the room camera starts from the kept
// colouring and the sprite is left out; in a wider one the plane is drawn
// with its depth.
TEST_F(ViewerFrame, APathSpriteStaysHiddenBehindTheRoomPlane) {
  const int pathX = 34, pathY = 19, openX = 37; // tiles; the camera is at (34.5, -19.5)
  std::string geometry = "tt_dots\n70*40|-1|0\n1*2|0|0\n0,0\nBorder: Solid\n\n\n\n\n0|0\nAAAA\n";
  for (int x = 0; x < 70; ++x)
    for (int y = 0; y < 40; ++y) geometry += x == pathX && y == pathY ? "0,3|" : "0|";
  WriteText(rooms / "tt_dots.txt", geometry + "\n");
  WriteImage(game / "RainWorld_Data/StreamingAssets/palettes/palette5.png", 32, 16, body1, 10, {250, 250, 0});
  WriteText(rooms / "tt_dots_settings.txt", "Palette: 5\n");
  WriteImage(rooms / "tt_dots_1.png", 1400, 800, {30, 0, 0});
  const struct {
    int width, height;
    const char* backdrop;
  } windows[] = {{1400, 800, "1"}, {640, 240, "0"}};
  for (const auto& window : windows) {
    SCOPED_TRACE(window.width);
    // Window fractions of a tile's centre: the view is 38.4 tiles high, centred on the camera.
    const float tilesAcross = 38.4f * static_cast<float>(window.width) / static_cast<float>(window.height);
    const auto across = [&](int tile) { return std::to_string(0.5f + (static_cast<float>(tile) - 34.5f) / tilesAcross); };
    const std::string down = std::to_string(0.5f - (19.5f - static_cast<float>(pathY)) / 38.4f);
    const AppRun app = Run({"wait 2", "command room tt_dots", "pointer 5 5", "wait 4", "backdrop",
                            "probe path " + across(pathX) + " " + down, "probe open " + across(openX) + " " + down,
                            "quit"},
                           GamePathConfig(game) + "windowRes_X=" + std::to_string(window.width) +
                               "\nwindowRes_Y=" + std::to_string(window.height) + "\n");
    ExpectClean(app);
    EXPECT_EQ(Reports(app, "backdrop"), (std::vector<std::string>{window.backdrop})) << app.output;
    EXPECT_TRUE(Near(app, "path", body1)) << app.output;
    EXPECT_TRUE(Near(app, "open", body1)) << app.output;
  }
}

// An editor caught mid-save: the first write is cut short and does not read
// as a room. The room shown stays; the completed write reloads it.
TEST_F(ViewerFrame, AHalfWrittenRoomFileFailsOneReloadAndTheNextWriteLoads) {
  const fs::path geometry = rooms / "tt_a01.txt";
  std::string next = ReadAll(geometry);
  next.replace(next.find("|-1|0"), 5, "|12|0");
  WriteText(run / "next.txt", next);
  WriteText(run / "half.txt", next.substr(0, next.size() / 3));
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "screen 1", "wait 1",
                          "copy " + (run / "half.txt").string() + " " + geometry.string(),
                          "touch " + geometry.string(), "wait 3", "state",
                          // The same broken write is not tried again every frame.
                          "wait 3", "copy " + (run / "next.txt").string() + " " + geometry.string(),
                          "touch " + geometry.string(), "wait 3", "state", "quit"});
  const std::string failure = "Could not reload room tt_a01: its file does not read as a room (still being "
                              "written?); the room shown stays until the file changes again.";
  ExpectClean(app, {"Failed to find tile data for (", failure});
  EXPECT_EQ(app.Count(failure), 1u) << app.output;
  EXPECT_EQ(app.Count("app: box Quenwick"), 1u) << app.output; // only the start room's
  EXPECT_EQ(Reports(app, "room"), (std::vector<std::string>{"tt_a01", "tt_a01"})) << app.output;
  EXPECT_EQ(Reports(app, "water level"), (std::vector<std::string>{"-1", "12"})) << app.output;
  EXPECT_EQ(Reports(app, "screen"), (std::vector<std::string>{"1", "1"})) << app.output;
}

// A screen image that did not exist when the room loaded (a room not rendered
// yet) appears while its screen is shown: it is watched, and shown. The new
// image lays effect colour A (magenta in the synthetic effect colours) over
// its surface; the placeholder is nearly black (away from its lines).
TEST_F(ViewerFrame, AScreenImageThatAppearsIsShown) {
  const fs::path image = rooms / "tt_a01_2.png";
  fs::remove(image);
  WriteImage(run / "effect.png", 1400, 800, {30, 1, 255});
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "screen 1", "wait 2", "probe missing 0.5 0.15",
                          "copy " + (run / "effect.png").string() + " " + image.string(), "touch " + image.string(),
                          "wait 3", "probe appeared 0.5 0.5", "state",
                          // Shown afresh, the screen looks the same.
                          "screen 0", "wait 2", "screen 1", "wait 3", "probe shown 0.5 0.5", "quit"});
  ExpectClean(app);
  EXPECT_EQ(Reports(app, "room"), (std::vector<std::string>{"tt_a01"})) << app.output;
  // Screen 1 is faded fully into the fade palette 2.
  EXPECT_TRUE(Near(app, "missing", {0, 0, 0}, 10));
  EXPECT_FALSE(Near(app, "appeared", body2, 40)) << app.output;
  const auto shown = app.ProbeValue("shown");
  ASSERT_TRUE(shown.has_value()) << app.output;
  EXPECT_TRUE(Near(app, "appeared", *shown, 1));
}

// The placeholder comes out nearly black through the room shader whatever the
// palette, with a few light lines (a crossed-out box): after the start room
// failed to load (the engine's white default palettes; the image bound through
// its sRGB view) and for a screen whose image is missing or does not decode
// (the room's palettes; the UNORM view). The rectangle is the plane's part
// clear of the side panel.
TEST_F(ViewerFrame, ThePlaceholderIsDarkWhateverThePalette) {
  fs::remove(rooms / "tt_a01_2.png");
  WriteOneScreenRoom(game, "tt_bad", 1400, 800, {30, 0, 0}, 1);
  WriteText(rooms / "tt_bad_1.png", "not a png");
  const std::string clear = " " + std::string(placeholderRect);
  const AppRun app = Run({"wait 2", "brightness failed" + clear, "command room tt_a01", "wait 2", "screen 1", "wait 3",
                          "brightness missing" + clear, "command room tt_bad", "wait 3", "brightness broken" + clear,
                          "quit"});
  ExpectClean(app, {"tt_bad_1.png"});
  const std::vector<std::string> reports = Reports(app, "brightness");
  ASSERT_EQ(reports.size(), 3u) << app.output;
  for (const std::string& report : reports) {
    SCOPED_TRACE(report);
    std::istringstream in(report);
    std::string name;
    int dark = -1, light = -1, all = -1;
    in >> name >> dark >> light >> all;
    ASSERT_GT(all, 0);
    EXPECT_GE(dark * 100, all * 90) << "mostly dark";
    EXPECT_GE(light * 200, all) << "light lines show";
    EXPECT_LE(light * 100, all * 10) << "the lines are thin";
  }
}

// 100 room loads and 100 hot reloads in one run: resident memory stays
// within 5 % of where it was after the first load, the GPU memory counters
// come back to their level and nothing runs out (an exhausted descriptor pool
// would log an error). Every load destroys and creates the room's icon
// objects: their pool slots are reused, not added to. The growth is recorded
// as the test's property "residentGrowthKb".
TEST_F(ViewerFrame, SoakOfRoomLoadsAndHotReloads) {
  const fs::path geometry = rooms / "tt_a01.txt";
  // One load or reload a frame or two apart, as a user or an editor makes them.
  std::vector<std::string> script = {"wait 2", "command room tt_a01", "wait 3", "memory"};
  for (int i = 0; i < 100; ++i) script.insert(script.end(), {"command room tt_a01", "wait 1"});
  for (int i = 0; i < 100; ++i) script.insert(script.end(), {"touch " + geometry.string(), "wait 2"});
  script.insert(script.end(), {"wait 3", "state", "memory", "quit"});
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer's quarantine holds freed memory back from reuse,
  // which the resident bound below would count as growth: the viewer runs
  // without one in that build.
  const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string savedOptions = sanitizerOptions != nullptr ? sanitizerOptions : "";
  setenv("ASAN_OPTIONS", (savedOptions.empty() ? "" : savedOptions + ":").append("quarantine_size_mb=0").c_str(), 1);
  const AppRun app = Run(script);
  setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
#else
  const AppRun app = Run(script);
#endif
  ExpectClean(app);
  EXPECT_EQ(Reports(app, "room"), (std::vector<std::string>{"tt_a01"})) << app.output;
  const std::vector<std::string> memory = Reports(app, "memory");
  ASSERT_EQ(memory.size(), 2u) << app.output;
  auto field = [](const std::string& line, const std::string& name) {
    std::istringstream in(line.substr(line.find(name) + name.size()));
    long long value = -1;
    in >> value;
    return value;
  };
  EXPECT_EQ(field(memory[1], "allocated "), field(memory[0], "allocated ")) << memory[0] << "\n" << memory[1];
  EXPECT_EQ(field(memory[1], "in use "), field(memory[0], "in use ")) << memory[0] << "\n" << memory[1];
  const long long startKb = field(memory[0], "rss "), growthKb = field(memory[1], "rss ") - startKb;
  RecordProperty("residentGrowthKb", std::to_string(growthKb));
  EXPECT_GT(startKb, 0) << memory[0];
  EXPECT_LE(growthKb * 20, startKb) << memory[0] << "\n" << memory[1];
}

} // namespace
} // namespace rain::test
