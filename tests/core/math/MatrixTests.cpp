#include "Engine/core/Math.h"
#include "tests/core/math/ExpectNear.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <stdexcept>

using zel::Matrix3x4;
using zel::Matrix4x4;
using zel::Quaternion;
using zel::Vector3;
using zel::Vector4;
using zel::test::ExpectNear;

namespace {
// 90 degrees about Z, translated by (1, 2, 3).
const Matrix3x4 kTurnZ({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3});

Matrix4x4 Sample4x4() {
  return Matrix4x4(2, 0.5f, -1, 0, 0.25f, 3, 1, 0, -2, 0, 1.5f, 0.1f, 4, -3, 2, 1);
}
} // namespace

TEST(Matrix, DefaultsAreZeroAndIdentityIsAskedFor) {
  EXPECT_EQ(Matrix3x4(), Matrix3x4({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
  EXPECT_EQ(Matrix4x4(), Matrix4x4::zero);
  EXPECT_EQ(Matrix3x4() * Vector3(1, 2, 3), Vector3(0, 0, 0));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Matrix4x4::identity[i], (i % 5 == 0) ? 1.0f : 0.0f);
  EXPECT_EQ(Matrix3x4::Identity().ToMatrix4x4(), Matrix4x4::identity);
}

TEST(Matrix, ProductRoutinesStartScalarAndKeepIdentityExact) {
  EXPECT_EQ(zel::matrixMultiply4x4, &zel::MatrixMultiply4x4Scalar);
  EXPECT_EQ(zel::matrixMultiply3x4, &zel::MatrixMultiply3x4Scalar);
  const Matrix4x4 m = Sample4x4();
  EXPECT_EQ(Matrix4x4::identity * m, m);
  EXPECT_EQ(m * Matrix4x4::identity, m);
  EXPECT_EQ(Matrix3x4::Identity() * kTurnZ, kTurnZ);
  EXPECT_EQ(kTurnZ * Matrix3x4::Identity(), kTurnZ);

  // Against GLM: a·b applies b first.
  glm::mat4 ga = glm::make_mat4(m.m), gb = glm::make_mat4(kTurnZ.ToMatrix4x4().m);
  glm::mat4 gp = ga * gb;
  Matrix4x4 p = m * kTurnZ.ToMatrix4x4();
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], glm::value_ptr(gp)[i]) << i;

  // A routine resets its output first.
  Matrix4x4 out(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  zel::MatrixMultiply4x4Scalar(&out, &Matrix4x4::zero, &m);
  EXPECT_EQ(out, Matrix4x4::zero);
}

TEST(Matrix, ThreeByFourProductMatchesTheFourByFourOne) {
  const Matrix3x4 a = Matrix3x4::Compose(Matrix3x4({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, 6}), kTurnZ,
                                         Matrix3x4({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 0}));
  Matrix3x4 viaFour(a.ToMatrix4x4() * kTurnZ.ToMatrix4x4());
  EXPECT_EQ(a * kTurnZ, viaFour);
}

TEST(Matrix, PointTransformAndConversions) {
  ExpectNear(kTurnZ * Vector3(1, 0, 0), Vector3(1, 3, 3));
  EXPECT_EQ(Matrix3x4(kTurnZ.ToMatrix4x4()), kTurnZ);
  const Matrix4x4 four = kTurnZ.ToMatrix4x4();
  EXPECT_EQ(four[3], 0.0f);
  EXPECT_EQ(four[7], 0.0f);
  EXPECT_EQ(four[11], 0.0f);
  EXPECT_EQ(four[15], 1.0f);
  EXPECT_EQ(four[12], 1.0f);
  Matrix3x4 doubled = kTurnZ * 2.0f;
  EXPECT_EQ(doubled[9], 2.0f);
  EXPECT_EQ(doubled[1], 2.0f);
  EXPECT_EQ((Sample4x4() * 2.0f)[12], 8.0f);
  EXPECT_EQ(Matrix4x4(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16))[6],
            7.0f);
}

TEST(Matrix, ComposeScaleColumnsAndTheRotationConversions) {
  const Matrix3x4 t({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});
  const Matrix3x4 s({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0});
  EXPECT_EQ(Matrix3x4::Compose(t, Matrix3x4::Identity(), s), Matrix3x4({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}));

  const Matrix3x4 scaled = Matrix3x4::ScaleColumns(kTurnZ, Vector3(2, 3, 4));
  EXPECT_EQ(scaled, Matrix3x4({0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {1, 2, 3}));

  const Quaternion q(30, 40, 50);
  glm::mat4 g = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
  const Matrix4x4 rotation = q.ToMatrix4();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rotation[i], glm::value_ptr(g)[i]) << i;
  const Quaternion back(rotation);
  EXPECT_NEAR(std::fabs(back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w), 1.0f, 1e-6f);
  ExpectNear(Matrix3x4(rotation) * Vector3(0, 0, -1), q.GetForward());
}

