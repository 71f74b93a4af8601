// The viewer's widgets end to end: stepper buttons, number boxes, fade
// sliders and toggles driven by injected pointer and keys, checked by the
// viewer's state and by the window's pixels.
#include "tests/viewer/ViewerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace rain::test {
namespace {

namespace fs = std::filesystem;

// A wide window: the 70-tile screen leaves margins left and right, and the
// right margin and the plane's right half are clear of the side panel. The
// viewer's UI scale 2.5 makes the engine's 2.5 x 480 / 1200 = 1, the scale
// the widgets' probe points were chosen at.
const std::string wideWindow = "windowRes_X=1280\nwindowRes_Y=480\nquenwickUiScale=2.5\n";
constexpr const char* wideMarginProbe = "probe margin 0.97 0.5";
constexpr const char* widePlaneProbe = "probe plane 0.75 0.5";

// Left-button click on a widget: press in one frame, release two frames later.
std::vector<std::string> Click(const std::string& target) {
  return {"pointer-on " + target, "wait 1", "button 0 down", "wait 2", "button 0 up", "wait 2"};
}

// Left-button click on a widget whose press and release both arrive between
// two frames (a slow frame on a software device).
std::vector<std::string> QuickClick(const std::string& target) {
  return {"pointer-on " + target, "wait 1", "button-event 0 press", "button-event 0 release", "wait 2"};
}

// The scripts' pieces in order.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ViewerWidgets : public ViewerRun {
protected:
  AppRun RunWide(const std::vector<std::string>& script) { return Run(script, GamePathConfig(game) + wideWindow); }
};

