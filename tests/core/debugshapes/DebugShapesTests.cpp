// The debug shapes of the lower folders: the forwarders with and without
// installed functions, the bounds helpers' colour handling, and the octree's
// leaf cubes drawn through them.
#include "Engine/core/DebugShapes.h"
#include "Engine/core/Octree.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

struct Recorded {
  Vector3 position, scale;
  Vector4 color;
};

// Records every cube and sphere with the colour current at the call.
struct Recorder {
  static inline Vector4 color{1, 1, 1, 1};
  static inline std::vector<Recorded> cubes;
  static inline std::vector<Recorded> spheres;

  Recorder() {
    color = Vector4{1, 1, 1, 1};
    cubes.clear();
    spheres.clear();
    Debug::ShapeFunctions f;
    f.getColor = [] { return color; };
    f.setColor = [](const Vector4& c) { color = c; };
    f.drawCube = [](const Vector3& p, const Vector3& s, const Vector3&) { cubes.push_back({p, s, color}); };
    f.drawSphere = [](const Vector3& p, float r) { spheres.push_back({p, Vector3(r, r, r), color}); };
    Debug::InstallShapeFunctions(f);
  }
  ~Recorder() { Debug::InstallShapeFunctions({}); }
};

TEST(DebugShapes, WithoutInstalledFunctionsNothingIsDrawnAndTheColourIsWhite) {
  Debug::InstallShapeFunctions({});
  Debug::SetShapeColor(Vector4(1, 0, 0, 1));
  Debug::ShapeCube(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));
  Debug::ShapeBoundsBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
  EXPECT_EQ(Debug::ShapeColor(), Vector4(1, 1, 1, 1));
}

TEST(DebugShapes, BoundsAreMagentaAndLeaveTheColourAsItWas) {
  Recorder recorder;
  Debug::SetShapeColor(Vector4(0.5f, 0.5f, 0.5f, 1));
  Debug::ShapeBoundsBox(Vector3(1, 2, 3), Vector3(2, 4, 6));
  Debug::ShapeBoundsSphere(Vector3(1, 2, 3), Vector3(2, 4, 6), 3.5f);
  ASSERT_EQ(Recorder::cubes.size(), 1u);
  EXPECT_EQ(Recorder::cubes[0].position, Vector3(1, 2, 3));
  EXPECT_EQ(Recorder::cubes[0].scale, Vector3(2, 4, 6));
  EXPECT_EQ(Recorder::cubes[0].color, Vector4(1, 0, 1, 1));
  ASSERT_EQ(Recorder::spheres.size(), 1u);
  EXPECT_EQ(Recorder::spheres[0].scale.x, 3.5f);
  EXPECT_EQ(Recorder::spheres[0].color, Vector4(1, 0, 1, 1));
  EXPECT_EQ(Debug::ShapeColor(), Vector4(0.5f, 0.5f, 0.5f, 1));
}

TEST(DebugShapes, ZeroSizeBoundsDrawNothingAndKeepTheColour) {
  Recorder recorder;
  Debug::SetShapeColor(Vector4(0, 1, 0, 1));
  Debug::ShapeBoundsBox(Vector3(1, 2, 3), Vector3(0, 0, 0));
  Debug::ShapeBoundsSphere(Vector3(1, 2, 3), Vector3(0, 0, 0), 4);
  EXPECT_TRUE(Recorder::cubes.empty());
  EXPECT_TRUE(Recorder::spheres.empty());
  EXPECT_EQ(Debug::ShapeColor(), Vector4(0, 1, 0, 1));
}

TEST(DebugShapes, AnOctreeDrawsEachLeafCubeColouredByDepth) {
  Recorder recorder;
  Debug::SetShapeColor(Vector4(0.2f, 0.2f, 0.2f, 1));
  octree<int, 8> tree(Vector3(-8, -8, -8), Vector3(8, 8, 8), 10);
  tree.DebugDraw();
  ASSERT_EQ(Recorder::cubes.size(), 1u); // the root alone, at depth 0: green
  EXPECT_EQ(Recorder::cubes[0].position, Vector3(0, 0, 0));
  EXPECT_EQ(Recorder::cubes[0].scale, Vector3(16, 16, 16));
  EXPECT_EQ(Recorder::cubes[0].color, Vector4(0, 1, 0, 1));

  // Nine items split the root: eight leaves of edge 8 at depth 1.
  for (int i = 0; i < 9; ++i) tree.Insert(i, Vector3(static_cast<float>(i % 2) * 4 - 2, -2, -2));
  Recorder::cubes.clear();
  tree.DebugDraw();
  ASSERT_EQ(Recorder::cubes.size(), 8u);
  for (const Recorded& cube : Recorder::cubes) {
    EXPECT_EQ(cube.scale, Vector3(8, 8, 8));
    EXPECT_FLOAT_EQ(cube.color.x, 0.1f);
    EXPECT_FLOAT_EQ(cube.color.y, 0.9f);
  }
  EXPECT_EQ(Recorder::cubes[0].position, Vector3(-4, -4, -4)); // octant 0 first
  EXPECT_EQ(Recorder::cubes[7].position, Vector3(4, 4, 4));
  EXPECT_EQ(Debug::ShapeColor(), Vector4(0.2f, 0.2f, 0.2f, 1));
}

} // namespace
} // namespace zel
