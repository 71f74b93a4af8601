/*
 * Exercises the zel vector, colour, triangle and quaternion maths with gtest. It covers
 * mixed-width arithmetic and conversions, exact equality in the presence of NaN, length and
 * normalisation, the six-decimal text forms, and the two branches of the sRGB transfer functions.
 * It then checks barycentric containment and the Euler conversions, and compares every quaternion
 * result exactly against GLM. Each test stands alone; the only shared value is the quiet NaN used
 * to check that NaN passes through instead of being hidden.
 */
#include "Engine/core/Math.h"
#include "Engine/core/Strings.h"
#include "tests/core/math/ExpectNear.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

using zel::Quaternion;
using zel::Vector2;
using zel::Vector3;
using zel::Vector4;
using zel::test::ExpectNear;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(Vector, ArithmeticConversionsAndDefaults) {
  // Widening a Vector2 fills z with zero.
  EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
  // Mixed-width operators act only on x and y, so z keeps its 3 in each of these three cases, even
  // under multiplication.
  EXPECT_EQ(Vector3(1, 2, 3) + Vector2(1, 1), Vector3(2, 3, 3));
  EXPECT_EQ(Vector3(1, 2, 3) - Vector2(1, 1), Vector3(0, 1, 3));
  EXPECT_EQ(Vector3(1, 2, 3) * Vector2(2, 3), Vector3(2, 6, 3));
  EXPECT_EQ(Vector3(1, 2, 3) + zel::Vector3Int(1, -2, 3), Vector3(2, 0, 6));
  EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3(zel::Vector3Int(-1, 0, 7)), Vector3(-1, 0, 7));
  // Negating 0 gives -0.0f, but float == treats -0 and 0 as equal, so this line cannot see the
  // sign.
  EXPECT_EQ(-Vector3(1, -2, 0), Vector3(-1, 2, -0.0f));
  EXPECT_EQ(Vector3(1, 2, 3) + 1.5f, Vector3(2.5f, 3.5f, 4.5f));
  // The compound operators return a reference, so the chain applies both steps to v: (1,2,3)
  // becomes (2,4,6) and then (1,2,3) again.
  Vector3 v(1, 2, 3);
  (v *= 2.0f) *= 0.5f;
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_EQ(Vector3::Abs(Vector3(-1, -0.0f, 2)), Vector3(1, 0, 2));
  // std::signbit is needed because == cannot tell -0 from 0; Abs must clear the sign bit.
  EXPECT_FALSE(std::signbit(Vector3::Abs(Vector3(-0.0f, 0, 0)).x));

  Vector4 defaultColour;
  // A default Vector4 is opaque black with w = 1, unlike vector4Zero.
  EXPECT_EQ(defaultColour, Vector4(0, 0, 0, 1));
  EXPECT_EQ(zel::vector4Zero, Vector4(0, 0, 0, 0));
  EXPECT_EQ(zel::Vector3Int(), zel::vector3IntZero);
  EXPECT_NE(zel::Vector3Int(0, 0, 1), zel::vector3IntZero);
  EXPECT_EQ(zel::Vector2Int(1, 2) + zel::Vector2Int(3, -4), zel::Vector2Int(4, -2));

  Vector2 a(1, 2);
  a += Vector2(1, 1);
  a -= Vector2(0, 2);
  EXPECT_FALSE(a != Vector2(2, 1));
  // NaN compares unequal to itself, so != reports true even for identical components.
  EXPECT_TRUE(Vector2(kNaN, 0) != Vector2(kNaN, 0));
  EXPECT_EQ(Vector2(3, 4).Distance(Vector2(0, 0)), 5.0f);
}

TEST(Vector, ExactEqualityTreatsNaNAsDifferent) {
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3));
  Vector3 n(kNaN, 0, 0);
  // Comparing n with itself is still false: == compares the components and does not shortcut on
  // identity.
  EXPECT_FALSE(n == n);
}

