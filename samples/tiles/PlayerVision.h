// The console's debug view of the player's view grid: "showPlrVision <on/off>"
// starts or stops the frame-loop function "jex::ShowPlayerVisibility", whose
// labels put every grid value over its tile (the debug module's text, in the
// main camera's picture, for one frame each).
#pragma once

#include "Engine/core/Vector.h"

#include <string>
#include <vector>

namespace jex {

// One printed value: the text (six decimals), where it stands and its colour.
struct VisionLabel {
  std::string text;
  zel::Vector3 position;
  zel::Vector4 color;
};

// The labels of a view grid around tile: seen tiles from red towards green, unseen ones red.
std::vector<VisionLabel> VisionLabels(const zel::Vector2Int& tile, int r, const std::vector<float>& grid);

void RegisterShowPlayerVisionCommand();
void ShowPlrVisionCommand(std::vector<std::string>& args);
void ShowPlayerVisibility();

} // namespace jex