TEST_F(ViewerWidgets, SteppersChangeThePaletteAndWrapTheEffectColours) {
  // tt_a01: palette 1 faded half-way into palette 2 on its first screen, effect colours 3 and 20.
  const AppRun app = RunWide(Join({{"wait 2", "command room tt_a01", "wait 3", "state"},
                                   Click("element:panel2"),
                                   {"state", wideMarginProbe, widePlaneProbe},
                                   Click("element:effectA_right"),
                                   Click("element:effectB_right"),
                                   Click("element:fadePalette_left"),
                                   {"state", "probe faded 0.97 0.5", "quit"}}));
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: boxes [1] [2] [3] [20]\n")) << app.output;
  // One click is one step: palette 1 to the next number, 2.
  EXPECT_TRUE(app.Has("app: palette index 2 fade index 2\n")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [2] [2] [3] [20]\n")) << app.output;
  EXPECT_TRUE(Near(app, "margin", sky2));
  EXPECT_TRUE(Near(app, "plane", body2));
  // Effect A 3 + 1; effect B 20 + 1 wraps to 0; the fade palette steps back to 1.
  EXPECT_TRUE(app.Has("app: palette index 2 fade index 1\n")) << app.output;
  EXPECT_TRUE(app.Has("app: fade factor 0.5 effects 4 0\n")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [2] [1] [4] [0]\n")) << app.output;
  EXPECT_TRUE(Near(app, "faded", Mix(sky2, sky1, 0.5f)));
}

TEST_F(ViewerWidgets, TypedValuesChangeThePaletteAndTheEffectStepperGoesOnFromThem) {
  const AppRun app = RunWide(Join({{"wait 2", "command room tt_a01", "wait 3"},
                                   // Palette 9999 has no image: palette 0 is shown and the box reads 0.
                                   Click("box:0"),
                                   {"press 259", "type 9999", "wait 2", "key 257 down", "wait 1", "key 257 up",
                                    "wait 2", "type 1", "wait 2", "state", wideMarginProbe},
                                   // Effect A typed as 25 is rewritten to 20; the stepper then wraps to 0.
                                   Click("box:2"),
                                   {"press 259", "type 25", "wait 2", "state"},
                                   Click("element:effectA_left"),
                                   {"state", "quit"}}));
  ExpectClean(app);
  // The 1 typed after Enter reaches no box.
  EXPECT_TRUE(app.Has("app: boxes [0] [2] [3] [20]\n")) << app.output;
  EXPECT_TRUE(app.Has("app: palette index 0 fade index 2\n")) << app.output;
  EXPECT_TRUE(Near(app, "margin", Mix(sky0, sky2, 0.5f)));
  EXPECT_TRUE(app.Has("app: boxes [0] [2] [20] [20]\n")) << app.output;
  EXPECT_TRUE(app.Has("app: fade factor 0.5 effects 20 20\n")) << app.output;
  EXPECT_TRUE(app.Has("app: fade factor 0.5 effects 19 20\n")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [0] [2] [19] [20]\n")) << app.output;
}

TEST_F(ViewerWidgets, ANumberIsTypedThroughPrefixesThatNameNoPalette) {
  // Palette 31: its prefix 3 names no palette, so palette 0 shows while typing.
  const Rgb sky31{250, 250, 0};
  WritePalette(game / "RainWorld_Data/StreamingAssets/palettes/palette31.png", sky31, {5, 5, 5});
  const AppRun app = RunWide(Join({{"wait 2", "command room tt_a01", "wait 3"},
                                   Click("box:0"),
                                   {"press 259", "type 3", "wait 2", "state", "type 1", "wait 2", "state",
                                    wideMarginProbe, "press 259", "type 5", "wait 2", "key 257 down", "wait 1",
                                    "key 257 up", "wait 2", "state", "quit"}}));
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: boxes [3] [2] [3] [20]\n")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [31] [2] [3] [20]\n")) << app.output;
  EXPECT_TRUE(Near(app, "margin", Mix(sky31, sky2, 0.5f)));
  // 35 names no palette: once Enter ends the typing, the box shows the palette applied, 0.
  EXPECT_TRUE(app.Has("app: boxes [0] [2] [3] [20]\n")) << app.output;
}

TEST_F(ViewerWidgets, DraggingAFadeSliderChangesTheFadeAndHoldsTheSteppers) {
  const AppRun app = RunWide({"wait 2", "command room tt_a01", "wait 3",
                              // Press on the knob (the middle, at 0.5) and drag past the left end.
                              "pointer-on slider:0", "wait 1", "button 0 down", "wait 2", "pointer-on slider:0 -0.7 0",
                              "wait 2", "state", wideMarginProbe,
                              // Still dragging over a stepper: the stepper does not act.
                              "pointer-on element:panel2", "wait 3", "state",
                              "pointer-on slider:0 0.7 0", "wait 2", "button 0 up", "wait 2", "state",
                              "probe full 0.97 0.5",
                              // A press beside the track starts no drag.
                              "pointer-on slider:0 0 3", "wait 1", "button 0 down", "wait 2",
                              "pointer-on slider:0 -0.7 0", "wait 2", "button 0 up", "wait 2", "state", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: sliders 0.000 1.000 dragging\n")) << app.output;
  EXPECT_TRUE(app.Has("app: fade factor 0 effects 3 20\n")) << app.output;
  EXPECT_TRUE(Near(app, "margin", sky1));
  EXPECT_FALSE(app.Has("app: palette index 2")) << app.output;
  EXPECT_TRUE(app.Has("app: sliders 1.000 1.000\n")) << app.output;
  EXPECT_TRUE(app.Has("app: fade factor 1 effects 3 20\n")) << app.output;
  EXPECT_TRUE(Near(app, "full", sky2));
  EXPECT_EQ(app.Count("app: sliders 1.000 1.000\n"), 2u) << app.output;
}

TEST_F(ViewerWidgets, AReloadDuringADragLeavesTheNewSlidersFreeToDrag) {
  const AppRun app = RunWide({"wait 2", "command room tt_a01", "wait 3", "pointer-on slider:0", "wait 1",
                              "button 0 down", "wait 2", "pointer-on slider:0 -0.7 0", "wait 2",
                              "command room tt_a01", "wait 3", "state", "button 0 up", "wait 2",
                              // A new drag of the reloaded room's slider.
                              "pointer-on slider:0", "wait 1", "button 0 down", "wait 2",
                              "pointer-on slider:0 0.7 0", "wait 2", "state", "button 0 up", "wait 2", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: sliders 0.500 1.000\n")) << app.output;
  EXPECT_TRUE(app.Has("app: sliders 1.000 1.000 dragging\n")) << app.output;
}

TEST_F(ViewerWidgets, TogglesFlipTheirFlagAndShowTheirAuraWhileOn) {
  // A point on the aura's ring, just outside the toggle's own image.
  const std::string ring = "element:toggleFilter_aura 0.43 0";
  const AppRun app = RunWide(Join({{"wait 2", "command room tt_a01", "wait 3", "probe-on off " + ring},
                                   Click("element:toggleFilter"),
                                   {"state", "probe-on on " + ring},
                                   Click("element:toggleNeuron"),
                                   Click("element:toggleFilter"),
                                   {"state", "probe-on again " + ring, "quit"}}));
  ExpectClean(app);
  const Rgb background = Mix(sky1, sky2, 0.5f);
  const Rgb aura{255, 210, 90};
  EXPECT_TRUE(Near(app, "off", background));
  EXPECT_TRUE(app.Has("app: toggles filter 1 neuron 0\n")) << app.output;
  // The ring's colour, blended a little with the background by the image's filtering.
  EXPECT_TRUE(Near(app, "on", aura, 40));
  EXPECT_TRUE(app.Has("app: toggles filter 0 neuron 1\n")) << app.output;
  EXPECT_TRUE(Near(app, "again", background));
}

TEST_F(ViewerWidgets, TheOpenButtonLoadsTheChosenScreenImage) {
  const std::string image = (game / "RainWorld_Data/StreamingAssets/world/tt-rooms/tt_a01_2.png").string();
  const AppRun app = RunWide(Join({{"answer " + image, "wait 2"}, Click("element:openFile"), {"wait 2", "state", "quit"}}));
  ExpectClean(app);
  EXPECT_EQ(app.Count("app: chooser Open Room"), 1u) << app.output;
  EXPECT_TRUE(app.Has("app: room tt_a01\n")) << app.output;
  EXPECT_TRUE(app.Has("app: screen 1\n")) << app.output;
  EXPECT_TRUE(app.Has("app: sliders 0.500 1.000\n")) << app.output;
}

// A click shorter than a frame is one click: a stepper steps once, a toggle
// turns on, the folder button opens the chooser once.
TEST_F(ViewerWidgets, ClicksShorterThanAFrameAreOneClick) {
  const AppRun app = RunWide(Join({{"wait 2", "command room tt_a01", "wait 3"},
                                   QuickClick("element:panel2"),
                                   QuickClick("element:toggleFilter"),
                                   QuickClick("element:openFile"),
                                   {"wait 2", "state", "quit"}}));
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: palette index 2 fade index 2\n")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [2] [2] [3] [20]\n")) << app.output;
  EXPECT_TRUE(app.Has("app: toggles filter 1 neuron 0\n")) << app.output;
  EXPECT_EQ(app.Count("app: chooser Open Room"), 1u) << app.output;
}

// The open dialog starts where the last room was opened, or in the game's
// world folder when that value is missing or was emptied by hand.
TEST_F(ViewerWidgets, TheOpenDialogStartsInTheLastFolderOrTheWorldFolder) {
  const fs::path world = game / "RainWorld_Data/StreamingAssets/world";
  const fs::path rooms = world / "tt-rooms";
  const std::vector<std::string> open = Join({{"wait 2"}, Click("element:openFile"), {"wait 2", "quit"}});
  struct Case {
    std::string config;
    fs::path folder;
  };
  const Case cases[] = {{"lastOpenedFolder=\n", world / ""}, {"lastOpenedFolder=" + rooms.string() + "\n", rooms / ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    const AppRun app = Run(open, GamePathConfig(game) + wideWindow + c.config);
    ExpectClean(app);
    EXPECT_TRUE(app.Has("app: chooser Open Room | " + c.folder.lexically_normal().string() + "\n")) << app.output;
  }
}

// The game names rooms in capitals beside region folders in lower case (CC_A02_1.png in
// world/cc-rooms, its settings template in world/cc): a room opened by its image still
// reads the template of its region folder.
TEST_F(ViewerWidgets, ARoomOpenedByItsImageReadsTheTemplateOfItsRegionFolder) {
  const fs::path world = game / "RainWorld_Data/StreamingAssets/world";
  WriteOneScreenRoom(game, "tt_t01", 1400, 800, {30, 0, 0}, 1);
  WriteText(world / "tt-rooms/tt_t01_settings.txt", "Template: Crypt\n");
  WriteText(world / "tt/crypt.txt", "Palette: 2\n");
  fs::rename(world / "tt-rooms/tt_t01_1.png", world / "tt-rooms/TT_T01_1.png");
  const std::string image = (world / "tt-rooms/TT_T01_1.png").string();
  const AppRun app =
      RunWide(Join({{"answer " + image, "wait 2"}, Click("element:openFile"), {"wait 2", "state", "quit"}}));
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: room TT_T01\n")) << app.output;
  EXPECT_TRUE(app.Has("Template found: crypt")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [2] [0] [0] [0]\n")) << app.output;
}

// The number after `prefix` in the first line that starts with it; -1 without one.
int NumberAfter(const std::string& output, const std::string& prefix, size_t from = 0) {
  const size_t at = output.find(prefix, from);
  return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + prefix.size());
}

TEST_F(ViewerWidgets, TheNextPaletteButtonStepsThroughTheRealPaletteList) {
  RAIN_REQUIRE_RWDATA(data);
  const AppRun app =
      Run(Join({{"wait 2", "command room ntru_c09", "wait 3", "state", "probe before 0.97 0.5"},
                Click("element:panel2"),
                {"state", "probe after 0.97 0.5", "quit"}}),
          GamePathConfig(data) + wideWindow);
  // The data set has no noise or effect-colour image.
  ExpectClean(app, {"Coudl not find noise texture", "effectcolors.png"});
  const size_t first = app.output.find("app: palette index ");
  ASSERT_NE(first, std::string::npos) << app.output;
  const int before = NumberAfter(app.output, "app: palette index ");
  const int after = NumberAfter(app.output, "app: palette index ", first + 1);
  EXPECT_EQ(after, before + 1) << app.output;
  // The margin shows the room camera's clear colour, the new palette's sky.
  const size_t second = app.output.find("app: clear ", app.output.find("app: clear ") + 1);
  ASSERT_NE(second, std::string::npos) << app.output;
  std::istringstream clear(app.output.substr(second + 11));
  Rgb sky{};
  clear >> sky.r >> sky.g >> sky.b;
  EXPECT_TRUE(Near(app, "after", sky));
  EXPECT_FALSE(Near(app, "before", sky)) << "the next palette has the same sky colour";
}

} // namespace
} // namespace rain::test
