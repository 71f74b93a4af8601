// Component-wise closeness of math values, with the element named on failure.
#pragma once

#include "Engine/core/Math.h"

#include <gtest/gtest.h>

namespace zel::test {

inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void ExpectNear(const Matrix3x4& actual, const Matrix3x4& expected, float tolerance = 1e-6f) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

} // namespace zel::test
