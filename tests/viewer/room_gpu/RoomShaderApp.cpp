// The viewer's drawing on a device: scenarios "sun" and "clouds" show a plane
// with the material "room" over the synthetic screen of RoomShaderFixture.h,
// its palettes (with the viewer's palette table), effect image and the
// viewer's water block, and report a probe at the
// centre of every block ("clouds" covers the sky: cloud cover 1 with no noise
// image, so sunlit codes take their shaded colours). Scenario "icons" builds
// the icons of a small room over the pack's atlas "icons.png" with the
// material "icon", drawn by the viewer's icon batch, and reports their counts and probes of a solid tile's
// edges, then moves its camera away and back across the solid tile; at the
// end one sprite's object is destroyed before its sprite.
// Scenario "real" shows the screen, palette and fade palette named by the
// config keys testScreen, testPalette and testFadePalette 1:1 in a 700 x 400
// window (its middle 700 x 400 pixels) and probes it at RealProbeAt.
// Scenario "bytes" shows the byte-value screen and palette of the fixture and
// probes its 90 code blocks.
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Config.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/EngineHarness.h"
#include "tests/viewer/room_gpu/RoomShaderFixture.h"
#include "viewer/RoomIcons.h"
#include "viewer/IconBatch.h"
#include "viewer/PaletteTable.h"
#include "viewer/Sprite.h"
#include "viewer/Water.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace zel;
using namespace rain::test;
using zel::test::harness::Probe;
using zel::test::harness::Scenario;

constexpr int settle = 6;

sptr<Camera*> camera;
sptr<Object3D*> plane;
sptr<Material*> material;
std::vector<sptr<Texture*>> textures;
std::unique_ptr<rain::Water> water;
std::unique_ptr<rain::PaletteTable> paletteTable;

// A texture of w x h pixels from texel(x, row), rows from the top stored first as a file stores them.
sptr<Texture*> MakeTexture(int w, int h, const std::function<Rgb8(int, int)>& texel) {
  auto* pixels = new uint8_t[size_t(w) * size_t(h) * 4];
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const Rgb8 c = texel(x, row);
      uint8_t* p = pixels + (size_t(row) * size_t(w) + size_t(x)) * 4;
      p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
    }
  TextureSettings settings;
  settings.addressModeU = settings.addressModeVW = 2;
  settings.anisotropy = false;
  settings.mipmaps = false;
  settings.readWrite = true; // the palette table reads the palettes' pixels
  sptr<Texture*> texture(new Texture(pixels, uint16_t(w), uint16_t(h), textureFilterNearest, textureFilterNearest, &settings));
  textures.push_back(texture);
  return texture;
}

// The camera (rendering at the window's size) and the room plane; the plane
// is (w, h) of the camera's 4 x 3 view.
void ShowRoomPlane(float w, float h, int windowWidth = 320, int windowHeight = 240) {
  camera = Camera::Create(windowWidth, windowHeight, 0);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(4, 3, 100);
  camera->clearColor = Vector4(0, 0, 0, 1);
  camera->SetRenderTargetWindow(0);
  plane = Object3D::Create(0, 0, -5, "roomPlane");
  plane->transform->SetScale(w, h, 1);
  sptr<Renderer3D*> renderer = plane->AddComponent<Renderer3D>();
  renderer->SetMesh(Mesh::CreateQuad(true));
  renderer->SetMaterial(material);
}

// The palettes, and the table of their bytes the shader reads, as the viewer binds them.
void SetPalettes(const sptr<Texture*>& palette, const sptr<Texture*>& fadePalette) {
  material->SetTexture("palette", palette);
  material->SetTexture("fadePalette", fadePalette);
  paletteTable = std::make_unique<rain::PaletteTable>();
  paletteTable->Set(palette.Get(), fadePalette.Get());
  material->SetBuffer("paletteTable", paletteTable->GetBuffer());
}

// The room material's values other than its images.
void SetValues(float level, float fade, int a, int b, float clouds) {
  water = std::make_unique<rain::Water>();
  water->SetParams(level, 0, 0, false, 0);
  material->SetBuffer("waterBuffer", water->GetBuffer());
  material->SetPushConstant("fadePaletteFactor", fade);
  material->SetPushConstant("effectA", a);
  material->SetPushConstant("effectB", b);
  material->SetPushConstant("clouds", clouds);
  material->SetPushConstant("voidFadeIntensity", 0.0f);
  material->SetPushConstant("mousePos", Vector2(0, -999999));
  material->SetPushConstant("screenPan", Vector2(0, 0));
}

