// The viewer end to end: the driver starts it as the product starts, under
// Xvfb with lavapipe and validation on, against a small synthetic game folder
// (and the real data set for the loop over every room). Pixels are read back
// from the window.
#include "tests/viewer/ViewerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace rain::test {
namespace {

namespace fs = std::filesystem;

// Probes of the left margin (the room camera's clear colour) on a 640 x 240
// window, where 102 tiles are in view and the 70-tile screen leaves margins.
constexpr const char* marginProbe = "probe margin 0.04 0.5";
// The middle of the window, on the screen image's surface codes.
constexpr const char* planeProbe = "probe plane 0.5 0.5";

TEST_F(ViewerRun, SmokeStartOneCommandOneProbeQuit) {
  // The console's toggle key (grave accent) opens nothing in the viewer.
  const AppRun app =
      Run({"wait 3", "command room tt_a01", "key 96 down", "wait 2", "key 96 up", "wait 2", "state", marginProbe, "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: started")) << app.output;
  EXPECT_TRUE(app.ProbeValue("margin").has_value()) << app.output;
  EXPECT_TRUE(app.Has("app: console closed")) << app.output;
  // Both cameras order the icons by view depth.
  EXPECT_TRUE(app.Has("app: transparent order 2 2")) << app.output;
  EXPECT_TRUE(app.Has("app: shut down")) << app.output;
  EXPECT_TRUE(app.Has("Bye! <3")) << app.output;
}

TEST_F(ViewerRun, StartRoomsMissingFromTheGameFolderShowThePlaceholderAndTheMessage) {
  const AppRun app = Run({"wait 2", "state", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: box Quenwick - 1.0.0 | Failed to load room.")) << app.output;
  EXPECT_TRUE(app.Has("app: title Quenwick - 1.0.0\n")) << app.output;
  EXPECT_TRUE(app.Has("app: room none")) << app.output;
  // The start room is one of the preset rooms.
  const size_t at = app.output.find("Failed to load Room : ");
  ASSERT_NE(at, std::string::npos) << app.output;
  const std::string name = app.output.substr(at + 22, app.output.find_first_of("\x1b\n", at) - at - 22);
  const std::vector<std::string> presets = {"ds_a01", "cc_a15", "gw_b01", "gw_b08", "si_a09", "si_d07", "si_d01",
                                            "sl_ai",  "sl_c06", "sl_c11", "uw_a01", "uw_d01", "uw_d05"};
  EXPECT_NE(std::find(presets.begin(), presets.end(), name), presets.end()) << name;
}

TEST_F(ViewerRun, RoomCommandShowsTheFirstScreenColouredByItsPalettes) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 5", "state", marginProbe, planeProbe, "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: title Quenwick - 1.0.0 - tt_a01\n")) << app.output;
  EXPECT_TRUE(app.Has("app: room tt_a01\n")) << app.output;
  EXPECT_TRUE(app.Has("app: screen 0\n")) << app.output;
  // Palette 1 faded half-way into palette 2 (the first screen's amount).
  const Rgb sky = Mix(sky1, sky2, 0.5f);
  EXPECT_TRUE(app.Has("app: clear " + std::to_string(sky.r) + " " + std::to_string(sky.g) + " " +
                      std::to_string(sky.b)))
      << app.output;
  EXPECT_TRUE(Near(app, "margin", sky));
  EXPECT_TRUE(Near(app, "plane", Mix(body1, body2, 0.5f)));
  EXPECT_TRUE(app.Has("app: fade factor 0.5 effects 3 20")) << app.output;
}

TEST_F(ViewerRun, PaletteAndFadeValuesChangeThePixels) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 3", "palettes 0 1 0 7 -3", "wait 4", "state",
                          "probe plain 0.04 0.5", "probe plainplane 0.5 0.5", "screen 1", "wait 4", "state",
                          "probe faded 0.04 0.5", "probe fadedplane 0.5 0.5", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: fade factor 0 effects 7 0")) << app.output;
  EXPECT_TRUE(Near(app, "plain", sky0));
  EXPECT_TRUE(Near(app, "plainplane", body0));
  // The second screen fades fully into the fade palette 1.
  EXPECT_TRUE(app.Has("app: screen 1\n")) << app.output;
  EXPECT_TRUE(app.Has("app: fade factor 1 effects 7 0")) << app.output;
  EXPECT_TRUE(Near(app, "faded", sky1));
  EXPECT_TRUE(Near(app, "fadedplane", body1));
}

// Screen images pass through one kept texture: a screen of its size replaces
// its pixels, another size makes a new one. Palette 3 tells the two kinds of
// screen apart (white pixels show its "open" colour, the others its body), so
// stale pixels from the screen before show up as the wrong colour.
TEST_F(ViewerRun, ScreensOfEveryRoomAndSizeShowTheirOwnPixels) {
  const Rgb open3{250, 220, 40};
  const Rgb body3{20, 120, 60};
  WritePalette(game / "RainWorld_Data/StreamingAssets/palettes/palette3.png", sky0, body3, open3);
  WriteOneScreenRoom(game, "tt_w01", 1400, 800, {255, 255, 255}, 3); // tt_a01's size
  WriteOneScreenRoom(game, "tt_w02", 700, 400, {30, 0, 0}, 3);       // smaller
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 3", "probe a01 0.5 0.5",
                          "command room tt_w01", "wait 3", "probe w01 0.5 0.5",
                          "command room tt_w02", "wait 3", "probe w02 0.5 0.5",
                          "command room tt_w01", "wait 3", "probe w01again 0.5 0.5",
                          "command room tt_a01", "wait 3", "screen 1", "wait 3", "probe a01second 0.5 0.5", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(Near(app, "a01", Mix(body1, body2, 0.5f)));
  EXPECT_TRUE(Near(app, "w01", open3));
  EXPECT_TRUE(Near(app, "w02", body3));
  EXPECT_TRUE(Near(app, "w01again", open3));
  EXPECT_TRUE(Near(app, "a01second", body2));
}

TEST_F(ViewerRun, AMissingRoomShowsThePlaceholderAndTheMessage) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "command room tt_zz", "wait 2", "state", "quit"});
  ExpectClean(app, {"Failed to load Room : tt_zz"});
  EXPECT_TRUE(app.Has("Failed to load Room : tt_zz")) << app.output;
  EXPECT_EQ(app.Count("app: box Quenwick - 1.0.0 | Failed to load room."), 2u) << app.output;
  EXPECT_TRUE(app.Has("app: title Quenwick - 1.0.0\n")) << app.output;
  EXPECT_TRUE(app.Has("app: room none")) << app.output;
}

