// The road of one room: requests by name (console), by screen image (file
// dialog) or at random; loading a room's geometry and showing one of its
// screens on the room plane; unloading with the placeholder after a failure.
//
// A screen index outside the room's cameras (an image numbered 0 or above the
// screen count) is clamped into them for the image, the position and the
// shown index, and only the fade lookup reports it. A room without cameras or
// tiles, or a geometry file the reader throws on, is a failed load.
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Log.h"
#include "Engine/core/Random.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/platform/Dialogs.h"
#include "Engine/platform/Numbers.h"
#include "Engine/platform/Platform.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/core/Config.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Room.h"
#include "rwfiles/Utilities.h"
#include "viewer/Messages.h"
#include "viewer/Rain.h"
#include "viewer/detail/FileStamp.h"
#include "viewer/detail/ScreenPrefetch.h"
#include "viewer/detail/TextureSettings.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace rain {

namespace fs = std::filesystem;

namespace {

// A screen image is 1400 x 800 pixels, 20 pixels to a tile; 1366 are in view.
constexpr float screenWidthPixels = 1400;
constexpr float screenHeightPixels = 800;
constexpr float viewWidthPixels = 1366;
constexpr float tilePixels = 20;

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string FullRoomName(const std::string& region, const std::string& roomName) {
  return region.empty() ? roomName : region + "_" + roomName;
}

// The image of screen k (from 0) of the room at `roomPath`, whatever the case of its name.
fs::path ScreenImageFile(const fs::path& roomPath, int k) {
  return zel::platform::ResolveCaseInsensitive(roomPath.string() + "_" + std::to_string(k + 1) + ".png");
}

bool IsSafeRoomName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

} // namespace

const std::vector<std::string>& StartRooms() {
  static const std::vector<std::string> rooms = {"ds_a01", "cc_a15", "gw_b01", "gw_b08", "si_a09", "si_d07", "si_d01",
                                                 "sl_ai",  "sl_c06", "sl_c11", "uw_a01", "uw_d01", "uw_d05"};
  return rooms;
}

void PickRandomStartRoom(std::string& region, std::string& roomName) {
  zel::Random random(0, static_cast<int>(StartRooms().size()));
  const std::vector<std::string> pieces = nuv::SplitString(StartRooms()[random.Next()], '_', true);
  region = pieces.at(0);
  roomName = pieces.at(1);
}

void RoomCommand(const std::vector<std::string>& words) {
  if (!zel::CommandConsole::CheckArgCount(words, 1)) {
    zel::CommandConsole::PrintError(messages::roomNameNeeded);
    return;
  }
  const std::string& name = words[0];
  if (!IsSafeRoomName(name)) {
    zel::PrintError(messages::roomNameUnsafePrefix + name + messages::roomNameUnsafeSuffix);
    return;
  }
  const std::vector<std::string> pieces = nuv::SplitString(name, '_', true);
  if (pieces.size() < 2 || !application.Get()) return;
  std::string roomName = pieces[1];
  for (size_t i = 2; i < pieces.size(); ++i) roomName += "_" + pieces[i];
  application->LoadRoom(pieces[0], roomName, 0, fs::path());
}