void Setup(float clouds) {
  material = sptr<Material*>(new Material(AddPipeline("room", "room", nullptr)));
  material->SetTexture("mainTex", MakeTexture(screenWidth, screenHeight, [](int x, int row) {
    return row == 0 && x < 256 ? DecalTexel(x) : BlockCode(x / blockSize, row / blockSize);
  }), false);
  SetPalettes(MakeTexture(32, 16, PaletteTexel), MakeTexture(32, 16, FadePaletteTexel));
  material->SetTexture("effects", MakeTexture(42, 4, EffectTexel));
  SetValues(waterLevel, fadeFactor, effectA, effectB, clouds);
  ShowRoomPlane(4, 3);
}

// Fade factor 0 over a different fade palette: the palette's own bytes.
void SetupBytes() {
  material = sptr<Material*>(new Material(AddPipeline("room", "room", nullptr)));
  material->SetTexture("mainTex", MakeTexture(screenWidth, screenHeight, ByteScreenTexel), false);
  SetPalettes(MakeTexture(32, 16, BytePaletteTexel), MakeTexture(32, 16, FadePaletteTexel));
  material->SetTexture("effects", MakeTexture(42, 4, EffectTexel));
  SetValues(-900, 0.0f, effectA, effectB, 0.0f);
  ShowRoomPlane(4, 3);
}

bool ProbeBytes(int frame) {
  if (frame < settle) return true;
  for (int k = 0; k < byteBlockCodes; ++k)
    Probe("byte" + std::to_string(k), vkContext.mainWindow, (float(k % byteBlocks) + 0.5f) / byteBlocks,
          (float(k / byteBlocks) + 0.5f) / byteBlocks);
  return false;
}

void SetupReal() {
  TextureSettings settings;
  settings.addressModeU = settings.addressModeVW = 2;
  settings.anisotropy = false;
  settings.mipmaps = false;
  settings.readWrite = true;
  auto load = [&](const char* key) {
    sptr<Texture*> texture = Resources::LoadDisk_Texture(Config::GetString(key), textureFilterNearest, &settings);
    textures.push_back(texture);
    return texture;
  };
  material = sptr<Material*>(new Material(AddPipeline("room", "room", nullptr)));
  material->SetTexture("mainTex", load("testScreen"), false);
  SetPalettes(load("testPalette"), load("testFadePalette"));
  material->SetTexture("effects", MakeTexture(42, 4, EffectTexel));
  SetValues(-900, realFadeFactor, realEffectA, realEffectB, 0);
  ShowRoomPlane(8, 6, 700, 400); // twice the view: one window pixel per image pixel
}

bool ProbeReal(int frame) {
  if (frame < settle) return true;
  for (int i = 0; i < realProbeCount; ++i) {
    const RealProbe p = RealProbeAt(i);
    Probe(p.name, vkContext.mainWindow, p.fx, p.fy);
  }
  return false;
}

bool ProbeBlocks(int frame) {
  if (frame < settle) return true;
  for (int row = 0; row < blockRows; ++row)
    for (int column = 0; column < blockColumns; ++column)
      Probe("block" + std::to_string(column) + "_" + std::to_string(row), vkContext.mainWindow,
            (float(column) + 0.5f) / blockColumns, (float(row) + 0.5f) / blockRows);
  return false;
}

// ---- icons ----

std::unique_ptr<nuv::Room> iconRoom;
std::unique_ptr<rain::TexAtlas> atlas;
std::vector<sptr<rain::Sprite*>> sprites;
std::vector<rain::RoomIcon> icons;
std::vector<rain::RoomIcon*> entrances;
std::map<std::pair<int, int>, int> iconTree;
// Draws the sprites, as the viewer's does.
std::unique_ptr<rain::IconBatch> iconBatch;

