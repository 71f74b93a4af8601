// Objects: naming, components, 2D and 3D creation and destruction.
#include "Engine/scene/Object.h"

#include "Engine/scene/Canvas.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Scene.h"

#include <algorithm>
#include <cstring>

namespace zel {

BaseObject::BaseObject() : scene(Zel::GetBoundScene()) { SetName(messages::scene::defaultObjectName); }

BaseObject::~BaseObject() {
  // The derived destructors have emptied the list; holders left by a failed
  // removal are not touched.
  components.clear();
}

void BaseObject::SetName(const std::string& newName) {
  const size_t length = std::min(newName.size(), maxNameLength);
  std::memcpy(name, newName.data(), length);
  name[length] = '\0';
}

Object2D* BaseObject::As2D() { return Is3D() ? nullptr : static_cast<Object2D*>(this); }
Object3D* BaseObject::As3D() { return Is3D() ? static_cast<Object3D*>(this) : nullptr; }

void BaseObject::RemoveComponent(int index) {
  if (static_cast<unsigned>(index) >= components.size()) {
    PrintWarning(messages::scene::componentNotPresent);
    return;
  }
  RemoveComponentAt(static_cast<size_t>(index));
}

void BaseObject::RemoveComponent(Component* component) {
  for (size_t i = 0; i < components.size(); ++i) {
    if (components[i]->Get() == component) {
      RemoveComponentAt(i);
      return;
    }
  }
  PrintWarning(messages::scene::componentNotPresent);
}

void BaseObject::RemoveComponent(sptr<Component*> component) { RemoveComponent(component.Get()); }

void BaseObject::RemoveComponentAt(size_t index) {
  sptr<Component*>* holder = components[index];
  if (Component* component = holder->Get()) {
    component->Unregister();
    component->OnDetach();
    component->owner = nullptr;
  }
  holder->Delete();
  // The component's own teardown may have changed the list: erase by identity.
  auto it = std::find(components.begin(), components.end(), holder);
  if (it != components.end()) components.erase(it);
  delete holder;
}

void BaseObject::RemoveAllComponents() {
  while (!components.empty())
    RemoveComponentAt(0);
}

// Object2D

Object2D::Object2D(const std::string& objectName) {
  SetName(objectName);
  transform = &transform2D;
  transform2D.owner = this;
}

Object2D::Object2D(float x, float y, float z, const std::string& objectName) : Object2D(objectName) {
  // Stored without a setter: the matrices follow at the next transform change.
  transform2D.position = Vector3(x, y, z);
}

Object2D::Object2D(const Vector3& position, const std::string& objectName) : Object2D(objectName) {
  transform2D.position = position;
}

Object2D::~Object2D() {
  RemoveAllComponents();
  if (transform2D.canvas != nullptr) transform2D.canvas->RemoveChild(this);
}

sptr<Object2D*> Object2D::Create() {
  sptr<Canvas*> canvas = Zel::GetBoundCanvas();
  if (canvas == nullptr) FatalError(messages::scene::noBoundCanvas);
  sptr<Object2D*> object(new Object2D(messages::scene::defaultObjectName), 0);
  canvas->AddChild(object);
  object->renderLayers = canvas->renderLayers;
  return object;
}

sptr<Object2D*> Object2D::Create(const std::string& objectName) {
  sptr<Object2D*> object = Create();
  object.Lock();
  object->SetName(objectName);
  return object;
}

Renderer2D* Object2D::GetRenderer(const int& index) const {
  return index >= 0 && static_cast<size_t>(index) < renderers.size() ? renderers[static_cast<size_t>(index)] : nullptr;
}

BoxCollider2D* Object2D::GetCollider(int index) const {
  return index >= 0 && static_cast<size_t>(index) < colliders.size() ? colliders[static_cast<size_t>(index)] : nullptr;
}

// Object3D

Object3D::Object3D(const std::string& objectName) {
  SetName(objectName);
  transform = &transform3D;
  transform3D.SetOwner(this);
}

Object3D::Object3D(float x, float y, float z, const std::string& objectName) : Object3D(objectName) {
  transform3D.SetPosition(x, y, z);
}

Object3D::Object3D(const Vector3& position, const std::string& objectName) : Object3D(objectName) {
  transform3D.SetPosition(position);
}

Object3D::~Object3D() {
  if (scene != nullptr) scene->EraseIndexed(scene->objects, this, sceneIndex, &Object3D::sceneIndex);
  RemoveAllComponents();
  static_cast<IFactoryObject*>(this)->ReleaseFactorySlot();
}

Object3D* Object3D::ReleaseFactorySlot() {
  if (factorySlot != -1) FactoryHub::ReleaseFunction(factorySlot);
  factorySlot = -1;
  return this;
}

sptr<Object3D*> Object3D::Adopt(Object3D* object) {
  sptr<Object3D*> handle(object, 0);
  handle.SetManagementLevel(); // the slot's memory belongs to the pool
  handle.Lock();
  if (object->scene != nullptr) PushIndexed(object->scene->objects, handle, object->sceneIndex);
  return handle;
}

sptr<Object3D*> Object3D::Create(const std::string& objectName) { return Adopt(FactoryHub::Construct(objectName)); }

sptr<Object3D*> Object3D::Create(float x, float y, float z, const std::string& objectName) {
  return Adopt(FactoryHub::Construct(x, y, z, objectName));
}

sptr<Object3D*> Object3D::Create(const Vector3& position, const std::string& objectName) {
  return Adopt(FactoryHub::Construct(position, objectName));
}

Renderer3D* Object3D::GetRenderer(const int& index) const {
  return index >= 0 && static_cast<size_t>(index) < renderers.size() ? renderers[static_cast<size_t>(index)] : nullptr;
}

} // namespace zel
