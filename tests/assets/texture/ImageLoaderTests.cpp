// The image loaders over a pack of the test's own and over files on disk:
// decoded pixels, the "not found" and "Shaders" boxes, undecodable entries,
// unopenable files, and the texture loaders' size refusal (which comes
// before any GPU object, so no device is needed).
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zel::test {
namespace {

// A 2 x 3 RGBA picture whose every byte differs.
std::string PictureBytes() {
  // The buffer holds 2 * 3 * 4 = 24 bytes. i * 7 + 1 reaches at most 23 * 7 + 1 = 162, so every
  // byte is distinct and fits in a uint8_t.
  PixelBuffer buffer(2, 3, true);
  for (uint32_t i = 0; i < buffer.size; ++i)
    buffer.data[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> png = EncodePng(&buffer, true);
  return {png.begin(), png.end()};
}

bool HasPicturePixels(const Image& image) {
  // The check compares the shape first, then every byte against the formula used in PictureBytes.
  if (image.width != 2 || image.height != 3 || image.channels != 4 || image.size != 24) return false;
  for (uint32_t i = 0; i < 24; ++i)
    if (image.data[i] != uint8_t(i * 7 + 1)) return false;
  return true;
}

class ImageLoader : public PackFixture {
protected:
  ImageLoader() {
    RawPack p;
    // Each record's offset is patched once the position it refers to is known. The folders point
    // at their entry lists after a marker, and the files point at data blocks appended after the
    // directory ends.
    const uint64_t img = p.Record("img", false);
    const uint64_t shaders = p.Record("Shaders", false);
    p.Marker();
    p.Patch(img, p.Position());
    const uint64_t picture = p.Record("picture.png", true);
    const uint64_t broken = p.Record("broken.png", true);
    p.Marker();
    p.Patch(shaders, p.Position());
    const uint64_t shaderPicture = p.Record("s.png", true);
    p.Marker();
    p.EndDirectory();
    p.Patch(picture, p.Block(PictureBytes()));
    // This entry is one the decoder must reject as corrupt.
    p.Patch(broken, p.Block("\x89PNG\r\n\x1a\n-not-a-png"));
    p.Patch(shaderPicture, p.Block(PictureBytes()));
    UsePack(p.bytes);
    savedLimits = vkContext.deviceProperties.limits;
    // A known 2D limit of 16384 fixes the per-side bound that the oversized test relies on. The
    // destructor restores the device's own limits.
    vkContext.deviceProperties.limits.maxImageDimension2D = 16384;
  }
  ~ImageLoader() override { vkContext.deviceProperties.limits = savedLimits; }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Dialogs().errorBoxes)
      texts.push_back(box.text);
    return texts;
  }

  VkPhysicalDeviceLimits savedLimits{};
};

TEST_F(ImageLoader, PackEntryDecodesToAnOwnedImage) {
  // The backslash separator must resolve the same entry as a forward slash.
  const sptr<Image*> image = Resources::Load_Image("img\\picture.png");
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(HasPicturePixels(*image));
  EXPECT_TRUE(image->ownsData);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ImageLoader, MissingEntryShowsOneBoxAndNothingElse) {
  // Stdout is captured to prove that a missing entry prints nothing. Each of the two calls raises
  // one box, and rfind(..., 0) == 0 checks the text's prefix.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Resources::Load_Image("img/missing.png"), nullptr);
  EXPECT_EQ(Resources::Load_Texture("img/missing.png", textureFilterLinear), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("File: 'img/missing.png' not found!", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("File: 'img/missing.png' not found!", 0), 0u) << boxes[1];
  EXPECT_EQ(Dialogs().errorBoxes[0].caption, "ZelEngine");
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ImageLoader, RefusedAndUndecodableEntriesGiveEmptyResults) {
  EXPECT_EQ(Resources::Load_Image("Shaders/s.png"), nullptr);
  ASSERT_EQ(BoxTexts().size(), 1u);
  // Reading from Shaders is refused with a box before any decode happens.
  EXPECT_EQ(BoxTexts()[0].rfind("The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to SPIR-V, resulting in different files between editor mode and built mode.", 0), 0u);

  testing::internal::CaptureStdout();
  EXPECT_EQ(Resources::Load_Image("img/broken.png"), nullptr);
  EXPECT_EQ(Resources::Load_Texture("img/broken.png", textureFilterLinear), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  // The decoder names the path the caller gave.
  EXPECT_NE(out.find("File 'img/broken.png' is corrupt or not recognizable."), std::string::npos) << out;
  // The corrupt entry only prints, so the Shaders box is still the only box.
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(ImageLoader, DiskFileDecodesAndAMissingOneIsLogged) {
  const std::filesystem::path file = folder.Path() / "screen_1.png";
  WriteWholeFile(file, PictureBytes());
  const sptr<Image*> image = Resources::LoadDisk_Image(file);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(HasPicturePixels(*image));
  EXPECT_EQ(log.Text(), "");

  const std::filesystem::path missing = folder.Path() / "nope.png";
  EXPECT_EQ(Resources::LoadDisk_Image(missing), nullptr);
  // A missing disk file is logged, not shown in a box, unlike a missing pack entry.
  EXPECT_TRUE(log.Contains("Could not open file: '" + missing.string() + "'.")) << log.Text();
  log.Clear();
  EXPECT_EQ(Resources::LoadDisk_Texture(missing, textureFilterNearest), nullptr);
  EXPECT_TRUE(log.Contains("Could not open file: '")) << log.Text();
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ImageLoader, OversizedImageIsRefusedAndKeepsItsPixels) {
  struct Case {
    uint32_t width, height;
    const char* message;
  };
  // 16385 is one past the per-side limit. 4096x4096 is within that limit on each side but is
  // refused as too large overall.
  for (const Case& c : {Case{16385, 1, "Texture size 16385x1 is not supported"},
                        Case{70000, 1, "Texture size 70000x1 is not supported"},
                        Case{4096, 4096, "Texture size 4096x4096 is too large"}}) {
    SCOPED_TRACE(c.message);
    log.Clear();
    Image image(c.width, c.height, 4, 1, false);
    EXPECT_EQ(Resources::TextureFromImage(image, textureFilterLinear, nullptr), nullptr);
    // The refused image still owns its pixels, so nothing was taken from it before the refusal.
    EXPECT_TRUE(image.ownsData);
    EXPECT_TRUE(log.Contains(c.message)) << log.Text();
  }
}

} // namespace
} // namespace zel::test
