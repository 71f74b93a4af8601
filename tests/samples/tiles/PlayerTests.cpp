// The player's pure steps on fixture chunks: which tile a pointer ray names
// (floors, and walls hit on any side), which hit the pointer takes, clicks on
// the selection, where the marks go, the camera's swing, drag and zoom, and
// the vision debug view's labels and console command.
#include "Engine/core/Registries.h"
#include "samples/tiles/Player.h"
#include "samples/tiles/PlayerView.h"
#include "samples/tiles/PlayerVision.h"
#include "tests/samples/tiles/TileWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using jex::Chunk;
using jex::MarkShape;
using zel::RaycastHit;
using zel::Vector2Int;
using zel::Vector3;

// Pointer rays are never exactly along an axis; the casts here lean a little
// too, since a direction with zero components leaves the hit face's normal
// to chance.
class PickTest : public jex::test::TileWorldTest {
protected:
  // The tile the first hit of a ray names.
  Vector2Int Pick(const Vector3& origin, const Vector3& direction) {
    std::vector<RaycastHit> hits;
    EXPECT_TRUE(zel::Raycast(origin, direction.Normalized(), jex::chunks.front()->colliderRefs, hits, true));
    return hits.empty() ? jex::noTile : jex::TileOfHit(hits.front());
  }
};

TEST_F(PickTest, RaysNameTheFloorOrTheWallTheyHit) {
  AddChunk(0, 0, {{30, 33}});
  EXPECT_EQ(Pick({33.2f, 5, 31.7f}, {0.01f, -1, 0.012f}), Vector2Int(33, 32)) << "the floor";
  EXPECT_EQ(Pick({25, 0.5f, 33.1f}, {1, -0.01f, 0.005f}), Vector2Int(30, 33)) << "the wall's west side";
  EXPECT_EQ(Pick({33, 0.5f, 32.9f}, {-1, -0.01f, 0.004f}), Vector2Int(30, 33)) << "the wall's east side";
  EXPECT_EQ(Pick({30.2f, 0.5f, 40}, {0.003f, -0.01f, -1}), Vector2Int(30, 33)) << "the wall's south side";
  EXPECT_EQ(Pick({29.8f, 0.5f, 20}, {0.004f, -0.01f, 1}), Vector2Int(30, 33)) << "the wall's north side";
  EXPECT_EQ(Pick({30.3f, 4, 33.2f}, {0.01f, -1, 0.01f}), Vector2Int(30, 33)) << "the wall's top";
  Chunk* west = AddChunk(-1, -1, {{63, 63}});
  std::swap(jex::chunks.front(), jex::chunks.back());
  EXPECT_EQ(jex::chunks.front(), west);
  EXPECT_EQ(Pick({-5, 0.5f, -1.1f}, {1, -0.01f, 0.005f}), Vector2Int(-1, -1)) << "west side below zero";
  EXPECT_EQ(Pick({-1.2f, 4, -0.8f}, {0.01f, -1, 0.01f}), Vector2Int(-1, -1)) << "top below zero";
}

TEST(TilePointer, TheHitBeyondTheSpriteIsTaken) {
  auto hits = [](std::initializer_list<float> distances) {
    std::vector<RaycastHit> list;
    for (float d : distances)
      list.push_back({0, d, {}, {}});
    return list;
  };
  EXPECT_EQ(jex::PickHit(hits({4}), 10), 0u);
  EXPECT_EQ(jex::PickHit(hits({1, 2, 5}), 3), 2u);
  EXPECT_EQ(jex::PickHit(hits({1, 2}), 3), 1u) << "all in front: the last";
  EXPECT_EQ(jex::PickHit(hits({4, 6}), 3), 0u);
}

