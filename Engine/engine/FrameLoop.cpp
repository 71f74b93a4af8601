// The engine's one frame loop and its clocks (see EngineMain.h). The loop
// never sleeps: while the main window is minimised and while the frame-rate
// cap holds a frame back it spins on the event pump, so one core stays busy.
#include "Engine/core/Callbacks.h"
#include "Engine/core/Config.h"
#include "Engine/core/CrashLog.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/engine/detail/Messages.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Stopwatch.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/debug/DebugDraw.h"
#include "Engine/render/BatchRenderer.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/frame/Render.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/VulkanContext.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace zel {

namespace {
double GlfwClock() { return glfwGetTime(); }
FrameClock frameClock = GlfwClock;
EventPump eventPump = Input::PumpEvents;

bool MainWindowShouldClose() {
  Window* main = vkContext.mainWindow;
  return main && main->handle && glfwWindowShouldClose(main->handle);
}

bool MainWindowMinimised() {
  Window* main = vkContext.mainWindow;
  if (!main || !main->handle) return false;
  int width = 0, height = 0;
  glfwGetFramebufferSize(main->handle, &width, &height);
  return width == 0 || height == 0;
}
} // namespace

void SetFrameClock(FrameClock clock) { frameClock = clock ? clock : GlfwClock; }
void SetEventPump(EventPump pump) { eventPump = pump ? pump : Input::PumpEvents; }

void SetDeltaTime(double raw) {
  deltaTime = std::min(raw, maxDeltaTime) * static_cast<double>(timeScale);
}

void EngineMain::PhysicsStep() {
  if (Physics::FrameUpdate()) Debug::TrackValue(Physics::TestBodyVelocity(), messages::engine::trackedVelocity);
}

void EngineMain::PostFrameTransformUpdate() {
  // The instance renderers' post-frame updates and the batch renderers'
  // transforms, then per scene the GPU matrices of changed 3D objects,
  // canvases and canvas children.
  UpdateInstanceRenderers();
  UploadBatchRendererTransforms();
  const size_t count = sceneList.size();
  for (size_t i = 0; i < count && i < sceneList.size(); ++i) sceneList[i]->UploadChangedTransforms();
}

void EngineMain::FrameLoop(bool* stop) {
  double lastFrameStart = frameClock();
  double lastDelta = lastFrameStart;
  // Render preparation, render and present, timed together each frame.
  Stopwatch renderWatch;
  for (;;) {
    if (MainWindowShouldClose() || Zel::quitRequested || (stop && *stop)) return;
    do {
      eventPump();
    } while (MainWindowMinimised());

    const double now = frameClock();
    if (now - lastFrameStart < frameInterval) continue;

    ResetCheckpoints();
    PushCheckpoint(CheckpointId::flBeginFrame);
    lastFrameStart = now;
    const double t = frameClock();
    SetDeltaTime(t - lastDelta);
    lastDelta = t;

    const size_t windowCount = vkContext.windows.size();
    for (size_t i = 0; i < windowCount && i < vkContext.windows.size(); ++i) {
      Window* window = vkContext.windows[i];
      Input::PollWindow(window == vkContext.mainWindow ? 0 : window->windowId);
      window->UpdateResizeTimer();
    }

    applicationTime += deltaTime;
    shaderTime = static_cast<float>(static_cast<double>(shaderTime) + deltaTime);
    if (shaderTime > 65536.0f) shaderTime = 0.0f;

    PushCheckpoint(CheckpointId::fl_commandConsole);
    // The console, then the named frame-loop functions.
    CommandConsole::Update();
    if (callbacks::frameUpdate) {
      PushCheckpoint(CheckpointId::fl_update);
      callbacks::frameUpdate();
    }
    PushCheckpoint(CheckpointId::fl_componentUpdates);
    RunComponentUpdates();
    PhysicsStep();
    const size_t sceneCount = sceneList.size();
    for (size_t i = 0; i < sceneCount && i < sceneList.size(); ++i) {
      PushCheckpoint(CheckpointId::fl_sceneUpdate);
      sceneList[i]->Update();
    }
    RunFrameCallbacks();
    Debug::UpdateDrawing();
    Debug::UpdateOverlay();

    PushCheckpoint(CheckpointId::flPostFrameTransform3D);
    EngineMain::PostFrameTransformUpdate();
    PushCheckpoint(CheckpointId::flBlittingFrameUpdate);
    if (vkContext.device) Blitting::FrameUpdate();
    renderWatch.Reset();
    renderWatch.Start();
    PushCheckpoint(CheckpointId::vkRenderPrep_Begin);
    // The checkpoints stand in every frame; the stages need the device.
    const bool rendering = vkContext.device != VK_NULL_HANDLE;
    // Render preparation ends with the swapchain-rebuild queue and the per-frame flush.
    if (rendering) VK_Render::RenderPrep(cameraList);
    PushCheckpoint(CheckpointId::vkRender_Begin);
    if (rendering) VK_Render::Render();
    PushCheckpoint(CheckpointId::vkRenderPresent_Begin);
    // The frame's debug cubes go at the present step; cubes asked for later show next frame.
    Debug::EndDrawingFrame();
    if (rendering) VK_Render::Present();
    renderWatch.Stop();
    // Render preparation zeroed the statistics; the time is the one field it leaves to the loop.
    GetRenderStats()->renderTime = static_cast<float>(renderWatch.GetMilliseconds());

    FlushQueuedPrints();
    for (Window* window : vkContext.windows) window->input.typedText.clear();
    frameCount += 1;
    if (Config::dirty) Config::Save();
    for (Window* window : vkContext.windows) {
      window->input.scroll = 0;
      window->resized = false;
    }
  }
}

} // namespace zel
