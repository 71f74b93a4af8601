// Start-up and shutdown sequence, System_Init and the window close callback
// (see EngineMain.h). Start-up steps of subsystems that are not part of the
// engine yet record their checkpoint and are called from here as they join.
#include "Engine/core/EngineMain.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Callbacks.h"
#include "Engine/core/Config.h"
#include "Engine/core/CrashLog.h"
#include "Engine/core/Input.h"
#include "Engine/core/Log.h"
#include "Engine/core/Matrix.h"
#include "Engine/core/StartupMessages.h"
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
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineShaders.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace zel {

int processorCount = 12;

namespace {
// Windows whose close was requested inside the event pump, by window id.
std::vector<int> closeRequests;

[[noreturn]] void CrashExit(std::string_view message) {
  SetCrashMessage(message);
  WriteCrashLog();
  std::exit(1);
}

void RunStartupSteps(const ZelEngineStartInfo& info, std::ifstream& pack);

int RunEngine(const ZelEngineStartInfo* given) {
  ZelEngineStartInfo info;
  if (given) info = *given;
  Zel::SetWorkingDirectoryToExe();
  Config::Load();
  if (Config::GetInt("showWindowsConsole", 0, 1, 0) == 0) platform::DetachConsole();
  Zel::SetLightingEnabled(info.lightingEnabled);
  mainThreadId = platform::CurrentThreadId();

  if (!std::filesystem::exists(Zel::resourcesPath)) {
    PrintError(Zel::resourcesPath.string() + startupmessages::resourcesMissing);
    return 0;
  }

  PushCheckpoint(CheckpointId::System_Init);
  System_Init();
  if (Config::GetInt("forceOpengl", 0, 1, 0) != 0) PrintError(startupmessages::forceOpengl);
  VulkanInit::SetDescriptorPoolLimits(1000000, 1000000);
  platform::RaiseOpenFileLimit(1024);
  // Held open (and unread) until Start returns.
  std::ifstream pack(Zel::resourcesPath, std::ios::binary);

  PushCheckpoint(CheckpointId::Graphics_Init);
  Graphics_Init();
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
  PrintSuccess(startupmessages::compiledInGameMode);
  SetCrashLogGpuName(vkContext.deviceProperties.deviceName);

  RunStartupSteps(info, pack);

  bool stop = false;
  EngineMain::FrameLoop(&stop);
  Graphics_Shutdown();
  if (Config::dirty) Config::Save();
  return 0;
}

void RunStartupSteps(const ZelEngineStartInfo& info, std::ifstream&) {
  // Graphics preparation; no result is tested (each call logs its own failure).
  LoadAllShaders();
  CreateCommandPools(vkContext.mainWindow);
  CreateCommandBuffers();
  BeginCommandBuffer(vkContext.transferCommandBuffer);
  ReservePipelineList();
  CreateDefaultPipelines();
  ReserveDescriptorQueues(500000, 500000, 500000);
  CreateMiscUniformBuffer();

  // Module start-ups, each after its checkpoint; the steps of subsystems that
  // are not part of the engine yet are called here as they join.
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
  Blitting::Init(1, 0, 0);
  PushCheckpoint(CheckpointId::VkRender_Init);
  VkRender_Init();
  PushCheckpoint(CheckpointId::Debug_Init);
  Debug_Init();
  PushCheckpoint(CheckpointId::CommandConsole_Init);
  CommandConsole_Init();

  const uint8_t style = EngineMain::SplashStyleFor(Config::GetInt("splashScreen", -1, 4, -1), info.splashStyle);
  if (callbacks::beforeSplashScreen) callbacks::beforeSplashScreen();
  ShowSplashScreen(style);

  if (!callbacks::beforeFirstFrame) {
    PrintWarning(startupmessages::noBeforeFirstFrame);
    Print(startupmessages::noBeforeFirstFrameHint);
  }
  if (!callbacks::frameUpdate) {
    PrintWarning(startupmessages::noFrameUpdate);
    Print(startupmessages::noFrameUpdateHint);
  }
  PushCheckpoint(CheckpointId::cbBeforeFirstFrame);
  if (callbacks::beforeFirstFrame) callbacks::beforeFirstFrame();
  Print(startupmessages::typeHelp);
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
    CrashExit(text ? text : startupmessages::unknownException);
  } catch (...) {
    CrashExit(startupmessages::unknownException);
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
      Graphics_Shutdown();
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

void System_Init() {
  using namespace zel;
  processorCount = static_cast<int>(std::thread::hardware_concurrency());
  if (processorCount == 0) {
    PrintWarning(startupmessages::processorCountUnknown);
    processorCount = 12;
  }
  PrintWarning(startupmessages::processorCountDefault);
  processorCount = 12;
  const bool avx2 = platform::CpuSupportsAvx2();
  if (avx2)
    PrintSuccess(startupmessages::avxSupported);
  else
    PrintWarning(startupmessages::avxUnsupported);
  // The scalar product routines serve with and without AVX2.
  matrixMultiply4x4 = MatrixMultiply4x4Scalar;
  matrixMultiply3x4 = MatrixMultiply3x4Scalar;
  if (!avx2 && Config::GetInt("avxWarn", 0, 1, 1) != 0) FatalError(startupmessages::avxRequired);
}
