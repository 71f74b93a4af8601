// The grid key's drawing (F3): debug lines over the room plane, in world
// units of one tile.
#include "Engine/debug/DebugDraw.h"
#include "rwfiles/Room.h"
#include "viewer/Rain.h"

namespace rain {

void Rain::DrawGrid() const {
  if (!room.Get()) return;
  namespace draw = zel::Debug;
  const int width = room->geometry.width;
  const int height = room->geometry.height;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  auto rectangle = [](float left, float top, float right, float bottom) {
    draw::DrawLine(left, top, 0, right, top, 0);
    draw::DrawLine(right, top, 0, right, bottom, 0);
    draw::DrawLine(right, bottom, 0, left, bottom, 0);
    draw::DrawLine(left, bottom, 0, left, top, 0);
  };
  // Half of the 68.3 x 38.4 tiles in view, and a hair more.
  draw::SetColor(1, 0.5f, 0.2f, 1);
  rectangle(homeCameraPos.x - 34.16f, homeCameraPos.y + 19.21f, homeCameraPos.x + 34.16f, homeCameraPos.y - 19.21f);
  draw::SetColor(1, 1, 1, 1);
  rectangle(-0.5f, 0.5f, w - 0.5f, -h + 0.5f);
  draw::SetColor(1, 1, 1, 0.05f);
  for (int x = 0; x < width; ++x) {
    const float at = static_cast<float>(x) - 0.5f;
    draw::DrawLine(at, -h + 0.5f, 0, at, 0.5f, 0);
  }
  for (int y = 0; y > -height; --y) {
    const float at = static_cast<float>(y) + 0.5f;
    draw::DrawLine(w - 0.5f, at, 0, -0.5f, at, 0);
  }
}

} // namespace rain
