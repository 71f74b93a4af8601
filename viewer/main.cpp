// Quenwick's entry point: fills the start info, registers the viewer's three
// callbacks and runs the engine. The arguments are not read.
#include "Engine/core/Callbacks.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/core/Zel.h"
#include "viewer/Rain.h"

int main() {
  Zel::SetVulkanSdkPath("C:\\VulkanSDK\\1.4.328.1");
  ZelEngineStartInfo info;
  info.splashStyle = 3;
  info.applicationName = rain::applicationTitle;
  info.lightingEnabled = true;
  Zel::SetProjectFolder("../rain");
  SetCallback_BeforeFirstFrame(rain::OnBeforeFirstFrame);
  SetCallback_FrameUpdate(rain::OnFrameUpdate);
  SetCallback_Shutdown(rain::OnShutdown);
  zel::EngineMain::Start(info);
  return 0;
}
