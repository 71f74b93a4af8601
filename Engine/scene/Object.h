// The object model: zel::Component (attachable behaviour), zel::BaseObject
// (named scene object with components, tags and one embedded transform),
// zel::Object2D (on a canvas, heap-allocated), zel::Object3D (in a
// FactoryHub pool slot, listed in its scene) and zel::IFactoryObject.
//
// Ownership: an object owns its components through heap handle holders;
// removing a component destroys it at once (other handles then test null). A
// 2D object lives while its canvas or a user handle holds it; a 3D object
// while its scene's list holds it, destroyed in place in its pool slot. Delete
// on any handle destroys either at once.
//
// Known limits: main thread only. The pixel hover test needs the renderers'
// screen-point UV mapping, which still ends in the renderer's fatal error
// whenever a texture is found to sample.
#pragma once

#include "Engine/core/Log.h"
#include "Engine/core/Sptr.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/scene/Transform3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class BaseObject;
class BoxCollider2D;
class Material;
class Renderer2D;
class Renderer3D;
class Scene;
class Texture;

class Component {
public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // No component answers anything else; nothing calls it.
  virtual void* GetType() { return nullptr; }
  virtual ~Component() = default;
  virtual void OnAttach(Transform* ownerTransform) { (void)ownerTransform; }
  virtual void OnDetach() {}
  virtual void Update() {}
  // A component class appends itself to (and erases itself from) its instance list.
  virtual void Register() {}
  virtual void Unregister() {}

  bool enabled = true;
  Transform* transform = nullptr; // the owner's transform; null until attached
  BaseObject* owner = nullptr;    // null until attached and after removal
};

class Object2D;
class Object3D;

class BaseObject {
public:
  static constexpr size_t maxNameLength = 32;

  BaseObject();
  BaseObject(const BaseObject&) = delete;
  BaseObject& operator=(const BaseObject&) = delete;
  virtual ~BaseObject();

  virtual bool Is3D() const { return false; }
  // Called by the transform after every effective change of its own values.
  virtual void OnTransformChanged() {}

  // Keeps the first 32 characters.
  void SetName(const std::string& newName);
  const char* GetName() const { return name; }
  Object2D* As2D();
  Object3D* As3D();

  // Constructs, attaches (OnAttach, then Register) and returns a T.
  template <typename T> sptr<T*> AddComponent();
  // The index-th component (attach order) whose type is T or derived from T.
  template <typename T> sptr<T*> GetComponent(const int& index);
  // All three warn "Attempted to remove component that was not present." when there is no such component.
  void RemoveComponent(int index);
  void RemoveComponent(Component* component);
  void RemoveComponent(sptr<Component*> component);
  size_t GetComponentCount() const { return components.size(); }

  // Forwarders to the transform's virtual setters.
  void SetOriginY(float y) { transform->SetOriginY(y); }
  void SetPosition(float x, float y) { transform->SetPosition(x, y); }
  void SetPositionZ(float z) { transform->SetPositionZ(z); }
  void SetScale(float x, float y) { transform->SetScale(x, y); }
  void SetScale(const Vector3& s) { transform->SetScale(s); }
  void SetRotation(float x, float y, float z) { transform->SetRotation(x, y, z); }

  Scene* scene;
  char name[maxNameLength + 1] = {};
  std::vector<sptr<Component*>*> components;
  std::vector<int32_t> tags;
  uint64_t renderLayers = 1;
  Transform* transform = nullptr;

protected:
  // Removes every component, first to last.
  void RemoveAllComponents();

private:
  void RemoveComponentAt(size_t index);
};

class IFactoryObject {
public:
  virtual IFactoryObject* ReleaseFactorySlot() { return this; }
  int32_t factorySlot = -1;

protected:
  ~IFactoryObject() = default;
};

class Object2D : public BaseObject {
public:
  explicit Object2D(const std::string& objectName);
  Object2D(float x, float y, float z, const std::string& objectName);
  Object2D(const Vector3& position, const std::string& objectName);
  ~Object2D() override;