TEST(Vector, LengthNormalizedDotCross) {
  EXPECT_EQ(Vector3(3, 4, 0).Length(), 5.0);
  // A zero vector normalises to zero rather than to the NaN that dividing by a zero length would
  // give.
  EXPECT_EQ(Vector3(0, 0, 0).Normalized(), Vector3(0, 0, 0));
  // (3,0,4) has length 5, so dividing by it gives (0.6, 0, 0.8).
  ExpectNear(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f), 1e-7f);
  Vector3 nanNormal = Vector3(kNaN, 1, 1).Normalized();
  // A NaN in x reaches y as well, through the shared length.
  EXPECT_TRUE(std::isnan(nanNormal.x) && std::isnan(nanNormal.y));
  // 1*4 + 2*5 + 3*6 = 32.
  EXPECT_EQ(Vector3(1, 2, 3).Dot(Vector3(4, 5, 6)), 32.0f);
  EXPECT_EQ(Vector3::Cross(Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
  EXPECT_EQ(Vector3(1, 2, 3).Distance(Vector3(1, 2, 3)), 0.0f);
  // The result is sqrt(1 + 4 + 4) = 3.
  EXPECT_EQ(Vector3(1, 2, 2).Distance(Vector3(0, 0, 0)), 3.0f);
}

TEST(Vector, TextFormsUseSixDecimalsInTheCLocale) {
  EXPECT_EQ(Vector3(1, 2.5f, 0).ToString(), "(1.000000, 2.500000, 0.000000)");
  EXPECT_EQ(Vector2(-1, 0.25f).ToString(), "(-1.000000, 0.250000)");
  // FromComponents takes x, y, z, w, but ToString prints w first with " , " separators, so
  // (1,2,3,4) prints as 4, 1, 2, 3.
  EXPECT_EQ(Quaternion::FromComponents(1, 2, 3, 4).ToString(), "(4.000000 , 1.000000 , 2.000000 , 3.000000)");
  EXPECT_EQ(zel::ColorTag(Vector4(1, 0.5f, 0, 0.25f)), "<c(1.000000, 0.500000, 0.000000, 0.250000)>");
}

TEST(Colour, SrgbConversionsAndTheirBranches) {
  // Exact equality at the threshold 0.0031308 shows that the threshold itself takes the linear
  // 12.92 branch.
  EXPECT_EQ(zel::LinearToSrgb(0.0031308), 12.92 * 0.0031308);
  EXPECT_NEAR(zel::LinearToSrgb(1.0), 1.0, 1e-12);
  // The inverse function also takes its linear branch exactly at 0.04045.
  EXPECT_EQ(zel::SrgbToLinear(0.04045), 0.04045 / 12.92);
  EXPECT_NEAR(zel::SrgbToLinear(1.0), 1.0, 1e-12);
  EXPECT_TRUE(std::isnan(zel::LinearToSrgb(std::nan(""))));
  // The round trip holds within 1e-12 on both branches: 0.001 falls below the threshold and the
  // other values fall above it.
  for (double c : {0.001, 0.2, 0.5, 0.9}) EXPECT_NEAR(zel::SrgbToLinear(zel::LinearToSrgb(c)), c, 1e-12);
  // Only the colour channels are converted; alpha 0.25 passes through unchanged.
  Vector4 linear = Vector4(0.5f, 1.0f, 0.0f, 0.25f).ToLinearColor();
  EXPECT_FLOAT_EQ(linear.x, static_cast<float>(zel::SrgbToLinear(0.5)));
  EXPECT_FLOAT_EQ(linear.y, 1.0f);
  EXPECT_EQ(linear.z, 0.0f);
  EXPECT_EQ(linear.w, 0.25f);
}

TEST(Triangle, BarycentricAndContainment) {
  const Vector2 a(0, 0), b(4, 0), c(0, 4);
  EXPECT_EQ(zel::Barycentric(a, b, c, a), Vector3(1, 0, 0));
  EXPECT_TRUE(zel::PointInTriangle(a, b, c, a));
  // (2,2) lies on the hypotenuse x + y = 4, so edges count as inside.
  EXPECT_TRUE(zel::PointInTriangle(a, b, c, Vector2(2, 2))); // on an edge
  EXPECT_TRUE(zel::PointInTriangle(a, b, c, Vector2(1, 1)));
  // For (3,3), x + y = 6 exceeds 4, so the point is outside.
  EXPECT_FALSE(zel::PointInTriangle(a, b, c, Vector2(3, 3)));
  EXPECT_FALSE(zel::PointInTriangle(a, b, c, Vector2(-0.1f, 1)));
  // Degenerate triangle: no guard, NaN or infinite coordinates, never inside.
  EXPECT_FALSE(zel::PointInTriangle(a, a, a, a));
}

TEST(Quaternion, DefaultsAndRotations) {
  // The default quaternion is the identity, with w stored last.
  Quaternion identity;
  EXPECT_EQ(identity, Quaternion::FromComponents(0, 0, 0, 1));
  // Forward is (0,0,-1); a 90 degree turn about y takes it to (-1,0,0).
  ExpectNear(Quaternion(0, 90, 0).GetForward(), Vector3(-1, 0, 0));
  ExpectNear(Quaternion(0, 90, 0).GetRight(), Vector3(0, 0, -1));
  ExpectNear(Quaternion(90, 0, 0).GetUp(), Vector3(0, 0, 1));
  ExpectNear(Quaternion(90, 0, 0).ToEulerDegrees(), Vector3(90, 0, 0), 1e-3f);
  ExpectNear(Quaternion(Vector3(10, 20, 30)).ToEulerDegrees(), Vector3(10, 20, 30), 1e-3f);
}

TEST(Quaternion, TheTwoEulerConversionsDifferOnlyWhenTheyShould) {
  // The constructor and FromEuler agree when only x and y or only z are set (see below), but
  // differ once x and z are both nonzero: here only the sign of y differs.
  ExpectNear(Quaternion(90, 0, 90), Quaternion::FromComponents(0.5f, 0.5f, 0.5f, 0.5f));
  ExpectNear(Quaternion::FromEuler(Vector3(90, 0, 90)), Quaternion::FromComponents(0.5f, -0.5f, 0.5f, 0.5f));
  ExpectNear(Quaternion::FromEuler(Vector3(30, 40, 0)), Quaternion(30, 40, 0));
  ExpectNear(Quaternion::FromEuler(Vector3(0, 0, 70)), Quaternion(0, 0, 70));
  Quaternion q;
  q.SetFromEuler(Vector3(90, 0, 90));
  EXPECT_EQ(q, Quaternion::FromEuler(Vector3(90, 0, 90)));
}

// Our quaternion must match GLM's component by component, whatever order
// GLM's constructor takes its arguments in.
TEST(Quaternion, MatchesGlmComponentByComponent) {
  struct Case {
    float x, y, z;
  } cases[] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {30, 40, 50}, {-120, 15, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    // The degrees are scaled to radians, the unit GLM's Euler constructor takes.
    glm::quat g(glm::vec3(c.x * 0.017453292f, c.y * 0.017453292f, c.z * 0.017453292f));
    Quaternion q(c.x, c.y, c.z);
    // Equality here is exact, not near, so every component must come out bit-identical to GLM's.
    EXPECT_EQ(q, Quaternion::FromComponents(g.x, g.y, g.z, g.w));

    glm::quat other(glm::vec3(0.3f, -0.2f, 0.1f));
    // The GLM product is normalised, so the expected result is a product normalised after
    // multiplying.
    glm::quat product = glm::normalize(g * other);
    EXPECT_EQ(q * Quaternion::FromComponents(other.x, other.y, other.z, other.w),
              Quaternion::FromComponents(product.x, product.y, product.z, product.w));

    glm::vec3 forward = g * glm::vec3(0, 0, -1);
    EXPECT_EQ(q.GetForward(), Vector3(forward.x, forward.y, forward.z));

    // eulerAngles returns radians; scaling back to degrees lets the result be compared with
    // ToEulerDegrees.
    glm::vec3 euler = glm::eulerAngles(g) * 57.295776f;
    EXPECT_EQ(q.ToEulerDegrees(), Vector3(euler.x, euler.y, euler.z));
  }
}

TEST(Quaternion, ProductOfZeroLengthGivesIdentity) {
  Quaternion zero = Quaternion::FromComponents(0, 0, 0, 0);
  // A zero-length product falls back to the identity instead of the NaN that normalising by length
  // 0 would give.
  EXPECT_EQ(zero * Quaternion(), Quaternion());
}
