// The layout text parser: blocks, nesting, keys and values, line numbers of
// the failure messages, and texts that must fail without building anything.
#include "Engine/ui/UI.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zel {
namespace {

using Strings = std::vector<std::string>;

class ParserTest : public ::testing::Test {
protected:
  void SetUp() override { test::BecomeMainThread(); }
  test::LogCapture log;
};

TEST_F(ParserTest, WorkedExampleGivesNestedPanelAndText) {
  auto list = UI::Parse("[panel: a]{\npos: 0, 10\n[text: b]{\ntext: Hello, world\n}\n}\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].parent, -1);
  EXPECT_EQ(list[0].index, 0);
  EXPECT_EQ(list[0].type, "panel");
  EXPECT_EQ(list[0].name, "a");
  ASSERT_EQ(list[0].keys.size(), 1u);
  EXPECT_EQ(list[0].keys[0].key, "pos");
  EXPECT_EQ(list[0].keys[0].values, (Strings{"0", "10"}));
  EXPECT_EQ(list[1].parent, 0);
  EXPECT_EQ(list[1].index, 1);
  EXPECT_EQ(list[1].type, "text");
  ASSERT_EQ(list[1].keys.size(), 1u);
  EXPECT_EQ(list[1].keys[0].values, (Strings{"Hello, world"}));
  EXPECT_TRUE(std::holds_alternative<sptr<Canvas*>>(list[0].built));
  EXPECT_EQ(log.Text(), "");
}

struct KeyCase {
  const char* line;
  const char* key;
  Strings values;
};

TEST_F(ParserTest, KeyLinesSplitIntoKeyAndValues) {
  const KeyCase cases[] = {
      {"scale: 1, 2", "scale", {"1", "2"}},
      {"text: Hello, world", "text", {"Hello, world"}},
      {"Text: Hello, world", "Text", {"Hello", "world"}},
      {"key: a,,b", "key", {"a", "", "b"}},
      {"key: ,a", "key", {"", "a"}},
      {"key: a, b,", "key", {"a", "b"}},
      {"key:", "key", {}},
      {"key", "key", {}},
      {"key:    \t", "key", {}},
      {"  POS :\t3 , 4  ", "POS", {"3", "4"}},
      {"text:", "text", {}},
  };
  for (const KeyCase& c : cases) {
    auto list = UI::Parse(std::string("[panel: p]{\n") + c.line + "\n}");
    ASSERT_EQ(list.size(), 1u) << c.line;
    ASSERT_EQ(list[0].keys.size(), 1u) << c.line;
    EXPECT_EQ(list[0].keys[0].key, c.key) << c.line;
    EXPECT_EQ(list[0].keys[0].values, c.values) << c.line;
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ParserTest, HeadersBlocksAndBraces) {
  EXPECT_TRUE(UI::Parse("").empty());
  EXPECT_TRUE(UI::Parse("\n\n  \n}\n").empty()) << "blank lines and a surplus brace at top level pass";

  auto one = UI::Parse("[panel: a]{\n}");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].keys.empty());

  auto unnamed = UI::Parse("  [ Panel :  ]{\n}");
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_EQ(unnamed[0].type, "Panel");
  EXPECT_EQ(unnamed[0].name, "");

  auto nested = UI::Parse("[panel: a]{\n[panel: b]{\n[text: c]{\n}\n}\n[panel: d]{\n}\n}\n[panel: e]{\n}");
  ASSERT_EQ(nested.size(), 5u);
  EXPECT_EQ(nested[1].parent, 0) << "two headers in a row nest";
  EXPECT_EQ(nested[2].parent, 1);
  EXPECT_EQ(nested[3].parent, 0);
  EXPECT_EQ(nested[4].parent, -1);

  auto after = UI::Parse("[panel: a]{\n}\n}\n}\n[panel: b]{\nk: 1\n}");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].parent, -1);
  EXPECT_EQ(after[1].keys[0].values, Strings{"1"});

  auto repeated = UI::Parse("[button: x]{\nk: 1\nk: 2, 3\nk\n}");
  ASSERT_EQ(repeated.size(), 1u) << "the parser knows no element types";
  ASSERT_EQ(repeated[0].keys.size(), 3u);
  EXPECT_EQ(repeated[0].keys[1].values, (Strings{"2", "3"}));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ParserTest, CarriageReturnLineEndsParseLikeLineFeeds) {
  const std::string unix = "[panel: a]{\npos: 1, 2\ntext: x, y\n[text: t]{\n}\n}\n";
  std::string windows;
  for (char c : unix) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto a = UI::Parse(unix);
  auto b = UI::Parse(windows);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].parent, b[i].parent);
    ASSERT_EQ(a[i].keys.size(), b[i].keys.size());
    for (size_t k = 0; k < a[i].keys.size(); ++k) EXPECT_EQ(a[i].keys[k].values, b[i].keys[k].values);
  }
}

