// The instancing pixel-test application: each scenario builds a small scene
// seen by the harness's orthographic cameras (HarnessScene.h), lets it render
// for a few presented frames and reports probes of the window's pixels and the
// renderer's statistics.
#include "Engine/assets/Texture.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Zel.h"
#include "Engine/render/BatchRenderer.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/RenderTexture.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/render/TileRenderer.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/HarnessApp.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace {

using namespace zel::test::harness::app;

std::vector<sptr<Material*>> materials;
std::vector<sptr<InstanceRenderer*>> instanced;
std::vector<sptr<RenderTexture*>> targets;
std::vector<sptr<Object3D*>> objects;
std::vector<sptr<BatchRenderer*>> batches;
sptr<Texture*> tileTexture;
TileSet tileSet;
uint64_t baseline = 0;

sptr<Material*> Make(const char* pipeline) {
  sptr<Material*> material(new Material(GetPipeline(pipeline)));
  materials.push_back(material);
  return material;
}

const Vector4 blue{0.25f, 0.5f, 0.75f, 1};

// 5000 boxes filling the view in a 100 x 50 grid, each cell's colour by the
// window quarter it lies in (linear values): top left red, top right blue,
// bottom left white, bottom right green; a 10 x 10 block in the middle yellow.
void BoxGrid() {
  MakeCamera(Vector4(0, 0, 0, 1));
  sptr<InstanceRenderer*> r = InstanceRenderer::Create(meshDefaults.box, Make("instanced colors"), true);
  r->AddInstancedArrayBuffer("instance_colors");
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 100; ++column) {
      InstanceRenderer::Instance instance(-2 + (column + 0.5f) * 0.04f, -1.5f + (row + 0.5f) * 0.06f, -5);
      instance.SetScale(Vector3(0.04f, 0.06f, 0.04f));
      r->AddInstance(instance);
    }
  const auto colours = r->GetInstancedArrayBuffer("instance_colors");
  for (int i = 0; i < 5000; ++i) {
    const int row = i / 100, column = i % 100;
    Vector4 c = row >= 25 ? (column < 50 ? Vector4(1, 0, 0, 1) : Vector4(0, 0, 1, 1))
                          : (column < 50 ? Vector4(1, 1, 1, 1) : Vector4(0, 1, 0, 1));
    if (row >= 20 && row < 30 && column >= 45 && column < 55) c = Vector4(1, 1, 0, 1);
    colours.Set(static_cast<unsigned>(i), c);
  }
  instanced.push_back(r);
}

// The scene holds a handle too: Delete destroys the renderer for every holder.
void DeleteInstanced() {
  for (auto& r : instanced) r.Delete();
  instanced.clear();
}

// Adds and removes instances and whole renderers every frame.
void Churn(int frame) {
  if (instanced.empty() || frame % 50 == 0) {
    DeleteInstanced();
    instanced.push_back(InstanceRenderer::Create(meshDefaults.box, Make("instanced color"), true));
    materials.back()->SetPushConstantColor("color", Vector4(1, 0, 0, 1));
  }
  InstanceRenderer& r = *instanced.back();
  for (int i = 0; i < 40; ++i) {
    InstanceRenderer::Instance instance(static_cast<float>(frame % 7) * 0.1f - 0.3f, 0, -5);
    instance.SetScale(Vector3(0.1f, 0.1f, 0.1f));
    r.AddInstance(instance);
  }
  if (r.GetInstanceCount() > 1500) r.RemoveInstances(100, 1300);
  if (frame % 30 == 0) r.ClearInstances();
  if (r.GetInstanceCount() > 3) r[1].SetPosition(Vector3(0.5f, 0.2f, -5));
}

sptr<Object3D*> MakeQuad(float x, float y, float w, float h, const sptr<Material*>& material, uint64_t layers) {
  sptr<Object3D*> object = Object3D::Create(x, y, -5, "quad");
  object->transform->SetScale(w, h, 1);
  object->renderLayers = layers;
  sptr<Renderer3D*> renderer = object->AddComponent<Renderer3D>();
  renderer->SetMesh(meshDefaults.quad);
  renderer->SetMaterial(material);
  objects.push_back(object);
  return object;
}

