// Water columns and the block the room shader reads, against a recording GPU
// backend: the spring step, impulses, the window of shown columns (also one
// that starts left of the first column or reaches past the last) and the
// surface tests.
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "tests/scene/RecordingGpu.h"
#include "tests/support/LogCapture.h"
#include "viewer/Water.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using rain::Water;

class WaterTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    zel::SetGpuBufferBackend(&gpu);
    zel::SetDescriptorBackend(&gpu);
  }
  void TearDown() override {
    zel::FlushPendingBufferOps();
    zel::SetGpuBufferBackend(nullptr);
    zel::SetDescriptorBackend(nullptr);
  }
  // The block as last written to the GPU.
  Water::Block Uploaded() {
    zel::FlushPendingBufferOps();
    Water::Block block;
    EXPECT_FALSE(gpu.writes.empty());
    if (gpu.writes.empty()) return block;
    EXPECT_EQ(gpu.writes.back().bytes.size(), Water::blockBytes);
    std::memcpy(&block, gpu.writes.back().bytes.data(), sizeof(block));
    return block;
  }
  zel::test::RecordingGpu gpu;
};

TEST_F(WaterTest, ConstructionUploadsAZeroBlockOfTheShadersSize) {
  Water water;
  ASSERT_EQ(gpu.created.size(), 1u);
  EXPECT_EQ(gpu.created[0], 2260u);
  zel::FlushPendingBufferOps();
  ASSERT_EQ(gpu.writes.size(), 1u);
  EXPECT_EQ(gpu.writes[0].bytes, std::vector<uint8_t>(2260, 0));
  EXPECT_EQ(offsetof(Water::Block, entries), 16u);
  EXPECT_EQ(offsetof(Water::Block, tail), 2256u);
}

TEST_F(WaterTest, ParamsReachTheBlock) {
  Water water;
  water.SetParams(0.5f, 0.25f, 2.0f, true, 7);
  const Water::Block block = Uploaded();
  EXPECT_EQ(block.level, 0.5f);
  EXPECT_EQ(block.flag, 1.0f);
  EXPECT_EQ(block.wave, 2.0f);
  EXPECT_EQ(block.extra, 0.25f);
  EXPECT_EQ(water.GetColumnOffset(), 7);
  water.SetParams(-900, 0, 0, false, 0);
  EXPECT_EQ(Uploaded().flag, 0.0f);
}

TEST_F(WaterTest, OneSpringStep) {
  Water water;
  water.SetColumnCount(1);
  water.GetColumns()[0] = {1, 0};
  water.Simulate();
  EXPECT_FLOAT_EQ(water.GetColumns()[0].velocity, -0.1104f);
  EXPECT_FLOAT_EQ(water.GetColumns()[0].height, 0.88f);

  // An impulse on the middle of three columns at rest: the outer ones get nothing in that step.
  water.SetColumnCount(3);
  water.AddImpulse(1, 1);
  water.Simulate();
  EXPECT_FLOAT_EQ(water.GetColumns()[1].height, 1);
  EXPECT_FLOAT_EQ(water.GetColumns()[1].velocity, 0.92f);
  EXPECT_EQ(water.GetColumns()[0].velocity, 0);
  EXPECT_EQ(water.GetColumns()[2].velocity, 0);
  // The next step: the raised middle pulls itself down and lifts its neighbours.
  water.Simulate();
  EXPECT_FLOAT_EQ(water.GetColumns()[1].velocity, (0.92f - 0.12f) * 0.92f);
  EXPECT_FLOAT_EQ(water.GetColumns()[0].velocity, 0.036f);
  EXPECT_GT(water.GetColumns()[2].velocity, 0);
}

