// rain::Rain, the viewer's application object, and the engine callbacks that
// drive it: created before the first frame, updated every frame, shut down
// and destroyed in the shutdown hook. All viewer state lives here; the room
// road (loading, screens, palettes) is split over RoomLoading.cpp and
// Palettes.cpp.
//
// Main thread only: loads run inside the frame callback, a widget handler,
// a console command or the start of the viewer.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/core/Octree.h"
#include "viewer/IconBatch.h"
#include "viewer/PaletteTable.h"
#include "viewer/RoomColouring.h"
#include "viewer/RoomIcons.h"
#include "viewer/Sprite.h"
#include "viewer/Water.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zel {
namespace Resources {
struct ImageScratch;
}
class Camera;
class Canvas;
class FontRenderer;
class Material;
class Object3D;
class Texture;
class UI;
} // namespace zel

namespace nuv {
class Instance;
class Room;
} // namespace nuv

namespace rain {

namespace detail {
class ScreenPrefetch;
}

class Rain;
class Slider;
class TextInput;

// One screen's fade amount; the slider shows it once the widgets are built.
struct FadeSlot {
  float value = 0;
  Slider* slider = nullptr;
};

// The palette panel: one fade slot per screen of the room and the four
// number boxes (palette, fade palette, effect colours A and B).
class FadePanel {
public:
  // One slot per screen, valued from the room's fade amounts (0 where the
  // room lists fewer amounts than screens), each with a fade slider on the
  // viewer's canvas, stacked from the fade palette row downward.
  void BuildSliders();
  // The screen's fade amount; 0 for a screen without a slot (negative included).
  float GetFadeValue(int screen) const;
  // Destroys the sliders (ending a drag of one of them) and empties the slots.
  void Clear();
  // The frame's slider drags and typing: a moved slider of the shown screen
  // sets the fade factor; a box whose number changed applies all four values.
  void Update();
  // The numbers the four boxes show. A box being typed into keeps its text
  // (so that a number can be typed through prefixes that name no palette)
  // and shows the applied number again once it loses the focus.
  void ShowValues(int palette, int fadePalette, int effectA, int effectB);
  void DeleteBoxes();

  Rain* owner = nullptr;
  std::vector<FadeSlot> slots;
  TextInput* paletteBox = nullptr;
  TextInput* fadePaletteBox = nullptr;
  TextInput* effectABox = nullptr;
  TextInput* effectBBox = nullptr;
  // The numbers last applied, as the boxes show them once unfocused; set by the first ShowValues.
  int shownValues[4] = {};
  bool valuesShown = false;
};

// A file's write time goes with its size: a write that ends within the clock
// tick of an earlier read leaves the time as it was, not the size.
struct WatchedFiles {
  static constexpr std::uintmax_t noSize = static_cast<std::uintmax_t>(-1);
  struct ScreenImage {
    std::filesystem::path image;
    std::filesystem::file_time_type time;
    std::uintmax_t size = noSize;
  };
  std::vector<ScreenImage> screenImageTimes;
  std::filesystem::path roomTextPath;
  std::filesystem::file_time_type roomTextTime;
  std::uintmax_t roomTextSize = noSize;
};

// What a hot reload carries over: palette and fade palette positions in the
// palette list, both effect colours and every screen's fade value.
struct ViewState {
  int paletteIndex = 0;
  int fadePaletteIndex = 0;
  int effectA = 0;
  int effectB = 0;
  std::vector<float> fadeValues;

  static ViewState Capture(const Rain& viewer);
  void Restore(Rain& viewer) const;
};

class Rain {
public:
  struct RoomRequest {
    std::string region;
    std::string roomName;
    int screen = 0;
    std::filesystem::path customFolder;
  };

  Rain();
  ~Rain();
  Rain(const Rain&) = delete;
  Rain& operator=(const Rain&) = delete;

  // The start of the viewer: settings, console command, cameras, the room
  // plane, the game folder (chooser loop), the data folder, mods, UI and the
  // start room. A cancelled chooser requests quit and skips the rest.
  void Init();
  void Update();
  void Shutdown();