sptr<Material*> Colour(const Vector4& linear) {
  sptr<Material*> material = Make("unlit color");
  material->SetPushConstantColor("color", linear);
  return material;
}

// A camera on layer 2 renders a red band over green into a 64 x 48 texture;
// the window camera (layer 1) shows the texture on a quad over the middle of
// the window, in the same frame.
void TextureOnQuad(const RenderTexture::Settings& settings = {}) {
  sptr<Camera*> window = MakeCamera(blue);
  window->SetRenderLayers(1);
  sptr<RenderTexture*> target(new RenderTexture(64, 48, settings));
  targets.push_back(target);
  sptr<Camera*> offscreen = MakeCamera(Vector4(0, 1, 0, 1));
  offscreen->SetRenderLayers(2);
  target->AttachCamera(*offscreen);
  MakeQuad(0, 0.75f, 4, 1.5f, Colour(Vector4(1, 0, 0, 1)), 2); // the upper half of the texture
  sptr<Material*> shown = Make("sprite3d");
  shown->SetTexture("mainTex", target);
  MakeQuad(0, 0, 2, 1.5f, shown, 1);
}

// The GPU memory a 64 x 48 render texture made with these settings takes.
uint64_t RenderTextureBytes(const RenderTexture::Settings& settings) {
  const uint64_t before = Graphics::GetVramInUse();
  sptr<RenderTexture*> target(new RenderTexture(64, 48, settings));
  const uint64_t bytes = Graphics::GetVramInUse() - before;
  target.Delete();
  return bytes;
}

// Two cameras render into one 64 x 48 texture: the first (layer 2) clears to
// green and draws a red band over the upper half, the second (layer 4, later
// by its order) clears to magenta and draws a white band over the lower
// half; the window camera (layer 1) shows the texture as in TextureOnQuad.
void TwoCamerasOnOneTexture() {
  MakeCamera(blue)->SetRenderLayers(1);
  sptr<RenderTexture*> target(new RenderTexture(64, 48));
  targets.push_back(target);
  sptr<Camera*> upper = MakeCamera(Vector4(0, 1, 0, 1), 0);
  upper->SetRenderLayers(2);
  target->AttachCamera(*upper);
  sptr<Camera*> lower = MakeCamera(Vector4(1, 0, 1, 1), 1);
  lower->SetRenderLayers(4);
  target->AttachCamera(*lower);
  MakeQuad(0, 0.75f, 4, 1.5f, Colour(Vector4(1, 0, 0, 1)), 2);
  MakeQuad(0, -0.75f, 4, 1.5f, Colour(Vector4(1, 1, 1, 1)), 4);
  sptr<Material*> shown = Make("sprite3d");
  shown->SetTexture("mainTex", target);
  MakeQuad(0, 0, 2, 1.5f, shown, 1);
}

// Render textures with their cameras, and materials that sample them, made
// and deleted while frames run.
// Everything but the window camera (the first).
void DropTextures() {
  for (auto& o : objects) o.Delete();
  objects.clear();
  materials.clear();
  for (auto& t : targets) t.Delete();
  targets.clear();
  while (cameras.size() > 1) {
    cameras.back().Delete();
    cameras.pop_back();
  }
}

void TextureChurn(int frame) {
  if (frame % 20 == 0 || targets.empty()) {
    DropTextures();
    sptr<RenderTexture*> target(new RenderTexture(static_cast<uint16_t>(32 + frame % 3), 32));
    targets.push_back(target);
    sptr<Camera*> offscreen = MakeCamera(Vector4(0, 1, 0, 1));
    offscreen->SetRenderLayers(2);
    target->AttachCamera(*offscreen);
    MakeQuad(0, 0.75f, 4, 1.5f, Colour(Vector4(1, 0, 0, 1)), 2);
    sptr<Material*> shown = Make("sprite3d");
    shown->SetTexture("mainTex", target);
    MakeQuad(0, 0, 2, 1.5f, shown, 1);
  }
}