struct FailureCase {
  const char* text;
  const char* message;
};

TEST_F(ParserTest, MalformedTextsLogOneLineAndGiveNothing) {
  const FailureCase cases[] = {
      {"[panel]{\n}", "UI Parse Failure at line (0): object '[panel]{' has no name.  ex. '[panel: myPanel]{' ."},
      {"[panel: a]\n{\n}", "UI Parse Failure at line (0): opening '[' never closed."},
      {"[panel: a]{\nk: 1\n:5\n}", "UI Parse Failure at line (2): left of ':' blank."},
      {"[panel: a]{\n  : 5\n}", "UI Parse Failure at line (1): left of ':' blank."},
      {"pos: 1, 2\n[panel: a]{\n}", "UI Parse Failure at line (0): reading value(s) into element which is null."},
      {"[panel: a]{\n}\npos: 1", "UI Parse Failure at line (2): reading value(s) into element which is null."},
      {"[panel: a]{\na: 1:2\n}", "UI Parse Failure at line (1): unexpected ':'."},
      {"[panel: a]{\na:: 1\n}", "UI Parse Failure at line (1): unexpected ':'."},
      // The first pass sees the double colon before the second meets the earlier blank key.
      {"[panel: a]{\n: 1\n}\nb: 1:2", "UI Parse Failure at line (3): unexpected ':'."},
      {"[panel: a]{\n}: 1\n}", "UI Parse Failure at line (1): value(s) given before any key of the element."},
      {"[a] b: c{", "UI Parse Failure at line (0): object '[a] b: c{' has no name.  ex. '[panel: myPanel]{' ."},
      {"[panel: a]{\nx]y[: 1\n}", "UI Parse Failure at line (1): opening '[' never closed."},
  };
  for (const FailureCase& c : cases) {
    log.Clear();
    EXPECT_TRUE(UI::Parse(c.text).empty()) << c.text;
    EXPECT_TRUE(log.Contains(c.message)) << c.text << "\n" << log.Text();
    EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << c.text << "\n" << log.Text();
  }
}

TEST_F(ParserTest, ValuesAfterAnUnstoredKeyJoinThePreviousKey) {
  auto list = UI::Parse("[panel: a]{\nk: 1\n{}: 2\n}");
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].keys.size(), 1u);
  EXPECT_EQ(list[0].keys[0].values, (Strings{"1", "2"}));
  EXPECT_TRUE(UI::Parse("loose\n").empty()) << "a bare key outside every block is dropped";
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ParserTest, TheViewersLayoutParsesCleanly) {
  std::ifstream in(test::DataFolder() / ".." / ".." / "resources" / "ui.txt", std::ios::binary);
  ASSERT_TRUE(in) << "resources/ui.txt";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto list = UI::Parse(text);
  EXPECT_FALSE(list.empty());
  for (const auto& element : list) {
    EXPECT_TRUE(element.type == "panel" || element.type == "text") << element.type;
    EXPECT_FALSE(element.name.empty());
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ParserTest, SplitStringAndLineHasContent) {
  EXPECT_EQ(UI::SplitString("", ','), Strings{});
  EXPECT_EQ(UI::SplitString(",a,,b,", ','), (Strings{"", "a", "", "b"}));
  EXPECT_EQ(UI::SplitString("a\n\n", '\n'), (Strings{"a", ""}));
  EXPECT_FALSE(UI::LineHasContent(""));
  EXPECT_FALSE(UI::LineHasContent("[]{}}"));
  EXPECT_TRUE(UI::LineHasContent(" "));
  EXPECT_TRUE(UI::LineHasContent("}x"));
}

} // namespace
} // namespace zel
