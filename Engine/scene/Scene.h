// zel::Scene: a named world holding, as lists, everything that is updated,
// culled or drawn together (cameras, canvases, lights, 3D objects, instance
// and batch renderers, renderables), with two octrees: the light map and the
// spatial transform map. Every scene stands in zel::sceneList in creation
// order; one is the bound scene, which new cameras, lights, objects,
// transforms and renderers join. Also the list helpers PushIndexed and
// Scene::EraseIndexed, whose elements store their own list position, and the
// facade's scene, canvas and camera bindings.
//
// Deleting a scene deletes everything in its lists (other handles then test
// null). Known limits: main thread only; destroying the bound scene does not
// rebind: the caller binds another scene before creating anything.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Octree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class BatchRenderer;
class Camera;
class Canvas;
class IRenderable;
class InstanceRenderer;
class Light;
class Object3D;
class Transform3D;

class Scene {
public:
  explicit Scene(const std::string& sceneName);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // Per frame: every light's Update, then every camera's.
  void Update();
  // The first (or every) object whose name equals the argument exactly.
  sptr<Object3D*> FindObject(const std::string& objectName);
  std::vector<sptr<Object3D*>> FindObjects(const std::string& objectName);
  bool HasSpatialTransformMap() const { return transformMapEnabled; }
  // Post-frame stage: uploads the changed matrices of the scene's 3D objects,
  // canvases and canvas children (at most one upload per transform).
  void UploadChangedTransforms();
  const std::string& GetName() const { return name; }

  // Unless the scene is being destroyed: erases the entry at index and
  // renumbers the elements behind it through member.
  template <typename T> void EraseIndexed(std::vector<sptr<T*>>& list, T* element, int32_t index, int32_t T::*member) {
    (void)element;
    if (destroying || index < 0 || static_cast<size_t>(index) >= list.size()) return;
    list.erase(list.begin() + index);
    for (size_t p = static_cast<size_t>(index); p < list.size(); ++p)
      if (T* behind = list[p].Get()) behind->*member = static_cast<int32_t>(p);
  }

  float maxLightRange = 0;
  std::string name;
  bool destroying = false;
  std::vector<sptr<Camera*>> cameras;
  std::vector<sptr<Canvas*>> canvases;
  std::vector<sptr<Light*>> lights;
  std::vector<sptr<Object3D*>> objects;
  std::vector<sptr<InstanceRenderer*>> instanceRenderers;
  std::vector<sptr<BatchRenderer*>> batchRenderers;
  std::vector<IRenderable*> renderables; // not owned
  std::vector<Canvas*> canvasDrawOrder;  // not owned; rebuilt by the renderer every frame
  octree<Light*, 8> lightMap;
  octree<Transform3D*, 8> transformMap;
  bool lightMapEnabled = true;
  bool transformMapEnabled = true;
};

// Writes the list's length into index, then appends the handle.
template <typename T> void PushIndexed(std::vector<sptr<T*>>& list, sptr<T*> handle, int32_t& index) {
  index = static_cast<int32_t>(list.size());
  list.push_back(std::move(handle));
}

// Every live scene, in creation order; every live camera, in construction order.
extern std::vector<Camera*> cameraList;
extern std::vector<Scene*> sceneList;

// Graphics shutdown: deletes every scene from the last to the first, and with
// them their cameras.
void DestroyAllScenesAndCameras();

} // namespace zel

namespace Zel {
// Canvas that new 2D objects join.
extern zel::sptr<zel::Canvas*> boundCanvas;
// Scene that new cameras, lights, objects and renderers join; "default scene" before main.
extern zel::Scene* boundScene;
// The application's main camera; emptied by the camera's destructor.
extern zel::sptr<zel::Camera*> mainCamera;

zel::Scene* GetBoundScene();
void BindScene(zel::Scene* scene);
// A non-empty handle becomes the bound canvas; an empty one leaves none bound.
void BindCanvas(zel::sptr<zel::Canvas*> canvas);
// Binds the main camera's canvas, or none without a main camera; the id is not used.
void BindDefaultCanvas(int windowId);
// Empty when none is bound or the bound canvas blocks binding.
zel::sptr<zel::Canvas*> GetBoundCanvas();
} // namespace Zel
