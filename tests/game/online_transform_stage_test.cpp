// The transform stage: construction, the in-place forward application with its byte counters,
// the reverse application, and destruction, on stages whose transforms are the test's doubles.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/serialisation/statistics/registered_statistics.h"
#include "online/serialisation/codecs/transform_stage.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kStage = 0x82600000;  // 176 bytes
constexpr uint32_t kBuffer = 0x82600100;
constexpr uint32_t kTable = 0x82600200;  // the test stage's class: 3 slots
// Run positions 28 and 29 serve as addresses for the doubles; SetUp writes them into slots 1 and 2
// of the test's table.
constexpr uint32_t kForward = MethodRun(48, MethodGroup::kCipherAndStateMachines).Address(28);
constexpr uint32_t kReverse = MethodRun(48, MethodGroup::kCipherAndStateMachines).Address(29);

// Offsets used throughout: a stage has its table at +0, bytes in at +4, bytes out at +8 and its
// lock at +12; a pooled buffer has its storage address at +8, size at +12 and capacity at +16.
class OnlineHashersTransformStageTest : public OnlineTest {
 protected:
  // Slot 0 of the table isn't planted, so a stage of this class can't be deleted through its
  // table; the destruction test builds a stage of the real class instead.
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTable + 4, kForward);
    PlantU32(kTable + 8, kReverse);
    // The double copies its input before it runs the hook and writes the product, so inputs_ holds
    // what the stage passed in, whatever happens to the buffers afterwards.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kForward, [this](uint32_t stage, uint32_t input, uint32_t output) {
          EXPECT_EQ(stage, kStage);
          calls_.push_back("forward");
          // As the framework's transforms do, the input is read at its size cut to its capacity.
          const std::vector<uint8_t> bytes =
              ReadBytes(ReadU32(input + 8), std::min(ReadU32(input + 12), ReadU32(input + 16)));
          inputs_.push_back(bytes);
          // The hook runs while the application is still in progress, which lets a test look at
          // the stage's state in mid-call.
          if (during_forward_) during_forward_();
          WriteProduct(output, bytes);
          return forward_result_;
        });
    // The reverse double drops the last byte, so its product can't be mistaken for an untouched
    // buffer. It needs at least one byte of input, since pop_back on an empty vector is undefined.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kReverse, [this](uint32_t, uint32_t input, uint32_t output) {
          calls_.push_back("reverse");
          // The reverse application must hand over an output buffer of capacity 1024, whatever the
          // capacity of the caller's buffer.
          EXPECT_EQ(ReadU32(output + 16), 1024u);
          std::vector<uint8_t> bytes = Content(input);
          bytes.pop_back();
          WriteProduct(output, bytes);
          return 0u;
        });
  }

  // A stage of the test's class planted by hand: counters 0, its lock made.
  void PlantStage() {
    PlantU32(kStage, kTable);
    PlantU32(kStage + 4, 0);
    PlantU32(kStage + 8, 0);
    // The second argument is the same value that the construction test finds at +20 of a stage
    // built by TransformStageInit.
    cr::CriticalSectionObjectInit(kStage + 12, 0x20000000);
  }
  // The bytes are planted straight into the storage and the size word is set by hand, so
  // `capacity` must be at least the number of bytes.
  void MakeBuffer(const std::vector<uint8_t>& bytes, uint32_t capacity) {
    so::PooledBufferCreate(kBuffer, capacity);
    if (!bytes.empty()) PlantBytes(ReadU32(kBuffer + 8), bytes);
    PlantU32(kBuffer + 12, static_cast<uint32_t>(bytes.size()));
  }
  // Reads at the size word without cutting it to the capacity, so it suits buffers whose size is
  // already within bounds.
  std::vector<uint8_t> Content(uint32_t buffer) {
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  // The product: `bytes`, or `product_` when the test set one.
  void WriteProduct(uint32_t output, const std::vector<uint8_t>& bytes) {
    // A separate flag is needed because an empty `product_` is itself a meaningful choice: a
    // transform that writes nothing.
    const std::vector<uint8_t>& product = use_product_ ? product_ : bytes;
    if (product.empty()) return;
    // The buffer write takes a guest address, so the host bytes first go to a scratch area in
    // guest memory.
    PlantBytes(0x82610000, product);
    so::PooledBufferWrite(output, 0x82610000, static_cast<uint32_t>(product.size()),
                          so::kPooledBufferAppend);
  }
  uint32_t BytesIn() { return ReadU32(kStage + 4); }
  uint32_t BytesOut() { return ReadU32(kStage + 8); }

  std::vector<std::string> calls_;
  std::vector<std::vector<uint8_t>> inputs_;
  uint32_t forward_result_ = 0;
  bool use_product_ = false;
  std::vector<uint8_t> product_;
  std::function<void()> during_forward_;
};

