// Window creation and destruction, the window list and the window look-ups
// (see Window.h).
#include "Engine/vulkan/Window.h"

#include "Engine/core/Config.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/RenderPass.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>

namespace zel {

namespace {
// Sizes convert through the content scale only under platform code 1.
Vector2 FromScreenUnits(GLFWwindow* handle, int width, int height) {
  Vector2 size{static_cast<float>(width), static_cast<float>(height)};
  // Under any platform code other than 1, the pixel values pass through unchanged.
  if (vkContext.platformCode == 1 && handle) {
    float sx = 1, sy = 1;
    glfwGetWindowContentScale(handle, &sx, &sy);
    // For example, a width of 1920 at a content scale of 1.5 becomes 1280.
    size = {size.x / sx, size.y / sy};
  }
  return size;
}
} // namespace

int Window::Create(const std::string& title, int width, int height, bool fullscreen) {
  // Runs on every Create, not once. GLFW_NO_API because Vulkan, not a GLFW-managed context, draws
  // into the window.
  glfwInit();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_DECORATED, Config::GetInt("windowDecorations", 0, 1, 1) ? GLFW_TRUE : GLFW_FALSE);
  int monitorCount = 0;
  glfwGetMonitors(&monitorCount);
  if (monitorCount == 0) FatalError(messages::vulkan::noMonitors);
  // Only logs the error. The window is still created at the requested size and keeps the
  // full-screen flag.
  if (fullscreen) PrintError(messages::vulkan::fullscreenDisabled);

  GLFWwindow* handle = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (!handle) {
    PrintError(messages::vulkan::windowCreateFailed);
    return -1;
  }
  glfwPollEvents();
  int w = 0, h = 0;
  glfwGetWindowSize(handle, &w, &h);
  const Vector2 converted = FromScreenUnits(handle, w, h);
  // Under platform code 3 this sets the size the window already has.
  glfwSetWindowSize(handle, static_cast<int>(converted.x), static_cast<int>(converted.y));

  auto* window = new Window();
  vkContext.windows.push_back(window);
  // Ids come from a counter that is never decremented, so they are not reused after a Destroy.
  window->windowId = vkContext.nextWindowId++;
  window->input = WindowInput(handle);
  // size and swapchainSize keep the unconverted pixel size, while clientSize and windowedSize keep
  // the converted one.
  window->size = window->swapchainSize = {static_cast<float>(w), static_cast<float>(h)};
  window->clientSize = converted;
  window->handle = handle;
  window->referenceSize = {1920, 1080};
  window->windowedSize = converted;
  window->SetTitle(title);
  window->fullscreen = fullscreen;

  glfwSetWindowSizeCallback(handle, eventCallbacks.size);
  glfwSetWindowIconifyCallback(handle, eventCallbacks.iconify);
  glfwSetWindowFocusCallback(handle, eventCallbacks.focus);
  glfwSetWindowCloseCallback(handle, eventCallbacks.close);
  glfwSetKeyCallback(handle, eventCallbacks.key);
  glfwSetMouseButtonCallback(handle, eventCallbacks.mouseButton);
  glfwSetScrollCallback(handle, eventCallbacks.scroll);

  // wasUp false means this is the first window. It becomes the main window, and only then are the
  // allocator, uniform slot pools and window render passes made; later windows share them.
  const bool wasUp = vkContext.vulkanUp;
  if (!wasUp) vkContext.mainWindow = window;
  if (!VulkanInit::InitWindow(window, wasUp)) FatalError(messages::vulkan::initFailed);
  if (!wasUp) {
    GpuAllocator::Init();
    InitUniformSlotPools();
    CreateWindowRenderPasses();
  }
  vkContext.vulkanUp = true;
  vkContext.windowCount += 1;
  // Must follow CreateWindowRenderPasses, because the framebuffers are built against
  // windowRenderPasses[0].
  VulkanInit::CreateFramebuffers(window, &vkContext.windowRenderPasses[0]);
  // Brings this window's inFlightFence into the fence list.
  Graphics::RebuildFenceList();
  // Returns the list index, not windowId. The two differ once an earlier window has been
  // destroyed.
  return static_cast<int>(vkContext.windows.size()) - 1;
}

