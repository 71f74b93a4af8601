// Graphics bring-up and teardown: the start-up step Graphics_Init, the
// per-window Vulkan init sequence, the eight window render passes, and
// Graphics_Shutdown, which destroys the window render passes, the command
// buffers and pools, the descriptor pool, the debug messenger, the device and
// the instance. The engine's shutdown (Engine/engine/EngineMain.cpp)
// calls it once every module has released its GPU objects.
#pragma once

namespace zel {
struct Window;

namespace VulkanInit {
// The init sequence for one window; instance, device and descriptor pool only
// when Vulkan is not up yet. A failing step shows its report box and gives false.
bool InitWindow(Window* window, bool vulkanUp);
} // namespace VulkanInit

void CreateWindowRenderPasses();
// Destroys every loaded shader module and empties the table.
void ShaderModules_Shutdown();
} // namespace zel

void Graphics_Init();
void Graphics_Shutdown();