TEST_F(OnlineHashersTransformStageTest, AnIdentityTransformLeavesTheBufferAndCountsBothSides) {
  PlantStage();
  MakeBuffer({1, 2, 3, 4, 5}, 16);
  // A nonzero result on a successful product shows that the stage hands the transform's result
  // back unchanged.
  forward_result_ = 7;
  EXPECT_EQ(se::TransformStageApply(kStage, kBuffer), 7u);
  EXPECT_EQ(Content(kBuffer), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(BytesIn(), 5u);
  EXPECT_EQ(BytesOut(), 5u);
  // The counters add up over applications: 5 + 5 = 10 on each side.
  se::TransformStageApply(kStage, kBuffer);
  EXPECT_EQ(BytesIn(), 10u);
  EXPECT_EQ(BytesOut(), 10u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, AnEmptyBufferReachesTheTransformAndCountsNothing) {
  PlantStage();
  MakeBuffer({}, 16);
  se::TransformStageApply(kStage, kBuffer);
  // The assertion stops the test before inputs_[0] is indexed if the transform was skipped.
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(inputs_[0].empty());
  EXPECT_EQ(BytesIn(), 0u);
  EXPECT_EQ(BytesOut(), 0u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, ALargerProductGrowsTheBufferToExactlyItsSize) {
  PlantStage();
  MakeBuffer({9, 9, 9}, 8);
  use_product_ = true;
  // Twenty bytes against a capacity of 8: the buffer must grow, and its new capacity is 20, with
  // no rounding up.
  for (uint32_t i = 0; i < 20; ++i)
    product_.push_back(static_cast<uint8_t>(i));
  se::TransformStageApply(kStage, kBuffer);
  EXPECT_EQ(Content(kBuffer), product_);
  EXPECT_EQ(ReadU32(kBuffer + 16), 20u);
  EXPECT_EQ(BytesIn(), 3u);
  EXPECT_EQ(BytesOut(), 20u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, ASizeAboveTheCapacityIsCountedAtTheCapacity) {
  PlantStage();
  MakeBuffer({1, 2, 3, 4}, 4);
  // The size word now claims 40 bytes over a capacity of 4. The input count is min(40, 4) = 4, and
  // the identity product of 4 bytes then replaces the false size.
  PlantU32(kBuffer + 12, 40);
  se::TransformStageApply(kStage, kBuffer);
  EXPECT_EQ(inputs_[0], (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(BytesIn(), 4u);
  EXPECT_EQ(ReadU32(kBuffer + 12), 4u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, AFailedTransformLeavesAnEmptyBufferAndItsResult) {
  PlantStage();
  MakeBuffer({1, 2, 3}, 16);
  // With the flag set and `product_` left empty, the double writes nothing and returns its failure
  // value.
  use_product_ = true;
  forward_result_ = 0xFFFFFFFD;
  EXPECT_EQ(se::TransformStageApply(kStage, kBuffer), 0xFFFFFFFDu);
  EXPECT_EQ(ReadU32(kBuffer + 12), 0u);
  // The input is counted even though the transform failed; only the 3 bytes that went in show up,
  // and the output side stays at 0.
  EXPECT_EQ(BytesIn(), 3u);
  EXPECT_EQ(BytesOut(), 0u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, TheCountersWrapAtTwoToTheThirtyTwo) {
  PlantStage();
  // Four bytes are added to each counter modulo 2^32: 0xFFFFFFFE + 4 gives 2, and 0xFFFFFFFF + 4
  // gives 3.
  PlantU32(kStage + 4, 0xFFFFFFFE);
  PlantU32(kStage + 8, 0xFFFFFFFF);
  MakeBuffer({1, 2, 3, 4}, 16);
  se::TransformStageApply(kStage, kBuffer);
  EXPECT_EQ(BytesIn(), 2u);
  EXPECT_EQ(BytesOut(), 3u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, RevertRunsTheReverseTransformWithoutCounting) {
  PlantStage();
  MakeBuffer({1, 2, 3, 4}, 16);
  EXPECT_EQ(se::TransformStageRevert(kStage, kBuffer), 0u);
  // Comparing the whole call list also proves that the forward transform didn't run and that the
  // reverse one ran once.
  EXPECT_EQ(calls_, std::vector<std::string>{"reverse"});
  EXPECT_EQ(Content(kBuffer), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(BytesIn(), 0u);
  EXPECT_EQ(BytesOut(), 0u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineHashersTransformStageTest, ConstructionAndDestruction) {
  // The stage is allocated because the destructor is called with flag 1 at the end, which gives
  // the storage back.
  const uint32_t stage = cr::FrameworkAllocate(176, cr::AllocationCategory::kObject);
  ASSERT_NE(stage, 0u);
  // A nonzero value planted beforehand shows that the constructor clears the counter, and that the
  // zero wasn't just left in fresh memory.
  PlantU32(stage + 4, 99);
  se::TransformStageInit(stage);
  EXPECT_EQ(ReadU32(stage), se::TransformStageTable());
  EXPECT_EQ(ReadU32(stage + 4), 0u);
  EXPECT_EQ(ReadU32(stage + 8), 0u);
  EXPECT_NE(ReadU32(stage + 12), 0u);  // the lock's critical section
  EXPECT_EQ(ReadU32(stage + 20), 0x20000000u);
  // The two statistics carry distinct names (their name word at +56 of each record).
  EXPECT_NE(ReadString(ReadU32(stage + 32 + 56)), ReadString(ReadU32(stage + 104 + 56)));
  // Both are registered, the first numbered first; the destructor takes them out again.
  const uint32_t first = ReadU32(stage + 32 + 64);
  // Each statistic's serial is at +64 of its record. The records take 72 bytes each, at +32 and
  // +104, and so end at 176, the size of the stage. Both serials are kept in locals because the
  // records go away with the stage.
  const uint32_t second = ReadU32(stage + 104 + 64);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(se::FindStatisticBySerial(first), stage + 32);
  EXPECT_EQ(se::FindStatisticBySerial(second), stage + 104);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, stage, 1u);
  EXPECT_EQ(se::FindStatisticBySerial(first), 0u);
  EXPECT_EQ(se::FindStatisticBySerial(second), 0u);
}

// --- Review cases ---------------------------------------------------------------------------

class OnlineHashersReviewTransformStageTest : public OnlineHashersTransformStageTest {
 protected:
  // The console section the stage's lock holds (its recursion count at +20, owner at +24).
  uint32_t Section() { return ReadU32(kStage + 12); }
};

// The stage's lock is held by the applying thread across the forward transform, and free again
// once the application returns.
TEST_F(OnlineHashersReviewTransformStageTest, TheLockIsHeldAcrossTheTransform) {
  PlantStage();
  // A zero section would make the hook read its count from address 20.
  ASSERT_NE(Section(), 0u);
  std::vector<uint32_t> held;
  // The hook collects the recursion count during the forward call. A single entry of 1 means one
  // transform, with the lock taken exactly once.
  during_forward_ = [&] { held.push_back(ReadU32(Section() + 20)); };
  MakeBuffer({1, 2, 3}, 8);
  se::TransformStageApply(kStage, kBuffer);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0], 1u);
  EXPECT_EQ(ReadU32(Section() + 16), 0xFFFFFFFFu);  // free
  EXPECT_EQ(ReadU32(Section() + 24), 0u);
  so::PooledBufferDestroy(kBuffer);
  // The planted stage has no destructor run, so its critical section is released here.
  cr::CriticalSectionRelease(kStage + 12);
}

}  // namespace
