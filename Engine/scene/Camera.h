// zel::Camera, so far the part the scene model relies on: its own Transform3D,
// its resolution, its canvas (created with it, destroyed first by it), its
// entries in zel::cameraList and its scene's camera list, and Zel::mainCamera.
// Projections, the frustum, GPU records, render targets and render passes
// come with the camera work that completes this class.
//
// Known limits: main thread only.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Transform3D.h"

#include <cstdint>

namespace zel {

class Canvas;
class Scene;

class Camera {
public:
  Camera(int width, int height, uint8_t renderMode);
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
  ~Camera();

  // A camera in the bound scene with its own canvas (scale mode 1, its size).
  static sptr<Camera*> Create(const int& width, const int& height, uint8_t renderMode);

  // Per frame, from the scene's update.
  void Update() {}
  sptr<Canvas*> GetCanvas() const { return canvas; }
  // Stores the size and refreshes the camera's canvas.
  void SetResolution(float width, float height);

  uint64_t renderLayers = 1;
  Transform3D ownTransform;
  Vector2 resolution;
  Transform* transform = &ownTransform;
  Scene* scene = nullptr;
  int32_t sceneIndex = 0;
  uint8_t renderMode = 0;
  sptr<Canvas*> canvas;
};

} // namespace zel