TEST_F(ViewerRun, ARoomWithoutCamerasFailsToLoad) {
  const AppRun app = Run({"wait 2", "command room tt_nocam", "wait 2", "state", "quit"});
  ExpectClean(app, {"Failed to load Room : tt_nocam"});
  EXPECT_TRUE(app.Has("Failed to load Room : tt_nocam: the room has no camera or no tiles.")) << app.output;
  EXPECT_TRUE(app.Has("app: room none")) << app.output;
}

TEST_F(ViewerRun, RoomNamesThatLeaveTheRoomsFolderAreRefused) {
  const AppRun app = Run({"wait 2", "command room tt_../../tt_a01", "command room tt_a01\\x", "wait 2", "state",
                          "quit"});
  ExpectClean(app, {"Refused room name"});
  EXPECT_TRUE(app.Has("Refused room name 'tt_../../tt_a01': a room name may not contain '/', '\\' or \"..\".")) << app.output;
  EXPECT_TRUE(app.Has("Refused room name 'tt_a01\\x'")) << app.output;
  EXPECT_TRUE(app.Has("app: room none")) << app.output;
}

TEST_F(ViewerRun, ScreenIndicesOutsideTheRoomAreClampedWithTheFadeWarning) {
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "screen -1", "state", "screen 5", "state",
                          "wait 2", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("Tried to load fade palette from out of bounds screen ( -1 of 1 )")) << app.output;
  EXPECT_TRUE(app.Has("Tried to load fade palette from out of bounds screen ( 5 of 1 )")) << app.output;
  const size_t first = app.output.find("app: screen ");
  EXPECT_EQ(app.output.substr(first, 14), "app: screen 0\n") << app.output;
  EXPECT_TRUE(app.Has("app: screen 1\n")) << app.output;
}