  // Room road.
  void LoadRoom(std::string region, std::string roomName, int screen, std::filesystem::path customFolder);
  void UnloadRoom(bool failed);
  void ShowScreen(int screen);
  void GetScreenImagePath(std::filesystem::path& out, int screen) const;
  void RecordWatchedFiles();
  static bool FileHasContent(const std::filesystem::path& path);
  void OpenRoomDialog();
  // Derives a room request from the path of a screen image; uses no member.
  static void OpenRoomFile(const std::filesystem::path& file, std::string& region, std::string& roomName,
                           std::filesystem::path& folder, int& screen);

  // Palettes and effect colours.
  void LoadRoomSettings();
  void SetPalettes(int palette, int fadePalette, float fade, int effectA, int effectB);
  void SetFadePaletteFactor(float fade);
  zel::Vector4 GetPaletteColor(int x, int y, float fade) const;

  // Icons, screen links and water of the loaded room.
  void BuildRoomIcons();
  void BuildScreenLinks();
  void ApplyIconVisibility();
  // Tile-unit point (y downward) in the coordinates of a screen image (0 to
  // 1 across its 70 x 40 tiles): of screen 0 or of the shown screen.
  zel::Vector2 TileToScreenUV(float x, float y, bool useFirstScreen) const;
  // The water column under the left edge of a screen whose camera stands at
  // cameraX: two per tile (20 pixels) from the room's first camera.
  int WaterColumnOffset(int cameraX) const;

  // Frame work (FrameUpdate.cpp).
  void UpdateViewport();
  // The room plane's kept colouring and the clipping of what moves, and the
  // icons' instances, once per frame after every change of the frame (a
  // frame callback).
  void PrepareDraws();
  void UpdatePointer();
  // Debug lines in the plane z = 0: the visible part of a screen around the
  // camera's home, the room's outline and its tile grid (RoomGrid.cpp).
  void DrawGrid() const;
  // The pointer in tile units: x to the right, y downward.
  zel::Vector2 GetPointerTile() const;
  void PulseFeatureIcons();
  // The pointer stirs the water, in fixed steps of waterStep.
  void UpdateWaterInteraction();
  // A highlight wave along the shortcut path through record `start`, `step` seconds from record to record.
  void SendPathPulse(int start, float step);

  // Hot reload (HotReload.cpp): the room's geometry file and the shown
  // screen's image, checked once per frame while a room is shown.
  void CheckHotReload();
  bool ScreenImageChanged(int screen);

  // Widgets: the UI layout, its buttons and text renderers, and the number
  // boxes (on the bound viewer canvas).
  void BuildWidgets();
  // The action of stepper button `kind` (ButtonKind 0 to 7) on the loaded
  // room's colours; nothing without a room or without palette numbers.
  void StepColours(uint8_t kind);

  // The material of the room plane's renderer 0; empty without a plane.
  zel::sptr<zel::Material*> RoomMaterial() const;
  // The main window's title: the application title, with " - " and the room name while one is shown.
  void SetWindowTitle(const std::string& roomName);

