// The frame update's arithmetic without a device: the pan peek and the screen
// switch at the window edges, the camera sizes, the pointer's tile and the UI
// scale.
#include "viewer/ViewControl.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace rain {
namespace {

// Screens 0 | 1 side by side, screen 2 below screen 1.
std::vector<ScreenLinks> ThreeScreens() {
  std::vector<ScreenLinks> links(3);
  links[0].xPlus = 1;
  links[1].xMinus = 0;
  links[1].yPlus = 2;
  links[2].yMinus = 1;
  return links;
}

TEST(PanControl, PeekMovesTowardNeighboursOnly) {
  const std::vector<ScreenLinks> links = ThreeScreens();
  struct Case {
    float x, y;
    int screen;
    float dx, dy;
  };
  const Case cases[] = {
      {0.85f, 0, 0, 0.8f, 0},     // right edge, right neighbour
      {-0.85f, 0, 0, 0, 0},       // left edge, no left neighbour
      {0.8f, 0, 0, 0, 0},         // on the edge line is not past it
      {-0.95f, -0.95f, 1, -0.8f, -0.8f}, // bottom left: left neighbour and the screen below
      {0, 0.9f, 1, 0, 0},         // top: no screen above screen 1
      {0, 0.9f, 2, 0, 0.8f},      // top of screen 2: screen 1 above
      {0.5f, -0.5f, 1, 0, 0},     // inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " screen " << c.screen);
    const zel::Vector2 offset = PeekOffset(zel::Vector2(c.x, c.y), links[static_cast<size_t>(c.screen)]);
    EXPECT_FLOAT_EQ(offset.x, c.dx);
    EXPECT_FLOAT_EQ(offset.y, c.dy);
  }
}

TEST(PanControl, EdgeSwitchTable) {
  const std::vector<ScreenLinks> links = ThreeScreens();
  struct Case {
    const char* what;
    float x, y;
    bool latch, panning;
    int screen;
    bool latchAfter;
    std::optional<int> show;
  };
  const Case cases[] = {
      {"right edge switches and latches", 0.95f, 0, false, true, 0, true, 1},
      {"latched at the edge: no second switch", 0.95f, 0, true, true, 0, true, std::nullopt},
      {"back inside releases the latch", 0.5f, 0.5f, true, true, 1, false, std::nullopt},
      {"between the boxes keeps the latch", 0.92f, 0, true, true, 1, true, std::nullopt},
      {"inside the inner box releases it", 0.85f, 0, true, true, 1, false, std::nullopt},
      {"not panning: no switch", 0.95f, 0, false, false, 0, false, std::nullopt},
      {"not panning still releases the latch", 0, 0, true, false, 0, false, std::nullopt},
      {"no neighbour: no switch, no latch", -0.95f, 0, false, true, 0, false, std::nullopt},
      {"bottom edge: the screen below", 0, -0.95f, false, true, 1, true, 2},
      {"top edge: the screen above", 0, 0.95f, false, true, 2, true, 1},
      {"corner: right first, then the new screen's bottom only latches", 0.95f, -0.95f, false, true, 0, true, 1},
      {"corner without a right link: left then bottom", -0.95f, -0.95f, false, true, 1, true, 0},
      {"screen outside the links", 0.95f, 0, false, true, 7, false, std::nullopt},
      {"edge line itself is inside", 0.9f, 0, false, true, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EdgeSwitch result = SwitchAtEdges(zel::Vector2(c.x, c.y), c.latch, c.panning, c.screen, links);
    EXPECT_EQ(result.latch, c.latchAfter);
    EXPECT_EQ(result.show, c.show);
  }
}

// Holding at the edge switches once; back to the centre and out again switches once more.
TEST(PanControl, EdgeSwitchOverFrames) {
  std::vector<ScreenLinks> links(2);
  links[0].xPlus = 1;
  links[1].xPlus = 0; // a loop, so the second trip can switch again
  bool latch = false;
  int screen = 0;
  std::vector<int> shown;
  const float path[] = {0.95f, 0.95f, 0.97f, 0.0f, 0.95f, 0.95f};
  for (float x : path) {
    const EdgeSwitch step = SwitchAtEdges(zel::Vector2(x, 0), latch, true, screen, links);
    latch = step.latch;
    if (step.show) {
      screen = *step.show;
      shown.push_back(screen);
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 0}));
}

TEST(ViewControl, CameraSizes) {
  // 16:9 shows 68.3 tiles; 1000 x 500 shows 68.3 x 2 x 0.5625 = 76.8375.
  EXPECT_NEAR(ViewWidthTiles(zel::Vector2(1920, 1080)), 68.3f, 1e-4f);
  EXPECT_NEAR(ViewWidthTiles(zel::Vector2(1000, 500)), 76.8375f, 1e-4f);
  EXPECT_FLOAT_EQ(ViewWidthTiles(zel::Vector2(0, 0)), 68.3f);
  const zel::Vector2 plain = ViewportTarget(zel::Vector2(1000, 500), false);
  EXPECT_FLOAT_EQ(plain.x, 1000);
  EXPECT_FLOAT_EQ(plain.y, 500);
  const zel::Vector2 filtered = ViewportTarget(zel::Vector2(1000, 500), true);
  EXPECT_FLOAT_EQ(filtered.x, 1500);
  EXPECT_FLOAT_EQ(filtered.y, 750);
  // A minimised window has no size: nothing to follow.
  const zel::Vector2 minimised = ViewportTarget(zel::Vector2(0, 0), true);
  EXPECT_FLOAT_EQ(minimised.x, 0);
  EXPECT_FLOAT_EQ(minimised.y, 0);
}

TEST(ViewControl, PointerTileAndTileUnder) {
  // Camera at the centre of screen 0 (34.5, -19.5), 68.3 x 38.4 tiles in view.
  const zel::Vector2 view(68.3f, 38.4f);
  const zel::Vector2 camera(34.5f, -19.5f);
  const zel::Vector2 centre = PointerTile(zel::Vector2(0, 0), camera, view);
  EXPECT_FLOAT_EQ(centre.x, 34.5f);
  EXPECT_FLOAT_EQ(centre.y, 19.5f);
  const zel::Vector2 topRight = PointerTile(zel::Vector2(1, 1), camera, view);
  EXPECT_FLOAT_EQ(topRight.x, 34.5f + 34.15f);
  EXPECT_FLOAT_EQ(topRight.y, 19.5f - 19.2f);

  struct Case {
    float x, y;
    int tx, ty;
  };
  const Case cases[] = {
      {3.4f, 5.6f, 3, 6},    // nearest tile centre
      {-0.4f, -0.4f, 0, 0},  // truncation toward zero: still tile 0
      {-3, -8, 0, 0},        // outside: the border tile
      {500, 500, 9, 7},      // beyond the far corner of a 10 x 8 room
  };
  for (const Case& c : cases) {
    const zel::Vector2Int tile = TileUnder(zel::Vector2(c.x, c.y), 10, 8);
    EXPECT_EQ(tile.x, c.tx) << c.x;
    EXPECT_EQ(tile.y, c.ty) << c.y;
  }
}

TEST(UiScale, ScrollStepsAndClamp) {
  struct Case {
    float scale;
    double scroll;
    float expected;
  };
  const Case cases[] = {
      {1, 1, 1.05f},     // one step up
      {1, -1, 0.95f},    // one step down
      {2.9f, 1, 3},      // 3.045 clamped
      {0.41f, -1, 0.4f}, // 0.3895 clamped
      {1, 0, 1},         // no scroll
      {1, 4, 1.2f},      // several steps in one frame
  };
  for (const Case& c : cases) EXPECT_NEAR(ScrolledUiScale(c.scale, c.scroll), c.expected, 1e-6f) << c.scale;
  // The engine's scale: the factor at a window 1200 pixels high.
  EXPECT_FLOAT_EQ(AppliedUiScale(1, 1080), 0.9f);
  EXPECT_FLOAT_EQ(AppliedUiScale(2, 600), 1);
  EXPECT_FLOAT_EQ(AppliedUiScale(1, 0), 0);
}

} // namespace
} // namespace rain
