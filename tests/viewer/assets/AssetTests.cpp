// The viewer's assets in resources/: "ui.txt" parses without a message and
// holds every element the viewer looks up, of the type it uses; the images the
// layout and the viewer name exist and decode, the icon atlas has its 8 x 4
// cells of 16 pixels, and the placeholder screen reads alike through the sRGB
// and UNORM views.
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/ui/UI.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ViewerAssets, UiLayoutHoldsEveryElementTheViewerLooksUp) {
  zel::test::BecomeMainThread();
  zel::test::LogCapture log;
  const auto elements = zel::UI::Parse(ReadText(fs::path(ZEL_RESOURCES_DIR) / "ui.txt"));
  EXPECT_FALSE(log.Contains("UI Parse Failure")) << log.Text();
  ASSERT_FALSE(elements.empty());

  std::map<std::string, std::string> types;
  for (const auto& element : elements) {
    EXPECT_TRUE(types.emplace(element.name, element.type).second) << "duplicate " << element.name;
    for (const auto& key : element.keys)
      if (key.key == "image") {
        ASSERT_EQ(key.values.size(), 1u) << element.name;
        EXPECT_TRUE(fs::is_regular_file(fs::path(ZEL_RESOURCES_DIR) / key.values[0])) << key.values[0];
      }
  }
  const std::map<std::string, std::string> expected = {
      {"panel1", "panel"},           {"panel2", "panel"},          {"fadePalette_left", "panel"},
      {"fadePalette_right", "panel"}, {"effectA_left", "panel"},    {"effectA_right", "panel"},
      {"effectB_left", "panel"},     {"effectB_right", "panel"},   {"openFile", "panel"},
      {"toggleFilter", "panel"},     {"toggleFilter_aura", "panel"}, {"toggleNeuron", "panel"},
      {"toggleNeuron_aura", "panel"}, {"txt_palette", "text"},     {"txt_fadePalette", "text"},
      {"txt_effectA", "text"},       {"txt_effectB", "text"}};
  for (const auto& [name, type] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(types.count(name), 1u);
    EXPECT_EQ(types[name], type);
  }
}

TEST(ViewerAssets, PackImagesDecodeAtTheirSizes) {
  zel::test::BecomeMainThread();
  struct Case {
    const char* file;
    int32_t width, height;
  };
  const Case cases[] = {{"icons.png", 128, 64}, {"pan_camera.png", 32, 32}, {"fink.png", 1400, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto pixels = zel::LoadPngFile((fs::path(ZEL_RESOURCES_DIR) / c.file).string());
    ASSERT_TRUE(pixels != nullptr);
    EXPECT_EQ(pixels->width, c.width);
    EXPECT_EQ(pixels->height, c.height);
  }
}

TEST(ViewerAssets, PlaceholderScreenUsesOnlyBytesBothViewsReadAlike) {
  zel::test::BecomeMainThread();
  // 0 and 255 are the only bytes an sRGB view passes unchanged, so the
  // screen's codes arrive exact whichever view binds it.
  const auto pixels = zel::LoadPngFile((fs::path(ZEL_RESOURCES_DIR) / "fink.png").string());
  ASSERT_TRUE(pixels != nullptr);
  size_t other = 0;
  for (uint32_t i = 0; i < pixels->size; ++i) other += pixels->data[i] != 0 && pixels->data[i] != 255;
  EXPECT_EQ(other, 0u);
}

} // namespace
