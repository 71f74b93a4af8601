// The arithmetic of the viewer's frame update (see ViewControl.h).
#include "viewer/ViewControl.h"

#include <algorithm>

namespace rain {

namespace {

constexpr float filterHeight = 750;
constexpr double uiScaleStep = 0.05;
constexpr float uiScaleHeight = 1200;

const ScreenLinks* LinksOf(const std::vector<ScreenLinks>& links, int screen) {
  if (screen < 0 || static_cast<size_t>(screen) >= links.size()) return nullptr;
  return &links[static_cast<size_t>(screen)];
}

} // namespace

zel::Vector2 PeekOffset(zel::Vector2 pointer, const ScreenLinks& links) {
  zel::Vector2 offset(0, 0);
  if (pointer.x > peekEdge && links.xPlus != -1) offset.x = peekTiles;
  else if (pointer.x < -peekEdge && links.xMinus != -1) offset.x = -peekTiles;
  if (pointer.y > peekEdge && links.yMinus != -1) offset.y = peekTiles;
  else if (pointer.y < -peekEdge && links.yPlus != -1) offset.y = -peekTiles;
  return offset;
}

EdgeSwitch SwitchAtEdges(zel::Vector2 pointer, bool latch, bool panningRoom, int screen,
                         const std::vector<ScreenLinks>& links) {
  EdgeSwitch result;
  result.latch = latch;
  if (result.latch && pointer.x > -switchEdge && pointer.x < switchEdge && pointer.y > -switchEdge &&
      pointer.y < switchEdge)
    result.latch = false;
  if (!panningRoom) return result;

  int current = screen;
  // Each edge in order; a switch changes the screen whose links the later edges read.
  auto edge = [&](bool past, int ScreenLinks::*neighbour) {
    const ScreenLinks* own = LinksOf(links, current);
    if (!past || !own || own->*neighbour == -1) return;
    if (!result.latch) {
      current = own->*neighbour;
      result.show = current;
    }
    result.latch = true;
  };
  edge(pointer.x > switchEdge, &ScreenLinks::xPlus);
  edge(pointer.x < -switchEdge, &ScreenLinks::xMinus);
  edge(pointer.y > switchEdge, &ScreenLinks::yMinus);
  edge(pointer.y < -switchEdge, &ScreenLinks::yPlus);
  return result;
}

zel::Vector2 PointerTile(zel::Vector2 pointer, zel::Vector2 camera, zel::Vector2 view) {
  return zel::Vector2(camera.x + pointer.x * view.x / 2, -(camera.y + pointer.y * view.y / 2));
}

zel::Vector2Int TileUnder(zel::Vector2 tile, int width, int height) {
  const int x = static_cast<int>(0.5f + tile.x);
  const int y = static_cast<int>(0.5f + tile.y);
  return zel::Vector2Int(std::clamp(x, 0, std::max(width - 1, 0)), std::clamp(y, 0, std::max(height - 1, 0)));
}

float ViewWidthTiles(zel::Vector2 resolution) {
  if (resolution.y <= 0) return viewTilesX;
  return resolution.x / resolution.y * viewTilesX * 0.5625f;
}

zel::Vector2 ViewportTarget(zel::Vector2 windowSize, bool filter) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return zel::Vector2(0, 0);
  if (!filter) return windowSize;
  return zel::Vector2(windowSize.x / windowSize.y * filterHeight, filterHeight);
}

float ScrolledUiScale(float uiScale, double scroll) {
  const double scaled = static_cast<double>(uiScale) + scroll * static_cast<double>(uiScale) * uiScaleStep;
  return std::clamp(static_cast<float>(scaled), uiScaleMin, uiScaleMax);
}

float AppliedUiScale(float uiScale, float windowHeight) { return uiScale * (windowHeight / uiScaleHeight); }

} // namespace rain
