// The frame cost of 5000 boxes: one InstanceRenderer drawing them all in one
// instanced draw, against the same 5000 boxes as separate Renderer3D
// components (one 3D object each, sharing one material). Both cover a
// 640 x 480 window with a 100 x 50 grid seen by an orthographic camera, each
// box three quarters of its cell, so the pixels written are the same; the
// difference is the per-draw work on the CPU and in the driver.
//
// A frame is one whole pass of the engine's frame loop (scene update, render
// preparation, recording, submit, present) followed by a wait for the device:
// lavapipe renders on its own threads. Times are wall-clock, vsync off.
//
//   bash tools/gpu-env.sh ./build/bench/render/instancing_bench [--screenshots=<folder>]
#include "Engine/core/Callbacks.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/platform/Platform.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/EngineHarness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zel;

constexpr int columns = 100;
constexpr int rows = 50;

int framesLeft = 0;
bool* stopAfterFrames = nullptr;

void FrameUpdate() {
  if (stopAfterFrames && --framesLeft <= 0) *stopAfterFrames = true;
}

void PresentFrames(int count) {
  bool stop = false;
  framesLeft = count;
  stopAfterFrames = &stop;
  EngineMain::FrameLoop(&stop);
  stopAfterFrames = nullptr;
  vkDeviceWaitIdle(vkContext.device);
}

// Where box (column, row) sits in the camera's 4 x 3 view (cells of 0.04 x 0.06), and its scale.
Vector3 Cell(int column, int row) {
  return Vector3(-2 + (static_cast<float>(column) + 0.5f) * 0.04f, -1.5f + (static_cast<float>(row) + 0.5f) * 0.06f,
                 -5);
}
const Vector3 boxScale(0.03f, 0.045f, 0.03f); // gaps between the boxes show the grid in a screenshot

struct Scene {
  sptr<Camera*> camera;
  sptr<Material*> material;
  sptr<InstanceRenderer*> instanced;
  std::vector<sptr<Object3D*>> objects;

  Scene() {
    camera = Camera::Create(640, 480, 0);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4, 3, 100);
    camera->clearColor = Vector4(0, 0, 0, 1);
    camera->SetRenderTargetWindow(0);
  }
  ~Scene() {
    for (auto& object : objects) object.Delete();
    if (instanced.Get()) instanced.Delete();
    material = nullptr;
    camera.Delete();
    PresentFrames(2); // the deferred releases go through
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

// Set by --screenshots=<folder>: each case's window is saved there once.
std::filesystem::path screenshotFolder;

void RunFrames(benchmark::State& state, const char* name) {
  PresentFrames(3);
  if (!screenshotFolder.empty()) {
    std::filesystem::create_directories(screenshotFolder);
    test::harness::SaveScreenshot(vkContext.mainWindow, (screenshotFolder / (std::string(name) + ".png")).string());
  }
  uint64_t draws = 0;
  for (auto _ : state) {
    PresentFrames(1);
    draws = GetRenderStats()->drawCalls;
  }
  state.counters["draw_calls"] = static_cast<double>(draws);
  state.counters["boxes"] = columns * rows;
}

void BM_InstanceRenderer(benchmark::State& state) {
  Scene scene;
  scene.material = sptr<Material*>(new Material(GetPipeline("instanced color")));
  scene.material->SetPushConstantColor("color", Vector4(0.2f, 0.6f, 1, 1));
  scene.instanced = InstanceRenderer::Create(meshDefaults.box, scene.material, true);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      InstanceRenderer::Instance instance(Cell(column, row));
      instance.SetScale(boxScale);
      scene.instanced->AddInstance(instance);
    }
  RunFrames(state, "instanced");
}

void BM_SeparateRenderers(benchmark::State& state) {
  Scene scene;
  scene.material = sptr<Material*>(new Material(GetPipeline("unlit color")));
  scene.material->SetPushConstantColor("color", Vector4(0.2f, 0.6f, 1, 1));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const Vector3 at = Cell(column, row);
      sptr<Object3D*> object = Object3D::Create(at.x, at.y, at.z, "box");
      object->transform->SetScale(boxScale.x, boxScale.y, boxScale.z);
      sptr<Renderer3D*> renderer = object->AddComponent<Renderer3D>();
      renderer->SetMesh(meshDefaults.box);
      renderer->SetMaterial(scene.material);
      scene.objects.push_back(object);
    }
  RunFrames(state, "separate");
}

void RunBenchmarks() {
  Graphics::SetVSync(false);
  frameInterval = 0;
  PresentFrames(2);
  benchmark::RegisterBenchmark("Frame/5000_boxes/InstanceRenderer_one_draw", BM_InstanceRenderer)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2);
  benchmark::RegisterBenchmark("Frame/5000_boxes/Renderer3D_each", BM_SeparateRenderers)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2);
  benchmark::RunSpecifiedBenchmarks();
  Zel::Quit();
}

} // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--screenshots=", 0) == 0)
      screenshotFolder = std::filesystem::absolute(arg.substr(14));
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  std::ofstream(zel::platform::ExecutablePath().parent_path() / "config.ini")
      << "windowRes_X=640\nwindowRes_Y=480\nsplashScreen=0\nvulkanValidationLayers=0\n";
  SetCallback_BeforeFirstFrame(RunBenchmarks);
  SetCallback_FrameUpdate(FrameUpdate);
  ZelEngineStartInfo info;
  info.applicationName = "instancing_bench";
  const int result = EngineMain::Start(info);
  benchmark::Shutdown();
  return result;
}