void Release() {
  for (auto& o : objects) o.Delete();
  objects.clear();
  for (auto& b : batches) b.Delete();
  batches.clear();
  for (auto& t : targets) t.Delete();
  targets.clear();
  tileSet.texture = nullptr;
  tileTexture = nullptr;
  DeleteInstanced();
  materials.clear();
  cameras.clear();
}

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["boxes"] = {BoxGrid, [](int frame) {
                  if (frame < settle) return true;
                  Probe("topleft", Main(), 0.25f, 0.25f);
                  Probe("topright", Main(), 0.75f, 0.25f);
                  Probe("bottomleft", Main(), 0.25f, 0.75f);
                  Probe("bottomright", Main(), 0.75f, 0.75f);
                  Probe("middle", Main(), 0.5f, 0.5f);
                  if (const char* folder = std::getenv("ZEL_SCREENSHOT_DIR"))
                    SaveScreenshot(Main(), std::string(folder) + "/boxes.png");
                  const RenderStats* stats = GetRenderStats(); // the previous frame's
                  Say("stats " + std::to_string(stats->drawCalls) + " " + std::to_string(stats->vertices));
                  return false;
                }};
  // A red instance moved across the window after the first frames.
  s["move"] = {[] {
                 MakeCamera(blue);
                 sptr<InstanceRenderer*> r = InstanceRenderer::Create(meshDefaults.box, Make("instanced color"), true);
                 materials.back()->SetPushConstantColor("color", Vector4(1, 0, 0, 1));
                 for (float x : {-1.0f, 1.0f}) {
                   InstanceRenderer::Instance instance(x, 0.75f, -5);
                   r->AddInstance(instance);
                 }
                 instanced.push_back(r);
               },
               [](int frame) {
                 if (frame == settle) {
                   Probe("before", Main(), 0.25f, 0.25f);
                   (*instanced[0])[0].SetPosition(Vector3(-1, -0.75f, -5));
                   instanced[0]->RemoveInstance(1);
                 }
                 if (frame < 2 * settle) return true;
                 Probe("left", Main(), 0.25f, 0.25f);
                 Probe("moved", Main(), 0.25f, 0.75f);
                 Probe("removed", Main(), 0.75f, 0.25f);
                 return false;
               }};
  s["churn"] = {[] { MakeCamera(blue); },
                [](int frame) {
                  if (frame == 3) baseline = Graphics::GetVramInUse();
                  if (frame > 3 && frame <= 303) Churn(frame);
                  if (frame == 304) {
                    DeleteInstanced();
                    materials.clear();
                  }
                  if (frame < 310) return true;
                  Say("vram " + std::to_string(baseline) + " " + std::to_string(Graphics::GetVramInUse()));
                  return false;
                }};
  s["churn"].frameLimit = 400;
  s["rendertexture"] = {[] { TextureOnQuad(); }, [](int frame) {
                          if (frame < settle) return true;
                          Probe("band", Main(), 0.5f, 0.4f);
                          Probe("below", Main(), 0.5f, 0.6f);
                          Probe("outside", Main(), 0.1f, 0.1f);
                          if (const char* folder = std::getenv("ZEL_SCREENSHOT_DIR"))
                            SaveScreenshot(Main(), std::string(folder) + "/rendertexture.png");
                          return false;
                        }};
  // One entry, which the camera renders into and the window's quad samples:
  // the band turns white after the first probe and must show so in a later frame.
  s["singleentry"] = {[] { TextureOnQuad({.singleEntry = true}); },
                      [](int frame) {
                        if (frame == settle) {
                          Probe("band", Main(), 0.5f, 0.4f);
                          Probe("below", Main(), 0.5f, 0.6f);
                          Say("entries " + std::to_string(targets[0]->EntryCount()) + " read " +
                              std::to_string(targets[0]->ReadIndex()) + " write " +
                              std::to_string(targets[0]->WriteIndex()));
                          materials[0]->SetPushConstantColor("color", Vector4(1, 1, 1, 1));
                        }
                        if (frame < 2 * settle) return true;
                        Probe("changed", Main(), 0.5f, 0.4f);
                        Say("bytes " + std::to_string(RenderTextureBytes({})) + " " +
                            std::to_string(RenderTextureBytes({.singleEntry = true})));
                        return false;
                      }};
  s["twocamerastexture"] = {TwoCamerasOnOneTexture, [](int frame) {
                              if (frame < settle) return true;
                              Probe("upper", Main(), 0.5f, 0.4f);
                              Probe("lower", Main(), 0.5f, 0.6f);
                              return false;
                            }};
  // The main window minimised (its iconify event) after a few frames: the
  // frames after it record nothing, the render texture's camera included.
  s["minimised"] = {[] { TextureOnQuad(); }, [](int frame) {
                      static int readIndex = -1;
                      if (frame == settle) {
                        readIndex = targets[0]->ReadIndex();
                        GlfwCallback_WindowIconify(Main()->handle, 1);
                      }
                      if (frame < settle + 3) return true;
                      Say("minimised draws " + std::to_string(GetRenderStats()->drawCalls) + " texture " +
                          (targets[0]->ReadIndex() == readIndex ? "kept" : "advanced"));
                      return false;
                    }};
  s["texturechurn"] = {[] { MakeCamera(blue)->SetRenderLayers(1); },
                       [](int frame) {
                         if (frame == 3) baseline = Graphics::GetVramInUse();
                         if (frame > 3 && frame <= 303) TextureChurn(frame);
                         if (frame == 290) Probe("shown", Main(), 0.5f, 0.4f);
                         if (frame == 304) DropTextures();
                         if (frame < 310) return true;
                         Say("vram " + std::to_string(baseline) + " " + std::to_string(Graphics::GetVramInUse()));
                         return false;
                       }};
  s["texturechurn"].frameLimit = 400;
  // Two quads merged into one batch: one draw call of 8 vertices.
  s["batch"] = {[] {
                  MakeCamera(blue);
                  sptr<BatchRenderer*> batch = BatchRenderer::Create(0, 0, Colour(Vector4(1, 0, 0, 1)));
                  batch->AddMesh(meshDefaults.quad, Vector3(-1, 0.75f, -5), Vector3(2, 1.5f, 1), Quaternion());
                  batch->AddMesh(meshDefaults.quad, Vector3(1, -0.75f, -5), Vector3(2, 1.5f, 1), Quaternion());
                  batch->Apply();
                  batches.push_back(batch);
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("topleft", Main(), 0.25f, 0.25f);
                  Probe("bottomright", Main(), 0.75f, 0.75f);
                  Probe("topright", Main(), 0.75f, 0.25f);
                  const RenderStats* stats = GetRenderStats();
                  Say("stats " + std::to_string(stats->drawCalls) + " " + std::to_string(stats->vertices));
                  return false;
                }};
  // A tile grid's quad shows its tile set's texture.
  s["tiles"] = {[] {
                  MakeCamera(blue);
                  auto* pixels = new uint8_t[16];
                  for (int i = 0; i < 4; ++i) {
                    pixels[4 * i] = 255;
                    pixels[4 * i + 1] = 128;
                    pixels[4 * i + 2] = 0;
                    pixels[4 * i + 3] = 255;
                  }
                  tileTexture = sptr<Texture*>(
                      new Texture(pixels, 2, 2, textureFilterNearest, textureFilterDefault, nullptr));
                  tileSet.texture = tileTexture;
                  sptr<Object3D*> object = Object3D::Create(0, 0, -5, "tiles");
                  object->transform->SetScale(2, 1.5f, 1);
                  object->AddComponent<TileRenderer>()->SetTiles(16, 12, &tileSet, TileRenderer::Bits16, 3);
                  objects.push_back(object);
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("tiles", Main(), 0.5f, 0.5f);
                  Probe("outside", Main(), 0.1f, 0.1f);
                  return false;
                }};
  for (auto& entry : s) entry.second.teardown = Release;
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
