// The error-record table: recording, querying and clearing by context, and the invariant that the
// used slots form an unbroken run from slot 0 in the order their contexts were first raised.
#include <algorithm>
#include <random>
#include <vector>

#include "error_records_fixture.h"
#include "script/errors/errors_internal.h"

namespace tavo::script::errors::test {
namespace {

// Above every threshold used here, so raises are recorded without the fatal path.
constexpr uint16_t kNeverFatal = 1;

using ErrorTableTest = ErrorRecordsTest;

TEST_F(ErrorTableTest, AfterInitNoErrorIsPendingForContextZero) {
  kInitErrorRecords();
  EXPECT_EQ(kGetErrorCode(0, 0), 0);
  EXPECT_EQ(kGetErrorCode(7, 0), 0);
}

TEST_F(ErrorTableTest, RaiseRecordsCodeModuleAndContextInTheFirstFreeSlot) {
  Raise(kNeverFatal, 3, 0x1234, 40);
  Raise(kNeverFatal, 4, 0x5678, 41);
  EXPECT_EQ(Table(), (std::vector<Slot>{{40, 3, 0x1234}, {41, 4, 0x5678}, kFree}));
  EXPECT_EQ(kGetErrorCode(3, 0x1234), 40);
  EXPECT_EQ(kGetErrorCode(4, 0x5678), 41);
  EXPECT_EQ(kGetErrorCode(4, 0x9999), 0);
}

TEST_F(ErrorTableTest, TheModuleArgumentNeverFilters) {
  Raise(14, 3, 0, 12);
  EXPECT_EQ(kGetErrorCode(5, 0), 12);
}

TEST_F(ErrorTableTest, RaisingAContextAgainReplacesItsRecordInPlace) {
  Raise(kNeverFatal, 1, 10, 20);
  Raise(kNeverFatal, 1, 11, 21);
  Raise(kNeverFatal, 2, 10, 22);
  EXPECT_EQ(Table(), (std::vector<Slot>{{22, 2, 10}, {21, 1, 11}, kFree}));
}

TEST_F(ErrorTableTest, ClearingAMiddleContextMovesTheLaterRecordDown) {
  Raise(kNeverFatal, 1, 1, 31);
  Raise(kNeverFatal, 2, 2, 32);
  Raise(kNeverFatal, 3, 3, 33);
  kClearError(2);
  // The moved-from slot keeps its module byte; code and context become 0.
  EXPECT_EQ(Table(), (std::vector<Slot>{{31, 1, 1}, {33, 3, 3}, {0, 3, 0}}));
  EXPECT_EQ(kGetErrorCode(3, 3), 33);
  EXPECT_EQ(kGetErrorCode(2, 2), 0);
}

TEST_F(ErrorTableTest, ClearingTheFirstContextMovesBothLaterRecords) {
  Raise(kNeverFatal, 1, 1, 31);
  Raise(kNeverFatal, 2, 2, 32);
  Raise(kNeverFatal, 3, 3, 33);
  kClearError(1);
  EXPECT_EQ(Table(), (std::vector<Slot>{{32, 2, 2}, {33, 3, 3}, {0, 3, 0}}));
}

TEST_F(ErrorTableTest, AMovedRecordTakesItsSpareByteAlong) {
  Raise(kNeverFatal, 1, 1, 31);
  Raise(kNeverFatal, 2, 2, 32);
  kErrorRecordTable[1].spare = 0x5A;
  kClearError(1);
  EXPECT_EQ(kErrorRecordTable[0].spare, 0x5A);
}

TEST_F(ErrorTableTest, ClearingAContextWithoutARecordChangesNothing) {
  Raise(kNeverFatal, 1, 1, 31);
  Raise(kNeverFatal, 2, 2, 32);
  const std::vector<Slot> before = Table();
  kClearError(9);
  kClearError(0);  // a free slot's context is 0, but a free slot holds no record
  EXPECT_EQ(Table(), before);
}

TEST_F(ErrorTableTest, TheSlotSearchStopsAtTheFirstFreeSlot) {
  // Against the invariant, slot 1 is free and slot 2 holds context 7: nothing finds it.
  kErrorRecordTable[2].code = 5;
  kErrorRecordTable[2].context = 7;
  EXPECT_EQ(kGetErrorCode(0, 7), 0);
  EXPECT_EQ(FindErrorRecord(7), kErrorRecordTable);
}

TEST_F(ErrorTableTest, FindErrorRecordGivesTheContextsSlotOrNullWhenTheTableIsFull) {
  Raise(kNeverFatal, 1, 1, 31);
  Raise(kNeverFatal, 2, 2, 32);
  EXPECT_EQ(FindErrorRecord(2), kErrorRecordTable + 1);
  EXPECT_EQ(FindErrorRecord(5), kErrorRecordTable + 2);  // the first free slot
  Raise(kNeverFatal, 3, 3, 33);
  EXPECT_FALSE(FindErrorRecord(5));
}

TEST_F(ErrorTableTest, CodeAndThresholdUseOnlyTheirLow16Bits) {
  // On the register convention, as guest callers pass them: high bits are not part of either.
  ctx().r3.u64 = 0xFFFF0005;  // threshold 5
  ctx().r4.u64 = 0x1FF;       // module 0xFF
  ctx().r5.u64 = 0x42;
  ctx().r6.u64 = 0x00010006;  // code 6
  CallRaw(kRaiseError.kAddress);
  EXPECT_EQ(SlotAt(0), (Slot{6, 0xFF, 0x42}));
  EXPECT_EQ(TrapLines(), 0) << "6 is not below 5";
}

// The invariant under a long mix of raises and clears, against a list of pending contexts kept
// in the order they were first raised.
TEST_F(ErrorTableTest, UsedSlotsStayAnUnbrokenRunInFirstRaiseOrder) {
  std::mt19937 random(5);
  std::vector<Slot> pending;
  for (int step = 0; step < 2000; ++step) {
    const uint32_t context = random() % 5;
    const auto held = std::find_if(pending.begin(), pending.end(),
                                   [&](const Slot& s) { return s.context == context; });
    if (random() % 3 == 0) {
      kClearError(context);
      if (held != pending.end()) pending.erase(held);
    } else {
      const auto code = static_cast<uint16_t>(1 + random() % 50);
      const auto module = static_cast<uint8_t>(random() % 4);
      Raise(kNeverFatal, module, context, code);
      if (held != pending.end()) {
        *held = {code, module, context};
      } else if (pending.size() < 3) {
        pending.push_back({code, module, context});
      }
    }
    for (int i = 0; i < kErrorRecordSlots; ++i) {
      const Slot slot = SlotAt(i);
      if (i < static_cast<int>(pending.size())) {
        ASSERT_EQ(slot, pending[i]) << "slot " << i << " after step " << step;
      } else {
        ASSERT_EQ(slot.code, 0) << "slot " << i << " after step " << step;
        ASSERT_EQ(slot.context, 0u) << "slot " << i << " after step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace tavo::script::errors::test
