// Image side of the file library: pixel reads, mirroring and the room's
// screen previews, on top of the engine's PixelBuffer and PNG decoder.
#include "rwfiles/Images.h"

#include "Engine/assets/image/Image.h"
#include "Engine/assets/image/PngDecoder.h"
#include "rwfiles/Room.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Text.h"

namespace nuv {

namespace fs = std::filesystem;

zel::Color32 ReadPixel(const zel::PixelBuffer& image, int x, int y) {
  const uint32_t at = image.PixelOffset(x, y);
  const uint8_t* p = image.data + at;
  return zel::Color32(p[0], p[1], p[2], image.channels == 4 ? p[3] : uint8_t{255});
}

zel::PixelBuffer* MirrorImage(const zel::PixelBuffer& image) {
  auto* mirrored = new zel::PixelBuffer(image.width, image.height, true, nullptr);
  for (int x = 0; x < image.width; ++x)
    for (int y = 0; y < image.height; ++y) mirrored->SetPixel(image.width - 1 - x, y, ReadPixel(image, x, y));
  return mirrored;
}

void Room::LoadPreviewImages(const fs::path& inputFolder, const std::string& roomName) {
  const std::string folder = inputFolder.string() + "world/" + TypeFolder();
  for (int n = 1; n <= screenCount; ++n) {
    fs::path file = folder + roomName + "_" + std::to_string(n) + ".png";
    if (!FileExists(file, false)) continue;
    if (std::unique_ptr<zel::PixelBuffer> image = zel::LoadPngFile(detail::ResolvePath(file).string()))
      previewImages.push_back(image.release());
  }
}

void Room::FreePreviewImages() {
  for (zel::PixelBuffer* image : previewImages) {
    image->ownsData = true;
    delete image;
  }
  previewImages.clear();
}

} // namespace nuv
