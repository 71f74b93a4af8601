// Entities without a sprite: the eased hop from tile to tile, a move cut
// short by the next, the idle clock, walls that stop a move, the easing and
// angle wrapping, and the camera-relative steps and sprite flips.
#include "Engine/core/Time.h"
#include "Engine/debug/Debug.h"
#include "samples/tiles/Entity.h"
#include "samples/tiles/TileScene.h"
#include "tests/samples/tiles/TileWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using jex::Chunk;
using jex::Entity;
using zel::Vector2;
using zel::Vector2Int;

class EntityTest : public jex::test::TileWorldTest {
protected:
  void SetUp() override {
    TileWorldTest::SetUp();
    jex::cameraEuler = zel::Vector3(0, 0, 0);
    jex::cameraBackward = zel::Vector3(0, 0, 0);
  }
  void TearDown() override {
    jex::DeleteEntities();
    zel::Debug::ClearTrackedValues(); // a move tracks the facing angle as an owned copy ("rot")
    zel::deltaTime = 0;
    TileWorldTest::TearDown();
  }
  static void Step(Entity& e, double dt) {
    zel::deltaTime = dt;
    e.Update();
  }
};

TEST_F(EntityTest, AMoveEasesToTheNextTileInASixthOfASecond) {
  auto* e = new Entity();
  e->SetTilePosition(5, 5);
  e->MoveTo(6, 5);
  EXPECT_EQ(e->tile, Vector2Int(6, 5));
  EXPECT_EQ(e->facing.x, 1.0f) << "heading 180: moving to +x faces right";
  Step(*e, 1.0 / 12);
  EXPECT_FLOAT_EQ(e->motion.progress, 0.5f);
  EXPECT_NEAR(e->motion.position.x, 5.5f, 1e-5f);
  EXPECT_EQ(e->motion.position.y, 5.0f);
  Step(*e, 1.0 / 12);
  EXPECT_EQ(e->motion.progress, 1.0f);
  EXPECT_EQ(e->motion.position, Vector2(6, 5));
}

TEST_F(EntityTest, ASecondMoveStartsFromTheEasedPosition) {
  auto* e = new Entity();
  e->SetTilePosition(5, 5);
  e->facing = {-1, 1};
  e->MoveTo(6, 5);
  Step(*e, 1.0 / 12);
  const Vector2 halfway = e->motion.position;
  e->MoveTo(7, 5);
  EXPECT_EQ(e->motion.progress, 0.0f);
  EXPECT_EQ(e->motion.from, halfway);
  EXPECT_EQ(e->motion.fromFacing, Vector2(-1, 1)) << "kept from the first move";
  // The own tile starts no move.
  Step(*e, 1.0);
  e->MoveTo(7, 5);
  EXPECT_EQ(e->motion.progress, 1.0f);
}

TEST_F(EntityTest, IdleClockRunsOnlyAtRest) {
  auto* e = new Entity();
  e->SetTilePosition(0, 0);
  for (int i = 0; i < 5; ++i)
    Step(*e, 0.25);
  EXPECT_NEAR(e->motion.idleTimer, 1.0f, 1e-5f) << "1.25 s at rest: the squashed half";
  for (int i = 0; i < 5; ++i)
    Step(*e, 0.25);
  EXPECT_NEAR(e->motion.idleTimer, 0.0f, 1e-5f) << "after 2.5 s back to full height";
  Step(*e, 0.25);
  e->MoveTo(1, 0);
  Step(*e, 0.05);
  EXPECT_EQ(e->motion.idleTimer, 0.0f) << "held at 0 while moving";
}

TEST_F(EntityTest, WallsAndUnloadedTilesStopMoves) {
  AddChunk(0, 0, {{4, 3}});
  Entity e;
  EXPECT_TRUE(e.CanMoveTo(3, 3));
  EXPECT_FALSE(e.CanMoveTo(4, 3));
  EXPECT_FALSE(e.CanMoveTo(-1, 3)) << "outside every chunk";
}

