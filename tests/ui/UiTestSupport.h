// A bound scene with one canvas of the given size in UI units, for UI tests
// without a device; the binding before it is restored at its end, and the
// uniform slots its objects took are freed.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/UniformSlotPool.h"

namespace zel::test {

class CanvasScene {
public:
  explicit CanvasScene(Vector2 size) : previous(Zel::GetBoundScene()) {
    if (FactoryHub::object3DPool == nullptr) FactoryHub_Init();
    scene = new Scene("ui test scene");
    Zel::BindScene(scene);
    canvas = sptr<Canvas*>(new Canvas(), 0);
    canvas->scene = scene;
    canvas->size = size;
    PushIndexed(scene->canvases, canvas, canvas->sceneIndex);
  }
  ~CanvasScene() {
    Zel::BindCanvas(sptr<Canvas*>());
    canvas = nullptr;
    delete scene;
    Zel::BindScene(previous);
    ShutdownUniformSlotPools(); // the slots the test's objects took
  }
  CanvasScene(const CanvasScene&) = delete;
  CanvasScene& operator=(const CanvasScene&) = delete;

  Scene* previous;
  Scene* scene = nullptr;
  sptr<Canvas*> canvas;
};

} // namespace zel::test
