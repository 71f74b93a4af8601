// Quenwick's entry point: fills the start info and runs the engine. The
// viewer's callbacks are registered here once the viewer exists.
#include "Engine/core/EngineMain.h"
#include "Engine/core/Zel.h"

int main() {
  Zel::SetVulkanSdkPath("C:\\VulkanSDK\\1.4.328.1");
  ZelEngineStartInfo info;
  info.splashStyle = 3;
  info.applicationName = "Quenwick - 1.0.0";
  info.lightingEnabled = true;
  Zel::SetProjectFolder("../rain");
  zel::EngineMain::Start(info);
  return 0;
}
