// The room-shader pixel test's application: a camera sees a plane with the
// material "room" over the synthetic screen of RoomShaderFixture.h, its
// palettes, effect image and a water block; after a few frames it reports a
// probe at the centre of every block. Scenario "sun" leaves the sky clear,
// "clouds" covers it (cloud cover 1 with no noise image: sunlit codes take
// their shaded colours).
#include "Engine/assets/Texture.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/EngineHarness.h"
#include "tests/viewer/room_gpu/RoomShaderFixture.h"

#include <cstring>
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
constexpr size_t waterBlockBytes = 2260;

sptr<Camera*> camera;
sptr<Object3D*> plane;
sptr<Material*> material;
std::vector<sptr<Texture*>> textures;
vk::Buffer* water = nullptr;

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
  sptr<Texture*> texture(new Texture(pixels, uint16_t(w), uint16_t(h), textureFilterNearest, textureFilterNearest, &settings));
  textures.push_back(texture);
  return texture;
}

void Setup(float clouds) {
  camera = Camera::Create(320, 240, 0);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(4, 3, 100);
  camera->clearColor = Vector4(0, 0, 0, 1);
  camera->SetRenderTargetWindow(0);

  material = sptr<Material*>(new Material(AddPipeline("room", "room", nullptr)));
  material->SetTexture("mainTex", MakeTexture(screenWidth, screenHeight, [](int x, int row) {
    return row == 0 && x < 256 ? DecalTexel(x) : BlockCode(x / blockSize, row / blockSize);
  }), false);
  material->SetTexture("palette", MakeTexture(32, 16, PaletteTexel));
  material->SetTexture("fadePalette", MakeTexture(32, 16, FadePaletteTexel));
  material->SetTexture("effects", MakeTexture(42, 4, EffectTexel));

  water = new vk::Buffer();
  Graphics::CreateBuffer(waterBlockBytes, *water, BufferType::Uniform);
  std::vector<uint8_t> block(waterBlockBytes, 0);
  std::memcpy(block.data(), &waterLevel, sizeof(float));
  Graphics::BufferData(*water, 0, waterBlockBytes, block.data());
  material->SetBuffer("waterBuffer", water);

  material->SetPushConstant("fadePaletteFactor", fadeFactor);
  material->SetPushConstant("effectA", effectA);
  material->SetPushConstant("effectB", effectB);
  material->SetPushConstant("clouds", clouds);
  material->SetPushConstant("voidFadeIntensity", 0.0f);
  material->SetPushConstant("mousePos", Vector2(0, -999999));
  material->SetPushConstant("screenPan", Vector2(0, 0));

  plane = Object3D::Create(0, 0, -5, "roomPlane");
  plane->transform->SetScale(4, 3, 1);
  sptr<Renderer3D*> renderer = plane->AddComponent<Renderer3D>();
  renderer->SetMesh(Mesh::CreateQuad(true));
  renderer->SetMaterial(material);
}

bool ProbeBlocks(int frame) {
  if (frame < settle) return true;
  for (int row = 0; row < blockRows; ++row)
    for (int column = 0; column < blockColumns; ++column)
      Probe("block" + std::to_string(column) + "_" + std::to_string(row), vkContext.mainWindow,
            (float(column) + 0.5f) / blockColumns, (float(row) + 0.5f) / blockRows);
  return false;
}

void Teardown() {
  plane = sptr<Object3D*>();
  material = sptr<Material*>();
  textures.clear();
  camera = sptr<Camera*>();
  if (water != nullptr) {
    Graphics::FreeBuffer(*water);
    delete water;
    water = nullptr;
  }
}

} // namespace

int main(int argc, char** argv) {
  std::map<std::string, Scenario> scenarios;
  scenarios["sun"] = {[] { Setup(0.0f); }, ProbeBlocks, Teardown};
  scenarios["clouds"] = {[] { Setup(1.0f); }, ProbeBlocks, Teardown};
  return zel::test::harness::RunApp(argc, argv, scenarios);
}
