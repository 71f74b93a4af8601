// zel::Camera: creation, list membership and destruction.
#include "Engine/scene/Camera.h"

#include "Engine/scene/Canvas.h"
#include "Engine/scene/Scene.h"

#include <algorithm>

namespace zel {

Camera::Camera(int width, int height, uint8_t mode)
    : resolution(static_cast<float>(width), static_cast<float>(height)), renderMode(mode) {
  cameraList.push_back(this);
}

Camera::~Camera() {
  canvas.Delete();
  auto self = std::find(cameraList.begin(), cameraList.end(), this);
  if (self != cameraList.end()) cameraList.erase(self);
  if (scene != nullptr) scene->EraseIndexed(scene->cameras, this, sceneIndex, &Camera::sceneIndex);
  if (Zel::mainCamera == this) Zel::mainCamera = nullptr;
}

sptr<Camera*> Camera::Create(const int& width, const int& height, uint8_t renderMode) {
  sptr<Camera*> camera(new Camera(width, height, renderMode), 0);
  camera.Lock();
  camera->scene = Zel::GetBoundScene();
  if (camera->scene != nullptr) PushIndexed(camera->scene->cameras, camera, camera->sceneIndex);
  camera->canvas = Canvas::CreateForCamera(1, static_cast<float>(width), static_cast<float>(height), camera,
                                           camera->scene);
  return camera;
}

void Camera::SetResolution(float width, float height) {
  resolution = Vector2(width, height);
  if (canvas != nullptr) canvas->Refresh(-1, -1);
}

} // namespace zel
