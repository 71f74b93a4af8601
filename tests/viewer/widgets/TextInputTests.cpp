// The edit box's text: filters while typing and in SetText, the number
// rewrite with its clamps, the cut to the longest text, the cursor blink and
// the numbers read back.
#include "viewer/TextInputModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using rain::TextInputModel;
namespace textinput = rain::textinput;

// Types `frames` one string per frame, each appended to the box's text.
void TypeFrames(TextInputModel& box, const std::vector<std::string>& frames) {
  for (const std::string& typed : frames) box.Type(box.text + typed);
}

TEST(TextInputTest, ConstructionLimitsByBoxType) {
  TextInputModel integer(TextInputModel::Integer);
  EXPECT_EQ(integer.maxValue.asInt, std::numeric_limits<int>::max());
  EXPECT_EQ(integer.minValue.asInt, std::numeric_limits<int>::min());
  EXPECT_EQ(integer.maxLength, 256);
  EXPECT_FALSE(integer.focused);
  EXPECT_TRUE(integer.text.empty());
  TextInputModel decimal(TextInputModel::Float);
  EXPECT_EQ(decimal.maxValue.asFloat, std::numeric_limits<float>::max());
  EXPECT_EQ(decimal.minValue.asFloat, -std::numeric_limits<float>::max());
}

