// A small application on the engine for the start-up tests, run as a child
// process in a folder of its own (Start works in the executable's folder and
// a main-window close ends the process). The scenario is the first argument:
//   close    sets a config value, then requests the main window's close
//   windows  opens a second window, closes it through its close request, quits
//   resize   resizes the main window and quits once the swapchain was rebuilt
//   all      windows, then resize (run with validation on)
//   quiet    logs a warning and an error, then quits (run with both muted)
//   throw-std, throw-int  the frame callback throws a 300-character
//            std::runtime_error or an int on the second frame
// Progress lines start with "app: " so the test can tell them from the log.
#include "Engine/assets/Font.h"
#include "Engine/core/Callbacks.h"
#include "Engine/core/Config.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::string scenario;
int frame = 0;
int phaseStart = 0;
enum class Phase { None, Close, OpenSecond, AwaitSecondClosed, Resize, AwaitRebuild, Done } phase;

void Say(const std::string& text) {
  std::printf("app: %s\n", text.c_str());
  std::fflush(stdout);
}

void Next(Phase p) {
  phase = p;
  phaseStart = frame;
}

void BeforeFirstFrame() {
  Say("before first frame, pipelines " + std::to_string(zel::pipelineList.size()));
  Say(std::string("default font ") + (zel::GetDefaultFont().IsNull() ? "missing" : "loaded"));
  if (scenario == "close") {
    zel::Config::Set("startupAppClosed", "yes");
    Next(Phase::Close);
  } else if (scenario == "windows" || scenario == "all") {
    Next(Phase::OpenSecond);
  } else if (scenario == "resize") {
    Next(Phase::Resize);
  } else if (scenario == "quiet") {
    zel::PrintWarning("app: muted warning");
    zel::PrintError("app: muted error");
    Next(Phase::Done);
  }
}

void FrameUpdate() {
  ++frame;
  if (scenario == "throw-std" && frame == 2) throw std::runtime_error(std::string(300, 'x'));
  if (scenario == "throw-int" && frame == 2) throw 42;
  const int inPhase = frame - phaseStart;
  if (frame > 600) { // a scenario that never finishes fails instead of hanging
    Say("gave up");
    Zel::Quit();
    return;
  }
  switch (phase) {
  case Phase::None: break;
  case Phase::Close:
    if (inPhase == 3) zel::Input::Inject::CloseEvent(0);
    break;
  case Phase::OpenSecond:
    if (inPhase == 2) {
      const int index = zel::Window::Create("second", 160, 120, false);
      Say("second window index " + std::to_string(index) + " id " +
          std::to_string(zel::vkContext.windows[index]->windowId) + " windows " +
          std::to_string(zel::vkContext.windows.size()));
      zel::Input::Inject::CloseEvent(zel::vkContext.windows[index]->windowId);
      Next(Phase::AwaitSecondClosed);
    }
    break;
  case Phase::AwaitSecondClosed:
    if (zel::vkContext.windows.size() == 1) {
      Say("second window closed, fences " + std::to_string(zel::vkContext.fenceList.size()));
      if (scenario == "all")
        Next(Phase::Resize);
      else
        Next(Phase::Done);
    }
    break;
  case Phase::Resize:
    if (inPhase == 2) {
      zel::vkContext.mainWindow->SetSize(200, 150);
      Next(Phase::AwaitRebuild);
    }
    break;
  case Phase::AwaitRebuild: {
    const zel::Window* main = zel::vkContext.mainWindow;
    if (main->swapchainSize == zel::Vector2(200, 150) && main->extent.width == 200) {
      Say("rebuilt");
      Next(Phase::Done);
    }
    break;
  }
  case Phase::Done:
    Zel::Quit();
    break;
  }
}

void Shutdown() { Say("shutdown hook"); }

} // namespace

int main(int argc, char** argv) {
  scenario = argc > 1 ? argv[1] : "close";
  SetCallback_BeforeFirstFrame(BeforeFirstFrame);
  SetCallback_FrameUpdate(FrameUpdate);
  SetCallback_Shutdown(Shutdown);
  ZelEngineStartInfo info;
  info.applicationName = "Startup test";
  const int result = zel::EngineMain::Start(&info);
  Say("start returned " + std::to_string(result));
  return result;
}
