// The distance between the global translations of two scene nodes, through its entry.
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

constexpr uint32_t kNodeA = 0x82950000;  // scene nodes: +36 the global transform
constexpr uint32_t kNodeB = 0x82950100;
constexpr uint32_t kTransformA = 0x82950200;  // translation at +52, +56, +60
constexpr uint32_t kTransformB = 0x82950300;

class NodeDistanceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kNodeA + 36, kTransformA);
    PlantU32(kNodeB + 36, kTransformB);
  }
  void Place(uint32_t transform, float x, float y, float z) {
    PlantFloat(transform + 52, x);
    PlantFloat(transform + 56, y);
    PlantFloat(transform + 60, z);
  }
};

TEST_F(NodeDistanceTest, DistanceOfTwoNodesAndOfANodeWithItself) {
  Place(kTransformA, 10, 20, 30);
  Place(kTransformB, 13, 24, 42);  // (3, 4, 12) apart
  EXPECT_EQ(motion::animation::kNodeDistance(kNodeA, kNodeB), 13.0f);
  EXPECT_EQ(motion::animation::kNodeDistance(kNodeB, kNodeA), 13.0f);
  EXPECT_EQ(motion::animation::kNodeDistance(kNodeA, kNodeA), 0.0f);
}

TEST_F(NodeDistanceTest, TheYAndZSquaresAreAddedFused) {
  // Differences whose squares are not single floats: x squared and rounded, then the y and z
  // squares added fused (exact product, one rounding), then the root.
  Place(kTransformA, 0x1.0958bcp+2f, 0x1.3ab91cp+2f, 0x1.3c91ccp+0f);
  Place(kTransformB, 0, 0, 0);
  const float x = 0x1.0958bcp+2f;
  const float y = 0x1.3ab91cp+2f;
  const float z = 0x1.3c91ccp+0f;
  float s = x * x;
  s = static_cast<float>(static_cast<double>(y) * y + s);
  s = static_cast<float>(static_cast<double>(z) * z + s);
  EXPECT_EQ(motion::animation::kNodeDistance(kNodeA, kNodeB), std::sqrt(s));
  EXPECT_NE(std::sqrt(s), std::sqrt(x * x + y * y + z * z));
}

}  // namespace
}  // namespace tavo::test
