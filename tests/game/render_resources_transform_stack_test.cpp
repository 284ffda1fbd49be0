// The render transform stack: product, reversed and copy pushes, pops, clear and load, the
// published current transform, and the full and empty stacks.
//   Stack at 0x82B82500: 100 transforms of 84 bytes, then the depth and the count of pushes
//   ignored on the full stack; the current transform is the word at 0x82C44A70, where the scene
//   transform stack publishes its top too.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "render/resources/device_objects_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {
namespace {

namespace transform = engine::transform;

constexpr uint32_t kStack = 0x82B82500;
constexpr uint32_t kDepth = kStack + 100 * 84;
constexpr uint32_t kCurrent = 0x82C44A70;
constexpr uint32_t kOperand = 0x82B84000;  // a free run for the operand transform

uint32_t EntryAt(uint32_t i) { return kStack + 84 * i; }

struct Product {
  uint32_t out, first, second;
};

class TransformStack : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Identities are written with the kind word 1; a product writes the kind word 2.
    RegisterDouble(transform::kSetTransformIdentity,
                   [this](transform::TransformPtr t) { PlantU32(t.address(), 1); });
    RegisterDouble(transform::kMultiplyTransforms,
                   [this](transform::TransformPtr out, transform::TransformPtr first,
                          transform::TransformPtr second) {
                     products_.push_back({out.address(), first.address(), second.address()});
                     PlantU32(out.address(), 2);
                   });
    for (uint32_t k = 0; k < 84; k += 4) PlantU32(kOperand + k, 0x50000000u + k);
    InitRenderTransformStack();
  }
  transform::TransformPtr Operand() const { return transform::TransformPtr(kOperand); }
  void ExpectTop(uint32_t depth) const {
    EXPECT_EQ(ReadU32(kDepth), depth);
    EXPECT_EQ(ReadU32(kCurrent), depth == 0 ? 0u : EntryAt(depth - 1));
  }

  std::vector<Product> products_;
};

TEST_F(TransformStack, StartsWithOneIdentityPublished) {
  ExpectTop(1);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(ReadU32(EntryAt(i)), 1u) << i;
}

TEST_F(TransformStack, ProductPushesComposeWithThePreviousTopInTheirOrder) {
  PushRenderTransform(Operand());
  ExpectTop(2);
  PushRenderTransformReversed(Operand());
  ExpectTop(3);
  ASSERT_EQ(products_.size(), 2u);
  EXPECT_EQ(products_[0].out, EntryAt(1));
  EXPECT_EQ(products_[0].first, EntryAt(0));
  EXPECT_EQ(products_[0].second, kOperand);
  EXPECT_EQ(products_[1].out, EntryAt(2));
  EXPECT_EQ(products_[1].first, kOperand);
  EXPECT_EQ(products_[1].second, EntryAt(1));
}

TEST_F(TransformStack, APushAndAPopLeaveTheEntryBelowUnchanged) {
  PushRenderTransformCopy(Operand());
  const std::vector<uint8_t> below = ReadBytes(EntryAt(1), 84);
  PushRenderTransform(Operand());
  PopRenderTransform();
  ExpectTop(2);
  EXPECT_EQ(ReadBytes(EntryAt(1), 84), below);
  EXPECT_EQ(below, ReadBytes(kOperand, 84));  // the copy push copied all 84 bytes
}

TEST_F(TransformStack, LoadLeavesACopyAloneAndPopsEmptyTheStack) {
  PushRenderTransform(Operand());
  LoadRenderTransform(Operand());
  ExpectTop(1);
  EXPECT_EQ(ReadBytes(EntryAt(0), 84), ReadBytes(kOperand, 84));
  PopRenderTransform();
  ExpectTop(0);
  PopRenderTransform();  // empty: nothing
  ExpectTop(0);
  ClearRenderTransformStack();
  ExpectTop(0);
}

TEST_F(TransformStack, APopPairedWithAnIgnoredPushOnTheFullStackPopsNothing) {
  for (uint32_t i = 0; i < 99; ++i) PushRenderTransformCopy(Operand());
  ExpectTop(100);
  products_.clear();
  // Nested push/pop pairs beyond the capacity leave the stack as full as it was.
  PushRenderTransform(Operand());
  PushRenderTransformReversed(Operand());
  PushRenderTransformCopy(Operand());
  EXPECT_TRUE(products_.empty());
  ExpectTop(100);
  for (int k = 0; k < 3; ++k) PopRenderTransform();
  ExpectTop(100);
  PopRenderTransform();  // the pop of a push that was kept
  ExpectTop(99);
}

TEST_F(TransformStack, AClearForgetsIgnoredPushes) {
  for (uint32_t i = 0; i < 100; ++i) PushRenderTransformCopy(Operand());
  ClearRenderTransformStack();
  PushRenderTransformCopy(Operand());
  PopRenderTransform();
  ExpectTop(0);
}

TEST_F(TransformStack, AProductPushOnAnEmptyStackPushesACopy) {
  for (const bool reversed : {false, true}) {
    ClearRenderTransformStack();
    products_.clear();
    if (reversed) PushRenderTransformReversed(Operand());
    else PushRenderTransform(Operand());
    ExpectTop(1);
    EXPECT_TRUE(products_.empty()) << reversed;
    EXPECT_EQ(ReadBytes(EntryAt(0), 84), ReadBytes(kOperand, 84)) << reversed;
  }
}

}  // namespace
}  // namespace tavo::render::resources::test
