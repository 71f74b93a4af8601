// The application object's life: the globals, the engine callbacks, the start
// of the viewer (rain::Rain::Init) and its shutdown. The frame step is
// FrameUpdate.cpp.
#include "viewer/Rain.h"

#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Config.h"
#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/platform/Dialogs.h"
#include "Engine/platform/Numbers.h"
#include "Engine/render/BlitChain.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/Window.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Mods.h"
#include "rwfiles/Room.h"
#include "viewer/Messages.h"
#include "viewer/ViewControl.h"
#include "viewer/detail/ScreenPrefetch.h"
#include "viewer/detail/TextureSettings.h"

#include <system_error>

namespace rain {

namespace fs = std::filesystem;

// A std::string copy of the title, so SetWindowTitle can append the room name with + and the error
// box can take it directly.
const std::string applicationTitle = messages::applicationTitle;
// Made in OnBeforeFirstFrame and deleted in OnShutdown; the frame callback checks it for null
// first.
zel::sptr<Rain*> application;

namespace {

// The data folder below the game folder, and the folder whose presence marks a game folder.
constexpr const char* dataSubfolder = "RainWorld_Data/StreamingAssets/";
// SettleGameFolder accepts a picked folder only when this folder exists below it.
constexpr const char* worldSubfolder = "RainWorld_Data/StreamingAssets/world/";
// Where the data-folder instance would write; nothing in the viewer writes.
constexpr const char* instanceOutputFolder = "/tmp/Quenwick/output/";

constexpr float viewDepth = 1000;
// The same value as IconBatch::iconLayer, so the UI camera, the UI canvas and the pan cursor share
// the layer the icon sprites are drawn on.
constexpr uint64_t uiLayer = 4;

// The error_code overload returns false for a missing or unreadable path instead of throwing.
bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Transparent draws (the icons) in order of depth along the view: with the default order by
// distance from the camera, overlapping icons near the window's edges would swap places.
constexpr uint8_t sortByViewDepth = 2;

// Both view cameras keep their x and y but move to z = 10, in front of the room plane at z = -5
// and the pan cursor at z = -2.
void SetupViewCamera(zel::Camera& camera) {
  camera.SetOrthographic(true);
  camera.SetOrthographicSize(viewTilesX, viewTilesY, viewDepth);
  camera.transparencySortMode = sortByViewDepth;
  camera.SetRenderTargetWindow(0);
  const zel::Vector3 p = camera.GetPosition();
  camera.SetLocalPosition(p.x, p.y, 10);
}

// A folder value of the configuration: "null" when missing or emptied by hand,
// so an emptied value asks again instead of naming the root folder.
std::string ConfiguredFolder(const char* key) {
  // An emptied value becomes "null", the marker that SettleGameFolder and Init test for.
  std::string value = zel::Config::GetString(key);
  return value.empty() ? "null" : value;
}

} // namespace

// "games" becomes "games/", while "games/" and "games\" stay as they are; an empty string becomes
// "/", so callers rule out "null" and empty values first.
void EnsureTrailingSlash(std::string& text) {
  if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '/';
}

void OnBeforeFirstFrame() {
  // The viewer registers its console command but keeps the console window shut.
  zel::CommandConsole::allowToggle = false;
  application = zel::sptr<Rain*>(new Rain());
  application->Init();
}

void OnFrameUpdate() {
  if (application.Get()) application->Update();
}

void OnShutdown() {
  if (!application.Get()) return;
  application->Shutdown();
  // Shutdown runs before Delete so the viewer can still unregister its frame callback and free its
  // buffers.
  application.Delete();
}

// The fade panel calls back into this object through owner.
Rain::Rain() : screenPrefetch(std::make_unique<detail::ScreenPrefetch>()) { fadePanel.owner = this; }

Rain::~Rain() = default;

std::unique_ptr<zel::octree<int>> Rain::NewIconTree() {
  return std::make_unique<zel::octree<int>>(zel::Vector3(-100, -100, -100), zel::Vector3(100, 100, 100), 10);
}

// A configured folder only has to be a directory; a picked one must also hold worldSubfolder. The
// loop repeats until that holds, and returns empty only when the dialog is cancelled. A valid pick
// is saved to the configuration.
std::string Rain::SettleGameFolder() {
  std::string folder = ConfiguredFolder("rainworldPath");
  if (folder != "null") EnsureTrailingSlash(folder);
  if (!IsDirectory(folder)) folder = "null";
  while (folder == "null") {
    zel::FileDialogFilter picker;
    picker.pickFolders = true;
    const fs::path answer = zel::OpenFileDialog(fs::path(), messages::chooseGameFolder, {picker});
    if (answer.empty()) return {};
    std::string chosen = answer.string();
    // The answer is not empty here, so back() has a character to read.
    if (chosen.back() != '/') chosen += '/';
    if (!IsDirectory(chosen + worldSubfolder)) {
      zel::ShowErrorMessageBox(messages::invalidGameFolder, applicationTitle);
      continue;
    }
    folder = chosen;
    zel::Config::Set("rainworldPath", folder);
  }
  return folder;
}

void Rain::Init() {
  using namespace zel;
  uiScale = Config::GetFloat("quenwickUiScale", 0.4f, 3, 1);
  CommandConsole::AddCommand(messages::roomUsage, [](std::vector<std::string>& args) { RoomCommand(args); });

  roomCamera = Camera::Create(1366, 768, 0);
  roomCamera->SetAutoResolution(false);
  roomCamera->clearColor = Vector4(0, 0, 0, 1);
  SetupViewCamera(*roomCamera);
  // Read after SetupViewCamera, so the home position already includes z = 10.
  homeCameraPos = roomCamera->GetPosition();
  Zel::mainCamera = roomCamera;

  uiCamera = Camera::Create(1920, 1080, 0);
  uiCamera->SetAutoResolution(true);
  // renderOrder 1 draws the UI camera after the room camera.
  uiCamera->renderOrder = 1;
  SetupViewCamera(*uiCamera);
  uiCamera->SetRenderLayers(uiLayer);

  roomPlane = Object3D::Create("roomPlane");
  roomPlane->SetPositionZ(-5);
  roomPlane->SetScale(70, 40, 1);
  water = sptr<Water*>(new Water());
  sptr<Renderer3D*> planeRenderer = roomPlane->AddComponent<Renderer3D>();
  sptr<Material*> roomMaterial(new Material(AddPipeline("room", "room", nullptr)));
  roomMaterial->SetBuffer("waterBuffer", water->GetBuffer());
  // The table exists before its buffer handle is bound to the room material, and Shutdown resets
  // it only after the room is unloaded.
  paletteTable = std::make_unique<PaletteTable>();
  roomMaterial->SetBuffer("paletteTable", paletteTable->GetBuffer());
  planeRenderer->SetMaterial(roomMaterial);
  planeRenderer->SetMesh(Mesh::CreateQuad(true));
  roomColouring.Init(roomPlane, roomCamera);
  // The entry carries this as its data; Shutdown removes exactly the entries whose data is this.
  FrameCallbackList.push_back({[](void* viewer) { static_cast<Rain*>(viewer)->PrepareDraws(); }, this});

  const TextureSettings iconSettings = detail::ClampedTextureSettings();
  sptr<Texture*> iconTexture = Resources::Load_Texture(messages::iconAtlasImage, textureFilterNearest, &iconSettings);
  if (iconTexture.Get()) atlas = sptr<TexAtlas*>(new TexAtlas(iconTexture, 16, 16));
  PipelineSettings iconPipeline;
  iconPipeline.alphaBlend = true;
  iconPipeline.depthTest = true;
  iconPipeline.depthWrite = false;
  iconMaterial = sptr<Material*>(new Material("icon", AddPipeline("icon", "icon", &iconPipeline)));
  iconMaterial->SetTexture("mainTex", iconTexture, true);
  // Called even when the atlas image failed to load, so the batch's renderers exist in either
  // case.
  iconBatch.Init(iconTexture);

  const std::string gameFolder = SettleGameFolder();
  // An empty folder means the dialog was cancelled: the viewer quits after its cameras and
  // materials are already made.
  if (gameFolder.empty()) {
    Zel::Quit();
    return;
  }

  instance = sptr<nuv::Instance*>(new nuv::Instance(gameFolder + dataSubfolder, instanceOutputFolder));
  rainWorldFolder = gameFolder;
  if (!IsDirectory(rainWorldFolder)) PrintError(messages::gameFolderMissing);

  std::string opened = ConfiguredFolder("lastOpenedFolder");
  if (opened != "null") {
    EnsureTrailingSlash(opened);
    // A remembered folder is kept only while it still exists.
    if (IsDirectory(opened)) lastOpenedFolder = opened;
  }

  nuv::LoadMods(rainWorldFolder.string() + dataSubfolder);

  const fs::path noise = instance->inputFolder.string() + "palettes/noise.png";
  std::error_code error;
  // A missing noise image is logged, and the room material is left without noiseTex.
  if (fs::is_regular_file(noise, error)) {
    TextureSettings noiseSettings;
    noiseSettings.addressModeU = 0;
    noiseSettings.addressModeVW = 0;
    noiseSettings.anisotropy = false;
    noiseSettings.mipmaps = false;
    roomMaterial->SetTexture("noiseTex", Resources::LoadDisk_Texture(noise, textureFilterLinear, &noiseSettings),
                             false);
  } else {
    PrintError(messages::noiseMissing);
  }

  Zel::BindCanvas(uiCamera->GetCanvas());
  uiCanvas = Canvas::Create(1, -1, -1);
  uiCanvas->renderLayers = uiLayer;
  // Widgets are built while uiCanvas is bound, and the room camera's canvas is bound again before
  // the pan cursor is made.
  Zel::BindCanvas(uiCanvas);
  BuildWidgets();

  Zel::BindCanvas(roomCamera->GetCanvas());
  BlitChainOf(roomCamera.Get()).Add(sptr<Material*>(new Material(GetPipeline("defaultBlit"))));

  panCursor = Object3D::Create("unnamed object");
  // Only the UI camera, whose render layers are uiLayer, draws the cursor.
  panCursor->renderLayers = uiLayer;
  panCursor->SetPositionZ(-2);
  panCursor->SetScale(2, 2);
  sptr<Renderer3D*> cursorRenderer = panCursor->AddComponent<Renderer3D>();
  cursorRenderer->SetMesh(Mesh::CreateQuad(true));
  sptr<Material*> cursorMaterial(new Material(GetPipeline("sprite")));
  cursorMaterial->SetTexture("mainTex", Resources::Load_Texture(messages::panCursorImage, textureFilterNearest), true);
  cursorRenderer->SetMaterial(cursorMaterial);

  std::string region, roomName;
  PickRandomStartRoom(region, roomName);
  // Screen 0 of a random room is loaded, with an empty path.
  LoadRoom(region, roomName, 0, fs::path());
}

void Rain::Shutdown() {
  // Removing the callback first stops PrepareDraws from running while the batch, room and palette
  // table are being torn down.
  std::erase_if(zel::FrameCallbackList, [this](const zel::FrameCallback& entry) { return entry.data == this; });
  roomColouring.Shutdown();
  iconBatch.Shutdown();
  UnloadRoom(false);
  screenPrefetch->Clear();
  fadePanel.DeleteBoxes();
  paletteTable.reset();
  const float stored = zel::Config::GetFloat("quenwickUiScale", 0.4f, 3, 1);
  // The scale is written back, with six decimals, only when it differs from the stored value.
  if (stored != uiScale) zel::Config::Set("quenwickUiScale", zel::platform::FormatFixed(uiScale, 6));
}

zel::sptr<zel::Material*> Rain::RoomMaterial() const {
  // An empty pointer when the room plane or its renderer is missing; callers check Get before use.
  if (!roomPlane.Get() || roomPlane->GetRendererCount() == 0) return zel::sptr<zel::Material*>();
  return roomPlane->GetRenderer(0)->GetMaterial();
}

void Rain::SetWindowTitle(const std::string& roomName) {
  zel::Window* window = Zel::GetWindow(0);
  if (!window) return;
  // Without a room name the title is the application title alone; otherwise the name follows the
  // separator.
  window->SetTitle(roomName.empty() ? applicationTitle
                                    : applicationTitle + messages::titleSeparator + roomName);
}

} // namespace rain
