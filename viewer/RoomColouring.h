// rain::RoomColouring: the room plane's colouring kept in an image between
// the frames that change it. The room shader colours a screen image with its
// palettes every time it draws; most of what it computes changes only with
// the screen, the palettes, the fade, the effect colours or the view. Here a
// camera of its own renders the plane with a copy of the room material (the
// same values, but dry water and no pointer light; pipeline "roomColouring",
// the room shader without depth test or write) into a render texture of
// the window's size, in the frames where one of those changed, and the room
// camera shows that image pixel for pixel (shader "roomCache", which reads
// the texel under each window pixel). Only what moves is coloured again every
// frame, by the room material itself, clipped to the window pixels it can
// touch: the rows the water can cover (up to its highest column) and the
// square of the pointer's light while the neuron toggle is on. A pixel gets
// what the room shader gives it either way. While the plane covers the whole
// window the room camera starts from a copy of the image (its backdrop, in
// place of the clear colour and of a draw over every pixel) and the clipped
// draws cover it; the viewer then leaves out what lies behind the plane (the
// path sprites), which the plane's depth would have hidden. Otherwise the
// clipped draws come first and the image fills the rest as a plane drawn
// with depth (shader "roomCache": it draws at their depth and its depth test
// keeps what is there), so that what lies behind the plane stays hidden where
// the plane is and shows where it is not.
//
// The colouring is made again when a material value it reads changes
// (screen offset, void fade, clouds, fade factor, effect colours), a texture
// is bound anew, the pixels of a bound texture are replaced (Invalidate), or
// the view moves (camera position or size, plane position, window size).
//
// Known limits: main thread only. Through the filter (the room camera
// rendering into the smaller blit target) and while the room camera's
// resolution differs from the window's the plane is drawn directly, as
// before. The render texture keeps one entry (one colour and one depth
// image of the window's size).
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "viewer/Water.h"

#include <cstdint>
#include <memory>

namespace zel {
class Camera;
class Material;
class Object3D;
class Renderer3D;
class Texture;
} // namespace zel

namespace rain {

class RoomColouring {
public:
  // What a frame of the room plane depends on.
  struct Frame {
    zel::Material* material = nullptr; // the room material (the plane's renderer 0)
    const Water::Block* water = nullptr;
    bool neuronLight = false;
    // The room camera renders straight into the main window, whose size this is.
    bool direct = false;
    zel::Vector2 windowSize;
    bool minimised = false;
    // The window's images can be copied into (the room camera's backdrop).
    bool windowTakesCopies = false;
  };

  RoomColouring();
  ~RoomColouring();
  RoomColouring(const RoomColouring&) = delete;
  RoomColouring& operator=(const RoomColouring&) = delete;

  // Adds the plane's second clipped renderer and its cached renderer, and
  // makes the colouring camera and plane (in the bound scene).
  void Init(const zel::sptr<zel::Object3D*>& roomPlane, const zel::sptr<zel::Camera*>& roomCamera);
  // After the viewer's frame update: the colouring made anew when needed, the
  // clip rectangles of what moves.
  void Update(const Frame& frame);
  // The pixels of a texture bound to the room material were replaced.
  void Invalidate() { stale = true; }
  // Releases the render texture, the colouring plane and camera.
  void Shutdown();

  // This frame the image is the room camera's backdrop over the whole
  // window: nothing the room camera draws behind the plane may be drawn (no
  // plane's depth hides it).
  bool CoversWindow() const { return coversWindow; }

  // Colourings rendered so far.
  int Renders() const { return renders; }

private:
  struct View;
  void DrawDirect();
  bool MirrorMaterial(zel::Material& from);
  bool FollowView(const zel::Vector2& windowSize);
  void ClipMoving(const Frame& frame);

  zel::sptr<zel::Object3D*> plane;
  zel::sptr<zel::Camera*> camera;
  zel::sptr<zel::Object3D*> colourPlane;
  zel::sptr<zel::Camera*> colourCamera;
  zel::sptr<zel::Material*> colourMaterial;
  zel::sptr<zel::Material*> cacheMaterial;
  zel::sptr<zel::Texture*> target;
  zel::Renderer3D* waterRows = nullptr;  // the plane's renderer 0 (room material)
  zel::Renderer3D* pointerLight = nullptr;
  zel::Renderer3D* cached = nullptr;
  bool coversWindow = false;
  std::unique_ptr<Water> dry; // the colouring's water block: no water
  std::unique_ptr<View> seen;
  bool stale = true;
  int renders = 0;
};

} // namespace rain