TEST(Matrix, InverseOfAnAffineMatrixAndItsRoundTrip) {
  const Matrix3x4 inverse = kTurnZ.Inverse();
  ExpectNear(inverse, Matrix3x4({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-2, 1, -3}));
  ExpectNear(inverse * kTurnZ, Matrix3x4::Identity());
  ExpectNear(kTurnZ * inverse, Matrix3x4::Identity());

  const Matrix3x4 general = Matrix3x4::Compose(Matrix3x4({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, 7, 0.5f}),
                                               Matrix3x4(Quaternion(20, -35, 80).ToMatrix4()),
                                               Matrix3x4({2, 0, 0}, {0, 0.5f, 0}, {0, 0, 3}, {0, 0, 0}));
  ExpectNear(general.Inverse() * general, Matrix3x4::Identity(), 1e-5f);

  // The same cofactor inverse as GLM's.
  glm::mat4 g = glm::inverse(glm::make_mat4(general.ToMatrix4x4().m));
  EXPECT_EQ(general.Inverse(), Matrix3x4(Matrix4x4(glm::value_ptr(g)[0], glm::value_ptr(g)[1], glm::value_ptr(g)[2],
                                                   glm::value_ptr(g)[3], glm::value_ptr(g)[4], glm::value_ptr(g)[5],
                                                   glm::value_ptr(g)[6], glm::value_ptr(g)[7], glm::value_ptr(g)[8],
                                                   glm::value_ptr(g)[9], glm::value_ptr(g)[10], glm::value_ptr(g)[11],
                                                   glm::value_ptr(g)[12], glm::value_ptr(g)[13],
                                                   glm::value_ptr(g)[14], glm::value_ptr(g)[15])));

  const Matrix4x4 m = Sample4x4();
  const Matrix4x4 product = m.Inverse() * m;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], Matrix4x4::identity[i], 1e-5f) << i;
}

TEST(Matrix, SingularMatricesGiveNaNWithoutAnError) {
  const Matrix3x4 inverse = Matrix3x4().Inverse();
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isnan(inverse[i])) << i;
  const Matrix4x4 inverse4 = Matrix4x4().Inverse();
  EXPECT_FALSE(std::isfinite(inverse4[0]));
}

TEST(Matrix, CheckedAccessorTestsOnlyTheCombinedIndex) {
  zel::test::BecomeMainThread();
  zel::test::LogCapture log;
  Matrix4x4 m = Sample4x4();
  EXPECT_EQ(&m(3, 3), &m[15]);
  EXPECT_EQ(&m(0, 5), &m[5]);
  const Matrix4x4& constant = m;
  EXPECT_EQ(constant(1, 2), m[6]);
  struct Case {
    uint8_t column, row;
  } bad[] = {{4, 0}, {3, 4}, {0, 16}, {255, 255}};
  for (const Case& c : bad) {
    SCOPED_TRACE(testing::Message() << int(c.column) << ", " << int(c.row));
    try {
      m(c.column, c.row);
      ADD_FAILURE() << "no fatal error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Index out of range.");
    }
  }
}

TEST(Bounds, WorldBoxOfAModelBox) {
  struct Case {
    const char* name;
    Vector3 centre, size;
    Quaternion rotation;
    Vector3 scale, position;
    Vector3 expectCentre, expectSize;
  } cases[] = {
      {"negative scale", {0, 0, 0}, {1, 1, 1}, Quaternion(), {-2, 1, 1}, {5, 0, 0}, {5, 0, 0}, {2, 1, 1}},
      {"45 degrees about Y", {0, 0, 0}, {1, 1, 1}, Quaternion(0, 45, 0), {1, 1, 1}, {5, 0, 0}, {5, 0, 0},
       {1.41421f, 1, 1.41421f}},
      {"offset centre", {1, 0, 0}, {2, 4, 6}, Quaternion(0, 0, 90), {2, 1, 1}, {0, 0, 10}, {0, 2, 10}, {4, 4, 6}},
      {"flat box", {0, 0, 0}, {0, 0, 0}, Quaternion(10, 20, 30), {1, 1, 1}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 centre, size;
    zel::CalculateWorldAabb(c.centre, c.size, Matrix3x4(c.rotation.ToMatrix4()), c.scale, c.position, centre, size);
    ExpectNear(centre, c.expectCentre);
    ExpectNear(size, c.expectSize);
  }
}

TEST(Bounds, CornersTransformWithoutTranslation) {
  zel::BoxCorners corners;
  for (int i = 0; i < 8; ++i) {
    corners.x[i] = float(i);
    corners.y[i] = float(i) * 2;
    corners.z[i] = -float(i);
  }
  zel::TransformBoxCorners(kTurnZ, corners);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Vector3 expected = kTurnZ * Vector3(float(i), float(i) * 2, -float(i)) - Vector3(1, 2, 3);
    EXPECT_EQ(Vector3(corners.x[i], corners.y[i], corners.z[i]), expected);
  }
}
