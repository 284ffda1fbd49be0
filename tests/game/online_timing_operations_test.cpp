// Timed operations and call jobs with deadlines: arming, the stop step that waits 50 ms until its
// target is stopped, the call jobs' constructors (time-outs of -1 and 3000), and completion
// through a delegate (state 3, the record kept and freed, one reference given back).
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/collections/timed_operation_completion.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/strings/jobs/timed_operations.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;
namespace collections = tavo::online::collections;

// All objects here sit at fixed addresses spaced so that they do not overlap, and the tests check
// them by raw offset. The last test alone allocates its operation, because there the operation is
// freed.
constexpr uint32_t kOperation = 0x82600000;  // 88 bytes
constexpr uint32_t kRecord = 0x82600100;     // 16 bytes
constexpr uint32_t kTarget = 0x82600200;     // a lifecycle object: table, state at +12
constexpr uint32_t kTargetTable = 0x82610000;
constexpr uint32_t kSlotCode = 0x82100000;  // the double of slot n at + 4 n
constexpr uint32_t kJob = 0x82600400;       // 104 bytes
constexpr uint32_t kOwner = 0x82700000;
constexpr uint32_t kOpTable = 0x82610100;
constexpr uint32_t kRelease = 0x82100100;

// Operation offsets.
constexpr uint32_t kCount = 4, kOwnerWord = 24, kState = 28, kDelay = 32, kGroupFlag = 50,
                   kStart = 56, kCallback = 68;
// Values of the target's state word at +12; the stop step arms the operation only once the target
// has reached 64.
constexpr uint32_t kStopped = 64, kRunning = 4;

class OnlineTimingOperationsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
  }
  // Writes four consecutive words counting up from the seed, so a copied record can be checked
  // word by word and traced to its source: seed 0x40 ends in 0x43.
  void PlantRecord(uint32_t address, uint32_t seed) {
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(address + 4 * i, seed + i);
  }

  // A lifecycle target in `state` whose stop request and begin-stop answer as told.
  void PlantTarget(uint32_t state) {
    // Each slot first gets its own code address, so slot n leads to kSlotCode + 4 n. Of these,
    // only slots 7 to 13 get a double below.
    for (uint32_t slot = 0; slot < 18; ++slot)
      PlantU32(kTargetTable + 4 * slot, kSlotCode + 4 * slot);
    // Slot 14 keeps the real default, so the decision whether the state may change is made by the
    // framework's code and not by a double.
    PlantU32(kTargetTable + 4 * 14, fw::LifecycleCanChangeStateDefaultAddress());
    RegisterDouble<void(uint32_t, uint32_t)>(kSlotCode + 4 * 7, [](uint32_t, uint32_t) {});
    for (const uint32_t slot : {8u, 9u, 10u, 11u})
      RegisterDouble<bool(uint32_t)>(kSlotCode + 4 * slot, [](uint32_t) { return true; });
    // These two doubles read stop_done_ at the time of the call, so a test can change the answer
    // between two steps without planting the target again.
    for (const uint32_t slot : {12u, 13u})
      RegisterDouble<bool(uint32_t)>(kSlotCode + 4 * slot, [this](uint32_t) { return stop_done_; });
    PlantU32(kTarget, kTargetTable);
    PlantU32(kTarget + 12, state);
    PlantU32(kTarget + 16, 0);
  }

  // Made after the fixture's reset, which removes any installed counter.
  std::optional<DrivenCounter> counter_;
  // True lets a stop finish within one step; a test sets it to false to keep the target stopping.
  bool stop_done_ = true;
};

