// The transform movers: a position record's world position carried by the transform and stored
// back in its reference node's frame (world coordinates without one), and a free scene node's
// global transform composed with the transform, stamped with the current frame and its local
// transform re-derived.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace {

namespace animation = tavo::motion::animation;

inline constexpr uint32_t kRecord = 0x82960000;  // position record: point, +16 reference node
inline constexpr uint32_t kNode = 0x82960100;    // scene node: +36 global, +40 stamp
inline constexpr uint32_t kNodeGlobal = 0x82960200;
inline constexpr uint32_t kMove = 0x82960300;
inline constexpr uint32_t kDeriveLocal = 0x822F7558;
inline constexpr uint32_t kGlobalStamp = 0x82CA6588;

class NodeTransformMoversTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82009450, 1.0e-4f);
    PlantU8(0x828391D9, 0xFF);
    PlantTranslation(kMove, 4, 5, 6);
  }
  // A transform of kind 2 (translation only).
  void PlantTranslation(uint32_t t, float x, float y, float z) {
    PlantU32(t, 2);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(t + 52, x);
    PlantFloat(t + 56, y);
    PlantFloat(t + 60, z);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(t + 68 + 4 * i, 1.0f);
  }
  std::vector<float> ReadVector(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
};

using Floats = std::vector<float>;

TEST_F(NodeTransformMoversTest, PositionRecordInWorldCoordinates) {
  PlantFloat(kRecord, 1);
  PlantFloat(kRecord + 4, 2);
  PlantFloat(kRecord + 8, 3);
  PlantU32(kRecord + 16, 0);
  animation::TransformPositionRecord(kRecord, kMove);
  EXPECT_EQ(ReadVector(kRecord), (Floats{5, 7, 9}));
}

// The reference node at (10, 0, 0): the world point (11, 2, 3) moves to (15, 7, 9), stored as
// (5, 7, 9) in the node's frame.
TEST_F(NodeTransformMoversTest, PositionRecordInItsReferenceFrame) {
  PlantTranslation(kNodeGlobal, 10, 0, 0);
  PlantU32(kNode + 36, kNodeGlobal);
  PlantFloat(kRecord, 1);
  PlantFloat(kRecord + 4, 2);
  PlantFloat(kRecord + 8, 3);
  PlantU32(kRecord + 16, kNode);
  animation::TransformPositionRecord(kRecord, kMove);
  EXPECT_EQ(ReadVector(kRecord), (Floats{5, 7, 9}));
  EXPECT_EQ(ReadU32(kRecord + 16), kNode);
}

TEST_F(NodeTransformMoversTest, SceneNodeIsComposedStampedAndRederived) {
  PlantTranslation(kNodeGlobal, 1, 2, 3);
  PlantU32(kNode + 36, kNodeGlobal);
  PlantU32(kNode + 40, 5);
  PlantU32(kGlobalStamp, 41);
  std::vector<uint32_t> derived;
  RegisterDouble<void(uint32_t)>(kDeriveLocal, [&](uint32_t node) {
    EXPECT_EQ(ReadU32(kNode + 40), 41u);  // stamped before the local transform is derived
    derived.push_back(node);
  });
  animation::TransformSceneNode(kNode, kMove);
  EXPECT_EQ(ReadVector(kNodeGlobal + 52), (Floats{5, 7, 9}));
  EXPECT_EQ(derived, std::vector<uint32_t>{kNode});
}

}  // namespace
