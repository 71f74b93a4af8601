// zel::Scene: construction, the per-frame step, lookups and destruction.
#include "Engine/scene/Scene.h"

#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"

#include <algorithm>
#include <cstring>

namespace zel {

namespace {
const Vector3 mapLower(-250, -250, -250);
const Vector3 mapUpper(250, 250, 250);
constexpr int32_t mapDepth = 10;

// Deletes every element, then clears the list. Elements destroyed earlier in
// the same teardown test null and are skipped.
template <typename T> void DeleteAll(std::vector<sptr<T*>>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] != nullptr) list[i].Delete();
  list.clear();
}
} // namespace

Scene::Scene(const std::string& sceneName)
    : lightMap(mapLower, mapUpper, mapDepth), transformMap(mapLower, mapUpper, mapDepth) {
  name = sceneName;
  sceneList.push_back(this);
}

Scene::~Scene() {
  destroying = true;
  auto self = std::find(sceneList.begin(), sceneList.end(), this);
  if (self != sceneList.end()) sceneList.erase(self);

  // A camera's own canvas goes with its camera. A child canvas may already be
  // gone with its parent: its handle tests null.
  for (size_t i = 0; i < canvases.size(); ++i)
    if (canvases[i] != nullptr && canvases[i]->camera == nullptr) canvases[i].Delete();
  canvases.clear();

  DeleteAll(cameras);
  DeleteAll(lights);
  DeleteAll(objects);
  DeleteAll(instanceRenderers);
  DeleteAll(batchRenderers);
}

void Scene::Update() {
  const size_t lightCount = lights.size();
  for (size_t i = 0; i < lightCount && i < lights.size(); ++i)
    if (lights[i] != nullptr) lights[i]->Update();
  const size_t cameraCount = cameras.size();
  for (size_t i = 0; i < cameraCount && i < cameras.size(); ++i)
    if (cameras[i] != nullptr) cameras[i]->Update();
}

void Scene::UploadChangedTransforms() {
  for (const sptr<Object3D*>& object : objects)
    if (object != nullptr) object->transform3D.UploadGpuMatrix();
  for (const sptr<Canvas*>& canvas : canvases) {
    if (canvas == nullptr) continue;
    canvas->transform.UploadGpuMatrix();
    for (const sptr<Object2D*>& child : canvas->children)
      if (child != nullptr) child->transform2D.UploadGpuMatrix();
  }
}

void DestroyAllScenesAndCameras() {
  while (!sceneList.empty())
    delete sceneList.back();
  // Every camera joins the scene bound at its creation and went with it. A
  // camera created while no scene was bound is owned by its handles alone:
  // deleting it here would destroy it twice.
}

sptr<Object3D*> Scene::FindObject(const std::string& objectName) {
  for (const sptr<Object3D*>& object : objects)
    if (object != nullptr && objectName == object->name) return object;
  return sptr<Object3D*>();
}

std::vector<sptr<Object3D*>> Scene::FindObjects(const std::string& objectName) {
  std::vector<sptr<Object3D*>> found;
  for (const sptr<Object3D*>& object : objects)
    if (object != nullptr && objectName == object->name) found.push_back(object);
  return found;
}

} // namespace zel
