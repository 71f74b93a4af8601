// The renderer's pixel-test application: each scenario builds a small scene
// of quads seen by an orthographic camera (4 x 3 units, so the window's
// quarters are at x = +-1, y = +-0.75), lets it render unchanged for a few
// presented frames and reports probes of the window's pixels.
#include "Engine/assets/Texture.h"
#include "Engine/core/Sptr.h"
#include "Engine/debug/Debug.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/RenderTexture.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/vulkan/VertexStructure.h"
#include "Engine/core/Zel.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/frame/Render.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/HarnessApp.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using namespace zel::test::harness::app;

std::vector<sptr<Object3D*>> objects;
std::vector<sptr<Material*>> materials;
std::vector<sptr<Light*>> lights;
std::vector<sptr<Object2D*>> sprites;
sptr<Texture*> texture;
sptr<Mesh*> quad;
sptr<RenderTexture*> target;

sptr<Mesh*> Quad() {
  if (quad.Get()) return quad;
  const Vertex vertices[4] = {{{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
                              {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},
                              {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
                              {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}}};
  const unsigned indices[6] = {3, 1, 0, 2, 1, 3};
  quad = sptr<Mesh*>(new Mesh());
  quad->SetVertices(vertices, 4);
  quad->SetIndices(indices, 6);
  quad->Apply(true);
  return quad;
}

sptr<Material*> Colour(const Vector4& srgb, const char* pipeline = "unlit color") {
  sptr<Material*> material(new Material(GetPipeline(pipeline)));
  material->SetPushConstantColor("color", srgb);
  materials.push_back(material);
  return material;
}

sptr<Object3D*> MakeQuad(float x, float y, float z, const sptr<Material*>& material, float size = 1) {
  sptr<Object3D*> object = Object3D::Create(x, y, z, "quad");
  object->transform->SetScale(size, size, 1);
  sptr<Renderer3D*> renderer = object->AddComponent<Renderer3D>();
  renderer->SetMesh(Quad());
  renderer->SetMaterial(material);
  objects.push_back(object);
  return object;
}

const Vector4 blue{0.25f, 0.5f, 0.75f, 1};

// A square image (`side` pixels a side, top row first) on a "sprite3d" quad
// in the window's top-left quarter; the texture takes the pixels.
void TexturedQuad(uint8_t* pixels, uint16_t side, uint8_t filter) {
  texture = sptr<Texture*>(new Texture(pixels, side, side, filter, filter, nullptr));
  sptr<Material*> material(new Material(GetPipeline("sprite3d")));
  material->SetTexture("mainTex", texture, true);
  materials.push_back(material);
  MakeQuad(-1, 0.75f, -5, material);
}
const Vector4 red{1, 0, 0, 1};
const Vector4 green{0, 1, 0, 1};

void Release() {
  sprites.clear();
  texture = sptr<Texture*>();
  lights.clear();
  objects.clear();
  materials.clear();
  quad = sptr<Mesh*>();
  for (const sptr<Camera*>& camera : cameras) camera->backdrop = nullptr;
  cameras.clear();
  if (target.Get()) target.Delete();
}

// A camera on layer 2 renders a red quad in the top-left quarter over green
// into a render texture of the given size; the window camera (layer 1, blue
// clear colour) takes it as its backdrop and draws a yellow quad in the
// bottom-right quarter.
void Backdrop(uint16_t width, uint16_t height) {
  sptr<Camera*> window = MakeCamera(blue);
  window->SetRenderLayers(1);
  target = sptr<RenderTexture*>(new RenderTexture(width, height));
  sptr<Camera*> offscreen = MakeCamera(Vector4(0, 1, 0, 1));
  offscreen->SetRenderLayers(2);
  target->AttachCamera(*offscreen);
  MakeQuad(-1, 0.75f, -5, Colour(red))->renderLayers = 2;
  MakeQuad(1, -0.75f, -5, Colour({1, 1, 0, 1}))->renderLayers = 1;
  window->backdrop = target.Get();
}

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["clear"] = {[] { MakeCamera(blue, 0); },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("centre", Main(), 0.5f, 0.5f);
                  return false;
                }};
  s["quads"] = {[] {
                  MakeCamera(blue, 0);
                  MakeQuad(-1, 0.75f, -5, Colour(red));
                  MakeQuad(1, -0.75f, -5, Colour(green));
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("topleft", Main(), 0.25f, 0.25f);
                  Probe("bottomright", Main(), 0.75f, 0.75f);
                  Probe("topright", Main(), 0.75f, 0.25f);
                  Probe("bottomleft", Main(), 0.25f, 0.75f);
                  const RenderStats* stats = GetRenderStats(); // the previous frame's
                  Say("stats " + std::to_string(stats->drawCalls) + " " + std::to_string(stats->vertices));
                  return false;
                }};
  // A full-canvas 2D quad drawn by the UI pass over the 3D pass.
  s["ui"] = {[] {
               sptr<Camera*> camera = MakeCamera(blue, 0);
               MakeQuad(-1, 0.75f, -5, Colour(red));
               Zel::BindCanvas(camera->GetCanvas());
               sptr<Object2D*> sprite = Object2D::Create("ui quad");
               auto* t = static_cast<Transform2D*>(sprite->transform);
               t->SetAnchorFunction(AnchorMiddle);
               t->SetScaleFunction(ScaleModeStretchXY);
               sptr<Renderer2D*> renderer = sprite->AddComponent<Renderer2D>();
               t->SetScale2D(1, 1);
               renderer->SetMesh(Quad());
               renderer->SetMaterial(Colour(green));
               Zel::BindCanvas(sptr<Canvas*>());
               sprites.push_back(sprite);
             },
             [](int frame) {
               if (frame < settle) return true;
               Probe("centre", Main(), 0.5f, 0.5f);
               Probe("corner", Main(), 0.03f, 0.03f);
               return false;
             }};
  // Clip rectangles: a red window-filling quad clipped to the left half, a
  // green one clipped to a rectangle that reaches past the top-right corner,
  // then an unclipped green quad in the bottom-left quarter drawn after them.
  s["clip"] = {[] {
                 MakeCamera(blue, 0);
                 const auto clipped = [](float z, const Vector4& colour, VkRect2D rect, float order) {
                   zel::Renderer3D* renderer = MakeQuad(0, 0, z, Colour(colour), 4)->GetRenderer(0);
                   renderer->renderState.clip = true;
                   renderer->renderState.clipRect = rect;
                   renderer->sortOrder = order;
                 };
                 clipped(-5, red, {{0, 0}, {160, 240}}, 0);
                 clipped(-5, green, {{280, -50}, {100, 100}}, 1);
                 MakeQuad(-1, -0.75f, -4, Colour(green))->GetRenderer(0)->sortOrder = 2;
               },
               [](int frame) {
                 if (frame < settle) return true;
                 Probe("left", Main(), 0.25f, 0.4f);
                 Probe("right", Main(), 0.75f, 0.5f);
                 Probe("corner", Main(), 0.95f, 0.1f);
                 Probe("below corner", Main(), 0.95f, 0.4f);
                 Probe("after", Main(), 0.25f, 0.75f);
                 return false;
               }};
  // Stencil presets on the UI pass: a red writer around the window's left-half
  // centre (drawn first by its order), a green full-canvas reader in front of
  // it testing the writer's value; the reader shows only over the writer.
  s["stencil"] = {[] {
                    sptr<Camera*> camera = MakeCamera(blue, 0);
                    Zel::BindCanvas(camera->GetCanvas());
                    const auto add = [](const char* name, const Vector4& colour, float x, float z, float scale) {
                      sptr<Object2D*> sprite = Object2D::Create(name);
                      auto* t = static_cast<Transform2D*>(sprite->transform);
                      t->SetAnchorFunction(AnchorMiddle);
                      t->SetScaleFunction(ScaleModeStretchXY);
                      sptr<Renderer2D*> renderer = sprite->AddComponent<Renderer2D>();
                      t->SetScale2D(scale, scale);
                      t->SetNormalizedPosition(x, 0);
                      t->SetPosition2D(t->position2D.x, 0, z);
                      renderer->SetMesh(Quad());
                      renderer->SetMaterial(Colour(colour));
                      sprites.push_back(sprite);
                      return renderer;
                    };
                    add("writer", red, -0.5f, 0, 0.2f)->renderState.StencilWrite(0, 1, true, -10000);
                    add("reader", green, 0, 0.1f, 2)->renderState.StencilTest(1);
                    Zel::BindCanvas(sptr<Canvas*>());
                  },
                  [](int frame) {
                    if (frame < settle) return true;
                    Probe("writer", Main(), 0.25f, 0.5f);
                    Probe("outside", Main(), 0.75f, 0.5f);
                    return false;
                  }};
  // The debug camera draws over every window-0 picture; without it no camera renders there.
  s["nocamera"] = {[] { Debug::debugCamera.Delete(); }, [](int frame) { return frame < 10; }};
  // A mirrored quad stays visible; the face-cull override (front and back) hides it.
  s["winding"] = {[] {
                    MakeCamera(blue, 0);
                    MakeQuad(-1, 0.75f, -5, Colour(red))->transform->SetScale(-1, 1, 1);
                    MakeQuad(1, 0.75f, -5, Colour(green))->transform->SetScale(-1, -1, 1);
                  },
                  [](int frame) {
                    if (frame == settle) {
                      Probe("mirrored", Main(), 0.25f, 0.25f);
                      Probe("twice", Main(), 0.75f, 0.25f);
                      Graphics::SetFaceCullOverride(VK_CULL_MODE_FRONT_AND_BACK);
                    }
                    if (frame < 2 * settle) return true;
                    Probe("overridden", Main(), 0.25f, 0.25f);
                    Graphics::SetFaceCullOverride(INT_MAX); // off
                    return false;
                  }};
  // The nearer quad wins in either drawing order.
  s["depth"] = {[] {
                  MakeCamera(blue, 0);
                  MakeQuad(-1, 0, -8, Colour(green), 1.5f);
                  MakeQuad(-1, 0, -5, Colour(red));
                  MakeQuad(1, 0, -5, Colour(red));
                  MakeQuad(1, 0, -8, Colour(green), 1.5f);
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("left", Main(), 0.25f, 0.5f);
                  Probe("right", Main(), 0.75f, 0.5f);
                  Probe("leftrim", Main(), 0.09375f, 0.5f); // x = -1.625: only the larger, farther quad
                  return false;
                }};
  s["move"] = {[] {
                 MakeCamera(blue, 0);
                 MakeQuad(-1, 0, -5, Colour(red));
               },
               [](int frame) {
                 if (frame == settle) {
                   Probe("before", Main(), 0.25f, 0.5f);
                   objects[0]->transform->SetPosition(1, 0, -5);
                 }
                 if (frame < 2 * settle) return true;
                 Probe("left", Main(), 0.25f, 0.5f);
                 Probe("right", Main(), 0.75f, 0.5f);
                 return false;
               }};
  // The second camera on a window loads what the first drew.
  s["twocameras"] = {[] {
                       sptr<Camera*> second = MakeCamera(green, 1);
                       second->SetRenderLayers(2);
                       MakeCamera(blue, 0);
                       MakeQuad(-1, 0.75f, -5, Colour(red));
                       MakeQuad(1, -0.75f, -5, Colour(green))->renderLayers = 2;
                     },
                     [](int frame) {
                       if (frame < settle) return true;
                       Probe("topleft", Main(), 0.25f, 0.25f);
                       Probe("bottomright", Main(), 0.75f, 0.75f);
                       Probe("topright", Main(), 0.75f, 0.25f);
                       Say("passes " + std::to_string(VK_Render::RecordedPasses()));
                       return false;
                     }};
  // The second camera's draws start from a cleared depth although both
  // cameras share one pass: its farther quad shows over the first camera's.
  s["sharedepth"] = {[] {
                       MakeCamera(green, 1)->SetRenderLayers(2);
                       MakeCamera(blue, 0);
                       MakeQuad(0, 0, -2, Colour(red));
                       MakeQuad(0, 0, -8, Colour(green))->renderLayers = 2;
                     },
                     [](int frame) {
                       if (frame < settle) return true;
                       Probe("centre", Main(), 0.5f, 0.5f);
                       Say("passes " + std::to_string(VK_Render::RecordedPasses()));
                       return false;
                     }};
  // A frame whose draws test depth over part of the window clears depth and
  // stencil only there: the far quad shows although the frames before left
  // a nearer depth everywhere (the device keeps the image's contents).
  s["cleararea"] = {[] {
                      MakeCamera(blue, 0);
                      MakeQuad(0, 0, -2, Colour(red), 10);
                      MakeQuad(0, 0, -8, Colour(green))->renderLayers = 0;
                    },
                    [](int frame) {
                      if (frame == settle) {
                        objects[0]->renderLayers = 0;
                        objects[1]->renderLayers = 1;
                      }
                      if (frame < 2 * settle) return true;
                      Probe("centre", Main(), 0.5f, 0.5f);
                      Probe("outside", Main(), 0.1f, 0.1f);
                      Say("passes " + std::to_string(VK_Render::RecordedPasses()));
                      return false;
                    }};
  s["resize"] = {[] {
                   MakeCamera(blue, 0);
                   MakeQuad(-1, 0.75f, -5, Colour(red));
                 },
                 [](int frame) {
                   if (frame == 2) Main()->SetSize(200, 150);
                   // The X server's resize reaches the window some frames later, more of them on
                   // a loaded machine: probe a settled count of frames after the rebuilt swapchain.
                   static int resizedAt = -1;
                   if (resizedAt < 0 && Main()->extent.width == 200 && Main()->extent.height == 150) resizedAt = frame;
                   if (resizedAt < 0 ? frame < 40 * settle : frame < std::max(resizedAt + settle, 4 * settle))
                     return true;
                   Say("extent " + std::to_string(Main()->extent.width) + " " + std::to_string(Main()->extent.height));
                   Probe("topleft", Main(), 0.25f, 0.25f);
                   Probe("bottomright", Main(), 0.75f, 0.75f);
                   return false;
                 }};
  // Each window shows its own camera's clear colour and quad.
  s["twowindows"] = {[] {
                       MakeCamera(blue, 0);
                       MakeQuad(-1, 0.75f, -5, Colour(red));
                       const int index = Window::Create("second", 160, 120, false);
                       // Apart from the main window: covered pixels cannot be read back.
                       vkContext.windows[index]->SetPosition(400, 300);
                       sptr<Camera*> other = MakeCamera(green, 1);
                       other->SetRenderTargetWindow(vkContext.windows[index]->windowId);
                     },
                     [](int frame) {
                       if (frame < 2 * settle) return true;
                       Probe("main", Main(), 0.75f, 0.75f);
                       Probe("maintopleft", Main(), 0.25f, 0.25f);
                       Probe("second", vkContext.windows.back(), 0.5f, 0.5f);
                       return false;
                     }};
  // A camera with a default blit pass shows its scene through the blit images.
  s["blit"] = {[] {
                 sptr<Camera*> camera = MakeCamera(blue, 0);
                 MakeQuad(-1, 0.75f, -5, Colour(red));
                 BlitChainOf(camera.Get()).Add(sptr<Material*>());
               },
               [](int frame) {
                 if (frame < settle) return true;
                 Probe("topleft", Main(), 0.25f, 0.25f);
                 Probe("bottomright", Main(), 0.75f, 0.75f);
                 Probe("bottomleft", Main(), 0.25f, 0.75f);
                 Probe("topright", Main(), 0.75f, 0.25f);
                 Say("blit images " + std::to_string(blitModule.imageWidth) + " " +
                     std::to_string(blitModule.imageHeight));
                 return false;
               }};
  // The same through the depth pre-pass (render mode 1).
  s["prepassblit"] = {[] {
                        sptr<Camera*> camera = MakeCamera(blue, 0);
                        camera->SetRenderMode(1);
                        MakeQuad(-1, 0.75f, -5, Colour(red));
                        BlitChainOf(camera.Get()).Add(sptr<Material*>());
                      },
                      s["blit"].frame};
  // Nine windows with a camera each: one present for all of them, after the
  // error report of its limit of eight.
  s["ninewindows"] = {[] {
                        MakeCamera(blue, 0);
                        for (int k = 1; k < 9; ++k) {
                          const int index = Window::Create("window " + std::to_string(k), 40, 30, false);
                          sptr<Camera*> camera = MakeCamera(green, static_cast<float>(k));
                          camera->SetRenderTargetWindow(vkContext.windows[index]->windowId);
                        }
                      },
                      [](int frame) {
                        if (frame < settle) return true;
                        Probe("main", Main(), 0.5f, 0.5f);
                        return false;
                      }};
  // Half-transparent red over the blue clear colour, blended in linear space.
  s["blend"] = {[] {
                  MakeCamera(blue, 0);
                  MakeQuad(-1, 0.75f, -5, Colour({1, 0, 0, 0.5f}, "unlit color transparent"));
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Probe("blended", Main(), 0.25f, 0.25f);
                  return false;
                }};
  // A 2 x 2 image whose first (top) row is red and second green, on a quad:
  // the image stands upright, its top row at the quad's top edge.
  s["upright"] = {[] {
                    MakeCamera(blue, 0);
                    TexturedQuad(new uint8_t[16]{255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, 2,
                                 textureFilterNearest);
                  },
                  [](int frame) {
                    if (frame < settle) return true;
                    Probe("top", Main(), 0.25f, 1.0f / 6); // the centres of the two rows
                    Probe("bottom", Main(), 0.25f, 1.0f / 3);
                    return false;
                  }};
  // A one-pixel black and white checker of 256 x 256 shown at 80 x 80 pixels
  // is sampled from its mipmaps: an even grey.
  s["mipmaps"] = {[] {
                    MakeCamera(blue, 0);
                    const int size = 256;
                    auto* pixels = new uint8_t[size * size * 4];
                    for (int y = 0; y < size; ++y)
                      for (int x = 0; x < size; ++x) {
                        uint8_t* p = pixels + (y * size + x) * 4;
                        p[0] = p[1] = p[2] = ((x + y) % 2) ? 255 : 0;
                        p[3] = 255;
                      }
                    TexturedQuad(pixels, size, textureFilterLinear);
                  },
                  [](int frame) {
                    if (frame < settle) return true;
                    Probe("checker", Main(), 0.25f, 0.25f);
                    Say("spread " + std::to_string(ReadSpread(Main(), 0.25f, 0.25f)));
                    return false;
                  }};
  // Lit quads: one under a point light in range, one out of its range, one
  // under a light of another layer.
  s["lit"] = {[] {
                Zel::SetLightingEnabled(true);
                MakeCamera(blue, 0);
                const sptr<Material*> lit(new Material(GetPipeline("lit")));
                materials.push_back(lit);
                MakeQuad(-1, 0.75f, -5, lit);
                MakeQuad(1, 0.75f, -5, lit);
                MakeQuad(-1, -0.75f, -5, lit);
                sptr<Light*> near = Light::Create(0, 1.5f, 1);
                near->SetPosition(-1, 0.75f, -4.5f);
                sptr<Light*> other = Light::Create(0, 1.5f, 1);
                other->SetPosition(-1, -0.75f, -4.5f);
                other->layerMask = 2;
                lights = {near, other};
              },
              [](int frame) {
                if (frame < settle) return true;
                Probe("inrange", Main(), 0.25f, 0.25f);
                Probe("outofrange", Main(), 0.75f, 0.25f);
                Probe("otherlayer", Main(), 0.25f, 0.75f);
                return false;
              }};
  // Buffers, meshes and materials made and dropped every frame, 150 frames
  // twice: the first round grows the memory pools, the second must leave the
  // memory in use where the first left it.
  s["churn"] = {[] {
                  MakeCamera(blue, 0);
                  MakeQuad(-1, 0.75f, -5, Colour(red));
                },
                [](int frame) {
                  static uint64_t baseline = 0;
                  static sptr<Object3D*> object;
                  const int round = 150;
                  const int secondStart = settle + round + settle;
                  const bool churning = (frame > settle && frame <= settle + round) ||
                                        (frame > secondStart && frame <= secondStart + round);
                  if (churning) {
                    if (object.Get()) object.Delete();
                    materials.resize(1);
                    quad = sptr<Mesh*>();
                    object = MakeQuad(1, -0.75f, -5, Colour(frame % 2 ? green : red));
                    objects.resize(1);
                  }
                  if (frame == settle + round || frame == secondStart + round) {
                    object.Delete();
                    materials.resize(1);
                    quad = sptr<Mesh*>();
                  }
                  if (frame == secondStart) baseline = Graphics::GetVramInUse();
                  if (frame == secondStart + round + settle) {
                    Say("vram " + std::to_string(baseline) + " " + std::to_string(Graphics::GetVramInUse()));
                    Probe("topleft", Main(), 0.25f, 0.25f);
                    Probe("bottomright", Main(), 0.75f, 0.75f);
                    return false;
                  }
                  return true;
                }};
  // The blit images grown three times past the camera's size: the memory in
  // use, less the three images alive, stays where it was.
  s["blitgrow"] = {[] {
                     sptr<Camera*> camera = MakeCamera(blue, 0);
                     MakeQuad(-1, 0.75f, -5, Colour(red));
                     BlitChainOf(camera.Get()).Add(sptr<Material*>());
                   },
                   [](int frame) {
                     const auto others = [] {
                       uint64_t images = 0;
                       const Blitting& b = *blitModule.instance;
                       for (VkImage image : {b.imageA.image, b.imageB.image, b.depthImage}) {
                         VkMemoryRequirements needs{};
                         vkGetImageMemoryRequirements(vkContext.device, image, &needs);
                         images += needs.size;
                       }
                       return Graphics::GetVramInUse() - images;
                     };
                     static uint64_t before = 0;
                     if (frame == settle) before = others();
                     for (int k = 1; k <= 3; ++k)
                       if (frame == settle + 2 * k) BlitTargetOf(cameras[0].Get()).SetResolution(320 + 100 * k, 240 + 80 * k);
                     if (frame < 3 * settle) return true;
                     Say("blit images " + std::to_string(blitModule.imageWidth) + " " +
                         std::to_string(blitModule.imageHeight));
                     Say("vram besides blit images " + std::to_string(before) + " " + std::to_string(others()));
                     Probe("topleft", Main(), 0.25f, 0.25f);
                     return false;
                   }};
  // Render time of the frames before, and the size start-up gave the blit module.
  s["stats"] = {[] {
                  MakeCamera(blue, 0);
                  MakeQuad(-1, 0.75f, -5, Colour(red));
                  Say("blit start " + std::to_string(blitModule.startWidth) + " " +
                      std::to_string(blitModule.startHeight));
                },
                [](int frame) {
                  if (frame < settle) return true;
                  Say("render time " + std::to_string(GetRenderStats()->renderTime));
                  return frame < settle + 2;
                }};
  // The "depth" scene and a half-transparent quad, drawn in render mode 0,
  // then in mode 1 (the depth pre-pass): the same pixels, and the pre-pass's
  // draws counted in the statistics.
  s["prepass"] = {[depthScene = s["depth"].setup] {
                    depthScene();
                    MakeQuad(0, 0.75f, -4, Colour({1, 0, 0, 0.5f}, "unlit color transparent"));
                  },
                  [](int frame) {
                    const auto report = [](const std::string& mode) {
                      Probe(mode + "left", Main(), 0.25f, 0.5f);
                      Probe(mode + "right", Main(), 0.75f, 0.5f);
                      Probe(mode + "leftrim", Main(), 0.09375f, 0.5f);
                      Probe(mode + "blended", Main(), 0.5f, 0.2f);
                      const RenderStats* stats = GetRenderStats(); // the previous frame's
                      Say(mode + "stats " + std::to_string(stats->drawCalls) + " " + std::to_string(stats->vertices));
                      if (const char* folder = std::getenv("ZEL_SCREENSHOT_DIR"))
                        zel::test::harness::SaveScreenshot(Main(), std::string(folder) + "/" + mode + ".png");
                    };
                    if (frame == settle) {
                      report("mode0");
                      cameras[0]->SetRenderMode(1);
                    }
                    if (frame < 2 * settle) return true;
                    report("mode1");
                    return false;
                  }};
  // Presents that report the swapchain suboptimal, then out of date, once each.
  s["presentresult"] = {[] { MakeCamera(blue, 0); },
                        [](int frame) {
                          static VkResult next = VK_SUCCESS;
                          VK_Render::SetQueuePresent([](VkQueue queue, const VkPresentInfoKHR* info) {
                            vkQueuePresentKHR(queue, info);
                            const VkResult result = next;
                            next = VK_SUCCESS;
                            for (uint32_t k = 0; k < info->swapchainCount; ++k) info->pResults[k] = result;
                            return result;
                          });
                          if (frame == settle) next = VK_SUBOPTIMAL_KHR;
                          if (frame == 2 * settle) next = VK_ERROR_OUT_OF_DATE_KHR;
                          if (frame < 3 * settle) return true;
                          VK_Render::SetQueuePresent(nullptr);
                          Probe("centre", Main(), 0.5f, 0.5f);
                          return false;
                        }};
  // A backdrop of the window's size replaces the clear colour; one of another size is ignored.
  const auto backdropProbes = [](int frame) {
    if (frame < settle) return true;
    Probe("topleft", Main(), 0.25f, 0.25f);
    Probe("topright", Main(), 0.75f, 0.25f);
    Probe("bottomright", Main(), 0.75f, 0.75f);
    return false;
  };
  s["backdrop"] = {[] { Backdrop(static_cast<uint16_t>(Main()->extent.width), static_cast<uint16_t>(Main()->extent.height)); },
                   backdropProbes};
  s["backdropsize"] = {[] { Backdrop(static_cast<uint16_t>(Main()->extent.width / 2), static_cast<uint16_t>(Main()->extent.height)); },
                       backdropProbes};
  for (auto& entry : s) entry.second.teardown = Release;
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
