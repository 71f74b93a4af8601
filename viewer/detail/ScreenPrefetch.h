// Screen images decoded ahead, each on a thread of its own: the screens the
// shown one links to, so that switching to one of them uploads its pixels
// instead of reading and decoding its file.
//
// A decode notes the file's write time and size before it reads the file; a
// decode is used only while the file still has them, so an image rewritten on
// disk (hot reload) is read again. The blocks of dropped decodes serve the
// next ones: screen-sized memory is not touched fresh at every switch.
//
// Main thread only; the decoding threads touch nothing but their own entry.
#pragma once

#include "Engine/assets/ImageLoaders.h"
#include "viewer/detail/FileStamp.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace rain::detail {

class ScreenPrefetch {
public:
  struct Decoded {
    std::filesystem::path image;
    std::optional<FileStamp> stamp; // nothing: the image was missing when the decode began
    zel::Resources::ImageScratch scratch;
    std::optional<zel::PngHeaderInfo> header; // nothing: the file did not decode
  };

  ScreenPrefetch() = default;
  ScreenPrefetch(const ScreenPrefetch&) = delete;
  ScreenPrefetch& operator=(const ScreenPrefetch&) = delete;
  ~ScreenPrefetch(); // waits for the running decodes

  // Starts decoding each of `images` that has no decode yet and keeps the
  // decodes of `images` and of `retained`; every other decode is dropped.
  void Keep(const std::vector<std::filesystem::path>& images, const std::vector<std::filesystem::path>& retained);

  // Starts decoding `image` unless a decode of it is kept; drops nothing.
  void Start(const std::filesystem::path& image);

  // The decode of `image`, waiting for it while it runs, when one was started
  // and the file still has the write time and size it had then; null
  // otherwise (a stale decode is dropped). A file that was missing is no
  // decode (and wrote no line). A decode that failed is returned too: its
  // header is empty and the decoder's line was written when it ran.
  const Decoded* Find(const std::filesystem::path& image);

  // Drops every decode (waiting for those that run).
  void Clear();

  size_t Count() const { return entries.size(); }

private:
  struct Entry {
    std::unique_ptr<Decoded> decoded;
    std::future<void> done;
  };
  void Drop(Entry& entry);

  std::vector<Entry> entries;
  std::vector<std::unique_ptr<Decoded>> spare;
};

} // namespace rain::detail