void Rain::LoadRoom(std::string region, std::string roomName, int screen, fs::path customFolder) {
  lastRequest = {region, roomName, screen, customFolder};
  if (!instance.Get()) {
    UnloadRoom(false);
    return;
  }
  const std::string name = FullRoomName(region, roomName);
  zel::sptr<nuv::Room*> next(new nuv::Room());
  next->name = name;
  next->region = region;
  const auto chooseFolder = [&] {
    instance->useCustomRoomFolder = !customFolder.empty();
    if (!customFolder.empty()) instance->customRoomFolder = customFolder;
  };
  chooseFolder();
  // The file library owns where a room's files lie; the folder's text ends with '/'.
  const fs::path folder = next->FolderIn(*instance);
  const std::string path = folder.string() + name;
  // The screen asked for decodes while the last room goes and the geometry, icons and settings
  // are read (a screen the room turns out not to have is clamped later, and that decode goes unused).
  screenPrefetch->Start(ScreenImageFile(path, std::max(screen, 0)));
  UnloadRoom(false);
  chooseFolder(); // the unload forgets the custom folder
  room = next;
  room->roomFolder = folder;
  roomPath = path;

  const std::string input = instance->inputFolder.string();
  if (customFolder.empty()) {
    room->regionFolder = input + "world/" + region + "/";
  } else {
    // Game rooms are named in capitals (CC_A02) beside region folders in lower case (cc), which
    // the game's file system does not tell apart.
    std::string regionFolder =
        zel::platform::ResolveCaseInsensitive(room->roomFolder.string() + "../" + region + "/").string();
    EnsureTrailingSlash(regionFolder);
    std::error_code error;
    room->regionFolder = fs::is_directory(regionFolder, error) ? fs::path(regionFolder) : room->roomFolder;
  }
  if (!region.empty()) instance->regionFolder = input + "world/" + region;

  bool loaded = false;
  try {
    loaded = room->LoadGeometry(*instance);
  } catch (const std::exception& e) {
    zel::PrintError(messages::roomFileUnreadablePrefix + std::string(e.what()));
  }
  const nuv::RoomGeometry& geometry = room->geometry;
  if (loaded && (geometry.cameras.empty() || geometry.width <= 0 || geometry.height <= 0)) {
    zel::PrintError(messages::failedToLoadRoomPrefix + name + messages::roomWithoutScreensSuffix);
    UnloadRoom(true);
    return;
  }
  if (!loaded) {
    zel::PrintError(messages::failedToLoadRoomPrefix + name);
    UnloadRoom(true);
    return;
  }

  BuildRoomIcons();
  LoadRoomSettings();
  if (zel::sptr<zel::Material*> material = RoomMaterial(); material.Get())
    material->SetPushConstant("clouds", room->settings.clouds);
  // Two columns per tile across the room, in steps of 280 columns for every 140 tiles,
  // and in front of them the columns of screens left of the first camera (at most the
  // room's width and a screen: a camera far outside its room adds no more).
  if (water.Get()) {
    int first = 0;
    for (const auto& camera : geometry.cameras) first = std::min(first, WaterColumnOffset(camera.position.x));
    first = std::max(first, -(2 * geometry.width + Water::shownColumns));
    water->SetColumnCount((geometry.width / 140) * 280 + 330 - first, first);
  }
  BuildScreenLinks();
  room->screenCount = static_cast<int>(geometry.cameras.size());
  fadePanel.BuildSliders();
  ShowScreen(screen);
  SetWindowTitle(name);
  RecordWatchedFiles();
}

void Rain::UnloadRoom(bool failed) {
  // Last made, first destroyed: each sprite's object and renderer leave the
  // scene's ordered lists from their ends, with nothing after them to move.
  while (!iconSprites.empty()) iconSprites.pop_back();
  iconBatch.Forget();
  screenLinks.clear();
  screenIndex = 0;
  shortcutEntrances.clear();
  icons.clear();
  iconTree = NewIconTree();
  room = nullptr;
  fadePanel.Clear();
  SetWindowTitle("");
  watchedFiles = WatchedFiles();
  if (instance.Get()) {
    instance->regionFolder.clear();
    instance->customRoomFolder.clear();
  }
  if (!failed) return;
  if (zel::sptr<zel::Material*> material = RoomMaterial(); material.Get()) {
    const zel::TextureSettings settings = detail::ClampedTextureSettings();
    screenTexture = zel::Resources::Load_Texture(messages::placeholderImage, zel::textureFilterLinear, &settings);
    material->SetTexture("mainTex", screenTexture, true);
    material->SetPushConstant("clouds", 0.0f);
  }
  if (water.Get()) water->SetParams(-900, 0, 0, false, 0);
  zel::ShowErrorMessageBox(messages::failedToLoadRoom, applicationTitle);
}

void Rain::GetScreenImagePath(fs::path& out, int screen) const {
  const int count = room.Get() ? std::max(room->screenCount, 1) : 1;
  out = ScreenImageFile(roomPath, std::clamp(screen, 0, count - 1));
}

