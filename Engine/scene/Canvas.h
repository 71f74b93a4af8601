// zel::Canvas, so far the part that 2D objects and their transforms rely on:
// the canvas tree (camera canvases and their child canvases), the 2D objects
// a canvas holds, its size in UI units and the re-layout of its children,
// its own CanvasTransform2D, and its membership in a scene's canvas list.
// The UI scale (Canvas_Init, Zel::SetUIScale), reference sizes and colliders
// come with the canvas work that completes this class.
//
// Known limits: main thread only. Refresh takes no window: the size comes
// from the parent canvas or the owning camera's resolution.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Transform2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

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
  std::vector<sptr<Object2D*>> children;
  std::vector<sptr<Canvas*>> childCanvases;
  CanvasTransform2D transform;

private:
  static void AttachToParent(sptr<Canvas*>& canvas, uint8_t scaleMode, float width, float height, bool forCamera);
};

} // namespace zel
