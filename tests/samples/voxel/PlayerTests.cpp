// The player's look and move maths, the "tp" and "blockinfo" commands through
// the console registry, and the window title's texts.
#include "Engine/debug/CommandConsole.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/Player.h"
#include "samples/voxel/WindowTitle.h"
#include "tests/scene/model/SceneFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace quarnite {
namespace {

::testing::AssertionResult Near(const zel::Vector3& a, const zel::Vector3& b) { return zel::test::Near(a, b, 1e-4f); }

// Cases as read from the table: stick input gives controller mode, while a key or mouse without
// the stick gives keyboard mode. With no input the mode is kept. Stick and mouse together give the
// mode other than the current one (false → true, true → false).
TEST(VoxelPlayerMaths, TheDeviceUsedLastSteers) {
  struct Case {
    const char* name;
    bool mode, controller, key, mouse, next;
  };
  const Case cases[] = {
      {"stick moves while the mouse is still", false, true, false, false, true},
      {"stick and mouse together: the stick wins this frame", false, true, false, true, true},
      {"a key while the controller steers", true, false, true, false, false},
      {"the mouse while the controller steers", true, true, false, true, false},
      {"nothing happens", true, false, false, false, true},
      {"keys alone keep mouse and keyboard", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextControllerMode(c.mode, c.controller, c.key, c.mouse), c.next);
  }
}

// At 0.1° per pixel, (10, 5) adds 1 to yaw and 0.5 to pitch. Then 0.5 + 100 is pinned at 90, and
// 90 − 300 at −90. Yaw and roll are untouched by the pitch clamp.
TEST(VoxelPlayerMaths, MouseTurnsByATenthOfADegreePerPixelAndPinsThePitch) {
  zel::Vector3 look;
  ApplyMouseLook(look, {10, 5});
  EXPECT_FLOAT_EQ(look.x, 1.0f);
  EXPECT_FLOAT_EQ(look.y, 0.5f);
  ApplyMouseLook(look, {0, 1000});
  EXPECT_FLOAT_EQ(look.y, 90.0f);
  ApplyMouseLook(look, {0, -3000});
  EXPECT_FLOAT_EQ(look.y, -90.0f);
  EXPECT_FLOAT_EQ(look.x, 1.0f);
  EXPECT_FLOAT_EQ(look.z, 0.0f);
}

// Yaw grows by stickX × 140 × dt, and pitch by −stickY × 70 × dt. First call: 1 × 140 × 0.5 = 70
// and −1 × 70 × 0.5 = −35. Second call: 70 − 700 = −630, since yaw is not wrapped, while −35 + 700
// = 665 is pinned at 90.
TEST(VoxelPlayerMaths, ControllerTurnsByItsSpeedsTimesDeflectionAndTime) {
  zel::Vector3 look;
  ApplyControllerLook(look, 1.0f, 1.0f, 140, 70, 0.5);
  EXPECT_FLOAT_EQ(look.x, 70.0f);
  EXPECT_FLOAT_EQ(look.y, -35.0f);
  ApplyControllerLook(look, -0.5f, -1.0f, 140, 70, 10);
  EXPECT_FLOAT_EQ(look.x, -630.0f);
  EXPECT_FLOAT_EQ(look.y, 90.0f);
}

// Yaw 0 looks along −z. Mouse yaw 90 turns the forward vector to +x with right at +z, while
// controller yaw 90 turns it to −x.
TEST(VoxelPlayerMaths, RightwardMouseYawTurnsTheViewRight) {
  const zel::Quaternion q = MouseLookRotation({90, 0, 0});
  EXPECT_TRUE(Near(q.GetForward(), {1, 0, 0}));
  EXPECT_TRUE(Near(q.GetRight(), {0, 0, 1}));
  // Pitch turns the view about the camera's own right axis: positive looks up.
  const zel::Quaternion up = MouseLookRotation({0, 45, 0});
  EXPECT_TRUE(Near(up.GetForward(), {0, std::sqrt(0.5f), -std::sqrt(0.5f)}));
  // The controller turns by +yaw: the same stick direction looks left.
  EXPECT_TRUE(Near(ControllerLookRotation({90, 0, 0}).GetForward(), {-1, 0, 0}));
}

// Each pressed direction moves speed × dt = 10 × 0.5 = 5 blocks. Combined directions add per axis
// without normalising, so the diagonal moves 5 on every axis. Opposite keys cancel.
TEST(VoxelPlayerMaths, KeyboardMovesInTheYawPlaneAndVertically) {
  struct Case {
    const char* name;
    MoveKeys keys;
    zel::Vector3 step;
  };
  const Case cases[] = {
      {"forward", {.forward = true}, {5, 0, 0}},
      {"back", {.back = true}, {-5, 0, 0}},
      {"left", {.left = true}, {0, 0, -5}},
      {"right", {.right = true}, {0, 0, 5}},
      {"up", {.up = true}, {0, 5, 0}},
      {"down", {.down = true}, {0, -5, 0}},
      {"forward and back cancel", {.forward = true, .back = true}, {0, 0, 0}},
      {"diagonal", {.forward = true, .right = true, .up = true}, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Facing +x (yaw 90), 10 blocks per second for half a second.
    EXPECT_TRUE(Near(KeyboardMotion(90, c.keys, 10, 0.5), c.step));
  }
  // Pitch does not tilt keyboard motion; a speed of 0 stops it.
  EXPECT_TRUE(Near(KeyboardMotion(0, {.forward = true}, 10, 1), {0, 0, -10}));
  // Speed scales the vertical step too, so a speed of 0 also stops up and down.
  EXPECT_TRUE(Near(KeyboardMotion(0, {.forward = true, .up = true}, 0, 1), {0, 0, 0}));
}

// The stick moves along the rotation's own axes: looking straight up, forward stick is +y. With
// the identity rotation, stick x is +x, and the up and down buttons add ±speed × dt in world y.
// AddTo puts a float step into a double position, so 1e9 + 0.25 keeps its fraction.
TEST(VoxelPlayerMaths, ControllerMovesAlongTheCamerasOwnAxes) {
  const zel::Quaternion lookingUp = MouseLookRotation({0, 90, 0});
  EXPECT_TRUE(Near(ControllerMotion(lookingUp, 0, 1, false, false, 10, 0.5), {0, 5, 0}));
  EXPECT_TRUE(Near(ControllerMotion(zel::Quaternion(), 1, 0, true, false, 10, 0.5), {5, 5, 0}));
  EXPECT_TRUE(Near(ControllerMotion(zel::Quaternion(), 0, 0, false, true, 10, 0.5), {0, -5, 0}));
  zel::Vector3d position{1e9, 0, 0};
  AddTo(position, {0.25f, -1, 2});
  EXPECT_DOUBLE_EQ(position.x, 1e9 + 0.25);
  EXPECT_DOUBLE_EQ(position.y, -1);
}

// Each test gets registered blocks and console commands plus a fresh Player at (1, 1.5, 1) held
// through sptr. TearDown drops the player before the base scene tear-down runs.
class VoxelCommandTest : public zel::test::SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    RegisterBlocks();
    RegisterCommands();
    player = zel::sptr<Player*>(new Player());
    player->position = {1, 1.5, 1};
  }
  void TearDown() override {
    player = nullptr;
    SceneTest::TearDown();
  }
};

