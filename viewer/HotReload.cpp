// Hot reload: once per frame while a room is shown, the room's geometry file
// and the shown screen's image are compared with the write times recorded at
// the last load. A newer geometry file reloads the whole room and carries the
// palettes, effect colours, fade values and the screen across; a newer image
// shows its screen again.
//
// Editors save in steps. An empty file is left alone until it has content. A
// file caught half-written fails to read: the reload is dropped with a
// warning, the room shown stays, and the file's next write is tried again.
// A file that did not exist at the last load (a screen not rendered then) has
// no write time, and its appearance counts as a change. The file system keeps
// write times in clock ticks of a few milliseconds, so the last part of a
// write can land in the tick of a read that caught the first part: a file of
// the recorded time counts as changed when its size differs.
//
// Main thread only.
#include "Engine/core/Log.h"
#include "Engine/platform/Platform.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Mods.h"
#include "rwfiles/Room.h"
#include "viewer/Messages.h"
#include "viewer/Rain.h"
#include "viewer/Slider.h"
#include "viewer/detail/FileStamp.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace rain {

namespace fs = std::filesystem;

namespace {

// Whether a regular file with content was written after the recorded time, or
// within its tick to another size; a missing file, an empty one (an editor's
// first step) and one whose time moved backwards (an older copy put back) are
// no change.
bool WrittenSince(const fs::path& path, fs::file_time_type recordedTime, std::uintmax_t recordedSize) {
  const std::optional<detail::FileStamp> now = detail::StampOf(path);
  if (!now || !Rain::FileHasContent(path)) return false;
  return now->time > recordedTime || (now->time == recordedTime && now->size != recordedSize);
}

// The palette number at a position of the palette list; palette 0 outside it.
int PaletteAt(int index) {
  const std::vector<int>& numbers = nuv::PaletteNumbers;
  return index >= 0 && index < static_cast<int>(numbers.size()) ? numbers[static_cast<size_t>(index)] : 0;
}

} // namespace

void Rain::CheckHotReload() {
  if (!room.Get()) return;
  const fs::path text = zel::platform::ResolveCaseInsensitive(roomPath.string() + ".txt");
  if (WrittenSince(text, watchedFiles.roomTextTime, watchedFiles.roomTextSize)) {
    // This write is handled now, whether it reads or not.
    RecordWatchedFiles();
    // Read into a room of its own first, so that a file that does not read
    // leaves the shown room in place.
    nuv::Room probe;
    probe.name = room->name;
    probe.region = room->region;
    probe.type = room->type;
    probe.roomFolder = room->roomFolder;
    probe.regionFolder = room->regionFolder;
    bool readable = false;
    try {
      readable = instance.Get() && probe.LoadGeometry(*instance) && !probe.geometry.cameras.empty() &&
                 probe.geometry.width > 0 && probe.geometry.height > 0;
    } catch (const std::exception& e) {
      zel::PrintError(messages::roomFileUnreadablePrefix + std::string(e.what()));
    }
    if (!readable) {
      zel::PrintWarning(messages::reloadFailedPrefix + room->name + messages::reloadFailedSuffix);
      return;
    }
    const ViewState state = ViewState::Capture(*this);
    LoadRoom(lastRequest.region, lastRequest.roomName, screenIndex, lastRequest.customFolder);
    if (room.Get()) state.Restore(*this);
    return;
  }
  if (ScreenImageChanged(screenIndex)) ShowScreen(screenIndex);
}

bool Rain::ScreenImageChanged(int screen) {
  fs::path image;
  GetScreenImagePath(image, screen);
  const auto entry = std::find_if(watchedFiles.screenImageTimes.begin(), watchedFiles.screenImageTimes.end(),
                                  [&](const WatchedFiles::ScreenImage& watched) { return watched.image == image; });
  // An image without an entry is one that appeared under another spelling since the last record.
  const bool watched = entry != watchedFiles.screenImageTimes.end();
  if (!WrittenSince(image, watched ? entry->time : fs::file_time_type::min(),
                    watched ? entry->size : WatchedFiles::noSize))
    return false;
  RecordWatchedFiles();
  return true;
}

ViewState ViewState::Capture(const Rain& viewer) {
  ViewState state;
  state.paletteIndex = viewer.paletteIndex;
  state.fadePaletteIndex = viewer.fadePaletteIndex;
  // The effect colours last applied, typed or stepped.
  state.effectA = viewer.effectColorA;
  state.effectB = viewer.effectColorB;
  for (const FadeSlot& slot : viewer.fadePanel.slots) state.fadeValues.push_back(slot.value);
  return state;
}

void ViewState::Restore(Rain& viewer) const {
  const size_t count = std::min(fadeValues.size(), viewer.fadePanel.slots.size());
  for (size_t i = 0; i < count; ++i) {
    FadeSlot& slot = viewer.fadePanel.slots[i];
    slot.value = fadeValues[i];
    if (slot.slider) slot.slider->SetValue(fadeValues[i]);
  }
  const int screen = viewer.screenIndex;
  const float fade =
      screen >= 0 && static_cast<size_t>(screen) < fadeValues.size() ? fadeValues[static_cast<size_t>(screen)] : 0;
  // The positions first, so a palette number listed twice keeps the position that was shown.
  viewer.paletteIndex = paletteIndex;
  viewer.fadePaletteIndex = fadePaletteIndex;
  viewer.SetPalettes(PaletteAt(paletteIndex), PaletteAt(fadePaletteIndex), fade, effectA, effectB);
}

} // namespace rain