  // A new object on the bound canvas; fatal error without one. The named form locks the handle.
  static sptr<Object2D*> Create();
  static sptr<Object2D*> Create(const std::string& objectName);
  // CreateSprite, AddRenderer2D and IsMouseOverPixel are defined with the 2D
  // renderer, in Engine/render/Sprite.cpp.
  // A locked object with a 2D renderer on its own uploaded quad. A null
  // material gives a default material coloured (1, 1, 1, 1).
  static sptr<Object2D*> CreateSprite(sptr<Material*> material);
  // Destroys the object now (Delete on the handle).
  static void Destroy(sptr<Object2D*>& object) { object.Delete(); }

  bool Is3D() const override { return false; }
  void OnTransformChanged() override { transform2D.SyncFromTransform(); }

  // AddComponent<Renderer2D>.
  sptr<Renderer2D*> AddRenderer2D();
  // True when, under window 0's mouse, some renderer's texture has an alpha of
  // at least minAlpha. A null texture is looked up as textureName in the
  // renderers' materials (the first one found serves the rest); a renderer
  // with no such texture is skipped. The bool is not used.
  bool IsMouseOverPixel(bool unused, float minAlpha, sptr<Texture*> texture, const std::string& textureName);

  Renderer2D* GetRenderer(const int& index) const;
  size_t GetRendererCount() const { return renderers.size(); }
  BoxCollider2D* GetCollider(int index) const;
  void SetUserValueA(uint64_t value) { userValueA = value; }
  void SetUserValueB(uint64_t value) { userValueB = value; }
  void SetUserValueC(uint64_t value) { userValueC = value; }

  uint64_t userValueA = 0;
  uint64_t userValueB = 0;
  uint64_t userValueC = 0;
  int32_t canvasIndex = -1;
  std::vector<BoxCollider2D*> colliders;
  std::vector<Renderer2D*> renderers;
  Transform2D transform2D{true};
};

class Object3D : public BaseObject, public IFactoryObject {
public:
  explicit Object3D(const std::string& objectName);
  Object3D(float x, float y, float z, const std::string& objectName);
  Object3D(const Vector3& position, const std::string& objectName);
  ~Object3D() override;

  // A new object in a pool slot, entered into its scene's object list.
  static sptr<Object3D*> Create(const std::string& objectName);
  static sptr<Object3D*> Create(float x, float y, float z, const std::string& objectName);
  static sptr<Object3D*> Create(const Vector3& position, const std::string& objectName);

  bool Is3D() const override { return true; }
  // Hands the slot back to the pool (once) and returns the object.
  Object3D* ReleaseFactorySlot() override;

  Renderer3D* GetRenderer(const int& index) const;
  size_t GetRendererCount() const { return renderers.size(); }

  using BaseObject::SetPosition;
  using BaseObject::SetRotation;
  using BaseObject::SetScale;
  void SetPosition(const Vector3& p) { transform->SetPosition(p); }
  void SetPosition(float x, float y, float z) { transform->SetPosition(x, y, z); }
  void SetScale(float x, float y, float z) { transform->SetScale(x, y, z); }
  void SetRotation(const Quaternion& q) { transform->SetRotation(q); }
  // The parent handle is taken by value and released afterwards.
  void SetParent(sptr<Object3D*> parentObject) { transform->SetParent(std::move(parentObject)); }

  int32_t sceneIndex = 0;
  std::vector<Renderer3D*> renderers;
  Transform3D transform3D{true};

private:
  static sptr<Object3D*> Adopt(Object3D* object);
};

template <typename T> sptr<T*> BaseObject::AddComponent() {
  sptr<T*> handle(new T(), 0);
  auto* holder = new sptr<Component*>(handle);
  components.push_back(holder);
  holder->Lock();
  Component* component = holder->Get();
  component->transform = transform;
  component->owner = this;
  component->OnAttach(transform);
  component->Register();
  return handle;
}

template <typename T> sptr<T*> BaseObject::GetComponent(const int& index) {
  int seen = 0;
  for (sptr<Component*>* holder : components) {
    if (dynamic_cast<T*>(holder->Get()) == nullptr) continue;
    if (seen++ == index) return holder->Cast<T*>();
  }
  return sptr<T*>();
}

} // namespace zel