// Render layer bit 8 must be set on the camera, and the camera sits 1.8 above the body as its eye.
TEST_F(VoxelCommandTest, PlayerStartsWithItsSpeedsAndAnEyeAboveTheBody) {
  EXPECT_FLOAT_EQ(player->moveSpeed, 10);
  EXPECT_FLOAT_EQ(player->pitchSpeed, 70);
  EXPECT_FLOAT_EQ(player->yawSpeed, 140);
  EXPECT_FALSE(player->controllerMode);
  EXPECT_NE(player->camera->GetRenderLayers() & 8, 0u);
  EXPECT_TRUE(Near(player->camera->transform->GetLocalPosition(), {0, 1.8f, 0}));
}

// tp needs three numbers. With two, it only logs and the position stays at x = 10. A word that is
// not a number becomes 0 with a message, while "3.5x" is read as 3.5 without one.
TEST_F(VoxelCommandTest, TeleportMovesThePlayerOrSaysWhatIsWrong) {
  zel::test::LogCapture log;
  zel::CommandConsole::Execute("tp 10 20 30");
  EXPECT_TRUE(log.Contains("Teleported player to (10.000000, 20.000000, 30.000000)"));
  EXPECT_DOUBLE_EQ(player->position.x, 10);
  EXPECT_DOUBLE_EQ(player->position.y, 20);
  EXPECT_DOUBLE_EQ(player->position.z, 30);

  log.Clear();
  zel::CommandConsole::Execute("tp 1 2");
  EXPECT_TRUE(log.Contains("not enough arguments."));
  EXPECT_DOUBLE_EQ(player->position.x, 10);

  log.Clear();
  zel::CommandConsole::Execute("tp a 2 3.5x");
  EXPECT_TRUE(log.Contains("parameter 'a' not recognized as a valid double."));
  EXPECT_FALSE(log.Contains("parameter '3.5x'"));
  EXPECT_DOUBLE_EQ(player->position.x, 0);
  EXPECT_DOUBLE_EQ(player->position.y, 2);
  EXPECT_DOUBLE_EQ(player->position.z, 3.5);
}

