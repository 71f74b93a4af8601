// The engine's facade `Zel`: process-wide switches (lighting, quit request,
// frame-rate cap), the main-thread guard, and the engine's paths and working
// directory. Main thread only.
//
// `Zel` is a namespace rather than a class so that each module declares its
// own facade members in its own header without touching this one: the scene
// bindings (`Zel::boundScene`, `Zel::boundCanvas`, `Zel::mainCamera`,
// `Zel::BindCanvas` ...) live with the scene model and the window lookups
// (`Zel::GetWindow`, `Zel::GetWindowSize` ...) with the windows. Callers
// write `Zel::Name` either way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zel {
// The renderer's copy of the lighting switch; written only by
// Zel::SetLightingEnabled, read by the renderer's light code.
extern bool rendererLightingEnabled;
} // namespace zel

namespace Zel {

// Lighting switch, on at load; start-up sets it from the start info.
void SetLightingEnabled(bool enabled);
bool IsLightingEnabled();

// Fatal error ("Thread Unsafe function called on secondary thread. context:
// '<context>'") unless called on the thread that runs the engine's start-up.
void AssertMainThread(const std::string& context);

// Minimum time between frame starts = 1 / fps; 0 and values above 1500 mean 1500.
void SetFrameRateCap(unsigned int framesPerSecond);

// Ends the frame loop at its next stop test. Never cleared once set.
extern bool quitRequested;
void Quit();

// The engine's whole shutdown, set by the engine's start-up (null before it
// and in programs that run no engine): the console's "quit" runs it and then
// ends the process, so no frame ever runs on a destroyed device.
extern void (*engineShutDown)();

// Engine paths, relative to the working directory (the executable's folder
// once start-up ran).
extern std::filesystem::path scriptBuildFolder; // "Include/DLL HELL/Release": a project's script build output
extern std::filesystem::path dataFolder;        // "./": folder of config.ini
extern std::filesystem::path vulkanSdkPath;     // set by main; nothing reads it
extern std::filesystem::path resourcesPath;     // "resources.brelk": the engine's resource pack
extern std::filesystem::path projectFolder;     // "<>": the pack builder's project folder
extern std::vector<std::filesystem::path> shaderFolders; // five shader folders; nothing reads them

// Makes the executable's folder the working directory; does nothing when the
// executable's path is unknown. A failed change throws the file-system error.
void SetWorkingDirectoryToExe();
std::filesystem::path GetDataFolder();
// Accepted and ignored: the project folder is set by the pack builder.
void SetProjectFolder(const std::filesystem::path& folder);
void SetVulkanSdkPath(const std::string& path);

} // namespace Zel

// Start-up step "Zel_Init"; nothing to do.
void Zel_Init();
