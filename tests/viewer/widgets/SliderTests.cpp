// The slider's knob travel, the value at a knob position and back, the label
// modes, the pointer test and which slider drags.
#include "viewer/SliderMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace slider = rain::slider;

TEST(SliderTest, KnobTravelKeepsTheKnobInsideTheTrack) {
  // A 0.3 wide track: the knob is a tenth of it, so it travels 0.45 each way.
  EXPECT_FLOAT_EQ(slider::Travel(0.3f), 0.45f);
  EXPECT_FLOAT_EQ(slider::Travel(0.6f), 0.475f);
  const float a = slider::Travel(0.3f);
  // The knob's right edge at the far right is the track's end.
  EXPECT_FLOAT_EQ(a + (slider::knobWidth / 0.3f) / 2.0f, 0.5f);
}

TEST(SliderTest, ValueAndKnobPositionAreTied) {
  const float a = slider::Travel(0.3f);
  struct Case {
    float x;
    float value;
  };
  const Case cases[] = {{-0.45f, 0.0f}, {0.0f, 0.5f}, {0.45f, 1.0f}, {0.225f, 0.75f}, {-3.0f, 0.0f}, {3.0f, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(slider::ValueAt(c.x, 0.0f, 1.0f, a), c.value) << c.x;
    const float x = slider::KnobX(c.value, 0.0f, 1.0f, a);
    EXPECT_FLOAT_EQ(x, std::fmax(-a, std::fmin(a, c.x))) << c.value;
  }
  // Another range: 10 to 30.
  EXPECT_FLOAT_EQ(slider::ValueAt(0.0f, 10.0f, 30.0f, a), 20.0f);
  EXPECT_FLOAT_EQ(slider::KnobX(30.0f, 10.0f, 30.0f, a), a);
}

TEST(SliderTest, DegenerateSlidersGiveMinNotNaN) {
  const float a = slider::Travel(0.3f);
  EXPECT_EQ(slider::KnobX(0.5f, 1.0f, 1.0f, a), -a);
  EXPECT_EQ(slider::Fraction(0.5f, 1.0f, 1.0f), 0.0f);
  EXPECT_EQ(slider::LabelText(1.0f, 1.0f, 1.0f, 3), "0%");
  // A track exactly as wide as the knob leaves no travel.
  const float none = slider::Travel(slider::knobWidth);
  EXPECT_EQ(none, 0.0f);
  EXPECT_EQ(slider::ValueAt(0.2f, 0.0f, 1.0f, none), 0.0f);
  EXPECT_EQ(slider::KnobX(0.7f, 0.0f, 1.0f, none), 0.0f);
}

TEST(SliderTest, LabelModes) {
  struct Case {
    float value, min, max;
    uint8_t mode;
    const char* text;
  };
  const Case cases[] = {
      {0.256f, 0.0f, 1.0f, 0, "0.25"}, {0.256f, 0.0f, 1.0f, 3, "25%"}, {0.256f, 0.0f, 1.0f, 2, "0.25"},
      {2.75f, 0.0f, 4.0f, 1, "2.00"},  {2.0f, 0.0f, 4.0f, 2, "0.50"},  {1.0f, 0.0f, 1.0f, 3, "100%"},
      {-1.5f, -2.0f, 2.0f, 1, "-2.00"}, {0.5f, 0.0f, 1.0f, 9, "0.50"}, {0.0f, 0.0f, 1.0f, 3, "0%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(slider::LabelText(c.value, c.min, c.max, c.mode), c.text) << c.value << " mode " << int(c.mode);
}

TEST(SliderTest, PointerInsideIsStrict) {
  const zel::Vector2 centre{0.5f, 0.2f};
  const zel::Vector2 half{0.15f, 0.04f};
  EXPECT_TRUE(slider::Inside({0.5f, 0.2f}, centre, half));
  EXPECT_TRUE(slider::Inside({0.64f, 0.23f}, centre, half));
  EXPECT_FALSE(slider::Inside({0.66f, 0.2f}, centre, half));
  EXPECT_FALSE(slider::Inside({0.5f, 0.25f}, centre, half));
  EXPECT_FALSE(slider::Inside({0.5f, 0.15f}, centre, half));
}

TEST(SliderTest, WhichSliderDrags) {
  int a = 0, b = 0;
  struct Case {
    bool dragging, held, pressed, inside;
    const void* dragged;
    const void* self;
    bool drags;
  };
  const Case cases[] = {
      {false, false, true, false, nullptr, &a, false}, // press outside
      {false, true, true, true, nullptr, &a, true},    // press inside
      {true, true, false, false, &a, &a, true},        // held far outside keeps dragging
      {true, false, false, false, &a, &a, false},      // released
      {false, false, false, true, nullptr, &a, false}, // hovering only
      {false, true, true, true, &a, &b, false},        // another slider is dragged
      {false, false, true, true, &b, &b, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(slider::Drags(c.dragging, c.held, c.pressed, c.inside, c.dragged, c.self), c.drags)
        << c.dragging << c.held << c.pressed << c.inside;
}

} // namespace
