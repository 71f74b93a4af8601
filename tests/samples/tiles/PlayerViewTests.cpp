// The player's view grid and the light grids it raises: open floor, walls in
// the way, the spread to neighbours, the grid's edges and chunk borders.
#include "samples/tiles/PlayerView.h"
#include "tests/samples/tiles/TileWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using jex::Chunk;
using zel::Vector2Int;

class ViewTest : public jex::test::TileWorldTest {
protected:
  float At(int x, int y) const { return jex::ViewGridValue(grid, centre, r, {x, y}); }
  static float Corner(const Chunk* c, int i, int j) { return c->lightData[size_t(j * 65 + i)]; }
  void See(Vector2Int from) {
    centre = from;
    jex::UpdateViewGrid(centre, r, grid);
  }
  std::vector<float> grid;
  Vector2Int centre;
  int r = 10;
};

TEST_F(ViewTest, OpenFloorFadesWithDistance) {
  AddChunk(0, 0);
  See({20, 20});
  ASSERT_EQ(grid.size(), 441u);
  EXPECT_EQ(grid[220], 1.0f) << "entry 220 is the own tile";
  EXPECT_EQ(At(20, 20), 1.0f);
  EXPECT_NEAR(At(23, 20), 0.7f, 1e-5f);
  EXPECT_NEAR(At(20, 17), 0.7f, 1e-5f);
  // Ten tiles away the own ray keeps nothing; the last row gets half of its neighbour's 0.1.
  EXPECT_NEAR(At(30, 20), 0.05f, 1e-5f);
  EXPECT_NEAR(At(20, 10), 0.05f, 1e-5f);
  EXPECT_EQ(At(30, 30), 0.0f);
  EXPECT_EQ(At(31, 20), -1.0f) << "outside the grid";
}

TEST_F(ViewTest, WallsBlockSightAndBorrowFromTheirNeighbours) {
  AddChunk(0, 0, {{21, 20}, {20, 23}});
  See({20, 20});
  EXPECT_NEAR(At(21, 20), 0.5f, 1e-5f) << "the wall next to the player: half of the player's own tile";
  // Straight behind the wall at (20, 23) the own ray keeps nothing; the ray
  // to the neighbour (21, 24) passes beside the wall and lends half.
  EXPECT_NEAR(At(20, 24), 0.5f * (1 - 0.1f * std::sqrt(17.0f)), 1e-5f);
  EXPECT_EQ(At(20, 23), 0.5f * At(20, 22)) << "the wall itself: half of the floor in front";
}

TEST_F(ViewTest, LightGridGetsTheSeenValueAtEveryCornerOfATile) {
  Chunk* c = AddChunk(0, 0);
  c->lightData[size_t(40 * 65 + 40)] = 2; // never lowered
  See({20, 20});
  for (auto [i, j] : {std::pair{20, 20}, {21, 20}, {20, 21}, {21, 21}})
    EXPECT_EQ(Corner(c, i, j), 1.0f) << i << ", " << j;
  EXPECT_NEAR(Corner(c, 24, 20), 0.7f, 1e-5f) << "shared by tiles (23, 20) and (24, 20)";
  EXPECT_EQ(Corner(c, 40, 40), 2.0f);
  EXPECT_EQ(Corner(c, 0, 0), 0.0f);
}

TEST_F(ViewTest, SightCrossesChunkBorders) {
  Chunk* home = AddChunk(0, 0);
  Chunk* east = AddChunk(1, 0, {{1, 20}});
  See({62, 20});
  EXPECT_NEAR(At(64, 20), 0.8f, 1e-5f);
  EXPECT_NEAR(Corner(east, 0, 20), 0.8f, 1e-5f);
  // Each chunk's corners take the values of its own tiles only.
  EXPECT_NEAR(Corner(home, 64, 20), 0.9f, 1e-5f) << "from tile (63, 20)";
  EXPECT_NEAR(At(65, 20), 0.4f, 1e-5f) << "the wall at world (65, 20) takes half of (64, 20)";
}

TEST_F(ViewTest, TilesOutsideEveryChunkCastAgainstNothing) {
  AddChunk(0, 0);
  See({2, 2});
  EXPECT_NEAR(At(-3, 2), 0.5f, 1e-5f);
}

} // namespace
