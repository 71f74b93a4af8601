// The held steppers' repeat timer over runs of frames, and the steppers' wrap
// rules on the palette indices and effect colours.
#include "Engine/core/Time.h"
#include "viewer/HoldRepeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rain::ApplyStepper;
using rain::ButtonKind;
using rain::ColourSelection;
using rain::HoldRepeat;

class HoldRepeatTest : public ::testing::Test {
protected:
  void SetUp() override { saved = zel::deltaTime; }
  void TearDown() override { zel::deltaTime = saved; }
  // The frames (counted from 0) in which a stepper held for `frames` frames of
  // `delta` seconds acts.
  std::vector<int> ActingFrames(HoldRepeat& timer, int frames, double delta) {
    zel::deltaTime = delta;
    std::vector<int> acting;
    for (int f = 0; f < frames; ++f)
      if (timer.Step(true, false)) acting.push_back(f);
    return acting;
  }
  double saved = 0;
};

TEST_F(HoldRepeatTest, StartsWithTheRepeatTimings) {
  HoldRepeat timer;
  EXPECT_FLOAT_EQ(timer.repeatInterval, 0.1f);
  EXPECT_FLOAT_EQ(timer.initialDelay, 0.5f);
  EXPECT_FALSE(timer.repeating);
  EXPECT_EQ(timer.elapsed, 0.0f);
}

TEST_F(HoldRepeatTest, ActsAtThePressAfterTheDelayAndThenEveryInterval) {
  struct Case {
    double delta;
    int frames;
    std::vector<int> acting;
  };
  const Case cases[] = {
      // Quarter-second frames: 0.5 s is reached exactly after two frames;
      // every later frame exceeds the interval.
      {0.25, 5, {0, 2, 3, 4}},
      // 0.2 s frames: 0.6 s after three frames, then every frame.
      {0.2, 6, {0, 3, 4, 5}},
      // 0.15 s frames: 0.6 s after four, then 0.15 s >= 0.1 s every frame.
      {0.15, 7, {0, 4, 5, 6}},
      // 0.06 s frames: 0.54 s after nine frames, then two frames (0.12 s) per repeat.
      {0.06, 16, {0, 9, 11, 13, 15}},
  };
  for (const Case& c : cases) {
    HoldRepeat timer;
    EXPECT_EQ(ActingFrames(timer, c.frames, c.delta), c.acting) << "delta " << c.delta;
  }
}

TEST_F(HoldRepeatTest, HoldingOneSecondAtSixtyFramesActsAboutSixTimes) {
  HoldRepeat timer;
  const std::vector<int> acting = ActingFrames(timer, 60, 1.0 / 60.0);
  ASSERT_GE(acting.size(), 5u);
  ASSERT_LE(acting.size(), 7u);
  EXPECT_EQ(acting[0], 0);
  // The second action is in the first frame that has accumulated 0.5 s.
  EXPECT_GE(acting[1], 30);
  EXPECT_LE(acting[1], 31);
  for (size_t i = 2; i < acting.size(); ++i) {
    EXPECT_GE(acting[i] - acting[i - 1], 6);
    EXPECT_LE(acting[i] - acting[i - 1], 7);
  }
}

TEST_F(HoldRepeatTest, ReleaseResetsSoTheNextPressActsAtOnce) {
  HoldRepeat timer;
  zel::deltaTime = 1.0 / 60.0;
  EXPECT_TRUE(timer.Step(true, false));
  EXPECT_FALSE(timer.Step(true, false));
  EXPECT_FALSE(timer.Step(false, false));
  EXPECT_EQ(timer.elapsed, 0.0f);
  EXPECT_FALSE(timer.repeating);
  EXPECT_TRUE(timer.Step(true, false));
}

TEST_F(HoldRepeatTest, ReleaseAfterRepeatingStartsOverWithTheInitialDelay) {
  HoldRepeat timer;
  ActingFrames(timer, 4, 0.25);
  ASSERT_TRUE(timer.repeating);
  timer.Step(false, false);
  EXPECT_EQ(ActingFrames(timer, 4, 0.25), (std::vector<int>{0, 2, 3}));
}

TEST_F(HoldRepeatTest, ADraggedSliderStopsTheTimerWithoutChangingIt) {
  HoldRepeat timer;
  zel::deltaTime = 0.3;
  EXPECT_TRUE(timer.Step(true, false));
  const float elapsed = timer.elapsed;
  for (int f = 0; f < 10; ++f) EXPECT_FALSE(timer.Step(true, true));
  EXPECT_FALSE(timer.Step(false, true));
  EXPECT_EQ(timer.elapsed, elapsed);
  // The drag ends: 0.6 s have accumulated, so the delayed repeat comes now.
  EXPECT_FALSE(timer.Step(true, false));
  EXPECT_TRUE(timer.Step(true, false));
  EXPECT_TRUE(timer.repeating);
}