TEST_F(ViewerRun, WithoutPaletteZeroAnUnknownPaletteLeavesTheDefaultTexture) {
  fs::remove(game / "RainWorld_Data/StreamingAssets/palettes/palette0.png");
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "palettes 9999 9999 0 0 0", "wait 3", "state",
                          "quit"});
  const std::string message = "No palette 0 in the game's or the mods' palettes: the room has no palette.";
  ExpectClean(app, {message});
  EXPECT_TRUE(app.Has(message)) << app.output;
  EXPECT_TRUE(app.Has("app: palette index 0 fade index 0")) << app.output;
}

// A palette image of another size than 32 x 16 is used as it is, with a warning naming it.
TEST_F(ViewerRun, PaletteImagesOfTheWrongSizeAreNamedInAWarning) {
  const fs::path palettes = game / "RainWorld_Data/StreamingAssets/palettes";
  WriteImage(palettes / "palette3.png", 5, 3, body1);
  WriteImage(palettes / "palette4.png", 1, 1, body2);
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "palettes 3 4 0 0 0", "wait 3", "state", "quit"});
  const std::string small = "Palette image '" + (palettes / "palette3.png").string() + "' is 5 x 3 pixels, not 32 x 16.";
  const std::string tiny = "Palette image '" + (palettes / "palette4.png").string() + "' is 1 x 1 pixels, not 32 x 16.";
  ExpectClean(app, {small, tiny});
  EXPECT_TRUE(app.Has(small)) << app.output;
  EXPECT_TRUE(app.Has(tiny)) << app.output;
  EXPECT_TRUE(app.Has("app: palette index 3 fade index 4")) << app.output;
}

// The palette list may start below 0 (a palette -1): an unknown number falls back to palette 0
// at its own position, so the steppers and a reload go on from the palette shown.
TEST_F(ViewerRun, AnUnknownPaletteFallsBackToThePositionOfPaletteZero) {
  WritePalette(game / "RainWorld_Data/StreamingAssets/palettes/palette-1.png", sky2, body2);
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "palettes 9999 9999 0 0 0", "wait 3", "state",
                          marginProbe, "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: palette index 1 fade index 1")) << app.output;
  EXPECT_TRUE(app.Has("app: boxes [0] [0] [0] [0]")) << app.output;
  EXPECT_TRUE(Near(app, "margin", sky0));
}

TEST_F(ViewerRun, ADuplicatedPaletteNumberKeepsTheListPositionThatShowsIt) {
  const fs::path mod = game / "RainWorld_Data/StreamingAssets/mods/extra";
  WriteText(mod / "modinfo.json", R"({"id": "extra", "name": "Extra"})");
  WritePalette(mod / "palettes" / "palette1.png", sky2, body2);
  // The palette list reads 0, 1, 1, 2: positions 1 and 2 both show palette 1.
  const AppRun app = Run({"wait 2", "command room tt_a01", "wait 2", "index 2", "palettes 1 2 0 0 0", "state",
                          "index 0", "palettes 1 2 0 0 0", "state", "quit"});
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: palette index 2 fade index 3")) << app.output;
  EXPECT_TRUE(app.Has("app: palette index 1 fade index 3")) << app.output;
}

TEST_F(ViewerRun, TheChooserAsksAgainAfterAnInvalidFolderAndStoresTheValidOne) {
  const AppRun app = Run({"answer " + (folder.Path() / "nowhere").string(), "answer " + game.string(),
                          "wait 2", "command room tt_a01", "wait 2", "state", "quit"},
                         "");
  ExpectClean(app);
  EXPECT_EQ(app.Count("app: chooser Select Rain World .exe folder"), 2u) << app.output;
  EXPECT_TRUE(app.Has("app: box Quenwick - 1.0.0 | Invalid Rain World Path.  Make sure it's the folder with Rain "
                      "World's executable, and most importantly /RainWorld_Data/"))
      << app.output;
  EXPECT_TRUE(app.Has("app: room tt_a01")) << app.output;
  std::ifstream config(run / "config.ini");
  std::stringstream text;
  text << config.rdbuf();
  EXPECT_NE(text.str().find("rainworldPath = " + game.string() + "/"), std::string::npos) << text.str();
}

