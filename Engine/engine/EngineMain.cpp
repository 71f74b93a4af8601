// Start-up and shutdown side by side, the process's last line of defence and
// the window close callback (see EngineMain.h).
#include "Engine/engine/EngineMain.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Callbacks.h"
#include "Engine/core/Config.h"
#include "Engine/core/CrashLog.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Log.h"
#include "Engine/core/Processor.h"
#include "Engine/engine/detail/Messages.h"
#include "Engine/core/Task.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/debug/Splash.h"
#include "Engine/platform/Platform.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/Material.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineShaders.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zel {

namespace {
namespace msg = messages::engine;

// Windows whose close was requested inside the event pump, by window id.
std::vector<int> closeRequests;

[[noreturn]] void CrashExit(std::string_view message) {
  SetCrashMessage(message);
  WriteCrashLog();
  std::exit(1);
}

// Start-up and shutdown, side by side. StartUp runs the steps in order, each
// after its checkpoint, so the crash log names the step that was running;
// ShutDown undoes them. Each shutdown step names the start-up step it undoes.
// The shutdown order is not the reverse of the start-up order where a later
// step's objects must outlive an earlier one's (the debug tools release their
// textures before the default texture goes; scenes and windows go while the
// device still runs).

void ShutDown();

// Returns 1 when the engine is up, 0 when the resource pack is missing, -1
// when the main window has no native window.
int StartUp(const ZelEngineStartInfo& info) {
  Zel::SetWorkingDirectoryToExe();
  Config::Load();
  if (Config::GetInt("showWindowsConsole", 0, 1, 0) == 0) platform::DetachConsole();
  Zel::SetLightingEnabled(info.lightingEnabled);
  mainThreadId = platform::CurrentThreadId();

  if (!std::filesystem::exists(Zel::resourcesPath)) {
    PrintError(Zel::resourcesPath.string() + msg::resourcesMissing);
    return 0;
  }

  PushCheckpoint(CheckpointId::System_Init);
  System_Init();
  if (Config::GetInt("forceOpengl", 0, 1, 0) != 0) PrintError(msg::forceOpengl);
  VulkanInit::SetDescriptorPoolLimits(1000000, 1000000);
  platform::RaiseOpenFileLimit(1024);

  PushCheckpoint(CheckpointId::Graphics_Init);
  Graphics_Init();
  InstallWindowCallbacks();
  const int width = Config::GetInt("windowRes_X", 10, 100000, 1920);
  const int height = Config::GetInt("windowRes_Y", 10, 100000, 1080);
  const int fullscreen = Config::GetInt("fullscreen", 0, 1, 0);
  Window::Create(info.applicationName, width, height, fullscreen == 1);
  Window* main = vkContext.mainWindow;
  if (!main || !main->handle) {
    glfwTerminate();
    return -1;
  }
  glfwFocusWindow(main->handle);
  PrintSuccess(msg::compiledInGameMode);
  SetCrashLogGpuName(vkContext.deviceProperties.deviceName);

  // Graphics preparation; no result is tested (each call logs its own failure).
  LoadAllShaders();
  CreateCommandPools(vkContext.mainWindow);
  CreateCommandBuffers();
  BeginCommandBuffer(vkContext.transferCommandBuffer);
  ReservePipelineList();
  CreateDefaultPipelines();
  ReserveDescriptorQueues(500000, 500000, 500000);
  CreateMiscUniformBuffer();

  PushCheckpoint(CheckpointId::Canvas_Init);
  Canvas_Init();
  PushCheckpoint(CheckpointId::Task_Init);
  Task_Init();
  PushCheckpoint(CheckpointId::FactoryHub_Init);
  FactoryHub_Init();
  PushCheckpoint(CheckpointId::FontRasterizer_Init);
  FontRasterizer_Init();
  PushCheckpoint(CheckpointId::Texture_Init);
  Texture_Init();
  PushCheckpoint(CheckpointId::Zel_Init);
  Zel_Init();
  PushCheckpoint(CheckpointId::Mesh_Init);
  Mesh_Init();
  PushCheckpoint(CheckpointId::Material_Init);
  Material_Init();
  PushCheckpoint(CheckpointId::Blitting_Init);
  // The main window's size, each float truncated.
  Blitting::Init(1, static_cast<int>(main->size.x), static_cast<int>(main->size.y));
  PushCheckpoint(CheckpointId::VkRender_Init);
  VkRender_Init();
  PushCheckpoint(CheckpointId::Debug_Init);
  Debug_Init();
  PushCheckpoint(CheckpointId::CommandConsole_Init);
  CommandConsole_Init();
  Zel::engineShutDown = ShutDown; // the console's "quit"
  return 1;
}

void ShutDown() {
  vkContext.shuttingDown = true;
  // The application's hook, while everything it may touch still stands.
  if (callbacks::shutdown && !callbacks::splashScreenRunning) callbacks::shutdown();
  VkDevice device = vkContext.device;
  if (vkContext.graphicsApi != 1 && device) vkDeviceWaitIdle(device);
  if (vkContext.graphicsApi == 0) VkRender_Shutdown(); // VkRender_Init
  // Writes still queued (materials made after the last frame, or with no
  // frame at all) name sets and views the shutdowns below destroy.
  DiscardDescriptorWrites();
  DestroyAllScenesAndCameras();                          // the application's scenes and cameras
  while (!vkContext.windows.empty()) Window::Destroy(vkContext.windows.front()); // Window::Create
  CommandConsole_Shutdown();                              // CommandConsole_Init
  Debug_Shutdown();                                       // Debug_Init
  Mesh_Shutdown();                                        // Mesh_Init
  Texture_Shutdown();                                     // Texture_Init
  ShutdownUniformSlotPools();                             // Window::Create (the uniform slot pools)
  DestroyAllPipelines();                                  // CreateDefaultPipelines
  ShaderModules_Shutdown();                               // LoadAllShaders
  MiscBuffer_Shutdown();                                  // CreateMiscUniformBuffer
  Blitting::Shutdown();                                   // Blitting_Init
  Material_Shutdown();                                    // Material_Init
  Physics::Destroy();                                     // the physics facade's scene, made on first use
  // What the releases above queued, then the GPU memory behind it.
  Graphics::FlushDeferredDestruction();
  FlushPendingBufferOps();
  FlushDescriptorQueues(); // ReserveDescriptorQueues
  GpuAllocator::Shutdown(); // also the transfer semaphore and fence
  Graphics_Shutdown();      // Graphics_Init, CreateCommandPools, CreateCommandBuffers, the device and instance
  vkContext.applicationClosed = true;
  Task_Shutdown();          // Task_Init
  FactoryHub::Shutdown();   // FactoryHub_Init
  glfwMakeContextCurrent(nullptr);
  glfwPollEvents();
  glfwTerminate();          // Window::Create (the window library)
  vkContext.vulkanUp = false;
  vkContext.mainWindow = nullptr;
  Print(msg::bye);
}

void RunApplicationStart(const ZelEngineStartInfo& info) {
  const uint8_t style = EngineMain::SplashStyleFor(Config::GetInt("splashScreen", -1, 4, -1), info.splashStyle);
  if (callbacks::beforeSplashScreen) callbacks::beforeSplashScreen();
  if (BeginSplashScreen(style)) {
    EngineMain::FrameLoop(&splashState->done);
    EndSplashScreen();
  }

  if (!callbacks::beforeFirstFrame) {
    PrintWarning(msg::noBeforeFirstFrame);
    Print(msg::noBeforeFirstFrameHint);
  }
  if (!callbacks::frameUpdate) {
    PrintWarning(msg::noFrameUpdate);
    Print(msg::noFrameUpdateHint);
  }
  PushCheckpoint(CheckpointId::cbBeforeFirstFrame);
  if (callbacks::beforeFirstFrame) callbacks::beforeFirstFrame();
  Print(msg::typeHelp);
}

int RunEngine(const ZelEngineStartInfo* given) {
  ZelEngineStartInfo info;
  if (given) info = *given;
  const int up = StartUp(info);
  if (up <= 0) return up;
  // Held open (and unread) until Start returns.
  std::ifstream pack(Zel::resourcesPath, std::ios::binary);
  RunApplicationStart(info);
  bool stop = false;
  EngineMain::FrameLoop(&stop);
  ShutDown();
  if (Config::dirty) Config::Save();
  return 0;
}
} // namespace

