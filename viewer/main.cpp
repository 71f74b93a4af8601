// Quenwick's entry point: fills the start info, registers the viewer's three
// callbacks and runs the engine. The arguments are not read. Every thread
// allocates from the one main heap arena: the threads here allocate little
// of their own (screen decodes, the font atlas, lavapipe's compiles) and
// memory they free is then reused by the rest, where arenas of their own kept
// about 5 MiB more at the first room screen.
#include "Engine/core/Callbacks.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/core/Zel.h"
#include "Engine/platform/Platform.h"
#include "viewer/Rain.h"

int main() {
  zel::platform::LimitMallocArenas(1);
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