TEST_F(EntityTest, TheSampleRoomOpensOnlyAtItsEastDoor) {
  Chunk* room = AddChunk(0, 0);
  for (const auto& [x, y] : jex::roomWalls)
    room->SetTile(uint32_t(x), y, jex::tileWall);
  room->MarkChanged();
  EXPECT_EQ(room->colliders.size(), 23u) << "22 walls and the ground";
  Entity e;
  std::vector<Vector2Int> openBorder;
  for (int y = 30; y <= 36; ++y)
    for (int x = 30; x <= 36; ++x)
      if ((x == 30 || x == 36 || y == 30 || y == 36) && e.CanMoveTo(x, y)) openBorder.push_back({x, y});
  EXPECT_EQ(openBorder, (std::vector<Vector2Int>{{36, 33}, {36, 34}}));
  EXPECT_TRUE(e.CanMoveTo(jex::playerStart.x, jex::playerStart.y));
}

TEST_F(EntityTest, EntitiesListThemselvesUntilDeleted) {
  new Entity();
  new Entity();
  EXPECT_EQ(jex::entities.size(), 2u);
  jex::DeleteEntities();
  EXPECT_TRUE(jex::entities.empty());
}

TEST(TileEasing, SineEaseRunsHalfASineWave) {
  const Vector2 a(0, 0), b(2, 4);
  EXPECT_EQ(jex::SineEase(a, b, 0, true), a);
  EXPECT_EQ(jex::SineEase(a, b, 1, true), b);
  EXPECT_NEAR(jex::SineEase(a, b, 0.5f, true).y, 2.0f, 1e-5f);
  EXPECT_NEAR(jex::SineEase(a, b, 0.25f, true).y, 4 * (1 - std::sqrt(0.5f)) / 2, 1e-5f);
  EXPECT_EQ(jex::SineEase(a, b, -1, true), a);
  EXPECT_EQ(jex::SineEase(a, b, 2, true), b);
  EXPECT_NEAR(jex::SineEase(a, b, 2, false).y, 0.0f, 1e-5f) << "unclamped, t = 2 is back at a";
}

TEST(TileEasing, WrapEulerBringsAnglesIntoHalfTurns) {
  const std::pair<float, float> cases[] = {{190, -170}, {-190, 170}, {45, 45}, {-80, -80}, {270, -90}, {-359, 1}};
  for (const auto& [in, out] : cases) {
    zel::Vector3 v(in, in, in);
    jex::WrapEuler(v);
    EXPECT_EQ(v, zel::Vector3(out, out, out)) << in;
  }
}

TEST(TileKeys, StepsFollowTheCameraHeading) {
  struct Case {
    float yaw;
    int w, s, a, d;
    Vector2Int step;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0, {0, -1}},    {0, 0, 0, 0, 1, {1, 0}},    {-180, 1, 0, 0, 0, {0, 1}},
      {-180, 0, 0, 0, 1, {-1, 0}}, {0, 1, 1, 0, 0, {0, 0}},    {90, 1, 0, 0, 0, {-1, 0}},
      {-90, 1, 0, 0, 0, {1, 0}},   {-90, 0, 0, 1, 0, {0, -1}}, {0, 0, 0, 1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " keys " << c.w << c.s << c.a << c.d);
    EXPECT_EQ(jex::StepForKeys(180 + c.yaw, c.w, c.s, c.a, c.d), c.step);
  }
}

TEST(TileKeys, SpriteFlipsWithTheMoveSeenFromTheCamera) {
  struct Case {
    float a;
    Vector2Int to;
    float flip;
  };
  const Vector2Int from(5, 5);
  const Case cases[] = {{0, {6, 5}, -1},   {0, {4, 5}, 1},   {0, {5, 6}, 0.5f}, {90, {5, 6}, 1},
                        {90, {5, 4}, -1},  {180, {6, 5}, 1}, {180, {4, 5}, -1}, {270, {5, 6}, -1},
                        {270, {5, 4}, 1}, {270, {6, 5}, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " to " << c.to.x << ", " << c.to.y);
    EXPECT_EQ(jex::FlipForMove(c.a, from, c.to, 0.5f), c.flip);
  }
}

} // namespace