// Ids past the table (7 here) describe air and also log a range warning, checked separately below.
// A missing argument logs "not enough arguments" without the period that tp's message has.
TEST_F(VoxelCommandTest, BlockInfoDescribesTheBlockOfAnId) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"blockinfo 1", "name: \"stone\"   |   id: 1   |   model: block"},
      {"blockinfo 0", "name: \"air\"   |   id: 0   |   model: none"},
      {"blockinfo 7", "name: \"air\"   |   id: 0   |   model: none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    zel::test::LogCapture log;
    zel::CommandConsole::Execute(c.line);
    EXPECT_TRUE(log.Contains(c.expected)) << log.Text();
  }
  zel::test::LogCapture log;
  zel::CommandConsole::Execute("blockinfo 7");
  EXPECT_TRUE(log.Contains("Requested block out of range! returning air instead."));
  zel::CommandConsole::Execute("blockinfo");
  EXPECT_TRUE(log.Contains("not enough arguments"));
  EXPECT_FALSE(log.Contains("not enough arguments."));
}

// An empty name is shown as its id, and a model value with no name prints "unnamed".
TEST(VoxelBlockNames, UnnamedBlocksShowTheirIdAndUnknownModelsAreUnnamed) {
  const Block unnamed(5, BlockModel::Block, "");
  EXPECT_EQ(GetBlockDisplayName(&unnamed), "(id: 5)");
  const Block odd(9, BlockModel(3), "odd");
  EXPECT_EQ(BlockInfoLine(&odd), "name: \"odd\"   |   id: 9   |   model: unnamed");
}

// Decodes UTF-8; false on any malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& codePoints) {
  for (size_t i = 0; i < text.size();) {
    const auto b = uint8_t(text[i]);
    // The lead byte gives the number of continuation bytes (0–3); −1 marks a byte that cannot
    // start a sequence.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The last continuation byte sits at i + extra, so that index must be inside the string.
    if (extra < 0 || (extra > 0 && i + size_t(extra) >= text.size())) return false;
    // The lead byte keeps 7 − extra payload bits at most: masks 0x1F, 0x0F and 0x07 for 1, 2 and 3
    // extra bytes.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = uint8_t(text[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800)) return false; // overlong
    codePoints.push_back(cp);
    i += size_t(extra) + 1;
  }
  return true;
}

TEST(VoxelWindowTitle, EveryTextGivesAShortValidTitle) {
  // The first call to the chooser gets a count of 25 and answers pick, so each of the 25 texts is
  // taken once. Later calls draw from a generator seeded by pick, so each run is repeatable.
  for (int pick = 0; pick < 25; ++pick) {
    SCOPED_TRACE(pick);
    std::mt19937 rng(uint32_t(pick) + 1);
    bool first = true;
    const std::string title = WindowTitle::Compose([&](int count) {
      if (first) {
        first = false;
        EXPECT_EQ(count, 25);
        return pick;
      }
      return int(std::uniform_int_distribution<int>(0, count - 1)(rng));
    });
    std::vector<uint32_t> codePoints;
    ASSERT_TRUE(DecodeUtf8(title, codePoints)) << title;
    // "Quarnite : " is 11 code points. The text at 32 code points is followed by 30 noise
    // characters, giving 73; every other text adds between 1 and 80 code points.
    EXPECT_EQ(title.rfind("Quarnite : ", 0), 0u);
    if (title.find("YOU FORGOT THE NULL TERMINATOR!!") != std::string::npos) {
      EXPECT_EQ(codePoints.size(), 11u + 32u + 30u);
    } else {
      EXPECT_GT(codePoints.size(), 11u);
      EXPECT_LE(codePoints.size(), 11u + 80u);
    }
  }
}

TEST(VoxelWindowTitle, NoiseOfEverySeedIsThirtyCharactersOfTheSet) {
  const std::vector<std::string>& set = WindowTitle::NoiseCharacters();
  // Entries 94 to 183 are two-byte sequences, so noise can contain non-ASCII code points, all
  // checked against 217 below.
  ASSERT_EQ(set.size(), 184u);
  EXPECT_EQ(set[0], "a");
  EXPECT_EQ(set[1], "A");
  EXPECT_EQ(set[48], "y");
  EXPECT_EQ(set[49], "y");
  EXPECT_EQ(set[51], "Z");
  EXPECT_EQ(set[93], "?");
  EXPECT_EQ(set[94], "\xC2\x80");
  EXPECT_EQ(set[183], "\xC3\x99");
  for (uint32_t seed : {1u, 42u, 4096u}) {
    std::mt19937 rng(seed);
    // Answering 13 out of 25 picks the noise title: 43 fixed code points, then 30 drawn from the
    // set.
    const std::string title = WindowTitle::Compose(
        [&](int count) { return count == 25 ? 13 : int(std::uniform_int_distribution<int>(0, count - 1)(rng)); });
    std::vector<uint32_t> codePoints;
    ASSERT_TRUE(DecodeUtf8(title, codePoints));
    EXPECT_EQ(codePoints.size(), 73u);
    for (size_t i = 43; i < codePoints.size(); ++i)
      EXPECT_LE(codePoints[i], 217u);
  }
}

} // namespace
} // namespace quarnite
