// The arithmetic of the viewer's frame update, kept free of the engine so it
// can be checked on its own: the pan peek and the screen switch at the window
// edges, the sizes of the room camera, and the UI scale.
//
// Pointer positions are window coordinates from -1 to 1 on each axis, +1 at
// the right and at the top. Screen links are those of BuildScreenLinks: a
// pointer at the top edge looks at the yMinus neighbour (the screen above,
// camera y growing downward), one at the bottom at yPlus.
#pragma once

#include "Engine/core/Vector.h"
#include "viewer/RoomIcons.h"

#include <optional>
#include <vector>

namespace rain {

// One world unit per tile of 20 pixels: a 1366 x 768 view is 68.3 x 38.4 tiles.
inline constexpr float viewTilesX = 68.3f;
inline constexpr float viewTilesY = 38.4f;

// Beyond this the pointer peeks into a neighbour screen, by peekTiles.
inline constexpr float peekEdge = 0.8f;
inline constexpr float peekTiles = 0.8f;
// Beyond this the pointer switches to the neighbour; the latch holds until
// the pointer is back inside the box of this half size.
inline constexpr float switchEdge = 0.9f;

// The cameras' offset from their home position while panning: 0.8 tiles
// toward a neighbour whose edge the pointer is past, 0 where there is none.
zel::Vector2 PeekOffset(zel::Vector2 pointer, const ScreenLinks& links);

// One frame of the edge switch.
struct EdgeSwitch {
  bool latch = false;          // the latch after this frame
  std::optional<int> show;     // the screen to show in this frame
};
// The latch is released first when the pointer is inside the inner box; then,
// while panning with a room loaded, the edges right, left, top and bottom are
// tested in that order against the links of the screen shown at the time of
// the test. A switch sets the latch, so one frame switches at most once.
// A screen without links (index outside `links`) switches nowhere.
EdgeSwitch SwitchAtEdges(zel::Vector2 pointer, bool latch, bool panningRoom, int screen,
                         const std::vector<ScreenLinks>& links);

// The pointer in tile units (x to the right, y downward) for a camera at
// `camera` whose view volume is `view` tiles wide and high.
zel::Vector2 PointerTile(zel::Vector2 pointer, zel::Vector2 camera, zel::Vector2 view);

// The tile under a tile-unit point, clamped into a room of width x height.
zel::Vector2Int TileUnder(zel::Vector2 tile, int width, int height);

// Orthographic width in tiles for a camera resolution: 38.4 tiles of height
// always, 68.3 tiles of width at 16:9.
float ViewWidthTiles(zel::Vector2 resolution);

// The room camera's resolution: the window's, or 750 pixels high with the
// window's aspect while the filter is on. (0, 0) for a window without size.
zel::Vector2 ViewportTarget(zel::Vector2 windowSize, bool filter);

// Bounds of the viewer's UI scale factor.
inline constexpr float uiScaleMin = 0.4f;
inline constexpr float uiScaleMax = 3.0f;
// One scroll of `scroll` steps while Control is held: 5 % of the scale per
// step, computed in double precision, clamped into the bounds.
float ScrolledUiScale(float uiScale, double scroll);
// The scale the engine applies: the viewer's factor at a window 1200 pixels high.
float AppliedUiScale(float uiScale, float windowHeight);

} // namespace rain