TEST(TextInputTest, FilterTable) {
  struct Case {
    TextInputModel::boxTypes type;
    bool typing;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {TextInputModel::Integer, false, "a1-b2.3,", "1-23"},
      {TextInputModel::Integer, false, "--5", "--5"},
      {TextInputModel::Integer, true, "-1-2", "-12"},
      {TextInputModel::Integer, true, "1-2", "12"},
      {TextInputModel::Integer, true, " 7x", "7"},
      {TextInputModel::Float, false, "x1.5,-2e", "1.5,-2"},
      {TextInputModel::Float, true, "-1.5-", "-1.5"},
      {TextInputModel::Float, true, "1,5", "1,5"},
      {TextInputModel::Text, true, "Any text -1.5!", "Any text -1.5!"},
      {TextInputModel::boxTypes{7}, false, "kept as is", "kept as is"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textinput::Filter(c.in, c.type, c.typing), c.out) << int(c.type) << " '" << c.in << "'";
}

TEST(TextInputTest, RewriteTable) {
  struct Case {
    TextInputModel::boxTypes type;
    int min, max;
    std::string in;
    std::string text;
  };
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const Case cases[] = {
      {TextInputModel::Integer, lo, hi, "007", "7"},
      {TextInputModel::Integer, lo, hi, "-0", "0"},
      {TextInputModel::Integer, lo, hi, "1-2", "1"},
      {TextInputModel::Integer, lo, hi, "-", "-"},
      {TextInputModel::Integer, lo, hi, "", ""},
      {TextInputModel::Integer, lo, hi, "letters", ""},
      {TextInputModel::Integer, 0, 20, "25", "20"},
      {TextInputModel::Integer, 0, 20, "-3", "0"},
      {TextInputModel::Integer, -9999, 9999, "123456", "9999"},
      // Beyond the int range the text does not read as an int and stays.
      {TextInputModel::Integer, lo, hi, "99999999999", "99999999999"},
      {TextInputModel::Float, lo, hi, "1.5", "1.500000"},
      {TextInputModel::Float, lo, hi, "1,5", "1.000000"},
      {TextInputModel::Float, 0, 1, "2.5", "1.000000"},
      {TextInputModel::Float, 0, 1, ".25", "0.250000"},
      {TextInputModel::Float, lo, hi, "-", "-"},
      {TextInputModel::Text, lo, hi, "12abc", "12abc"},
  };
  for (const Case& c : cases) {
    TextInputModel box(c.type);
    if (c.min != lo || c.max != hi) box.SetLimits(c.min, c.max);
    box.SetText(c.in);
    EXPECT_EQ(box.text, c.text) << int(c.type) << " '" << c.in << "'";
  }
}

TEST(TextInputTest, TypingLeadingZerosReadsTheNumber) {
  TextInputModel box(TextInputModel::Integer);
  TypeFrames(box, {"0", "0"});
  EXPECT_EQ(box.text, "0");
  TypeFrames(box, {"7"});
  EXPECT_EQ(box.text, "7");
}

TEST(TextInputTest, TypedMinusInsideANumberIsDroppedButSetTextLetsItPass) {
  TextInputModel typed(TextInputModel::Integer);
  TypeFrames(typed, {"1", "-", "2"});
  EXPECT_EQ(typed.text, "12");
  TextInputModel set(TextInputModel::Integer);
  EXPECT_EQ(set.SetText("1-2"), "1");
  EXPECT_EQ(set.text, "1");
  TextInputModel negative(TextInputModel::Integer);
  TypeFrames(negative, {"-"});
  EXPECT_EQ(negative.text, "-");
  TypeFrames(negative, {"4"});
  EXPECT_EQ(negative.text, "-4");
}

TEST(TextInputTest, EffectColourBoxClampsWhileTyping) {
  TextInputModel box(TextInputModel::Integer);
  box.maxLength = 4;
  box.SetLimits(0, 20);
  TypeFrames(box, {"2"});
  EXPECT_EQ(box.text, "2");
  TypeFrames(box, {"5"});
  EXPECT_EQ(box.text, "20");
}

TEST(TextInputTest, FloatBoxTypedInOneFrameIsRewritten) {
  TextInputModel box(TextInputModel::Float);
  TypeFrames(box, {"1.5"});
  EXPECT_EQ(box.text, "1.500000");
}

TEST(TextInputTest, TypingCutsToTheLongestTextSetTextOnlyTheShownString) {
  TextInputModel typed(TextInputModel::Integer);
  typed.maxLength = 4;
  typed.SetLimits(-9999, 99999);
  TypeFrames(typed, {"12345"});
  EXPECT_EQ(typed.text, "1234");

  TextInputModel plain(TextInputModel::Text);
  const std::string long300(300, 'x');
  EXPECT_EQ(plain.SetText(long300), std::string(256, 'x'));
  EXPECT_EQ(plain.text, long300);
  plain.Type(plain.text);
  EXPECT_EQ(plain.text, std::string(256, 'x'));
}

TEST(TextInputTest, CursorShowsInTheFirstHalfOfEverySecondWhileFocused) {
  TextInputModel box(TextInputModel::Integer);
  box.SetText("42");
  EXPECT_EQ(box.Shown(0.25), "42");
  box.focused = true;
  struct Case {
    double time;
    std::string shown;
  };
  const Case cases[] = {{0.0, "42|"}, {0.49, "42|"}, {0.5, "42"}, {0.99, "42"}, {1.0, "42|"}, {7.25, "42|"}, {7.75, "42"}};
  for (const Case& c : cases) EXPECT_EQ(box.Shown(c.time), c.shown) << c.time;
}

TEST(TextInputTest, NumbersReadBack) {
  TextInputModel box(TextInputModel::Integer);
  bool ok = true;
  box.SetText("letters");
  EXPECT_EQ(box.GetInt(&ok), std::numeric_limits<int>::min());
  EXPECT_FALSE(ok);
  box.SetText("-");
  EXPECT_EQ(box.GetInt(nullptr), std::numeric_limits<int>::min());
  box.SetText("-17");
  EXPECT_EQ(box.GetInt(&ok), -17);
  EXPECT_TRUE(ok);

  TextInputModel decimal(TextInputModel::Float);
  decimal.SetText("0.75");
  EXPECT_EQ(decimal.GetFloat(&ok), 0.75f);
  EXPECT_TRUE(ok);
  decimal.SetText("");
  EXPECT_EQ(decimal.GetFloat(&ok), -std::numeric_limits<float>::max());
  EXPECT_FALSE(ok);
}

TEST(TextInputTest, LimitsAreStoredByBoxType) {
  TextInputModel decimal(TextInputModel::Float);
  decimal.SetLimits(-2, 3);
  EXPECT_EQ(decimal.minValue.asFloat, -2.0f);
  EXPECT_EQ(decimal.maxValue.asFloat, 3.0f);
  TextInputModel integer(TextInputModel::Integer);
  integer.SetLimits(-9999, 9999);
  EXPECT_EQ(integer.minValue.asInt, -9999);
  EXPECT_EQ(integer.maxValue.asInt, 9999);
}

} // namespace
