#include "Engine/core/RollArray.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(RollArray, KeepsTheLastValuesByAge) {
  struct Case {
    uint32_t capacity;
    int pushes;
    uint32_t count;
    int oldest; // value at index 0 (values are 1, 2, 3, ...)
  } cases[] = {{10, 3, 3, 1}, {10, 10, 10, 1}, {10, 12, 10, 3}, {1, 5, 1, 5}, {3, 7, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", pushes " << c.pushes);
    rollarray<int> ring(c.capacity);
    for (int i = 1; i <= c.pushes; ++i) ring.Push(i);
    ASSERT_EQ(ring.Count(), c.count);
    for (uint32_t i = 0; i < ring.Count(); ++i) EXPECT_EQ(ring[i], c.oldest + static_cast<int>(i));
  }
}

TEST(RollArray, NextPushOverwritesTheOldest) {
  rollarray<std::string> ring(10);
  for (int i = 1; i <= 12; ++i) ring.Push(std::to_string(i));
  ring.Push("13");
  EXPECT_EQ(ring[0], "4");
  EXPECT_EQ(ring[9], "13");
}

TEST(RollArray, OutOfRangeIsAStandardException) {
  zel::test::LogCapture log;
  rollarray<int> ring(4);
  EXPECT_THROW(ring[0], std::out_of_range);
  ring.Push(1);
  try {
    ring[1];
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "rollarray: index out of range.");
  }
  EXPECT_TRUE(log.Contains("\x1b[31mrollarray: index out of range.\n"));
}
