// Screen images decoded ahead; see ScreenPrefetch.h.
#include "viewer/detail/ScreenPrefetch.h"

#include <algorithm>
#include <exception>

namespace rain::detail {

namespace fs = std::filesystem;

namespace {

void Decode(ScreenPrefetch::Decoded& decoded) {
  decoded.stamp = StampOf(decoded.image);
  decoded.header = decoded.stamp ? zel::Resources::DecodeDiskImageInto(decoded.image, decoded.scratch) : std::nullopt;
}

} // namespace

ScreenPrefetch::~ScreenPrefetch() { Clear(); }

void ScreenPrefetch::Drop(Entry& entry) {
  if (entry.done.valid()) entry.done.wait();
  if (entry.decoded) spare.push_back(std::move(entry.decoded));
}

void ScreenPrefetch::Keep(const std::vector<fs::path>& images, const std::vector<fs::path>& retained) {
  const auto listed = [](const std::vector<fs::path>& list, const fs::path& image) {
    return std::find(list.begin(), list.end(), image) != list.end();
  };
  for (Entry& entry : entries)
    if (!listed(images, entry.decoded->image) && !listed(retained, entry.decoded->image)) Drop(entry);
  std::erase_if(entries, [](const Entry& entry) { return !entry.decoded; });
  for (const fs::path& image : images) Start(image);
}

void ScreenPrefetch::Start(const fs::path& image) {
  if (std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.decoded->image == image; }))
    return;
  Entry entry;
  if (!spare.empty()) {
    entry.decoded = std::move(spare.back());
    spare.pop_back();
  } else {
    entry.decoded = std::make_unique<Decoded>();
  }
  entry.decoded->image = image;
  entry.done = std::async(std::launch::async, Decode, std::ref(*entry.decoded));
  entries.push_back(std::move(entry));
}

const ScreenPrefetch::Decoded* ScreenPrefetch::Find(const fs::path& image) {
  const auto it =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.decoded->image == image; });
  if (it == entries.end()) return nullptr;
  bool ran = true;
  if (it->done.valid()) {
    try {
      it->done.get();
    } catch (const std::exception&) {
      ran = false; // the caller reads the file itself and reports what goes wrong
    }
  }
  const Decoded& decoded = *it->decoded;
  if (ran && decoded.stamp && StampOf(image) == decoded.stamp) return &decoded;
  Drop(*it);
  entries.erase(it);
  return nullptr;
}

void ScreenPrefetch::Clear() {
  for (Entry& entry : entries) Drop(entry);
  entries.clear();
}

} // namespace rain::detail
