#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Strings, TrimAndLower) {
  EXPECT_EQ(zel::Trim(" \t\r\n\f\v"), "");
  EXPECT_EQ(zel::Trim(""), "");
  EXPECT_EQ(zel::Trim("  a b \n"), "a b");
  EXPECT_EQ(zel::ToLower("AbZ\xC3\x84@["), "abz\xC3\x84@[");
}

TEST(Strings, StringToBool) {
  for (const char* t : {"1", "on", "TRUE", "t", "tr", "tru", "Y", "ye", "YES"}) EXPECT_TRUE(zel::StringToBool(t)) << t;
  for (const char* f : {" yes", "2", "", "no", "false", "yess"}) EXPECT_FALSE(zel::StringToBool(f)) << f;
}

TEST(Strings, ContainsString) {
  std::vector<std::string> list = {"vert", "Frag"};
  EXPECT_TRUE(zel::ContainsString("frag", list, true));
  EXPECT_FALSE(zel::ContainsString("frag", list, false));
  EXPECT_TRUE(zel::ContainsString("vert", list, false));
  EXPECT_FALSE(zel::ContainsString("geom", list, true));
}

TEST(Strings, ParsersReportAndReturnTheDefault) {
  zel::test::BecomeMainThread();
  zel::test::LogCapture log;
  EXPECT_EQ(zel::ParseFloat("1.5abc", 7.f), 1.5f);
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(zel::ParseFloat("", 7.f), 7.f);
  EXPECT_TRUE(log.Contains("parameter '' not recognized as a valid float."));
  EXPECT_EQ(zel::ParseBool("true", false), false);
  EXPECT_TRUE(log.Contains("parameter 'true' not recognized as a valid bool."));
  EXPECT_TRUE(zel::ParseBool("1", false));
  EXPECT_EQ(zel::ParseLong(" -12", 0), -12);
  EXPECT_EQ(zel::ParseLong("x", 5), 5);
  EXPECT_TRUE(log.Contains("parameter 'x' not recognized as a valid long."));
}

TEST(Strings, FormatBytes) {
  struct Case {
    uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0.00b"},          {9999, "9999.00b"},       {10000, "10.00kb"},
               {9999999, "9999.99kb"}, {10000000, "10.00mb"}, {10000000000ull, "10.00gb"}};
  for (const Case& c : cases) EXPECT_EQ(zel::FormatBytes(c.bytes, 10000, 10000000, 10000000000ull), c.text);
}

TEST(Strings, ColorTagsAndFloats) {
  EXPECT_EQ(zel::ColorTag(255, 128, 0, 255), "<c(1.000000, 0.501961, 0.000000, 1.000000)>");
  EXPECT_EQ(zel::ColorTag(0.5f, 0.f, 1.f, 0.25f), "<c(0.500000, 0.000000, 1.000000, 0.250000)>");
  EXPECT_EQ(zel::FloatToString(3.14159f, 2), "3.14");
  EXPECT_EQ(zel::FloatToString(2.5f, 0), "2");
  EXPECT_EQ(zel::FloatToString(0.1f, 9), "0.100000");
  EXPECT_EQ(zel::FloatToString(-1.999f, 1), "-1.9");
}

TEST(Strings, StrEqualAndCopy) {
  EXPECT_TRUE(StrEqual("", ""));
  EXPECT_FALSE(StrEqual("abc", "abcd"));
  EXPECT_TRUE(StrEqual("abc", "abc"));
  EXPECT_EQ(CopyString("room"), "room");
}