  bool screenSwitchLatch = false;
  bool showStats = false;
  bool showGrid = false;
  bool showFeatureIcons = false;
  bool showGeometryIcons = false;
  bool panning = false;
  zel::Vector2 pointerTile;
  zel::Vector2 waterPrevPointer;
  zel::Vector2 waterPointerDelta;
  int tileFlagsUnderPointer = 0;
  bool pointerUnderWater = false;
  bool pointerInSolid = false;
  bool filterToggle = false;
  bool neuronToggle = false;
  float waterStepTime = 0;
  float waterStep = 1.0f / 60.0f;
  float uiScale = 1;
  // The slider being dragged; null when none. Held stepper buttons do not repeat meanwhile.
  Slider* draggedSlider = nullptr;
  FadePanel fadePanel;
  WatchedFiles watchedFiles;
  std::vector<ScreenLinks> screenLinks;
  int screenIndex = 0;
  std::filesystem::path roomPath;
  std::filesystem::path lastOpenedFolder;
  std::filesystem::path rainWorldFolder;
  zel::sptr<zel::Canvas*> uiCanvas;
  zel::sptr<zel::Camera*> roomCamera;
  zel::sptr<zel::Camera*> uiCamera;
  zel::Vector3 homeCameraPos;
  zel::sptr<zel::Object3D*> roomPlane;
  RoomColouring roomColouring;
  IconBatch iconBatch;
  zel::sptr<zel::Texture*> screenTexture;
  zel::sptr<zel::Texture*> paletteTexture;
  zel::sptr<zel::Texture*> fadePaletteTexture;
  zel::Vector4 pathColour{0, 0, 0, 1};
  zel::sptr<TexAtlas*> atlas;
  zel::sptr<zel::Material*> iconMaterial;
  std::vector<zel::sptr<Sprite*>> iconSprites;
  zel::sptr<nuv::Room*> room;
  zel::sptr<nuv::Instance*> instance;
  zel::sptr<Water*> water;
  // The palettes' texel bytes the room shader reads ("paletteTable").
  std::unique_ptr<PaletteTable> paletteTable;
  int paletteIndex = 0;
  int fadePaletteIndex = 0;
  // The effect colours SetPalettes applied last (clamped): the effect steppers step from them.
  int effectColorA = 0;
  int effectColorB = 0;
  RoomRequest lastRequest;
  std::vector<RoomIcon> icons;
  std::vector<RoomIcon*> shortcutEntrances;
  // Record indices by tile point; made anew when a room is unloaded.
  std::unique_ptr<zel::octree<int>> iconTree = NewIconTree();
  zel::sptr<zel::Object3D*> panCursor;
  zel::sptr<zel::UI*> ui;
  zel::sptr<zel::FontRenderer*> paletteText;
  zel::sptr<zel::FontRenderer*> fadePaletteText;
  zel::sptr<zel::FontRenderer*> effectAText;
  zel::sptr<zel::FontRenderer*> effectBText;
  // Screen images decoded ahead: the one a load asks for (started before the
  // geometry is read) and those the shown screen links to (started by
  // ShowScreen); LoadScreenTexture takes them. Made with the viewer.
  std::unique_ptr<detail::ScreenPrefetch> screenPrefetch;
  void PrefetchLinkedScreens();

private:
  static std::unique_ptr<zel::octree<int>> NewIconTree();
  // The chooser loop of the game folder: the folder's text (ending with '/'),
  // or empty when the chooser was cancelled.
  std::string SettleGameFolder();
  // A texture of a screen image or the placeholder, with the screen settings.
  zel::sptr<zel::Texture*> LoadScreenTexture(const std::filesystem::path& image);

  // The texture of the last screen image and the blocks its loads go
  // through, kept across screens and rooms: the next screen of its size
  // replaces its pixels instead of making a new texture.
  zel::sptr<zel::Texture*> screenImageTexture;
  std::unique_ptr<zel::Resources::ImageScratch> screenScratch;
};

// The application title (the start info's name, the window title and every
// message box's caption) and the application handle, empty until the
// before-first-frame callback.
extern const std::string applicationTitle;
extern zel::sptr<Rain*> application;

// The engine callbacks main registers.
void OnBeforeFirstFrame();
void OnFrameUpdate();
void OnShutdown();

// Appends '/' unless the text ends with '/' or '\'; an empty text gets '/'.
void EnsureTrailingSlash(std::string& text);

// The console command "room <name>": region before the first '_', room name
// the rest (empty pieces dropped). Names holding '/', '\' or ".." are refused.
void RoomCommand(const std::vector<std::string>& words);
// One of the preset start rooms, at random.
void PickRandomStartRoom(std::string& region, std::string& roomName);
// The preset start rooms, in their fixed order.
const std::vector<std::string>& StartRooms();

} // namespace rain