TEST_F(OnlineTimingOperationsTest, ArmingTwiceKeepsTheSecondRecordAndTheLaterTime) {
  counter_->SetFrameworkTime(1'000);
  core::TimedOperationInit(kOperation, kOwner);
  // A state other than the initial 0, so the last check would notice if arming reset it.
  PlantU32(kOperation + kState, 2);
  PlantRecord(kRecord, 0x10);
  strings::TimedOperationArm(kOperation, kRecord);
  counter_->Advance(40);
  PlantRecord(kRecord, 0x20);
  strings::TimedOperationArm(kOperation, kRecord);
  // 1'000 + 40: the second arming replaces the start time together with the record, so nothing of
  // the first one remains.
  EXPECT_EQ(ReadU64(kOperation + kStart), 1'040u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kOperation + kCallback + 4 * i), 0x20u + i);
  EXPECT_EQ(ReadU32(kOperation + kState), 2u);  // not changed
}

TEST_F(OnlineTimingOperationsTest, AStoppedTargetArmsAtOnce) {
  counter_->SetFrameworkTime(2'000);
  core::TimedOperationInit(kOperation, kOwner);
  PlantTarget(kStopped);
  PlantRecord(kRecord, 0x30);
  strings::StopTargetStep(kOperation, kTarget, kRecord);
  EXPECT_EQ(ReadU64(kOperation + kStart), 2'000u);
  EXPECT_EQ(ReadU32(kOperation + kCallback), 0x30u);
  // No wait was scheduled: the state stays 0, where a step that has to wait sets it to 1.
  EXPECT_EQ(ReadU32(kOperation + kState), 0u);
}

TEST_F(OnlineTimingOperationsTest, ATargetStillStoppingMakesTheStepWaitFiftyMilliseconds) {
  counter_->SetFrameworkTime(3'000);
  core::TimedOperationInit(kOperation, kOwner);
  PlantTarget(kRunning);
  stop_done_ = false;
  PlantRecord(kRecord, 0x40);
  // Two rounds show that the step can be repeated while the target is still stopping: each one
  // asks for the same 50 ms wait, and the start stays 0 because the operation is not armed yet.
  for (int step = 0; step < 2; ++step) {
    strings::StopTargetStep(kOperation, kTarget, kRecord);
    EXPECT_EQ(ReadU32(kOperation + kState), 1u);
    EXPECT_EQ(ReadU32(kOperation + kDelay), 50u);
    EXPECT_EQ(ReadU64(kOperation + kStart), 0u);
  }
  // The same call now completes the stop: the target goes from 4 to 64 and the operation is armed
  // in that very step. The clock was never advanced, so the start is still 3'000.
  stop_done_ = true;
  strings::StopTargetStep(kOperation, kTarget, kRecord);
  EXPECT_EQ(ReadU32(kTarget + 12), kStopped);
  EXPECT_EQ(ReadU64(kOperation + kStart), 3'000u);
  EXPECT_EQ(ReadU32(kOperation + kCallback + 12), 0x43u);
}

TEST_F(OnlineTimingOperationsTest, CallJobsTakeTheirParametersAndDeadline) {
  counter_->SetFrameworkTime(10'000);
  struct Case {
    int32_t timeout;
    uint64_t deadline;
  };
  // The deadline is the current time plus the time-out: 10'000 + 3000 = 13'000. A time-out of 0
  // gives 10'000, which is due at once, while -1 stores 0 for no deadline, so the two must not be
  // confused.
  for (const Case c : {Case{-1, 0}, Case{3000, 13'000}, Case{0, 10'000}}) {
    // Fills the job with a non-zero pattern, so that a zero read later was written by the
    // constructor and an untouched word can be recognised.
    for (uint32_t i = 0; i < 104; i += 4)
      PlantU32(kJob + i, 0xCCCCCCCC);
    EXPECT_EQ(strings::CallJobInit(kJob, 1, 2, 3, c.timeout, kOwner), kJob);
    EXPECT_EQ(ReadU32(kJob), strings::DeadlineCallJobTable());
    EXPECT_EQ(ReadU32(kJob + kCount), 1u);
    EXPECT_EQ(ReadU32(kJob + kOwnerWord), kOwner);
    EXPECT_EQ(ReadU32(kJob + kState), 0u);
    EXPECT_EQ(ReadU8(kJob + kGroupFlag), 1u);
    EXPECT_EQ(ReadU32(kJob + 56), 1u);
    EXPECT_EQ(ReadU32(kJob + 60), 2u);
    EXPECT_EQ(ReadU32(kJob + 64), 3u);
    // Three parameters end at +68, and the 64-bit deadline follows at the next multiple of 8, +72.
    // The bulk job has only two, so its deadline is at +64.
    EXPECT_EQ(ReadU64(kJob + 72), c.deadline) << c.timeout;

    // Filled again so that values left by the first constructor cannot satisfy the checks on the
    // second.
    for (uint32_t i = 0; i < 104; i += 4)
      PlantU32(kJob + i, 0xCCCCCCCC);
    EXPECT_EQ(strings::BulkCallJobInit(kJob, 4, 5, c.timeout, kOwner), kJob);
    EXPECT_EQ(ReadU32(kJob), strings::BulkCallJobTable());
    EXPECT_EQ(ReadU32(kJob + 56), 4u);
    EXPECT_EQ(ReadU32(kJob + 60), 5u);
    EXPECT_EQ(ReadU64(kJob + 64), c.deadline) << c.timeout;
    EXPECT_EQ(ReadU32(kJob + 72), 0xCCCCCCCCu);  // the payload is its creator's
    EXPECT_EQ(ReadU32(kJob + 88), 0u);           // the final word
  }
}

TEST_F(OnlineTimingOperationsTest, CompletionStoresStateTimeAndRecordThenReleasesOnce) {
  counter_->SetFrameworkTime(5'000);
  core::TimedOperationInit(kOperation, kOwner);
  // The operation's slot 2 counts releases.
  for (uint32_t slot = 0; slot < 10; ++slot)
    PlantU32(kOpTable + 4 * slot, ReadU32(ReadU32(kOperation) + 4 * slot));
  // Only the copied table is changed, so the class's own table keeps its real release. As the
  // double does not free anything, the operation can still be read after completion.
  PlantU32(kOpTable + 8, kRelease);
  PlantU32(kOperation, kOpTable);
  int releases = 0;
  RegisterDouble<void(uint32_t)>(kRelease, [&](uint32_t op) {
    EXPECT_EQ(op, kOperation);
    ++releases;
  });
  // Completion frees the record, so it has to come from the framework allocator with its category,
  // unlike the planted kRecord. It must not be read afterwards; the checks look at the copy inside
  // the operation.
  const uint32_t record = core::FrameworkAllocate(16, core::AllocationCategory::kObject);
  ASSERT_NE(record, 0u);
  PlantRecord(record, 0x50);
  collections::TimedOperationComplete(kOperation, record);
  EXPECT_EQ(ReadU32(kOperation + kState), 3u);
  EXPECT_EQ(ReadU64(kOperation + kStart), 5'000u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kOperation + kCallback + 4 * i), 0x50u + i);
  EXPECT_EQ(releases, 1);
}

TEST_F(OnlineTimingOperationsTest, AnOperationHeldOnlyByTheDelegateEndsWithTheCompletion) {
  const uint32_t op = core::FrameworkAllocate(88, core::AllocationCategory::kObject);
  ASSERT_NE(op, 0u);
  core::TimedOperationInit(op, kOwner);
  // The test depends on this single reference: the one given back by the completion is then the
  // last, and the operation is freed. For the same reason nothing is read from it after the call.
  ASSERT_EQ(ReadU32(op + kCount), 1u);
  const uint32_t record = core::FrameworkAllocate(16, core::AllocationCategory::kObject);
  PlantRecord(record, 0x60);
  // The reference-counted base frees the operation at count 0; the checking heap reports a
  // wrong release.
  collections::TimedOperationComplete(op, record);
}

}  // namespace
