// Application callbacks (see Callbacks.h).
#include "Engine/core/Callbacks.h"

namespace zel::callbacks {
Void beforeSplashScreen = nullptr;
Void beforeFirstFrame = nullptr;
Void frameUpdate = nullptr;
Resize windowResize = nullptr;
Void shutdown = nullptr;
bool splashScreenRunning = false;
} // namespace zel::callbacks

void SetCallback_BeforeSplashScreen(zel::callbacks::Void callback) { zel::callbacks::beforeSplashScreen = callback; }
void SetCallback_BeforeFirstFrame(zel::callbacks::Void callback) { zel::callbacks::beforeFirstFrame = callback; }
void SetCallback_FrameUpdate(zel::callbacks::Void callback) { zel::callbacks::frameUpdate = callback; }
void SetCallback_WindowResize(zel::callbacks::Resize callback) { zel::callbacks::windowResize = callback; }
void SetCallback_Shutdown(zel::callbacks::Void callback) { zel::callbacks::shutdown = callback; }
