// zel::Canvas: the 2D drawing surface of the UI. Every camera owns one
// canvas; further canvases are created under the bound canvas, so a scene's
// canvases form trees rooted at camera canvases. A canvas holds its 2D
// objects, the box colliders of those objects, its child canvases and its
// own CanvasTransform2D, and stands in its scene's canvas list. Its size is
// in UI units: the camera's resolution divided by zel::uiReferenceHeight
// (540 times the UI scale, set by Canvas_Init from the config key "uiScale"
// and by Zel::SetUIScale). A size change lays the children out again.
//
// Known limits: main thread only. Refresh takes no window: the size comes
// from the parent canvas or the owning camera's resolution. The scale mode
// is stored and reported but does not change the size.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Transform2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class BoxCollider2D;
class Camera;
class Object2D;
class Scene;

enum class CanvasScaleMode : uint8_t {
  Pixel_Perfect = 0,
  Stretch_XY = 1,
  Stretch_X_Crop_Y = 2,
  Stretch_Y_Crop_X = 3,
  Stretch_X_Preserve_Y = 4,
  Stretch_Y_Preserve_X = 5,
  Stretch_XY_Preserve_Aspect = 6,
  None = 7,
};

// Window pixels per UI unit: 540 times the UI scale.
extern float uiReferenceHeight;
inline constexpr float uiBaseReferenceHeight = 540;
// Main-window height at which "auto" gives UI scale 1.
inline constexpr float uiAutoScaleHeight = 1440;

// The UI scale that config key "uiScale" asks for: empty or "auto" follow
// the main window's height; anything else is read as a number clamped to
// 0.01..1000 (default 1, also when the key is missing or unreadable).
float ReadUiScale(float mainWindowHeight);

class Canvas {
public:
  Canvas() { transform.ownerCanvas = this; }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  // A canvas under the bound canvas (which must exist).
  static sptr<Canvas*> Create(uint8_t scaleMode, float refWidth, float refHeight);
  // The canvas of a new camera, entered into scene's canvas list.
  static sptr<Canvas*> CreateForCamera(uint8_t scaleMode, float width, float height, sptr<Camera*> camera,
                                       Scene* scene);

  void SetScaleMode(const uint8_t& mode, const float& refWidth, const float& refHeight);
  // Size from the parent, or from the camera's resolution (or the given size) for a camera canvas.
  void Refresh(float refWidth = -1, float refHeight = -1);
  // Refreshes the child canvases and lays out every root object again.
  void RelayoutChildren();
  void SetEnabled(bool on);
  bool IsEnabled() const { return enabled; }

  void AddChild(sptr<Object2D*> object);
  void RemoveChild(sptr<Object2D*> object) { RemoveChild(object.Get()); }
  void RemoveChild(Object2D* object);
  void AddChildCanvas(sptr<Canvas*> child);

  // Registers a collider (its canvasIndex becomes its position here).
  void AddCollider(BoxCollider2D* collider);
  // Unregisters it; a collider with canvasIndex -1 is not registered and nothing happens.
  void RemoveCollider(BoxCollider2D* collider);
  const std::vector<BoxCollider2D*>& GetColliders() const { return colliders; }
  // -1 for either takes the window's size for that component.
  void SetReferenceSize(float width, float height);

  // Erases the element at index and writes the new positions of those behind it; -1 does nothing.
  template <typename T, typename Member>
  static void EraseAndRenumber(std::vector<T>& list, int32_t index, Member member);

  Scene* scene = nullptr;
  float aspect = 1;
  bool enabled = true;
  bool bindingBlocked = false;
  int32_t windowId = 0;
  bool reservedFlag = true;
  int32_t sceneIndex = 0;
  uint64_t renderLayers = 1;
  std::string name;
  float orderValue = 0;
  sptr<Camera*> camera;
  Vector2 size{0, 0};
  bool destroying = false;
  CanvasScaleMode scaleMode = CanvasScaleMode::Pixel_Perfect;
  Vector2 parentReferenceSize{0, 0};
  Canvas* parent = nullptr;
  Vector2 referenceSize{0, 0};
  Vector2 referenceAux{0, 0};
  Vector2 referenceScale{0, 0};
  std::vector<sptr<Object2D*>> children;
  std::vector<BoxCollider2D*> colliders; // not owned
  std::vector<sptr<Canvas*>> childCanvases;
  CanvasTransform2D transform;

private:
  static void AttachToParent(sptr<Canvas*>& canvas, uint8_t scaleMode, float width, float height, bool forCamera);
};

template <typename T, typename Member>
void Canvas::EraseAndRenumber(std::vector<T>& list, int32_t index, Member member) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  list.erase(list.begin() + index);
  for (size_t p = static_cast<size_t>(index); p < list.size(); ++p)
    if (list[p] != nullptr) (*list[p]).*member = static_cast<int32_t>(p);
}

} // namespace zel

// Start-up step "Canvas_Init": zel::uiReferenceHeight from the config key "uiScale".
void Canvas_Init();

namespace Zel {
// uiReferenceHeight = 540 x scale (unchecked); every camera of every scene rebuilds its UI projection and canvas.
void SetUIScale(float scale);
} // namespace Zel
