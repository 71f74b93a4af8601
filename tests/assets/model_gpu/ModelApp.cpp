// The model and asynchronous load pixel-test application. "model" packs an
// FBX file made by Assimp's exporter (a quad cube and a triangle) with the
// pack builder, loads it from that pack synchronously and asynchronously and
// draws both cubes under an orthographic camera (4 x 3 units: the left cube at
// x = -1, the right one at x = +1). "texture" loads a PNG of the engine's pack
// both ways with read/write settings and compares the pixels.
// With ZEL_MODEL_SCREENSHOT set, the model scene is also saved as a PNG there.
#include "Engine/assets/AsyncLoads.h"
#include "Engine/assets/ImageLoaders.h"
#include "Engine/render/ModelLoader.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/assets/pack/ResourcePacker.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Transform3D.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/assets/model/FbxFixtures.h"
#include "tests/support/EngineHarness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

using namespace zel;
using zel::test::harness::Probe;
using zel::test::harness::Say;
using zel::test::harness::Scenario;

constexpr int settle = 6;

std::vector<sptr<Camera*>> cameras;
std::vector<sptr<Object3D*>> objects;
std::vector<sptr<Material*>> materials;
std::vector<sptr<Mesh*>> meshes;

Window* Main() { return vkContext.mainWindow; }

bool SameData(const Mesh& a, const Mesh& b) {
  return a.GetVertexCount() == b.GetVertexCount() && a.GetIndexCount() == b.GetIndexCount() &&
         std::memcmp(a.GetVertexData(), b.GetVertexData(), size_t(a.GetVertexCount()) * a.GetStride()) == 0 &&
         std::memcmp(a.GetIndexData(), b.GetIndexData(), size_t(a.GetIndexCount()) * sizeof(unsigned)) == 0;
}

// Packs cube.fbx into a pack of its own and loads it both ways from there.
void LoadModels(std::vector<sptr<Mesh*>>& sync, std::vector<sptr<Mesh*>>& async) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::current_path() / "model_pack";
  fs::create_directories(folder / "Resources");
  const std::string fbx = test::ExportFbx({test::QuadCube(), test::Triangles("tri", 1)});
  std::ofstream(folder / "Resources" / "cube.fbx", std::ios::binary) << fbx;
  const fs::path savedPack = Zel::resourcesPath;
  const fs::path savedData = Zel::dataFolder;
  const bool packed = ResourcePacker::Pack(folder / "models.brelk", folder / "Resources");
  Zel::dataFolder = savedData;
  Say(std::string("packed ") + (packed ? "yes" : "no"));
  Zel::resourcesPath = folder / "models.brelk";
  sync = Resources::Load_Model("cube.fbx");
  Resources::AsyncHandle handle = Resources::AsyncLoad_Model("cube.fbx");
  async = Resources::FetchAsync_Model(handle); // waits for the worker before the pack path goes back
  Zel::resourcesPath = savedPack;
}

void MakeCamera() {
  sptr<Camera*> camera = Camera::Create(320, 240, 0);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(4, 3, 100);
  camera->clearColor = Vector4(0.25f, 0.5f, 0.75f, 1);
  camera->SetRenderTargetWindow(0);
  cameras.push_back(camera);
}

void Cube(float x, const sptr<Mesh*>& mesh, const Vector4& colour) {
  sptr<Material*> material(new Material(GetPipeline("unlit color")));
  material->SetPushConstantColor("color", colour);
  materials.push_back(material);
  sptr<Object3D*> object = Object3D::Create(x, 0, -5, "cube");
  sptr<Renderer3D*> renderer = object->AddComponent<Renderer3D>();
  renderer->SetMesh(mesh);
  renderer->SetMaterial(material);
  objects.push_back(object);
}

void SaveScreenshot(const char* path) {
  constexpr int w = 160, h = 120;
  PixelBuffer buffer(w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto rgb = test::harness::ReadPixel(Main(), (x + 0.5f) / w, (y + 0.5f) / h);
      if (!rgb) return;
      // PixelBuffer rows count from the last row in memory; PNG rows go top down.
      buffer.SetPixel(x, h - 1 - y, Color32(uint8_t(rgb->r), uint8_t(rgb->g), uint8_t(rgb->b), 255));
    }
  const std::vector<uint8_t> png = EncodePng(&buffer, false);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void Release() {
  objects.clear();
  materials.clear();
  meshes.clear();
  cameras.clear();
}

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["model"] = {[] {
                  MakeCamera();
                  std::vector<sptr<Mesh*>> sync, async;
                  LoadModels(sync, async);
                  Say("meshes " + std::to_string(sync.size()) + " " + std::to_string(async.size()));
                  if (sync.size() != 2 || async.size() != 2) return;
                  Say("cube " + std::to_string(async[0]->GetIndexCount()) + " indices " +
                      std::to_string(async[0]->GetVertexCount()) + " vertices");
                  Say(std::string("same data ") +
                      (SameData(*sync[0], *async[0]) && SameData(*sync[1], *async[1]) ? "yes" : "no"));
                  meshes = sync;
                  meshes.insert(meshes.end(), async.begin(), async.end());
                  Cube(-1, async[0], Vector4(1, 0, 0, 1));
                  Cube(1, sync[0], Vector4(0, 1, 0, 1));
                  // Turned so that three faces show: every triangle of the cube must be there.
                  objects[0]->transform->SetRotation(35, 45, 0);
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("left", Main(), 0.25f, 0.5f);
                  Probe("right", Main(), 0.75f, 0.5f);
                  Probe("between", Main(), 0.5f, 0.5f);
                  Probe("top", Main(), 0.25f, 0.1f);
                  if (const char* path = std::getenv("ZEL_MODEL_SCREENSHOT")) SaveScreenshot(path);
                  return false;
                },
                Release};
  s["texture"] = {[] {
                    MakeCamera();
                    TextureSettings settings;
                    settings.readWrite = true;
                    Resources::AsyncHandle handle =
                        Resources::AsyncLoad_Texture("ui/panel.png", textureFilterNearest, &settings);
                    const sptr<Texture*> sync = Resources::Load_Texture("ui/panel.png", textureFilterNearest, &settings);
                    const sptr<Texture*> async = Resources::FetchAsync_Texture(handle);
                    if (sync == nullptr || async == nullptr) {
                      Say("texture missing");
                      return;
                    }
                    bool same = sync->width == async->width && sync->height == async->height &&
                                sync->mipLevels == async->mipLevels;
                    for (uint32_t y = 0; same && y < sync->height; ++y)
                      for (uint32_t x = 0; same && x < sync->width; ++x)
                        same = sync->GetPixel(x, y) == async->GetPixel(x, y);
                    Say("texture " + std::to_string(async->width) + "x" + std::to_string(async->height) +
                        (same ? " same" : " different") + " handle " + std::to_string(handle.taskId));
                  },
                  [](int frame) { return frame < settle; }, Release};
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
