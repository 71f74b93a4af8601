// The debug view's drawing (see PlayerVision.h). Its own file: the debug
// drawing header brings the text layout's ColorTag record, which the string
// helpers' ColorTag functions would hide.
#include "Engine/debug/DebugDraw.h"
#include "samples/tiles/Player.h"
#include "samples/tiles/PlayerVision.h"

namespace jex {

void ShowPlayerVisibility() {
  if (player == nullptr) return;
  const zel::Vector4 remembered = zel::Debug::GetColor();
  for (const VisionLabel& label : VisionLabels(player->tile, player->viewRadius, player->visibility)) {
    zel::Debug::SetColor(label.color);
    zel::Debug::DrawText(label.text, label.position, 0.1f);
  }
  zel::Debug::SetColor(remembered);
}

} // namespace jex
