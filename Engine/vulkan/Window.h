// Engine windows: the window record, the process-wide window list, window
// creation (the first window brings the whole Vulkan renderer up) and
// destruction, the small window operations, the swapchain-rebuild request and
// the window look-ups of the graphics facade.
// Main thread only. Full-screen mode is not supported: a full-screen request
// logs an error and leaves a window of the requested size flagged full-screen.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/vulkan/WindowInput.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace zel {

// The GLFW callbacks window creation registers on every window (a null entry
// registers none).
struct WindowEventCallbacks {
  void (*size)(GLFWwindow* handle, int width, int height) = nullptr;
  void (*iconify)(GLFWwindow* handle, int iconified) = nullptr;
  void (*focus)(GLFWwindow* handle, int focused) = nullptr;
  void (*close)(GLFWwindow* handle) = nullptr;
  void (*key)(GLFWwindow* handle, int key, int scancode, int action, int mods) = nullptr;
  void (*mouseButton)(GLFWwindow* handle, int button, int action, int mods) = nullptr;
  void (*scroll)(GLFWwindow* handle, double xOffset, double yOffset) = nullptr;
};

struct Window {
  Vector2 referenceSize{1920, 1080};
  Vector2 windowedSize;
  bool fullscreen = false;
  bool minimised = false;
  // Set by size, iconify and close events; the frame loop clears it at the end
  // of the frame whose event pump delivered the event, so that frame's render
  // still sees it and skips the window.
  bool resized = false;
  bool noCameraWarned = false;
  // Seconds; the rebuild queue holds this window's requests while above 0.
  float resizeSettleTime = 0;
  Vector2 size;          // current size in pixels, (0, 0) while minimised
  Vector2 swapchainSize; // size at the last swapchain build
  Vector2 clientSize;    // size of the last size event, unscaled
  int32_t windowId = 0;
  WindowInput input;
  GLFWwindow* handle = nullptr;
  std::string title;
  uint32_t imageIndex = 0;

  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  std::vector<VkImageView> imageViews;
  std::vector<VkFramebuffer> framebuffers;
  VkFormat format = VK_FORMAT_UNDEFINED;
  // The swapchain's images can be copied into (transfer destination).
  bool imagesTakeCopies = false;
  VkExtent2D extent{0, 0};
  VkImage depthImage = VK_NULL_HANDLE;
  VkDeviceMemory depthMemory = VK_NULL_HANDLE;
  VkImageView depthView = VK_NULL_HANDLE;
  // One pair per swapchain image of this window (sized by its real image count).
  std::vector<VkSemaphore> imageAvailable;
  std::vector<VkSemaphore> renderFinished;
  VkFence inFlightFence = VK_NULL_HANDLE;

  // Registered on each window Create makes; the engine's input module fills
  // them in at start-up.
  static WindowEventCallbacks eventCallbacks;
  // Called by every window's destructor with the dying window, before its
  // storage goes. The layer that attaches things to windows (the scene's
  // cameras) lets go of this window's here.
  static void (*destroyedHook)(Window& window);

  // Creates a window and returns its index in the window list.
  static int Create(const std::string& title, int width, int height, bool fullscreen);
  // Releases everything the window owns and removes it from the list.
  static void Destroy(Window* window);

  void SetTitle(const std::string& newTitle);
  std::string GetTitle() const { return title; }
  void SetSize(int width, int height);
  void SetPosition(int x, int y);
  Vector2Int GetPosition() const;
  // Counts the resize settle time down by the frame time.
  void UpdateResizeTimer();
  // Rebuilds the swapchain and what depends on it (Graphics rebuild queue).
  void RebuildSwapchain();

  // Runs destroyedHook and frees the record's own storage.
  ~Window();
};

// Kind 0 rebuilds the window's swapchain; kind 1 (full-screen switch) is never queued.
struct SwapchainRebuildRequest {
  int8_t kind = 0;
  int32_t windowId = 0;
  // True when the rebuild queue already holds a request of this kind and window.
  bool IsQueued() const;
  friend bool operator==(const SwapchainRebuildRequest&, const SwapchainRebuildRequest&) = default;
};

bool IsFullscreen(int id);

namespace Graphics {
// Id 0: the main window; any other id is searched in the window list; null when none.
Window* FindWindow(int id);
// The main window when its handle matches, else the first listed window with that handle.
Window* FindWindowByHandle(GLFWwindow* handle);
void RebuildFenceList();
} // namespace Graphics

} // namespace zel

namespace Zel {
zel::Window* GetWindow(int id);
zel::Window* GetWindowOrMain(int id);
zel::Vector2& GetWindowSize(int id);
float GetWindowAspectRatio(int id);
} // namespace Zel