void SetupIcons() {
  camera = Camera::Create(320, 240, 0);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(4, 3, 100);
  camera->clearColor = Vector4(0, 0, 0, 1);
  camera->SetRenderTargetWindow(0);
  camera->SetRenderLayers(1 | 4);
  camera->SetLocalPosition(0, 0, 10);

  // A solid tile at (0, 0) with open tiles right of it and below it; a shortcut below.
  const char* rows[] = {"#....", ".....", "EppE."};
  iconRoom = std::make_unique<nuv::Room>();
  nuv::RoomGeometry& g = iconRoom->geometry;
  g.width = 5, g.height = 3, g.tileCount = 15;
  g.tiles = std::make_unique<nuv::Tile[]>(15);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      nuv::Tile& tile = g.tiles[size_t(iconRoom->TileIndex(x, y))];
      const char c = rows[y][x];
      tile.Push(c == '#' ? 1 : c == 'E' ? 4 : 0);
      if (c == 'p') tile.Push(3);
    }
  g.loaded = true;

  TextureSettings settings;
  settings.addressModeU = settings.addressModeVW = 2;
  settings.anisotropy = false;
  settings.mipmaps = false;
  atlas = std::make_unique<rain::TexAtlas>(Resources::Load_Texture("icons.png", textureFilterNearest, &settings), 16, 16);
  PipelineSettings iconSettings;
  iconSettings.alphaBlend = true;
  iconSettings.depthWrite = false;
  material = sptr<Material*>(new Material(AddPipeline("icon", "icon", &iconSettings)));
  material->SetTexture("mainTex", atlas->texture, true);

  rain::IconTarget target;
  target.atlas = atlas.get();
  target.iconMaterial = material;
  target.sprites = &sprites;
  target.icons = &icons;
  target.entrances = &entrances;
  target.insertRecord = [](int index, int x, int y) { iconTree[{x, y}] = index; };
  target.recordAt = [](int x, int y) {
    const auto found = iconTree.find({x, y});
    return found == iconTree.end() ? -1 : found->second;
  };
  rain::BuildRoomIcons(*iconRoom, target);
  iconBatch = std::make_unique<rain::IconBatch>();
  iconBatch->Init(atlas->texture);
  zel::test::harness::Say("icons " + std::to_string(sprites.size()) + " " + std::to_string(icons.size()) + " " +
                          std::to_string(entrances.size()));
}

// Then the camera moves far from the room (no icon is drawn), and on to
// x = 2.3, where the solid tile lies across the view's left edge.
bool ProbeIcons(int frame) {
  iconBatch->Update(sprites, *camera, *camera);
  if (frame < settle) return true;
  if (frame == settle) {
    // The tile spans 1 of the view's 4 x 3 units around the centre; its edges are 2 of 16 pixels wide.
    Probe("right edge", vkContext.mainWindow, 0.5f + 0.4375f / 4, 0.5f);
    Probe("bottom edge", vkContext.mainWindow, 0.5f, 0.5f + 0.4375f / 3);
    Probe("left side", vkContext.mainWindow, 0.5f - 0.4375f / 4, 0.5f);
    Probe("middle", vkContext.mainWindow, 0.5f, 0.5f);
    camera->SetLocalPosition(100, 0, 10);
    return true;
  }
  if (frame == settle + 3) {
    zel::test::harness::Say("instances away " + std::to_string(iconBatch->InstanceCount()));
    camera->SetLocalPosition(2.3f, 0, 10);
    return true;
  }
  if (frame < settle + 6) return true;
  // The right edge's middle, x = 0.4375, is 0.1375 right of the view's left edge at 0.3.
  Probe("edge at the view's edge", vkContext.mainWindow, 0.1375f / 4, 0.5f);
  return false;
}

void TeardownIcons() {
  iconBatch->Shutdown();
  iconBatch.reset();
  if (!sprites.empty()) sprites.front()->object.Delete(); // its sprite then only releases the handle
  sprites.clear();
  icons.clear();
  entrances.clear();
  atlas.reset();
  material = sptr<Material*>();
  camera = sptr<Camera*>();
  iconRoom.reset();
}

void Teardown() {
  plane = sptr<Object3D*>();
  material = sptr<Material*>();
  textures.clear();
  camera = sptr<Camera*>();
  water.reset();
  paletteTable.reset();
}

} // namespace

int main(int argc, char** argv) {
  std::map<std::string, Scenario> scenarios;
  scenarios["sun"] = {[] { Setup(0.0f); }, ProbeBlocks, Teardown};
  scenarios["clouds"] = {[] { Setup(1.0f); }, ProbeBlocks, Teardown};
  scenarios["icons"] = {SetupIcons, ProbeIcons, TeardownIcons};
  scenarios["real"] = {SetupReal, ProbeReal, Teardown};
  scenarios["bytes"] = {SetupBytes, ProbeBytes, Teardown};
  return zel::test::harness::RunApp(argc, argv, scenarios);
}