void Window::Destroy(Window* window) {
  auto& list = vkContext.windows;
  auto position = list.end();
  // Matches by id over the whole list and keeps the last match.
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->windowId == window->windowId) position = it;

  if (window->handle) {
    glfwSetWindowSizeCallback(window->handle, nullptr);
    glfwSetWindowIconifyCallback(window->handle, nullptr);
    glfwSetWindowFocusCallback(window->handle, nullptr);
    glfwSetWindowCloseCallback(window->handle, nullptr);
    glfwSetScrollCallback(window->handle, nullptr);
    glfwDestroyWindow(window->handle);
    window->handle = nullptr;
  }
  if (VkDevice device = vkContext.device) {
    // Waits for the device so that the semaphores, fence, views and swapchain below are no longer
    // in use when they are destroyed.
    vkDeviceWaitIdle(device);
    for (VkSemaphore s : window->imageAvailable) vkDestroySemaphore(device, s, nullptr);
    for (VkSemaphore s : window->renderFinished) vkDestroySemaphore(device, s, nullptr);
    window->imageAvailable.clear();
    window->renderFinished.clear();
    if (window->inFlightFence) vkDestroyFence(device, window->inFlightFence, nullptr);
    window->inFlightFence = VK_NULL_HANDLE;
    // Views and framebuffers go before the swapchain that owns their images.
    VulkanInit::DestroySwapchainViews(window);
    if (window->swapchain) vkDestroySwapchainKHR(device, window->swapchain, nullptr);
    window->swapchain = VK_NULL_HANDLE;
    VulkanInit::DestroyDepthBuffer(window);
  }
  // The surface goes last because the swapchain was built on it.
  if (window->surface) vkDestroySurfaceKHR(vkContext.instance, window->surface, nullptr);
  window->surface = VK_NULL_HANDLE;

  // A window that is missing from the list is still released and deleted, but windowCount stays as
  // it is.
  if (position != list.end()) {
    list.erase(position);
    vkContext.windowCount -= 1;
  }
  // delete runs the destructor and so destroyedHook. The fence list is then rebuilt from the
  // remaining windows so it holds no fence of this one.
  delete window;
  Graphics::RebuildFenceList();
}

WindowEventCallbacks Window::eventCallbacks;
void (*Window::destroyedHook)(Window&) = nullptr;

Window::~Window() {
  if (destroyedHook != nullptr) destroyedHook(*this);
}

void Window::SetTitle(const std::string& newTitle) {
  title = newTitle;
  if (handle) glfwSetWindowTitle(handle, title.c_str());
}

void Window::SetSize(int width, int height) {
  if (!handle) return;
  const Vector2 converted = FromScreenUnits(handle, width, height);
  glfwSetWindowSize(handle, static_cast<int>(converted.x), static_cast<int>(converted.y));
}

void Window::SetPosition(int x, int y) {
  if (handle) glfwSetWindowPos(handle, x, y);
}

Vector2Int Window::GetPosition() const {
  Vector2Int position;
  if (handle) glfwGetWindowPos(handle, &position.x, &position.y);
  return position;
}

void Window::UpdateResizeTimer() {
  // Clamps at 0. For example, 0.05 seconds left with a frame time of 0.1 gives 0, which stops the
  // countdown.
  if (resizeSettleTime > 0) resizeSettleTime = std::max(0.0f, static_cast<float>(resizeSettleTime - GetDeltaTime()));
}

bool SwapchainRebuildRequest::IsQueued() const {
  const auto& queue = vkContext.rebuildQueue;
  // Uses the defaulted ==, so both kind and windowId must match.
  return std::find(queue.begin(), queue.end(), *this) != queue.end();
}

bool IsFullscreen(int id) {
  Window* window = Graphics::FindWindow(id);
  // An unknown id falls back to the main window; false only when neither exists.
  if (!window) window = vkContext.mainWindow;
  return window && window->fullscreen;
}

namespace Graphics {
Window* FindWindow(int id) {
  // Id 0 needs no search; the first window created also gets id 0.
  if (id == 0) return vkContext.mainWindow;
  for (Window* window : vkContext.windows)
    if (window->windowId == id) return window;
  return nullptr;
}

Window* FindWindowByHandle(GLFWwindow* handle) {
  if (!handle) return nullptr;
  // The main window is checked before the list.
  if (vkContext.mainWindow && vkContext.mainWindow->handle == handle) return vkContext.mainWindow;
  for (Window* window : vkContext.windows)
    if (window->handle == handle) return window;
  return nullptr;
}

void RebuildFenceList() {
  vkContext.fenceList.clear();
  // One entry per listed window, in list order, including VK_NULL_HANDLE for a window without a
  // fence.
  for (Window* window : vkContext.windows) vkContext.fenceList.push_back(window->inFlightFence);
}
} // namespace Graphics

} // namespace zel

namespace Zel {
zel::Window* GetWindow(int id) { return zel::Graphics::FindWindow(id); }

zel::Window* GetWindowOrMain(int id) {
  zel::Window* window = zel::Graphics::FindWindow(id);
  return window ? window : zel::vkContext.mainWindow;
}

zel::Vector2& GetWindowSize(int id) {
  // Shared fallback when there is no window at all. Every such caller gets a reference to this
  // same object.
  static zel::Vector2 none;
  zel::Window* window = GetWindowOrMain(id);
  return window ? window->size : none;
}

float GetWindowAspectRatio(int id) {
  const zel::Vector2& size = GetWindowSize(id);
  return size.x / size.y;
}
} // namespace Zel