uint8_t EngineMain::SplashStyleFor(int splashScreenSetting, uint8_t startInfoStyle) {
  switch (splashScreenSetting) {
  case 0: return 0;
  case 1: return 3;
  case 2: return 2;
  case 3: return 4;
  case 4: return 1;
  default: return startInfoStyle;
  }
}

int EngineMain::Start(const ZelEngineStartInfo* info) {
  PushCheckpoint(CheckpointId::engineStart);
  platform::InstallCrashHandlers(WriteCrashLogOnSignal);
  try {
    return RunEngine(info);
  } catch (const std::exception& e) {
    CrashExit(e.what());
  } catch (const std::string& text) {
    CrashExit(text);
  } catch (const char* text) {
    CrashExit(text ? text : messages::engine::unknownException);
  } catch (...) {
    CrashExit(messages::engine::unknownException);
  }
}

void EngineMain::CarryOutCloseRequests() {
  if (closeRequests.empty()) return;
  std::vector<int> requests;
  requests.swap(closeRequests);
  for (int id : requests) {
    Window* window = Graphics::FindWindow(id);
    if (!window) continue;
    if (window == vkContext.mainWindow) {
      ShutDown();
      if (Config::dirty) Config::Save();
      std::exit(0);
    }
    if (vkContext.graphicsQueue) vkQueueWaitIdle(vkContext.graphicsQueue);
    Window::Destroy(window);
    if (vkContext.graphicsQueue) vkQueueWaitIdle(vkContext.graphicsQueue);
  }
}

void GlfwCallback_WindowClose(GLFWwindow* handle) {
  Window* window = Graphics::FindWindowByHandle(handle);
  if (!window) return;
  window->resized = true;
  const int id = window == vkContext.mainWindow ? 0 : window->windowId;
  if (std::find(closeRequests.begin(), closeRequests.end(), id) == closeRequests.end()) closeRequests.push_back(id);
}

} // namespace zel
