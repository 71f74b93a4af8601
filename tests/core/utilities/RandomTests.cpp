/*
 * Checks zel::Random's ranges. Integer bounds yield values from the lower bound up to, but not
 * including, the upper one, and real bounds draw from [min, max). An empty or reversed range
 * always yields its first argument. DistinctInts gathers the set of values from kDraws draws, so
 * each case can be compared with the exact set it may reach. Two objects with equal bounds must
 * draw different values, and SetRange changes the range of an existing object.
 */
#include "Engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {
// Draws enough that every value of the small integer ranges is expected to appear, so set equality
// checks coverage as well as bounds.
constexpr int kDraws = 2000;

template <typename Draw>
std::set<long long> DistinctInts(Draw draw) {
  std::set<long long> seen;
  for (int i = 0; i < kDraws; ++i) seen.insert(draw());
  return seen;
}
} // namespace

TEST(Random, IntegerRangesExcludeTheUpperEnd) {
  struct Case {
    const char* name;
    zel::Random random;
    std::set<long long> expected;
  } cases[] = {
      {"int 0..13", zel::Random(0, 13), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"int 5..5 (empty)", zel::Random(5, 5), {5}},
      {"int 5..3 (reversed)", zel::Random(5, 3), {5}},
      {"int 0..1", zel::Random(0, 1), {0}},
      {"long -3..0", zel::Random(-3LL, 0LL), {-3, -2, -1}},
      {"float 0..1", zel::Random(0.0f, 1.0f), {0}},
      {"double 2..5", zel::Random(2.0, 5.0), {2, 3, 4}},
      {"float -1.5..1.5", zel::Random(-1.5f, 1.5f), {-1, 0}},
      {"int INT_MIN..INT_MIN", zel::Random(INT_MIN, INT_MIN), {INT_MIN}},
      {"long min..min", zel::Random(LLONG_MIN, LLONG_MIN), {LLONG_MIN}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For real bounds the expected sets match the bounds truncated toward zero: 2.0..5.0 yields 2,
    // 3 and 4, and -1.5..1.5 yields -1 and 0.
    EXPECT_EQ(DistinctInts([&] { return c.random.NextLong(); }), c.expected);
  }
}

TEST(Random, RealRangesAreHalfOpen) {
  zel::Random unit(0.0f, 1.0f);
  zel::Random wide(2.0, 5.0);
  double lowest = 10, highest = -10;
  for (int i = 0; i < kDraws; ++i) {
    float f = unit.NextFloat();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    double d = wide.NextDouble();
    EXPECT_GE(d, 2.0);
    EXPECT_LT(d, 5.0);
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  // The extremes show that draws reach close to both ends of the wide range, not just one part of
  // it.
  EXPECT_LT(lowest, 2.1);
  EXPECT_GT(highest, 4.9);

  zel::Random empty(3.0, 3.0);
  zel::Random reversed(4.0f, 1.0f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(empty.NextDouble(), 3.0);
    EXPECT_EQ(reversed.NextFloat(), 4.0f);
  }
  zel::Random huge(-1e300, 1e300);
  // The span here is 2e300, yet a draw must still be finite, and the integer lower bound for
  // -1e300 is expected to be the long long minimum.
  EXPECT_TRUE(std::isfinite(huge.NextDouble()));
  EXPECT_EQ(huge.IntMin(), std::numeric_limits<long long>::min());
}

TEST(Random, ObjectsAreSeededApartAndReseededBySetRange) {
  zel::Random a(0, 1000000), b(0, 1000000);
  std::vector<int> first, second;
  for (int i = 0; i < 8; ++i) {
    first.push_back(a.Next());
    second.push_back(b.Next());
  }
  // Two objects with the same bounds must not produce the same eight values.
  EXPECT_NE(first, second);
  a.SetRange(10LL, 12LL);
  // After SetRange(10, 12) only 10 and 11 appear, because the upper end stays excluded.
  EXPECT_EQ(DistinctInts([&] { return a.Next(); }), (std::set<long long>{10, 11}));
}
