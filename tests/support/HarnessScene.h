// The scene set-up the engine harness's pixel-test applications share: the
// settle count, the main window, and orthographic cameras of 4 x 3 units on a
// 320 x 240 target (the window's quarters at x = +-1, y = +-0.75) drawing to
// the main window, kept until the scenario's teardown releases them.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/VulkanContext.h"

#include <vector>

namespace zel::test::harness {

// A settled frame: probes are read this many frames after the last change.
inline constexpr int settle = 6;

// The cameras the running scenario made (MakeCamera); its teardown clears the list.
inline std::vector<sptr<Camera*>> cameras;

inline Window* Main() { return vkContext.mainWindow; }

inline sptr<Camera*> MakeCamera(const Vector4& clear, float order = 0) {
  sptr<Camera*> camera = Camera::Create(320, 240, 0);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(4, 3, 100);
  camera->clearColor = clear;
  camera->renderOrder = order;
  camera->SetRenderTargetWindow(0);
  cameras.push_back(camera);
  return camera;
}

} // namespace zel::test::harness
