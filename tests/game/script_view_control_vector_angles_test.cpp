// The axes of a node's global transform, the signed angles between two directions and the
// rotation of a vector about an axis.
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kA = 0x82944000;
constexpr uint32_t kB = 0x82944010;
constexpr uint32_t kNode = 0x82945000;
constexpr uint32_t kGlobal = 0x82945100;
constexpr uint32_t kOut = 0x82945200;
constexpr uint32_t kComputeGlobalAddress = 0x822F7370;

float Acos(double d) {
  return static_cast<float>(std::acos(d));
}

struct Vector {
  float x, y, z;
};

class VectorAngleTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x8200538C, 2.0f);  // the quaternion matrix's factor
    PlantVector(0x8283CD70, 0.0f, 0.0f, 1.0f);  // the reference axis
  }
  float XY(Vector a, Vector b) {
    return vc::SignedAngleXY(PlantVector(kA, a.x, a.y, a.z), PlantVector(kB, b.x, b.y, b.z));
  }
  float YZ(Vector a, Vector b) {
    return vc::SignedAngleYZ(PlantVector(kA, a.x, a.y, a.z), PlantVector(kB, b.x, b.y, b.z));
  }
  float Elevation(Vector a, Vector b) {
    return vc::SignedElevationAngle(PlantVector(kA, a.x, a.y, a.z),
                                    PlantVector(kB, b.x, b.y, b.z));
  }
  // A node whose global transform is a rotation with the given rows 0 to 2.
  void PlantNode(Vector x, Vector y) {
    PlantU32(kNode + 36, kGlobal);
    PlantU32(kGlobal, 5);
    PlantVector(kGlobal + 4, x.x, x.y, x.z);
    PlantVector(kGlobal + 20, y.x, y.y, y.z);
    PlantVector(kGlobal + 36, 0, 0, 1);
  }
};

