#include "Engine/core/Config.h"
#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/resource.h>

namespace fs = std::filesystem;
using zel::Config;
using Entries = std::map<std::string, std::string>;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

size_t CountOf(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    Zel::dataFolder = dir.Path();
    Config::entries.clear();
    Config::dirty = false;
    // A successful save ends any failing streak of an earlier test, so that
    // each test sees its first failure reported.
    ASSERT_TRUE(Config::Save());
    fs::remove(IniPath());
  }
  void TearDown() override {
    Zel::dataFolder = "./";
    Config::entries.clear();
    Config::dirty = false;
  }
  fs::path IniPath() const { return dir.Path() / "config.ini"; }
  void LoadText(const std::string& text) {
    WriteFile(IniPath(), text);
    Config::Load();
  }

  zel::test::TempFolder dir;
  zel::test::LogCapture log;
};

} // namespace

TEST_F(ConfigTest, ParsesLinesAsTheFileFormatSays) {
  struct Case {
    const char* name;
    std::string text;
    Entries expected;
    std::vector<std::string> errors; // every logged error, in order
  } cases[] = {
      {"comments and blanks", "  #note\n//x=1\n/x=1\n#\n   \n", {{"/x", "1"}}, {"Failed to read config line 5"}},
      {"equals signs", "a = b = c\n=5\nk=\n", {{"a", "b = c"}, {"", "5"}, {"k", ""}}, {}},
      {"duplicates keep the first value", "k=1\nk=2\nk=3\n", {{"k", "1"}},
       {"config.ini : Failed to add duplicate key 'k'.", "config.ini : Failed to add duplicate key 'k'."}},
      {"every physical line counts", "\n\n# c\nnoEquals\n", {}, {"Failed to read config line 4"}},
      {"tabs and blanks are trimmed", "\t key \t=\t two words \t\nlast=9", {{"key", "two words"}, {"last", "9"}}, {}},
      {"CR LF lines read like LF lines", "a=1\r\n\r\n# note\r\nb = x y \r\nbad\r\n  \r\n",
       {{"a", "1"}, {"b", "x y"}}, {"Failed to read config line 5", "Failed to read config line 6"}},
      {"only one CR is a line end", "c=3\r\r\n", {{"c", "3"}}, {}},
      {"keys are case-sensitive", "Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config::entries.clear();
    log.Clear();
    LoadText(c.text);
    EXPECT_EQ(Config::entries, c.expected);
    for (const std::string& error : c.errors) EXPECT_TRUE(log.Contains(error)) << error;
    EXPECT_EQ(CountOf(log.Text(), "\x1b[31m"), c.errors.size()) << log.Text();
    EXPECT_FALSE(Config::dirty);
  }
}

TEST_F(ConfigTest, MissingFileLeavesTheStoreAsItWasAndLogsNothing) {
  Config::Set("kept", "1");
  Config::Load();
  EXPECT_EQ(Config::entries, (Entries{{"kept", "1"}}));
  EXPECT_TRUE(Config::dirty);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ConfigTest, LoadAddsToTheStoreWithoutTouchingDirty) {
  Config::Set("a", "from set");
  LoadText("a=from file\nb=2\n");
  EXPECT_EQ(Config::entries, (Entries{{"a", "from set"}, {"b", "2"}}));
  EXPECT_TRUE(Config::dirty);
  EXPECT_TRUE(log.Contains("Failed to add duplicate key 'a'."));
}

TEST_F(ConfigTest, UnreadableFileIsReportedAndSurvived) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool reported;
  } cases[] = {
      {"folder below a file counts as missing",
       [&] {
         WriteFile(dir.Path() / "file", "x");
         Zel::dataFolder = dir.Path() / "file" / "sub";
       },
       false},
      {"name too long", [&] { Zel::dataFolder = dir.Path() / std::string(300, 'n'); }, true},
      {"config.ini is a folder",
       [&] {
         Zel::dataFolder = dir.Path();
         fs::create_directory(IniPath());
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    c.arrange();
    Config::Load();
    EXPECT_TRUE(Config::entries.empty());
    EXPECT_EQ(log.Contains("config.ini : Failed to read "), c.reported) << log.Text();
  }
}

TEST_F(ConfigTest, SaveWritesEveryEntryInByteOrder) {
  LoadText("# Windows file\r\nwindowRes_X=1280\r\nalpha = 1\r\nbeta=b = c\r\n\r\nZeta= upper case sorts first\r\n"
           "=empty key\r\nempty=\r\nalpha=2\r\n");
  Config::Set("lastOpenedFolder", "/home/user/rooms");
  ASSERT_TRUE(Config::Save());
  EXPECT_FALSE(Config::dirty);
  EXPECT_EQ(ReadFile(IniPath()), ReadFile(zel::test::DataFolder() / "core" / "config" / "expected.ini"));
  EXPECT_FALSE(fs::exists(dir.Path() / "config.ini.tmp"));

  // What was saved loads back to the same store.
  Entries saved = Config::entries;
  Config::entries.clear();
  Config::Load();
  EXPECT_EQ(Config::entries, saved);
}

TEST_F(ConfigTest, SaveDropsCommentsAndOrder) {
  LoadText("b=2\n# comment\na=1\n");
  ASSERT_TRUE(Config::Save());
  EXPECT_EQ(ReadFile(IniPath()), "a = 1\nb = 2\n");
}

TEST_F(ConfigTest, SetAlwaysMarksDirty) {
  Config::Set("k", "v");
  ASSERT_TRUE(Config::Save());
  EXPECT_FALSE(Config::dirty);
  Config::Set("k", "v");
  EXPECT_TRUE(Config::dirty);
  EXPECT_EQ(Config::GetString("k"), "v");
  EXPECT_EQ(Config::GetString("missing"), "null");
}

TEST_F(ConfigTest, GetIntReadsClampsAndFallsBack) {
  struct Case {
    const char* value; // nullptr: key absent
    int minimum, maximum, fallback, expected;
  } cases[] = {
      {"42", 0, 100, 7, 42},         {"abc", 0, 100, 7, 7},    {"12345678901", 0, 100, 7, 7},
      {"-5", 0, 1, 7, 0},            {"5", 0, 1, 7, 1},         {"null", 0, 100, 7, 7},
      {"12abc", 0, 100, 7, 12},      {"1.9", 0, 100, 7, 1},     {"", 0, 100, 7, 7},
      {"+3", 0, 100, 7, 3},          {" 4", 0, 100, 7, 4},      {"-", 0, 100, 7, 7},
      {nullptr, 0, 100, -1, -1}, // a default outside the bounds is returned as it is (useGpu)
      {"-2147483648", -2147483647 - 1, 0, 7, -2147483647 - 1},
      {"2147483648", 0, 2147483647, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(absent)");
    Config::entries.clear();
    if (c.value) Config::Set("k", c.value);
    EXPECT_EQ(Config::GetInt("k", c.minimum, c.maximum, c.fallback), c.expected);
  }
}

TEST_F(ConfigTest, GetFloatReadsClampsAndFallsBack) {
  struct Case {
    const char* value;
    float minimum, maximum, fallback, expected;
  } cases[] = {
      {"1.5e2", 0, 1000, 7, 150}, {"3,5", 0, 10, 7, 3},     {"abc", 0, 10, 7, 7}, {"-2.5", 0, 1, 7, 0},
      {"2.5", 0, 1, 7, 1},        {"null", 0, 10, 7, 7},    {".5", 0, 1, 7, 0.5f}, {"1e50", 0, 10, 7, 7},
      {nullptr, 0, 1, 2.5f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(absent)");
    Config::entries.clear();
    if (c.value) Config::Set("k", c.value);
    EXPECT_EQ(Config::GetFloat("k", c.minimum, c.maximum, c.fallback), c.expected);
  }
}

// ---- safe save ------------------------------------------------------------

namespace {
const std::string oldFile = "old = settings\n";
}

TEST_F(ConfigTest, SaveThatCannotCreateItsTemporaryFileKeepsTheOldFile) {
  WriteFile(IniPath(), oldFile);
  fs::create_directory(dir.Path() / "config.ini.tmp"); // in the way of the temporary file
  Config::Set("new", "1");

  EXPECT_FALSE(Config::Save());
  EXPECT_TRUE(Config::dirty);
  EXPECT_FALSE(Config::Save()); // retried by the next frame
  EXPECT_EQ(ReadFile(IniPath()), oldFile);
  EXPECT_EQ(CountOf(log.Text(), "config.ini : Failed to save settings to "), 1u) << "reported once per failing streak";
  EXPECT_TRUE(fs::is_directory(dir.Path() / "config.ini.tmp"));

  fs::remove(dir.Path() / "config.ini.tmp");
  EXPECT_TRUE(Config::Save());
  EXPECT_FALSE(Config::dirty);
  EXPECT_EQ(ReadFile(IniPath()), "new = 1\n");

  // A later failure is reported again.
  fs::create_directory(dir.Path() / "config.ini.tmp");
  Config::Set("new", "2");
  EXPECT_FALSE(Config::Save());
  EXPECT_EQ(CountOf(log.Text(), "config.ini : Failed to save settings to "), 2u);
}

TEST_F(ConfigTest, SaveThatCannotRenameKeepsTheOldFileAndRemovesItsTemporaryFile) {
  fs::create_directories(IniPath() / "occupied"); // a non-empty folder cannot be replaced by a file
  Config::Set("new", "1");
  EXPECT_FALSE(Config::Save());
  EXPECT_TRUE(Config::dirty);
  EXPECT_TRUE(fs::is_directory(IniPath() / "occupied"));
  EXPECT_FALSE(fs::exists(dir.Path() / "config.ini.tmp"));
  EXPECT_TRUE(log.Contains("config.ini : Failed to save settings to "));
}

TEST_F(ConfigTest, SaveIntoAMissingFolderFailsQuietlyForTheCaller) {
  Zel::dataFolder = dir.Path() / "missing";
  Config::Set("new", "1");
  EXPECT_FALSE(Config::Save());
  EXPECT_TRUE(Config::dirty);
  EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

TEST_F(ConfigTest, ShortWriteNeverReplacesTheOldFile) {
  WriteFile(IniPath(), oldFile);
  for (int i = 0; i < 200; ++i) Config::Set("key" + std::to_string(i), std::string(40, 'v'));

  // Files may not grow beyond 64 bytes: the temporary file's write fails
  // part way (EFBIG instead of the signal).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved_ok = Config::Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_TRUE(Config::dirty);
  EXPECT_EQ(ReadFile(IniPath()), oldFile);
  EXPECT_FALSE(fs::exists(dir.Path() / "config.ini.tmp"));
  EXPECT_TRUE(log.Contains("could not be written"));
}