TEST_F(WaterTest, ImpulsesOutsideTheColumnsAndUnsizedWaterAreIgnored) {
  Water water;
  water.AddImpulse(0, 1); // no columns yet
  water.Update();
  EXPECT_FALSE(water.sized);
  water.SetColumnCount(4);
  for (int index : {-1, 4, 1000}) water.AddImpulse(index, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(water.GetColumns()[i].velocity, 0) << i;
  water.SetColumnCount(0);
  EXPECT_TRUE(water.sized);
  EXPECT_EQ(water.GetColumnCount(), 0);
  water.AddImpulse(0, 1);
}

TEST_F(WaterTest, TheShownWindowOfColumnsReachesTheBlock) {
  struct Case {
    int columns;
    int offset;
  };
  // A screen offset of 280 with 610 columns; the first screen; a screen left of
  // the first camera, whose columns before the first read height 0.
  for (const Case c : {Case{610, 280}, Case{330, 0}, Case{330, -10}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << " columns from " << c.offset);
    zel::test::LogCapture log;
    Water water;
    water.SetColumnCount(c.columns);
    for (int i = 0; i < c.columns; ++i) water.GetColumns()[i].height = float(i + 1);
    water.SetParams(0.25f, 0, 0, false, c.offset);
    water.Update();
    const Water::Block block = Uploaded();
    for (int k = 0; k < Water::shownColumns; ++k) {
      const int i = c.offset + k;
      const float expected = i < 0 ? 0.0f : 0.01f * water.GetColumns()[i].height;
      ASSERT_FLOAT_EQ(block.entries[k].height, expected) << k;
      ASSERT_EQ(block.entries[k].unused[0], 0) << k;
    }
    EXPECT_FALSE(log.Contains("index out of bounds in waterlevel buffer."));
  }
}

// A room with screens left of its first camera: columns from index -144 on, so
// the leftmost screen's window (offset -144) and the pointer's columns there
// (negative indices) are real columns; an index before the first is ignored.
TEST_F(WaterTest, ColumnsLeftOfTheFirstCameraRipple) {
  zel::test::LogCapture log;
  Water water;
  water.SetColumnCount(330 + 144, -144);
  EXPECT_EQ(water.GetFirstColumn(), -144);
  water.SetParams(0.25f, 0, 0, false, -144);
  water.AddImpulse(-140, 1);
  water.AddImpulse(-145, 1); // before the first column
  water.Update();
  EXPECT_FLOAT_EQ(water.GetColumns()[4].height, 1);
  for (int i = 0; i < water.GetColumnCount(); ++i) {
    if (i != 4) {
      ASSERT_EQ(water.GetColumns()[i].velocity, 0) << i;
    }
  }
  const Water::Block block = Uploaded();
  EXPECT_FLOAT_EQ(block.entries[4].height, 0.01f);
  EXPECT_TRUE(water.IsNearSurface(zel::Vector2(0.5f, 0.25f), 0.06f, 0.01f));
  // The first camera's own screen still ends inside the columns.
  water.SetParams(0.25f, 0, 0, false, 330 - 140);
  water.Update();
  EXPECT_FALSE(log.Contains("index out of bounds in waterlevel buffer.")) << log.Text();
}

TEST_F(WaterTest, AWindowPastTheLastColumnIsReportedAndKeepsTheEntries) {
  zel::test::LogCapture log;
  Water water;
  water.SetColumnCount(330);
  water.SetParams(0.25f, 0, 0, false, 0);
  water.GetColumns()[5].height = 2;
  water.Update();
  water.SetParams(0.25f, 0, 0, false, 200);
  water.Update();
  EXPECT_TRUE(log.Contains("index out of bounds in waterlevel buffer.")) << log.Text();
  const Water::Block block = Uploaded();
  EXPECT_FLOAT_EQ(block.entries[5].height, 0.01f * (2 - 0.24f)); // the entries of the last good step
}

TEST_F(WaterTest, SurfaceTests) {
  Water water;
  water.SetColumnCount(330);
  water.SetParams(0.5f, 0, 0, false, 0);
  EXPECT_TRUE(water.IsBelowSurface({0.3f, 0.4f}));
  EXPECT_TRUE(water.IsBelowSurface({0.3f, 0.5f}));
  EXPECT_FALSE(water.IsBelowSurface({0.3f, 0.6f}));
  EXPECT_TRUE(water.IsNearSurface({0.3f, 0.45f}, 0.06f, 0));
  EXPECT_FALSE(water.IsNearSurface({0.3f, 0.43f}, 0.06f, 0));
  EXPECT_FALSE(water.IsNearSurface({0.3f, 0.5f}, 0.06f, 0)); // on the surface is not under it
  water.SetParams(0.5f, 0, 0, false, -100);
  EXPECT_FALSE(water.IsNearSurface({0.3f, 0.45f}, 0.06f, 0)); // no column under a point left of the first
}

} // namespace