TEST_F(VectorAngleTest, PlanarAnglesCarryTheSignOfTheTurn) {
  struct Case {
    Vector a, b;
    float xy;
  };
  const Case cases[] = {
      {{1, 0, 9}, {0, 1, -9}, Acos(0.0)},
      {{0, 1, 0}, {1, 0, 0}, -Acos(0.0)},
      {{3, 0, 0}, {0, -5, 0}, -Acos(0.0)},
      // A sign term exactly zero leaves the angle positive.
      {{1, 0, 0}, {-1, 0, 0}, kPi},
      // Equal directions: a cosine rounding above 1 (1 + 2^-23 here) is clamped to exactly 0;
      // one rounding just below 1 is not.
      {{0.1f, 0.2f, 0}, {0.1f, 0.2f, 0}, 0.0f},
      {{1, 1, 0}, {1, 1, 0}, Acos(0.99999994f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
    EXPECT_FLOAT_EQ(XY(c.a, c.b), c.xy);
    // Swapping the arguments flips the sign term.
    if (c.a.x != c.b.x && c.xy != kPi) { EXPECT_FLOAT_EQ(XY(c.b, c.a), -c.xy); }
    // The same angle in the y-z plane, x ignored.
    EXPECT_FLOAT_EQ(YZ({5, c.a.x, c.a.y}, {-5, c.b.x, c.b.y}), c.xy);
  }
}

TEST_F(VectorAngleTest, TheYZCosineSumsTheZeroTermThenYThenZ) {
  // The cosine of the y-z angle: the zero term's product first, then y*y' and z*z' fused on in
  // that order, each rounded once.
  const float ay = 1.1f, az = 1.7f, by = 1.7f, bz = 2.3f;
  const float ia = 1.0f / std::sqrt(std::fmaf(az, az, ay * ay));
  const float ib = 1.0f / std::sqrt(std::fmaf(bz, bz, by * by));
  const float zero_term = (0.0f * ia) * (0.0f * ib);
  const float d = std::fmaf(az * ia, bz * ib, std::fmaf(ay * ia, by * ib, zero_term));
  const float swapped = std::fmaf(ay * ia, by * ib, std::fmaf(az * ia, bz * ib, zero_term));
  ASSERT_NE(d, swapped);  // the case tells the two orders apart
  // y*z' - z*y' is negative: the angle is negated.
  EXPECT_EQ(YZ({0, ay, az}, {0, by, bz}), -Acos(d));
}

TEST_F(VectorAngleTest, AZeroPlanarVectorAnswersTheImageZeroWithoutReadingTheOther) {
  PlantFloat(0x82005390, 0.0f);
  // -0 counts as zero; b would give a not-a-number angle.
  EXPECT_EQ(std::bit_cast<uint32_t>(XY({-0.0f, 0, 1}, {NAN, NAN, 0})), 0u);
  EXPECT_EQ(std::bit_cast<uint32_t>(XY({1, 0, 0}, {0, -0.0f, 0})), 0u);
  EXPECT_EQ(std::bit_cast<uint32_t>(YZ({7, 0, -0.0f}, {NAN, NAN, NAN})), 0u);
}

TEST_F(VectorAngleTest, ElevationIsMeasuredInThePlaneOfTheFirstDirectionAndTheAxis) {
  struct Case {
    Vector a, b;
    float angle;
  };
  const Case cases[] = {
      // Rising from the first direction: negative (a.z < b.z).
      {{1, 0, 0}, {1, 0, 1}, -kPi / 4},
      {{1, 0, 1}, {1, 0, 0}, kPi / 4},
      // The sideways part of b is projected out.
      {{2, 0, 0}, {1, 5, 1}, -kPi / 4},
      // a vertical in x and y: b becomes the first direction, the sign still from a.z < b.z.
      {{0, 0, 1}, {1, 0, 0}, kPi / 2},
      {{0, 0, -1}, {1, 0, 0}, -kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z);
    EXPECT_NEAR(Elevation(c.a, c.b), c.angle, 1e-6f);
  }
  // Both vertical: the image zero.
  EXPECT_EQ(Elevation({0, 0, 1}, {0, 0, -1}), 0.0f);
}

TEST_F(VectorAngleTest, RotationAboutAnAxis) {
  const uint32_t v = kOut;
  const uint32_t axis = PlantVector(kA, 0, 0, 5);  // not of unit length
  // A quarter turn: the vector times the matrix of the quaternion of half angle -angle/2.
  PlantVector(v, 1, 2, 3);
  vc::RotateVectorAboutAxis(v, 0xDEADBEEF, axis, kPi / 2);
  const float h = -0.5f * (kPi / 2);
  const uint32_t m = 0x82946000;
  engine::transform::MatrixFromQuaternion(vdk::GuestPtr<engine::transform::Matrix4>(m), 0, 0,
                                          5 * static_cast<float>(std::sin(h)),
                                          static_cast<float>(std::cos(h)));
  for (uint32_t j = 0; j < 3; ++j) {
    const float expected = ReadFloat(m + 4 * j) * 1 + ReadFloat(m + 16 + 4 * j) * 2 +
                           ReadFloat(m + 32 + 4 * j) * 3;
    EXPECT_NEAR(ReadFloat(v + 4 * j), expected, 1e-6f) << j;
  }
  EXPECT_NEAR(std::hypot(ReadFloat(v), ReadFloat(v + 4)), std::sqrt(5.0f), 1e-5f);
  EXPECT_NEAR(ReadFloat(v + 8), 3.0f, 1e-6f);
  // A half turn about z negates x and y whatever the sense.
  PlantVector(v, 1, 2, 3);
  vc::RotateVectorAboutAxis(v, 0, axis, kPi);
  EXPECT_NEAR(ReadFloat(v), -1.0f, 1e-6f);
  EXPECT_NEAR(ReadFloat(v + 4), -2.0f, 1e-6f);
  // An angle of -0 leaves the vector untouched, even a not-a-number one.
  PlantU32(v, 0x7FA00001);
  vc::kRotateVectorAboutAxis(v, 0, axis, -0.0f);
  EXPECT_EQ(ReadU32(v), 0x7FA00001u);
}

TEST_F(VectorAngleTest, NodeAxes) {
  PlantNode({0, 1, 0}, {-1, 0, 0});
  vc::kGetNodeAxisY(kOut, kNode);
  EXPECT_EQ(ReadFloat(kOut), -1.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 0.0f);
  // The second axis is negated bit by bit: zeros become negative zeros.
  vc::NegatedNodeAxisY(kOut, kNode);
  EXPECT_EQ(ReadFloat(kOut), 1.0f);
  EXPECT_EQ(ReadU32(kOut + 4), 0x80000000u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x80000000u);
  // The first axis is read after the global transform is recomputed.
  int computed = 0;
  RegisterDouble<void(uint32_t)>(kComputeGlobalAddress, [&](uint32_t node) {
    EXPECT_EQ(node, kNode);
    ++computed;
    PlantVector(kGlobal + 4, 0, 0, -1);
  });
  vc::kComputeNodeAxisX(kOut, kNode);
  EXPECT_EQ(computed, 1);
  EXPECT_EQ(ReadFloat(kOut + 8), -1.0f);
}

}  // namespace
}  // namespace tavo::test::script