zel::sptr<zel::Texture*> Rain::LoadScreenTexture(const fs::path& image) {
  // The screen texture may keep its object and take new pixels.
  roomColouring.Invalidate();
  const zel::TextureSettings settings = detail::ClampedTextureSettings();
  zel::sptr<zel::Texture*> texture;
  if (const detail::ScreenPrefetch::Decoded* decoded = screenPrefetch->Find(image)) {
    // Decoded ahead; one that did not decode wrote its line then and shows the placeholder.
    if (decoded->header)
      texture = zel::Resources::TextureFromPixelsReusing(decoded->scratch.pixels, decoded->header->width,
                                                         decoded->header->height, zel::textureFilterNearest,
                                                         &settings, screenImageTexture);
  } else if (IsRegularFile(image)) {
    if (!screenScratch) screenScratch = std::make_unique<zel::Resources::ImageScratch>();
    texture = zel::Resources::LoadDisk_TextureReusing(image, zel::textureFilterNearest, &settings,
                                                      screenImageTexture, *screenScratch);
  }
  if (texture.Get()) {
    screenImageTexture = texture;
    return texture;
  }
  return zel::Resources::Load_Texture(messages::placeholderImage, zel::textureFilterLinear, &settings);
}

int Rain::WaterColumnOffset(int cameraX) const {
  if (!room.Get() || room->geometry.cameras.empty()) return 0;
  return 2 * (cameraX / 20 - room->geometry.cameras[0].position.x / 20);
}

void Rain::ShowScreen(int screen) {
  if (!room.Get() || room->geometry.cameras.empty()) return;
  const std::vector<nuv::RoomCamera>& cameras = room->geometry.cameras;
  const int shown = std::clamp(screen, 0, static_cast<int>(cameras.size()) - 1);
  screenIndex = shown;

  fs::path image;
  GetScreenImagePath(image, shown);
  screenTexture = LoadScreenTexture(image);
  zel::sptr<zel::Material*> material = RoomMaterial();
  const zel::Vector2Int cam = cameras[shown].position;
  if (material.Get()) {
    material->SetTexture("mainTex", screenTexture, false);
    material->SetPushConstant("screenPan", zel::Vector2(static_cast<float>(cam.x) / viewWidthPixels,
                                                        static_cast<float>(cam.y) / screenHeightPixels));
  }

  const float px = (static_cast<float>(cam.x) + screenWidthPixels / 2) / tilePixels - 0.5f;
  const float py = (static_cast<float>(cam.y) + screenHeightPixels / 2) / tilePixels - 0.5f;
  roomPlane->SetPosition(px, -py, roomPlane->transform->GetPosition().z);
  roomCamera->SetLocalPosition(px, -py, roomCamera->GetPosition().z);
  uiCamera->SetLocalPosition(px, -py, uiCamera->GetPosition().z);
  homeCameraPos = roomCamera->GetPosition();

  // The void fades out only on the lowest screens: none more than 100 pixels lower.
  float voidFade = 1;
  for (size_t j = 0; j < cameras.size(); ++j)
    if (static_cast<int>(j) != shown && cam.y - cameras[j].position.y < -100) voidFade = 0;
  if (material.Get()) material->SetPushConstant("voidFadeIntensity", voidFade);

  if (water.Get()) {
    const int level = room->geometry.waterLevel == -1 ? -9000 : room->geometry.waterLevel;
    const float y = TileToScreenUV(0, static_cast<float>(room->geometry.height - level) - 0.5f, false).y;
    water->SetParams(y, 0, 0, false, WaterColumnOffset(cam.x));
  }

  if (screen >= 0 && screen < static_cast<int>(fadePanel.slots.size())) {
    SetFadePaletteFactor(fadePanel.slots[static_cast<size_t>(screen)].value);
  } else {
    zel::PrintWarning(messages::fadeOutOfBoundsPrefix + std::to_string(screen) + messages::fadeOutOfBoundsMiddle +
                      std::to_string(static_cast<int>(fadePanel.slots.size()) - 1) + messages::fadeOutOfBoundsSuffix);
  }
  PrefetchLinkedScreens();
}

bool Rain::FileHasContent(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return !error && size != 0;
}

