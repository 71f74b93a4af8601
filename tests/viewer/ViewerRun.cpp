// Test side of the viewer's end-to-end driver (see ViewerRun.h).
#include "tests/viewer/ViewerRun.h"

#include "Engine/assets/image/Image.h"
#include "Engine/assets/image/PngEncoder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace rain::test {

namespace fs = std::filesystem;

namespace {

// Builds a room's geometry text: a header line "width*height|-1|0" (the -1 is the water level the
// tests rewrite), the given camera list, then one tile entry per cell, column by column (x outer,
// y inner). Cells on the left column or the bottom row are "1|", all others "0|"; for a 2 by 2
// room that gives "1|1|0|1|".
std::string Geometry(const std::string& name, int width, int height, const std::string& cameras) {
  std::string tiles;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) tiles += (x == 0 || y == height - 1) ? "1|" : "0|";
  return name + "\n" + std::to_string(width) + "*" + std::to_string(height) + "|-1|0\n1*2|0|0\n" + cameras +
         "\nBorder: Solid\n\n\n\n\n0|0\nAAAA\n" + tiles + "\n";
}

} // namespace

void WriteImage(const fs::path& file, int width, int height, Rgb fill, int skyX, Rgb sky, std::optional<Rgb> open) {
  fs::create_directories(file.parent_path());
  // Four bytes per pixel (RGBA), row after row, so pixel (x, y) starts at (y * width + x) * 4.
  auto* bytes = new uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 4];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Only one pixel of the top row, at column skyX, takes the sky colour. When open is given it
      // overrides pixel (0, 0). Every other pixel takes fill.
      Rgb c = (y == 0 && x == skyX) ? sky : fill;
      if (open && y == 0 && x == 0) c = *open;
      uint8_t* p = bytes + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      // Alpha is always fully opaque.
      p[3] = 255;
    }
  zel::PixelBuffer buffer(width, height, true, bytes);
  // Because ASSERT_TRUE sits in a void helper, a failed save ends only this helper and marks the
  // test failed; the caller carries on.
  ASSERT_TRUE(zel::SavePng(&buffer, file.string(), true)) << file;
}

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A 32 by 16 palette image filled with body, with the sky colour at column 2 of the top row.
void WritePalette(const fs::path& file, Rgb sky, Rgb body) { WriteImage(file, 32, 16, body, 2, sky); }

void WritePalette(const fs::path& file, Rgb sky, Rgb body, Rgb open) { WriteImage(file, 32, 16, body, 2, sky, open); }

void WriteOneScreenRoom(const fs::path& root, const std::string& name, int width, int height, Rgb fill, int palette) {
  const fs::path rooms = root / "RainWorld_Data" / "StreamingAssets" / "world" / "tt-rooms";
  // A 70 by 40 room with a single camera at 0,0, so exactly one screen image, _1.png, goes with
  // it.
  WriteText(rooms / (name + ".txt"), Geometry(name, 70, 40, "0,0"));
  WriteText(rooms / (name + "_settings.txt"), "Palette: " + std::to_string(palette) + "\n");
  WriteImage(rooms / (name + "_1.png"), width, height, fill);
}

// A linear blend from a to b by fade, with +0.5 to round non-negative channels. For example, 0 to
// 255 at 0.5 gives 127.5 + 0.5, truncated to 128.
Rgb Mix(Rgb a, Rgb b, float fade) {
  auto mix = [&](int x, int y) { return static_cast<int>(static_cast<float>(x) * (1 - fade) + static_cast<float>(y) * fade + 0.5f); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

void WriteGameFolder(const fs::path& root, bool withPalette0) {
  const fs::path data = root / "RainWorld_Data" / "StreamingAssets";
  const fs::path rooms = data / "world" / "tt-rooms";
  // Two cameras, at 0,0 and 1366,0, matching the two screen images _1.png and _2.png written
  // below.
  WriteText(rooms / "tt_a01.txt", Geometry("tt_a01", 139, 40, "0,0|1366,0"));
  WriteText(rooms / "tt_a01_settings.txt",
            "Palette: 1\nEffectColorA: 3\nEffectColorB: 25\nFadePalette: 2, 0.5, 1\n");
  WriteImage(rooms / "tt_a01_1.png", 1400, 800, {30, 0, 0});
  WriteImage(rooms / "tt_a01_2.png", 1400, 800, {60, 0, 0});
  // A room whose camera list is empty.
  WriteText(rooms / "tt_nocam.txt", Geometry("tt_nocam", 10, 10, ""));
  fs::create_directories(data / "world" / "tt");
  // Leaving palette0.png out lets a run find no palette 0.
  if (withPalette0) WritePalette(data / "palettes" / "palette0.png", sky0, body0);
  WritePalette(data / "palettes" / "palette1.png", sky1, body1);
  WritePalette(data / "palettes" / "palette2.png", sky2, body2);
  WriteImage(data / "palettes" / "noise.png", 16, 16, {128, 128, 128});
  WriteImage(data / "palettes" / "effectcolors.png", 40, 4, {255, 0, 255});
}

std::string GamePathConfig(const fs::path& root) { return "rainworldPath=" + root.string() + "\n"; }

AppRun RunViewer(const fs::path& folder, const std::vector<std::string>& script, const std::string& config) {
  std::ofstream out(folder / "script.txt");
  for (const std::string& line : script) out << line << "\n";
  out.close();
  std::string sized = config;
  // The default 640 by 240 window, which the pixel constants of the tests assume, is added only
  // when the config has no windowRes_X. A windowRes_Y alone is not checked.
  if (sized.find("windowRes_X=") == std::string::npos) sized += "windowRes_X=640\nwindowRes_Y=240\n";
  return zel::test::harness::RunEngineApp(ZEL_VIEWER_DRIVER, ZEL_TEST_PACK, folder.string(),
                                          (folder / "script.txt").string(), sized);
}

// Keeps, in output order, the rest of each line that begins "app: <what> ". For what "screen", the
// line "app: screen 1" yields "1".
std::vector<std::string> ViewerRun::Reports(const AppRun& app, const std::string& what) {
  std::vector<std::string> found;
  const std::string prefix = "app: " + what + " ";
  std::istringstream lines(app.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  return found;
}

::testing::AssertionResult Near(const AppRun& run, const std::string& probe, Rgb expected, int tolerance) {
  const auto value = run.ProbeValue(probe);
  if (!value) return ::testing::AssertionFailure() << "no probe " << probe << "\n" << run.output;
  // Each channel must lie within tolerance of the expected value, bounds included.
  if (std::abs(value->r - expected.r) <= tolerance && std::abs(value->g - expected.g) <= tolerance &&
      std::abs(value->b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << probe << " is " << value->r << " " << value->g << " " << value->b
                                       << ", expected " << expected.r << " " << expected.g << " " << expected.b;
}

} // namespace rain::test