TEST(StepperTest, WrapRules) {
  struct Case {
    ButtonKind kind;
    ColourSelection before;
    int paletteCount;
    ColourSelection after;
  };
  const Case cases[] = {
      {ButtonKind::PalettePrevious, {0, 0, 0, 0}, 5, {4, 0, 0, 0}},
      {ButtonKind::PalettePrevious, {3, 0, 0, 0}, 5, {2, 0, 0, 0}},
      {ButtonKind::PaletteNext, {4, 0, 0, 0}, 5, {0, 0, 0, 0}},
      {ButtonKind::PaletteNext, {1, 0, 0, 0}, 5, {2, 0, 0, 0}},
      {ButtonKind::FadePalettePrevious, {2, 0, 0, 0}, 3, {2, 2, 0, 0}},
      {ButtonKind::FadePaletteNext, {2, 2, 0, 0}, 3, {2, 0, 0, 0}},
      {ButtonKind::EffectAMinus, {0, 0, 0, 7}, 5, {0, 0, 20, 7}},
      {ButtonKind::EffectAPlus, {0, 0, 20, 7}, 5, {0, 0, 0, 7}},
      {ButtonKind::EffectAPlus, {0, 0, 9, 7}, 5, {0, 0, 10, 7}},
      {ButtonKind::EffectBMinus, {0, 0, 3, 0}, 5, {0, 0, 3, 20}},
      {ButtonKind::EffectBPlus, {0, 0, 3, 20}, 5, {0, 0, 3, 0}},
      {ButtonKind::EffectBPlus, {0, 0, 3, 12}, 5, {0, 0, 3, 13}},
      // A single palette number: both palette steppers stay on it.
      {ButtonKind::PaletteNext, {0, 0, 0, 0}, 1, {0, 0, 0, 0}},
      {ButtonKind::PalettePrevious, {0, 0, 0, 0}, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ColourSelection s = c.before;
    EXPECT_TRUE(ApplyStepper(static_cast<uint8_t>(c.kind), s, c.paletteCount));
    const auto kind = static_cast<int>(c.kind);
    EXPECT_EQ(s.paletteIndex, c.after.paletteIndex) << "kind " << kind;
    EXPECT_EQ(s.fadePaletteIndex, c.after.fadePaletteIndex) << "kind " << kind;
    EXPECT_EQ(s.effectColorA, c.after.effectColorA) << "kind " << kind;
    EXPECT_EQ(s.effectColorB, c.after.effectColorB) << "kind " << kind;
  }
}

TEST(StepperTest, EffectSteppersContinueFromTheValueLastApplied) {
  // The room's settings say 3; the user typed 15 and it was applied.
  ColourSelection applied{0, 0, 15, 3};
  ASSERT_TRUE(ApplyStepper(static_cast<uint8_t>(ButtonKind::EffectAPlus), applied, 4));
  EXPECT_EQ(applied.effectColorA, 16);
}

TEST(StepperTest, OtherKindsAndEmptyPaletteNumbersChangeNothing) {
  for (uint8_t kind : {uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{11}, uint8_t{255}}) {
    ColourSelection s{1, 2, 3, 4};
    EXPECT_FALSE(ApplyStepper(kind, s, 5)) << int(kind);
    EXPECT_EQ(s.paletteIndex, 1);
    EXPECT_EQ(s.fadePaletteIndex, 2);
    EXPECT_EQ(s.effectColorA, 3);
    EXPECT_EQ(s.effectColorB, 4);
  }
  for (uint8_t kind = 0; kind < 4; ++kind) {
    ColourSelection s{0, 0, 3, 4};
    EXPECT_FALSE(ApplyStepper(kind, s, 0)) << int(kind);
    EXPECT_EQ(s.paletteIndex, 0);
    EXPECT_EQ(s.fadePaletteIndex, 0);
  }
  // The effect steppers need no palette numbers.
  ColourSelection s{0, 0, 3, 4};
  EXPECT_TRUE(ApplyStepper(static_cast<uint8_t>(ButtonKind::EffectBMinus), s, 0));
  EXPECT_EQ(s.effectColorB, 3);
}

} // namespace
