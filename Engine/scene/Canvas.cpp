// zel::Canvas: the canvas tree, child objects and colliders, sizes and
// re-layout, and the UI scale.
#include "Engine/scene/Canvas.h"

#include "Engine/core/Config.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Collider.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>

namespace zel {

float uiReferenceHeight = uiBaseReferenceHeight;

float ReadUiScale(float mainWindowHeight) {
  const std::string value = Config::GetString(messages::scene::uiScaleKey);
  if (value.empty() || value == messages::scene::uiScaleAuto) return mainWindowHeight / uiAutoScaleHeight;
  return Config::GetFloat(messages::scene::uiScaleKey, 0.01f, 1000, 1);
}

sptr<Canvas*> Canvas::Create(uint8_t mode, float refWidth, float refHeight) {
  sptr<Canvas*> canvas(new Canvas(), 0);
  canvas.Lock();
  AttachToParent(canvas, mode, refWidth, refHeight, false);
  if (canvas->scene != nullptr) PushIndexed(canvas->scene->canvases, canvas, canvas->sceneIndex);
  return canvas;
}

sptr<Canvas*> Canvas::CreateForCamera(uint8_t mode, float width, float height, sptr<Camera*> owner, Scene* inScene) {
  sptr<Canvas*> canvas(new Canvas(), 0);
  canvas->camera = std::move(owner);
  canvas->scene = inScene;
  canvas.Lock();
  AttachToParent(canvas, mode, width, height, true);
  PushIndexed(inScene->canvases, canvas, canvas->sceneIndex);
  return canvas;
}

void Canvas::AttachToParent(sptr<Canvas*>& canvas, uint8_t mode, float width, float height, bool forCamera) {
  canvas->transform.ownerCanvas = canvas.Get();
  if (!forCamera) {
    sptr<Canvas*> bound = Zel::boundCanvas;
    Canvas* parentCanvas = nullptr;
    if (bound->camera != nullptr) {
      canvas->camera = bound->camera;
      canvas->scene = bound->camera->scene;
      parentCanvas = bound->camera->canvas.Get();
    } else {
      canvas->windowId = bound->windowId;
      canvas->scene = bound->scene;
      parentCanvas = bound.Get();
    }
    parentCanvas->AddChildCanvas(canvas);
  }
  canvas->SetScaleMode(mode, width, height);
}

Canvas::~Canvas() {
  destroying = true;
  if (scene != nullptr) scene->EraseIndexed(scene->canvases, this, sceneIndex, &Canvas::sceneIndex);
  if (parent != nullptr && !parent->destroying) {
    auto& siblings = parent->childCanvases;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const sptr<Canvas*>& c) { return c == this; });
    if (it != siblings.end()) siblings.erase(it);
  }
  for (auto& child : childCanvases)
    child.Delete();
  for (auto& child : children)
    child.Delete();
  if (vkContext.shuttingDown)
    Zel::boundCanvas = nullptr;
  else if (Zel::GetBoundCanvas() == this)
    Zel::BindDefaultCanvas(0);
}

void Canvas::SetScaleMode(const uint8_t& mode, const float&, const float&) {
  scaleMode = static_cast<CanvasScaleMode>(mode);
  Refresh(-1, -1);
}

void Canvas::Refresh(float refWidth, float refHeight) {
  if (parent != nullptr) {
    size = parent->size;
  } else {
    const float w = refWidth == -1 ? camera->resolution.x : refWidth;
    const float h = refHeight == -1 ? camera->resolution.y : refHeight;
    size = Vector2(w / uiReferenceHeight, h / uiReferenceHeight);
  }
  aspect = size.x / size.y;
  RelayoutChildren();
}

void Canvas::RelayoutChildren() {
  for (size_t i = 0; i < childCanvases.size(); ++i)
    if (childCanvases[i] != nullptr) childCanvases[i]->Refresh(-1, -1);
  for (size_t i = 0; i < children.size(); ++i) {
    Object2D* object = children[i].Get();
    if (object != nullptr && object->transform2D.parent == nullptr) object->transform2D.UpdateLayout(true);
  }
}

void Canvas::SetEnabled(bool on) {
  enabled = on;
  if (on) Refresh(-1, -1);
}

void Canvas::AddChild(sptr<Object2D*> object) {
  Object2D& child = *object;
  if (child.transform2D.canvas == this) return;
  child.canvasIndex = static_cast<int32_t>(children.size());
  children.push_back(object);
  if (BoxCollider2D* first = child.GetCollider(0)) AddCollider(first);
  child.transform2D.canvas = this;
  child.transform2D.UpdateLayout(true);
}

void Canvas::RemoveChild(Object2D* object) {
  if (destroying || object == nullptr || object->transform2D.canvas != this) return;
  EraseAndRenumber(children, object->canvasIndex, &Object2D::canvasIndex);
  object->transform2D.canvas = nullptr;
  for (BoxCollider2D* collider : object->colliders)
    RemoveCollider(collider);
}

void Canvas::AddCollider(BoxCollider2D* collider) {
  collider->canvasIndex = static_cast<int32_t>(colliders.size());
  colliders.push_back(collider);
}

void Canvas::RemoveCollider(BoxCollider2D* collider) {
  const int32_t index = collider->canvasIndex;
  // Only this canvas's own entry: the index of a collider registered elsewhere means nothing here.
  if (index < 0 || static_cast<size_t>(index) >= colliders.size() || colliders[index] != collider) return;
  EraseAndRenumber(colliders, index, &BoxCollider2D::canvasIndex);
  collider->canvasIndex = -1;
}

void Canvas::SetReferenceSize(float width, float height) {
  referenceSize = Vector2(width, height);
  const Vector2& windowSize = Zel::GetWindowSize(windowId);
  if (width == -1) referenceSize.x = windowSize.x;
  if (height == -1) referenceSize.y = windowSize.y;
  referenceScale = Vector2(1, 1);
  Refresh(-1, -1);
}

void Canvas::AddChildCanvas(sptr<Canvas*> child) {
  if (child->parent != nullptr) {
    auto& siblings = child->parent->childCanvases;
    auto it = std::find(siblings.begin(), siblings.end(), child);
    if (it != siblings.end()) siblings.erase(it);
  }
  child->parent = this;
  child->parentReferenceSize = referenceSize;
  childCanvases.push_back(std::move(child));
}

} // namespace zel

void Canvas_Init() { zel::uiReferenceHeight = zel::uiBaseReferenceHeight * zel::ReadUiScale(Zel::GetWindowSize(0).y); }

namespace Zel {

void SetUIScale(float scale) {
  zel::uiReferenceHeight = zel::uiBaseReferenceHeight * scale;
  for (zel::Scene* scene : zel::sceneList)
    for (const zel::sptr<zel::Camera*>& camera : scene->cameras)
      if (camera != nullptr) camera->RebuildUIProjection(camera->resolution.x, camera->resolution.y);
}

} // namespace Zel
