// GoogleTest assertions over an engine harness run (EngineHarness.h): a
// probe within a tolerance of an expected colour, and a run that ended well
// without error lines.
#pragma once

#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zel::test::harness {

inline ::testing::AssertionResult Near(const AppRun& run, const std::string& probe, Rgb expected, int tolerance = 6) {
  const auto value = run.ProbeValue(probe);
  if (!value) return ::testing::AssertionFailure() << "no probe " << probe << "\n" << run.output;
  if (Within(*value, expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << probe << " is " << value->r << " " << value->g << " " << value->b
                                       << ", expected " << expected.r << " " << expected.g << " " << expected.b;
}

// Exit code 0, no "gave up", and no error or validation line but the allowed ones.
inline void ExpectClean(const AppRun& run, const std::vector<std::string>& allowed = {}) {
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(run.Has("app: gave up")) << run.output;
  for (const std::string& line : run.UnexpectedErrors(allowed)) ADD_FAILURE() << "unexpected: " << line;
}

} // namespace zel::test::harness
