#include "Engine/core/Zel.h"

#include "Engine/core/Messages.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/platform/Platform.h"

namespace fs = std::filesystem;

namespace zel {
bool rendererLightingEnabled = true;
}

namespace Zel {

namespace {
bool lightingSwitch = true;
constexpr unsigned int maxFrameRate = 1500;
} // namespace

bool quitRequested = false;
void (*engineShutDown)() = nullptr;

fs::path scriptBuildFolder = "Include/DLL HELL/Release";
fs::path dataFolder = "./";
fs::path vulkanSdkPath;
fs::path resourcesPath = "resources.brelk";
fs::path projectFolder = "<>";
std::vector<fs::path> shaderFolders = {"Resources/Shaders", "Resources/Shaders/Vertex", "Resources/Shaders/Fragment",
                                       "../Built", "VK shader cache"};

void SetLightingEnabled(bool enabled) {
  lightingSwitch = enabled;
  zel::rendererLightingEnabled = enabled;
}

bool IsLightingEnabled() { return lightingSwitch; }

void AssertMainThread(const std::string& context) {
  if (zel::platform::CurrentThreadId() != zel::mainThreadId)
    zel::FatalError(zel::messages::core::threadUnsafeCall + context + "'");
}

void SetFrameRateCap(unsigned int framesPerSecond) {
  if (framesPerSecond == 0 || framesPerSecond > maxFrameRate) framesPerSecond = maxFrameRate;
  zel::frameInterval = 1.0 / static_cast<double>(framesPerSecond);
}

void Quit() { quitRequested = true; }

void SetWorkingDirectoryToExe() {
  const fs::path exe = zel::platform::ExecutablePath();
  if (exe.empty()) return;
  fs::current_path(exe.parent_path());
}

fs::path GetDataFolder() { return dataFolder; }

void SetProjectFolder(const fs::path&) {}

void SetVulkanSdkPath(const std::string& path) { vulkanSdkPath = path; }

} // namespace Zel

void Zel_Init() {}
