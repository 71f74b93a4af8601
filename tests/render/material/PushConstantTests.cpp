// Push constants by member name: zero at start, colours stored linear and
// read back as sRGB, raw four-float values, bounds of the block, unknown
// names, and a pipeline without push constants.
#include "tests/render/material/MaterialFixture.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

using test::LogCapture;
using test::MaterialTest;

// Every member of a new material reads zero, and the same four bytes of "scale" read as zero
// whether taken as a float or an int.
TEST_F(MaterialTest, NewMaterialReadsZeroFromEveryMember) {
  Pipeline pipeline = test::SpritePipeline();
  Material material(&pipeline);
  EXPECT_EQ(material.GetPushConstantVec4("color"), Vector4(0, 0, 0, 0));
  EXPECT_EQ(material.GetPushConstantFloat("scale"), 0.0f);
  EXPECT_EQ(material.GetPushConstantInt("scale"), 0);
  EXPECT_EQ(material.GetPushConstantVec2("mousePos"), Vector2(0, 0));
}

// SetPushConstantColor stores the sRGB colour as linear. 1 stays 1, while 0.5 becomes ((0.5 +
// 0.055) / 1.055)^2.4 ≈ 0.214. GetPushConstantColor converts back to 0.5, and alpha passes both
// ways unchanged.
TEST_F(MaterialTest, ColoursAreStoredLinearAndReadBackAsSrgb) {
  Pipeline pipeline = test::SpritePipeline();
  Material material(&pipeline);
  material.SetPushConstantColor("color", Vector4(1, 1, 1, 1));
  EXPECT_EQ(material.GetPushConstantVec4("color"), Vector4(1, 1, 1, 1));

  material.SetPushConstantColor("color", Vector4(0.5f, 0.5f, 0.5f, 0.5f));
  const Vector4 stored = material.GetPushConstantVec4("color");
  EXPECT_NEAR(stored.x, 0.214f, 5e-4f);
  EXPECT_NEAR(stored.y, 0.214f, 5e-4f);
  EXPECT_NEAR(stored.z, 0.214f, 5e-4f);
  EXPECT_EQ(stored.w, 0.5f) << "alpha is not converted";
  const Vector4 back = material.GetPushConstantColor("color");
  EXPECT_NEAR(back.x, 0.5f, 1e-5f);
  EXPECT_NEAR(back.z, 0.5f, 1e-5f);
  EXPECT_EQ(back.w, 0.5f);

  // The raw setter stores unchanged; the colour getter converts what it finds.
  material.SetPushConstantVec4("color", Vector4(0.5f, 0.25f, 0, 1));
  EXPECT_EQ(material.GetPushConstantVec4("color"), Vector4(0.5f, 0.25f, 0, 1));
  // A raw 0.5 is taken as linear and converted up to about 0.735 in sRGB.
  EXPECT_GT(material.GetPushConstantColor("color").x, 0.7f);
}

// The 16-byte block has "last" at offset 12. An int or float ends at 16 and fits, but a Vector2
// would end at 20 and is refused, so the float stays 2.5. A Vector4 read would end at 28, so it
// returns zero.
TEST_F(MaterialTest, WritesMustEndInsideTheBlock) {
  LogCapture log;
  Pipeline pipeline = test::MakePipeline({});
  pipeline.pushConstantSize = 16;
  pipeline.pushConstants = {{true, "last", 12, 4}};
  Material material(&pipeline);
  material.SetPushConstant("last", 7);
  EXPECT_EQ(material.GetPushConstantInt("last"), 7);
  material.SetPushConstant("last", 2.5f);
  EXPECT_EQ(material.GetPushConstantFloat("last"), 2.5f);
  material.SetPushConstant("last", Vector2(1, 1));
  EXPECT_TRUE(log.Contains("out of bounds write attempt to push constant 'last'"));
  EXPECT_EQ(material.GetPushConstantFloat("last"), 2.5f) << "nothing written";
  EXPECT_EQ(material.GetPushConstantVec4("last"), Vector4(0, 0, 0, 0)) << "a read past the block gives zero";
}

TEST_F(MaterialTest, UnknownNamesAndPipelinesWithoutPushConstants) {
  LogCapture log;
  Pipeline pipeline = test::SpritePipeline();
  Material material(&pipeline);
  // Names are case-sensitive: "Color" is unknown although "color" exists, so nothing is written.
  material.SetPushConstant("Color", 1.0f);
  EXPECT_TRUE(log.Contains("Tried to set value of push constant 'Color', which doesn't exist."));
  EXPECT_EQ(material.GetPushConstantFloat("fade"), 0.0f);
  EXPECT_TRUE(log.Contains("Tried to retrieve value of push constant 'fade', which doesn't exist."));
  // Still zero because neither failed call touched the real "color" member.
  EXPECT_EQ(material.GetPushConstantVec4("color"), Vector4(0, 0, 0, 0));

  log.Clear();
  // A pipeline without push constants has no data block, so every setter logs that the member
  // doesn't exist.
  Pipeline bare = test::MakePipeline({});
  Material none(&bare);
  EXPECT_EQ(none.GetPushConstantData(), nullptr);
  none.SetPushConstantColor("color", Vector4(1, 1, 1, 1));
  none.SetPushConstant("mousePos", Vector2(1, 2));
  EXPECT_TRUE(log.Contains("Tried to set value of push constant 'color', which doesn't exist."));
  EXPECT_TRUE(log.Contains("Tried to set value of push constant 'mousePos', which doesn't exist."));
}

} // namespace
} // namespace zel
