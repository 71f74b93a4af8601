#include "Engine/platform/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace zel::platform;

TEST(Numbers, ParseAndFormatIgnoreTheProcessLocale) {
  // A locale with ',' as its decimal point must not change anything.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  bool haveComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(ParseDouble("  1.5x"), 1.5);
  EXPECT_EQ(FormatFixed(2.25, 3), "2.250");
  EXPECT_EQ(FormatShortest(0.1f), "0.1");
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!haveComma) GTEST_LOG_(INFO) << "de_DE locale not installed; checked in the C locale only";
}

TEST(Numbers, ParseTable) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"0", 0.0}, {"-3.25", -3.25}, {"+2", 2.0}, {" 7e2", 700.0}, {"", std::nullopt},
               {"abc", std::nullopt}, {".5", 0.5}, {"1e999", std::numeric_limits<double>::max()},
               // Refused by stream extraction, and not writable back as numbers.
               {"inf", std::nullopt}, {"+inf", std::nullopt}, {"-inf", std::nullopt}, {"+nan", std::nullopt},
               {"-nan", std::nullopt}, {"+-5", std::nullopt}, {"-+5", std::nullopt}, {"- 5", std::nullopt},
               {"-.5", -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDouble(c.text), c.value);
  }
  EXPECT_EQ(ParseInteger("42 rooms"), 42);
  EXPECT_EQ(ParseInteger("-7"), -7);
  EXPECT_EQ(ParseInteger("x"), std::nullopt);
  EXPECT_EQ(ParseInteger("+-5"), std::nullopt);
  EXPECT_EQ(ParseInteger("+5"), 5);
  EXPECT_EQ(ParseFloat("0.25"), 0.25f);
}

TEST(Numbers, FormatTable) {
  EXPECT_EQ(FormatShortest(3.0), "3");
  EXPECT_EQ(FormatShortest(-0.125), "-0.125");
  EXPECT_EQ(FormatFixed(1.0 / 3.0, 6), "0.333333");
  EXPECT_EQ(FormatFixed(-2.5, 0), "-2");
}