void Rain::RecordWatchedFiles() {
  watchedFiles.screenImageTimes.clear();
  if (!room.Get()) return;
  // A file not there yet (a screen not rendered) is watched from the epoch: its first
  // version counts as a change.
  const auto stampOf = [](const fs::path& file) {
    return detail::StampOf(file).value_or(detail::FileStamp{fs::file_time_type::min(), WatchedFiles::noSize});
  };
  for (int k = 0; k < room->screenCount; ++k) {
    fs::path image;
    GetScreenImagePath(image, k);
    const detail::FileStamp stamp = stampOf(image);
    watchedFiles.screenImageTimes.push_back({image, stamp.time, stamp.size});
  }
  watchedFiles.roomTextPath = zel::platform::ResolveCaseInsensitive(roomPath.string() + ".txt");
  const detail::FileStamp stamp = stampOf(watchedFiles.roomTextPath);
  watchedFiles.roomTextTime = stamp.time;
  watchedFiles.roomTextSize = stamp.size;
}

void Rain::OpenRoomDialog() {
  zel::FileDialogFilter filter;
  filter.name = messages::roomImagesFilter;
  filter.extensions = {"png", "jpg"};
  const fs::path folder = !lastOpenedFolder.empty()
                              ? lastOpenedFolder
                              : (rainWorldFolder / "RainWorld_Data/StreamingAssets/world/").lexically_normal();
  const fs::path answer = zel::OpenFileDialog(folder, messages::openRoomTitle, {filter});
  if (answer.empty()) return;
  lastOpenedFolder = answer.parent_path();
  zel::Config::Set("lastOpenedFolder", lastOpenedFolder.string());
  std::string region, roomName;
  fs::path roomFolder;
  int screen = 0;
  OpenRoomFile(answer.lexically_normal(), region, roomName, roomFolder, screen);
  if (!roomName.empty()) LoadRoom(region, roomName, screen, roomFolder);
}

void Rain::OpenRoomFile(const fs::path& file, std::string& region, std::string& roomName, fs::path& folder,
                        int& screen) {
  if (!file.has_extension()) return;
  const std::string extension = file.extension().string();
  std::string text = file.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  text.resize(text.size() - extension.size());
  const size_t slash = text.rfind('/');
  const std::string folderText = slash == std::string::npos ? "./" : text.substr(0, slash) + "/";
  const std::string stem = slash == std::string::npos ? text : text.substr(slash + 1);

  if (extension == ".txt") {
    zel::PrintWarning(messages::txtNotSupported);
    return;
  }
  if (extension != ".png") {
    zel::PrintError(messages::unknownExtensionPrefix + extension + messages::unknownExtensionSuffix);
    return;
  }
  const size_t first = stem.find('_');
  if (first == std::string::npos) return;
  // The screen number follows the last '_'; the region is the first piece and
  // the room the pieces between (GATE_CC_UW_1 is room CC_UW of region GATE).
  const size_t last = stem.rfind('_');
  if (first == last) {
    region.clear();
    roomName = stem.substr(0, first);
  } else {
    region = stem.substr(0, first);
    roomName = stem.substr(first + 1, last - first - 1);
  }
  const std::optional<long long> number = zel::platform::ParseInteger(stem.substr(last + 1));
  const long long value = number ? std::clamp<long long>(*number, -1000000, 1000000) : 1;
  screen = static_cast<int>(value) - 1;
  folder = folderText;
}

void Rain::PrefetchLinkedScreens() {
  if (!room.Get() || screenIndex < 0 || static_cast<size_t>(screenIndex) >= screenLinks.size()) return;
  const ScreenLinks& links = screenLinks[static_cast<size_t>(screenIndex)];
  std::vector<fs::path> linked;
  for (const int screen : {links.xMinus, links.xPlus, links.yMinus, links.yPlus}) {
    if (screen < 0 || screen >= room->screenCount || screen == screenIndex) continue;
    fs::path image;
    GetScreenImagePath(image, screen);
    if (std::find(linked.begin(), linked.end(), image) == linked.end()) linked.push_back(image);
  }
  // The shown screen's decode, when it has one, serves a switch back.
  fs::path shown;
  GetScreenImagePath(shown, screenIndex);
  screenPrefetch->Keep(linked, {shown});
}

} // namespace rain
