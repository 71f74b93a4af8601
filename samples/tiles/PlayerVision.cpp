// The debug view of the player's view grid (see PlayerVision.h).
#include "samples/tiles/PlayerVision.h"

#include "Engine/core/Registries.h"
#include "Engine/core/Strings.h"
#include "Engine/debug/CommandConsole.h"
#include "samples/tiles/Messages.h"

namespace jex {

// k follows the grid's order, with x outer and y inner. A short grid reads as 0, which shows red.
// A value of 1 gives (0.5, 1, 0.1) and 0.5 gives (0.875, 0.625, 0.1).
std::vector<VisionLabel> VisionLabels(const zel::Vector2Int& tile, int r, const std::vector<float>& grid) {
  std::vector<VisionLabel> labels;
  size_t k = 0;
  for (int i = tile.x - r; i <= tile.x + r; ++i)
    for (int j = tile.y - r; j <= tile.y + r; ++j, ++k) {
      const float x = k < grid.size() ? grid[k] : 0.0f;
      const zel::Vector4 color = x > 0 ? zel::Vector4(1.25f - 0.75f * x, 0.25f + 0.75f * x, 0.1f, 0.8f)
                                       : zel::Vector4(1, 0, 0.1f, 0.8f);
      labels.push_back({std::to_string(x), zel::Vector3(float(i), 0, float(j)), color});
    }
  return labels;
}

void RegisterShowPlayerVisionCommand() {
  zel::CommandConsole::AddCommand(messages::showVisionUsage, ShowPlrVisionCommand, "");
}

void ShowPlrVisionCommand(std::vector<std::string>& args) {
  // Exactly one argument is required. On and off use the same function name, so off stops what on
  // started.
  if (!zel::CommandConsole::CheckArgCount(args, 1)) return;
  if (zel::StringToBool(args[0]))
    zel::StartFrameloopFunction(messages::showVisionFunction, ShowPlayerVisibility);
  else
    zel::StopFrameloopFunction(messages::showVisionFunction);
}

} // namespace jex
