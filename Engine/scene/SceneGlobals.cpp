// The facade's scene, camera and canvas globals, built during static
// initialisation in this order (the default scene appends itself to the
// scene list, so the list must exist first).
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Scene.h"

namespace zel {
std::vector<Camera*> cameraList;
std::vector<Scene*> sceneList;
} // namespace zel

namespace Zel {

zel::sptr<zel::Canvas*> boundCanvas;
zel::Scene* boundScene = new zel::Scene(zel::messages::scene::defaultSceneName);
zel::sptr<zel::Camera*> mainCamera;

zel::Scene* GetBoundScene() { return boundScene; }
void BindScene(zel::Scene* scene) { boundScene = scene; }

void BindCanvas(zel::sptr<zel::Canvas*> canvas) { boundCanvas = std::move(canvas); }

void BindDefaultCanvas(int) {
  if (mainCamera != nullptr)
    boundCanvas = mainCamera->GetCanvas();
  else
    boundCanvas = nullptr;
}

zel::sptr<zel::Canvas*> GetBoundCanvas() {
  if (boundCanvas == nullptr || boundCanvas->bindingBlocked) return zel::sptr<zel::Canvas*>();
  return boundCanvas;
}

} // namespace Zel