// The system's chooser on a desktop without a session bus: zenity (a stand-in
// on PATH here) writes the chosen folder on standard output, then a warning on
// standard error. The folder is taken and stored; the chooser started in the
// home folder.
TEST_F(ViewerRun, TheSystemChoosersAnswerIsTakenDespiteItsWarnings) {
  const fs::path bin = folder.Path() / "bin";
  const fs::path calls = folder.Path() / "zenity-calls.txt";
  WriteText(bin / "zenity", "#!/bin/sh\n"
                            "echo \"$@\" >> '" + calls.string() + "'\n"
                            "if [ \"$1\" = --file-selection ]; then echo '" + game.string() + "'; fi\n"
                            "echo '(zenity:4242): dconf-WARNING **: 12:00:00.000: failed to commit changes to dconf: "
                            "Cannot autolaunch D-Bus without X11 $DISPLAY' >&2\n");
  fs::permissions(bin / "zenity", fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  const AppRun app = Run({"system-dialogs", "wait 2", "command room tt_a01", "wait 2", "state", "quit"}, "");
  setenv("PATH", path.c_str(), 1);
  ExpectClean(app);
  EXPECT_TRUE(app.Has("app: room tt_a01")) << app.output;
  std::ifstream config(run / "config.ini");
  std::stringstream text;
  text << config.rdbuf();
  EXPECT_NE(text.str().find("rainworldPath = " + game.string() + "/"), std::string::npos) << text.str();
  std::ifstream callsIn(calls);
  std::string first;
  std::getline(callsIn, first);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(first, "--file-selection --directory --title=Select Rain World .exe folder --filename=" +
                       (home ? (fs::path(home) / "").string() : std::string()))
      << first;
  std::stringstream rest;
  rest << callsIn.rdbuf();
  EXPECT_EQ(rest.str().find("Invalid Rain World Path"), std::string::npos) << rest.str();
}

// A value emptied by hand counts as no value: the chooser opens.
TEST_F(ViewerRun, AnEmptyGameFolderValueOpensTheChooser) {
  const AppRun app = Run({"answer " + game.string(), "wait 2", "command room tt_a01", "wait 2", "state", "quit"},
                         "rainworldPath=\n");
  ExpectClean(app);
  EXPECT_EQ(app.Count("app: chooser Select Rain World .exe folder"), 1u) << app.output;
  EXPECT_TRUE(app.Has("app: room tt_a01")) << app.output;
}

TEST_F(ViewerRun, ACancelledChooserQuitsWithExitCodeZero) {
  const AppRun app = Run({"wait 2", "state", "quit"}, "");
  ExpectClean(app);
  EXPECT_EQ(app.Count("app: chooser Select Rain World .exe folder"), 1u) << app.output;
  EXPECT_FALSE(app.Has("app: title")) << app.output; // no frame ran
  EXPECT_TRUE(app.Has("app: shut down")) << app.output;
}

// Every room of the real data set in one run: no crash, no error line beyond
// the data set's known gaps, no validation message.
TEST_F(ViewerRun, EveryRealRoomLoads) {
  RAIN_REQUIRE_RWDATA(data);
  const fs::path world = data / "RainWorld_Data/StreamingAssets/world";
  std::ofstream list(run / "rooms.txt");
  int count = 0;
  for (const fs::directory_entry& folderEntry : fs::directory_iterator(world)) {
    const std::string name = folderEntry.path().filename().string();
    const bool rooms = name.size() > 6 && name.substr(name.size() - 6) == "-rooms";
    if (!rooms && name != "gates") continue;
    for (const fs::directory_entry& e : fs::directory_iterator(folderEntry.path())) {
      const std::string stem = e.path().stem().string();
      if (e.path().extension() != ".txt" || stem.find("_settings") != std::string::npos) continue;
      if (stem == "O7_waterhousepourl4") continue; // a level-editor project, not a room
      const size_t first = stem.find('_');
      if (rooms) {
        list << name.substr(0, name.size() - 6) << " " << stem.substr(first + 1) << "\n";
      } else {
        list << stem.substr(0, first) << " " << stem.substr(first + 1) << " " << folderEntry.path().string() << "/\n";
      }
      ++count;
    }
  }
  list.close();
  ASSERT_GT(count, 40);
  const AppRun app =
      Run({"wait 2", "rooms " + (run / "rooms.txt").string(), "wait 2", "quit"}, GamePathConfig(data));
  // The data set has no noise or effect-colour image.
  ExpectClean(app, {"Coudl not find noise texture", "effectcolors.png"});
  EXPECT_TRUE(app.Has("app: rooms loaded " + std::to_string(count) + " failed 0")) << app.output;
}

} // namespace
} // namespace rain::test
