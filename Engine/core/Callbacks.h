// The application's callbacks: five process-wide plain function pointers,
// null until set. Each setter only stores its argument (null clears it); the
// value in force when the engine reaches the call is the one used.
#pragma once

#include <cstdint>
#include <string>

namespace zel::callbacks {
using Void = void (*)();
using Resize = void (*)(int width, int height);
extern Void beforeSplashScreen;
extern Void beforeFirstFrame;
extern Void frameUpdate;
extern Resize windowResize;
extern Void shutdown;
// Set while the splash scene runs its own frame loop; shutdown then skips the
// application's hook.
extern bool splashScreenRunning;
} // namespace zel::callbacks

void SetCallback_BeforeSplashScreen(zel::callbacks::Void callback);
void SetCallback_BeforeFirstFrame(zel::callbacks::Void callback);
void SetCallback_FrameUpdate(zel::callbacks::Void callback);
void SetCallback_WindowResize(zel::callbacks::Resize callback);
void SetCallback_Shutdown(zel::callbacks::Void callback);
