// Value tracking: the text of every type code, ages of copied values, the
// track and clear rules, and the overlay text built from the list.
#include "Engine/core/Time.h"
#include "Engine/debug/Debug.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace dbg = zel::Debug;
using zel::test::LogCapture;

class TrackingTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    Reset();
    zel::deltaTime = 0.016;
  }
  void TearDown() override {
    Reset();
    zel::deltaTime = 0;
  }
  static void Reset() {
    for (dbg::TrackedValue& entry : dbg::trackedValues) entry.FreeValue();
    dbg::trackedValues.clear();
  }
  // The text of a value watched through its address (no age).
  template <typename T> static std::string Text(T value) {
    dbg::TrackedValue entry{.owned = false, .age = 0, .name = "", .type = dbg::TrackedTypeOf<T>(), .value = &value};
    return dbg::FormatTrackedValue(entry);
  }
};

TEST_F(TrackingTest, TheTextOfEveryTypeCode) {
  zel::Matrix4x4 m = zel::Matrix4x4::identity;
  m.m[12] = 5; // column 3, row 0
  struct Case {
    const char* name;
    std::string text;
    dbg::TrackedValueType code;
    const char* expected;
  } cases[] = {
      {"float", Text(3.5f), dbg::TrackedTypeOf<float>(), "3.500000"},
      {"double", Text(-0.25), dbg::TrackedTypeOf<double>(), "-0.250000"},
      {"int8", Text(int8_t(-8)), dbg::TrackedTypeOf<int8_t>(), "-8"},
      {"int16", Text(int16_t(-1600)), dbg::TrackedTypeOf<int16_t>(), "-1600"},
      {"int32", Text(int32_t(-32)), dbg::TrackedTypeOf<int32_t>(), "-32"},
      {"int64", Text(int64_t(-6400000000)), dbg::TrackedTypeOf<int64_t>(), "-6400000000"},
      {"uint8", Text(uint8_t(200)), dbg::TrackedTypeOf<uint8_t>(), "200"},
      {"uint16", Text(uint16_t(60000)), dbg::TrackedTypeOf<uint16_t>(), "60000"},
      {"uint32", Text(uint32_t(4000000000u)), dbg::TrackedTypeOf<uint32_t>(), "4000000000"},
      {"uint64", Text(uint64_t(18000000000000000000ull)), dbg::TrackedTypeOf<uint64_t>(), "18000000000000000000"},
      {"bool", Text(true), dbg::TrackedTypeOf<bool>(), "1"},
      {"Vector2", Text(zel::Vector2{1, 2}), dbg::TrackedTypeOf<zel::Vector2>(), "(1.000000, 2.000000)"},
      {"Vector3", Text(zel::Vector3{1, 2, 3}), dbg::TrackedTypeOf<zel::Vector3>(), "(1.000000, 2.000000, 3.000000)"},
      {"Vector3d", Text(zel::Vector3d{1e10, 0.5, -2}), dbg::TrackedTypeOf<zel::Vector3d>(),
       "(10000000000.000000, 0.500000, -2.000000)"},
      {"Quaternion", Text(zel::Quaternion()), dbg::TrackedTypeOf<zel::Quaternion>(),
       "(1.000000 , 0.000000 , 0.000000 , 0.000000)"},
      {"Matrix4x4", Text(m), dbg::TrackedTypeOf<zel::Matrix4x4>(),
       "\n[1.000000][0.000000][0.000000][5.000000]\n[0.000000][1.000000][0.000000][0.000000]\n"
       "[0.000000][0.000000][1.000000][0.000000]\n[0.000000][0.000000][0.000000][1.000000]"},
      {"string", Text(std::string("<c(1, 0, 0)>red")), dbg::TrackedTypeOf<std::string>(), "<c(1, 0, 0)>red"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(cases[i].code, i);
    EXPECT_EQ(cases[i].text, cases[i].expected);
  }
  int unused = 0;
  dbg::TrackedValue unknown{.owned = false, .age = 0, .name = "", .type = 17, .value = &unused};
  EXPECT_EQ(dbg::FormatTrackedValue(unknown), "");
}

TEST_F(TrackingTest, CopiesShowTheirAgeWhichRestartsWhenReplaced) {
  dbg::TrackValue(3.5f, "speed");
  EXPECT_EQ(dbg::OverlayText(), "<c(.4, 1, .5, .8)>[0 : speed] 3.500000<0.0>\n");
  zel::deltaTime = 12.329;
  EXPECT_EQ(dbg::FormatTrackedValue(dbg::trackedValues[0]), "3.500000<12.3>");
  dbg::TrackValue(3.5f, "speed");
  ASSERT_EQ(dbg::trackedValues.size(), 1u);
  EXPECT_EQ(dbg::trackedValues[0].age, -1.0f);
  EXPECT_EQ(dbg::FormatTrackedValue(dbg::trackedValues[0]), "3.500000<0.0>");
  EXPECT_EQ(dbg::trackedValues[0].age, 0.0f);
}

TEST_F(TrackingTest, OverlayLinesNumberEntriesAndLeaveOutEmptyNames) {
  zel::Vector2 watched{1, 2};
  dbg::TrackValue(3.5f, "speed");
  dbg::Track(&watched, "");
  EXPECT_EQ(dbg::OverlayText(), "<c(.4, 1, .5, .8)>[0 : speed] 3.500000<0.0>\n[1] (1.000000, 2.000000)\n");
  watched.x = 4; // a watched variable is read at every display
  EXPECT_NE(dbg::OverlayText().find("[1] (4.000000, 2.000000)\n"), std::string::npos);
}

TEST_F(TrackingTest, ACopyOfAnotherTypeReplacesTheValueAndItsType) {
  dbg::TrackValue(int32_t(7), "n");
  dbg::TrackValue(2.5f, "n");
  ASSERT_EQ(dbg::trackedValues.size(), 1u);
  EXPECT_EQ(dbg::trackedValues[0].type, 0);
  EXPECT_EQ(dbg::FormatTrackedValue(dbg::trackedValues[0]), "2.500000<0.0>");
}

TEST_F(TrackingTest, PointerAndCopyRules) {
  float a = 1, b = 2;
  dbg::Track(&a, "pos");
  dbg::TrackValue(zel::Vector3{1, 2, 3}, "pos"); // not merged with the watched entry
  dbg::Track(&a, "other");                        // same pointer: nothing
  dbg::Track(&b, "pos");                          // same name: nothing
  ASSERT_EQ(dbg::trackedValues.size(), 2u);
  EXPECT_FALSE(dbg::trackedValues[0].owned);
  EXPECT_TRUE(dbg::trackedValues[1].owned);

  Reset();
  dbg::TrackValue(1.0f, "pos");
  dbg::Track(&b, "pos"); // a copy under the name blocks the pointer
  EXPECT_EQ(dbg::trackedValues.size(), 1u);
}

TEST_F(TrackingTest, UnsupportedTypesAreRefusedWithAMessage) {
  struct Unsupported {};
  Unsupported u;
  LogCapture log;
  dbg::Track(&u, "thing");
  EXPECT_TRUE(log.Contains("Failed to Track 'thing', unsupported type!")) << log.Text();
  dbg::TrackValue(u, "copy");
  EXPECT_TRUE(dbg::trackedValues.empty());
}

TEST_F(TrackingTest, ClearKeepsTheWatchedEntriesInOrder) {
  int p1 = 1, p2 = 2;
  dbg::TrackValue(1.0f, "owned a");
  dbg::Track(&p1, "p1");
  dbg::TrackValue(std::string("text"), "owned b");
  dbg::Track(&p2, "p2");
  dbg::ClearTrackedValues();
  ASSERT_EQ(dbg::trackedValues.size(), 2u);
  EXPECT_EQ(dbg::trackedValues[0].name, "p1");
  EXPECT_EQ(dbg::trackedValues[1].name, "p2");
}

TEST_F(TrackingTest, TheFrameCounterDividesByTheInterval) {
  // Run the counter to the end of an interval left by earlier frames, then sixty frames of 1/60 s.
  zel::deltaTime = 2.0;
  dbg::UpdateFpsCounter();
  zel::deltaTime = 1.0 / 60.0;
  int frames = 0;
  float before = dbg::GetFPS();
  while (dbg::GetFPS() == before && frames < 100) {
    dbg::UpdateFpsCounter();
    ++frames;
  }
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 61);
  EXPECT_EQ(dbg::GetFPS(), static_cast<float>(frames));
}

} // namespace