TEST(TilePointer, ClicksSelectMoveAndDrop) {
  struct Case {
    bool had, valid;
    Vector2Int hover;
    bool has;
    Vector2Int selected;
  };
  const Vector2Int before(3, 3);
  const Case cases[] = {
      {false, true, {5, 5}, true, {5, 5}},        // select
      {false, false, {5, 5}, false, before},      // nothing under the pointer
      {true, true, {5, 5}, true, {5, 5}},         // move
      {true, true, before, false, jex::noTile},   // the selected tile again
      {true, false, {9, 9}, false, jex::noTile},  // outside the view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.had << c.valid << " " << c.hover.x);
    bool has = c.had;
    Vector2Int selected = before;
    jex::ClickSelection(c.valid, c.hover, has, selected);
    EXPECT_EQ(has, c.has);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST(TilePointer, MarksStandOnFloorsAndWallTops) {
  const Vector2Int hover(4, 5), selected(7, 8);
  jex::MarkPlacement p = jex::PlaceMarks(true, hover, true, false, jex::noTile, false);
  EXPECT_EQ(p.hoverPosition, Vector3(4, -0.5f, 5));
  EXPECT_EQ(p.hoverShape, MarkShape::Floor);
  EXPECT_FALSE(p.moveSelection);
  EXPECT_EQ(p.selectShape, MarkShape::None);
  EXPECT_EQ(p.fadeShape, MarkShape::None);

  p = jex::PlaceMarks(true, hover, false, true, selected, true);
  EXPECT_EQ(p.hoverPosition, Vector3(4, 0.5f, 5));
  EXPECT_EQ(p.hoverShape, MarkShape::Wall);
  EXPECT_EQ(p.selectPosition, Vector3(7, -0.5f, 8));
  EXPECT_EQ(p.selectShape, MarkShape::Floor);
  EXPECT_EQ(p.fadePosition, Vector3(7, 0.5f, 8));
  EXPECT_EQ(p.fadeShape, MarkShape::Fade);

  p = jex::PlaceMarks(true, selected, true, true, selected, false);
  EXPECT_EQ(p.hoverPosition.x, jex::farAway) << "the hover hides on the selected tile";
  EXPECT_EQ(p.hoverShape, MarkShape::None);
  EXPECT_EQ(p.selectPosition, Vector3(7, 0.5f, 8));
  EXPECT_EQ(p.selectShape, MarkShape::Wall);
  EXPECT_EQ(p.fadeShape, MarkShape::None);

  p = jex::PlaceMarks(false, jex::noTile, false, false, jex::noTile, false);
  EXPECT_EQ(p.hoverShape, MarkShape::None);
}

TEST(TileCamera, SwingReachesTopDownAndStops) {
  zel::Vector3 euler(-20, 30, 0);
  int steps = 0;
  while (jex::ResetStep(euler, 0.05) && steps < 100)
    ++steps;
  EXPECT_EQ(euler, zel::Vector3(-90, 0, 0));
  EXPECT_LT(steps, 10);
  zel::Vector3 fromLeft(-30, -100, 0);
  jex::ResetStep(fromLeft, 0.05);
  EXPECT_FLOAT_EQ(fromLeft.y, -55);
  EXPECT_FLOAT_EQ(fromLeft.x, -48);
}

TEST(TileCamera, DragKeepsThePitchBetweenMinus80AndMinus8) {
  zel::Vector3 euler(-20, 0, 0);
  jex::DragStep(euler, {10, 200}, 0.5f);
  EXPECT_EQ(euler.x, -8.0f);
  EXPECT_EQ(euler.y, -5.0f);
  jex::DragStep(euler, {0, -400}, 0.5f);
  EXPECT_EQ(euler.x, -80.0f);
  jex::DragStep(euler, {-400, 0}, 0.5f);
  EXPECT_EQ(euler.y, -165.0f) << "195 wrapped";
}

TEST(TileCamera, ZoomStaysBetweenOneAndTwentyUnits) {
  EXPECT_FLOAT_EQ(jex::ZoomedDistance(3, 1), 2.5f);
  EXPECT_FLOAT_EQ(jex::ZoomedDistance(1.2f, 2), 1);
  EXPECT_FLOAT_EQ(jex::ZoomedDistance(19, -4), 20);
  EXPECT_FLOAT_EQ(jex::ZoomedDistance(3, 0), 3);
}

class VisionTest : public jex::test::TileWorldTest {};

TEST_F(VisionTest, LabelsPrintTheGridOverItsTiles) {
  AddChunk(0, 0);
  std::vector<float> grid;
  jex::UpdateViewGrid({20, 20}, 2, grid);
  const std::vector<jex::VisionLabel> labels = jex::VisionLabels({20, 20}, 2, grid);
  ASSERT_EQ(labels.size(), 25u);
  EXPECT_EQ(labels[12].text, "1.000000");
  EXPECT_EQ(labels[12].position, Vector3(20, 0, 20));
  EXPECT_EQ(labels[12].color, zel::Vector4(0.5f, 1, 0.1f, 0.8f));
  EXPECT_EQ(labels[1].position, Vector3(18, 0, 19)) << "rows follow x, columns y";
  grid[0] = 0;
  EXPECT_EQ(jex::VisionLabels({20, 20}, 2, grid)[0].color, zel::Vector4(1, 0, 0.1f, 0.8f)) << "unseen";
}

TEST(TileVisionCommand, SwitchesOneDebugViewOnAndOff) {
  zel::test::BecomeMainThread();
  auto count = [] {
    return std::count_if(zel::frameloopFunctions.begin(), zel::frameloopFunctions.end(),
                         [](const zel::frameloopFunction& f) { return f.name == "jex::ShowPlayerVisibility"; });
  };
  std::vector<std::string> on = {"on"}, off = {"off"}, none;
  jex::ShowPlrVisionCommand(on);
  jex::ShowPlrVisionCommand(on);
  EXPECT_EQ(count(), 1);
  {
    zel::test::LogCapture log;
    jex::ShowPlrVisionCommand(none);
    EXPECT_TRUE(log.Contains("Not enough arguments, 1 expected.")) << log.Text();
  }
  EXPECT_EQ(count(), 1);
  jex::ShowPlrVisionCommand(off);
  EXPECT_EQ(count(), 0);
}

} // namespace
