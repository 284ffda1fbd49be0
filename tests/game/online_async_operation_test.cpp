// Asynchronous operations: the base's construction, state setters and completion callback, the
// base slots, and the derived operations' constructors and steps, read at literal offsets.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;

// Builds operations in guest memory, drives them through direct calls and method-table slots, and
// checks the words they leave. The base occupies the first 56 bytes, with the reference count at
// +4, the callback and its context at +16 and +20, the state at +28 and the delay at +32; derived
// operations put their own fields from +56 on. Reaching state 5 calls the callback, which a double
// records. Constructors clear the callback, so a test sets it after construction.
constexpr uint32_t kOp = 0x82600000;
constexpr uint32_t kCallback =
    tavo::online::MethodRun(54, tavo::online::MethodGroup::kAsyncAndInstances).Address(63);
// The entry just before the callback's, so both doubles can be registered without clashing.
constexpr uint32_t kMember = kCallback - 4;

class AsyncOperationTest : public OnlineTest {
 protected:
  // The state is read at the moment of the callback, so a 5 here proves that the state was stored
  // before the call.
  struct Fired {
    uint32_t op, context, state;
    bool operator==(const Fired&) const = default;
  };

  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [this](uint32_t op, uint32_t context) {
      fired_.push_back({op, context, ReadU32(op + 28)});
    });
    // Earlier contents the constructors must overwrite.
    for (uint32_t offset = 0; offset < 96; offset += 4)
      PlantU32(kOp + offset, 0xA5A5A5A5);
  }

  // Has to follow the constructor, which zeroes both words. The callback receives the address of
  // the context word, op + 20, and not the 0x1234 kept in it.
  void SetCallback(uint32_t op, uint32_t context = 0x1234) {
    PlantU32(op + 16, kCallback);
    PlantU32(op + 20, context);
  }

  // The base fields as every constructor sets them (state and delay apart).
  void ExpectBase(uint32_t op, uint32_t table, uint32_t owner, uint8_t group_flag = 1) {
    EXPECT_EQ(ReadU32(op), table);
    EXPECT_EQ(ReadU32(op + 4), 1u);  // reference count
    for (uint32_t offset : {8u, 12u, 16u, 20u})
      EXPECT_EQ(ReadU32(op + offset), 0u) << offset;
    EXPECT_EQ(ReadU32(op + 24), owner);
    EXPECT_EQ(ReadU32(op + 36), 0u);  // run count
    EXPECT_EQ(ReadU64(op + 40), 0u);  // last run time
    EXPECT_EQ(ReadU8(op + 48), 0u);
    EXPECT_EQ(ReadU8(op + 49), 0u);
    // Most constructors set this byte to 1; the bound call takes it from its last argument.
    EXPECT_EQ(ReadU8(op + 50), group_flag);
  }

  std::vector<Fired> fired_;
};

TEST_F(AsyncOperationTest, InitSetsEveryBaseField) {
  EXPECT_EQ(core::AsyncOperationInit(kOp, 2), kOp);
  ExpectBase(kOp, core::AsyncOperationTable(), 2);
  EXPECT_EQ(ReadU32(kOp + 28), 0u);
  EXPECT_EQ(ReadU32(kOp + 32), 0u);
}

TEST_F(AsyncOperationTest, SettersStoreTheirStateAndDelay) {
  struct Case {
    const char* name;
    void (*set)(uint32_t);
    uint32_t state;
    uint32_t delay;  // the delay afterwards (99 = left as planted)
  };
  const Case cases[] = {
      {"WaitCompletion", core::AsyncOperationWaitCompletion, 2, 99},
      {"MarkReady", core::AsyncOperationMarkReady, 3, 99},
      {"Resume", core::AsyncOperationResume, 3, 99},
      {"SetRunning", core::AsyncOperationSetRunning, 4, 99},
      {"Reset", core::AsyncOperationReset, 0, 99},
      {"Yield", core::AsyncOperationYield, 1, 0},
  };
  for (const Case& c : cases) {
    core::AsyncOperationInit(kOp, 0);
    SetCallback(kOp);
    PlantU32(kOp + 28, 2);
    // The planted 99 shows which setters leave the delay alone. Yield is the one in the table that
    // clears it, so the operation waits in state 1 with no delay.
    PlantU32(kOp + 32, 99);
    c.set(kOp);
    EXPECT_EQ(ReadU32(kOp + 28), c.state) << c.name;
    EXPECT_EQ(ReadU32(kOp + 32), c.delay) << c.name;
  }
  // Enters the same state as Yield but with a delay: 250 goes to +32. None of these setters calls
  // the callback, although one is set.
  core::AsyncOperationWaitDelay(kOp, 250);
  EXPECT_EQ(ReadU32(kOp + 28), 1u);
  EXPECT_EQ(ReadU32(kOp + 32), 250u);
  EXPECT_TRUE(fired_.empty());
}

TEST_F(AsyncOperationTest, SetStateCallsTheCallbackOnlyForFinished) {
  core::AsyncOperationInit(kOp, 0);
  SetCallback(kOp);
  // Every state from 0 to 6 except 5 is stored silently. State 5 follows separately below.
  for (uint32_t state : {0u, 1u, 2u, 3u, 4u, 6u}) {
    core::AsyncOperationSetState(kOp, state);
    EXPECT_EQ(ReadU32(kOp + 28), state);
  }
  EXPECT_TRUE(fired_.empty());
  core::AsyncOperationSetState(kOp, 5);
  EXPECT_EQ(fired_, (std::vector<Fired>{{kOp, kOp + 20, 5}}));
}

TEST_F(AsyncOperationTest, FinishCallsTheCallbackOnEveryCallAfterStoringFinished) {
  core::AsyncOperationInit(kOp, 0);
  core::AsyncOperationFinish(kOp);  // no callback: only the state
  EXPECT_EQ(ReadU32(kOp + 28), 5u);
  EXPECT_TRUE(fired_.empty());

  core::AsyncOperationInit(kOp, 0);
  SetCallback(kOp);
  core::AsyncOperationFinish(kOp);
  // Nothing remembers that the operation has already finished, so a second finish calls the
  // callback again. A callback must cope with being called more than once.
  core::AsyncOperationFinishAlt(kOp);
  EXPECT_EQ(fired_, (std::vector<Fired>{{kOp, kOp + 20, 5}, {kOp, kOp + 20, 5}}));
  EXPECT_EQ(ReadU32(kOp + 20), 0x1234u);  // the context word is the callback's, untouched
}

TEST_F(AsyncOperationTest, BaseSlotsThroughTheTable) {
  core::AsyncOperationInit(kOp, 0);
  SetCallback(kOp);
  using vdk::guest::CallMethod;
  // The number passed to CallMethod is the slot in the operation's table; slot n lies at byte 4 *
  // n.
  EXPECT_EQ((CallMethod<uint32_t(uint32_t)>(3, kOp)), 0u);  // Step does nothing
  PlantU32(kOp + 28, 2);
  CallMethod<void(uint32_t)>(5, kOp);  // Poll leaves the wait
  EXPECT_EQ(ReadU32(kOp + 28), 2u);
  CallMethod<void(uint32_t, uint32_t)>(6, kOp, 0u);         // BeforeStep does nothing
  EXPECT_EQ((CallMethod<uint32_t(uint32_t)>(9, kOp)), 0u);  // never due early
  EXPECT_TRUE(fired_.empty());
  PlantU32(kOp + 28, 4);
  CallMethod<void(uint32_t)>(8, kOp);  // EndStep: the step was the last
  EXPECT_EQ(fired_, (std::vector<Fired>{{kOp, kOp + 20, 5}}));
  // The base supplies no method for these two slots, so they must not be called on a plain base
  // operation.
  EXPECT_EQ(ReadU32(core::AsyncOperationTable() + 4 * 4), 0u);  // slots 4 and 7 are empty
  EXPECT_EQ(ReadU32(core::AsyncOperationTable() + 7 * 4), 0u);
}

TEST_F(AsyncOperationTest, ReleaseThroughTheTableDestroysAtZero) {
  // A heap block is needed here, unlike the fixed kOp, because the last release destroys the
  // object and frees it. The count goes from 1 to 2, back to 1 and then to 0.
  const uint32_t op = core::FrameworkNew(56, 0, 0);
  ASSERT_NE(op, 0u);
  core::AsyncOperationInit(op, 0);
  fw::RefCountedAddRefCall(op);
  EXPECT_EQ(ReadU32(op + 4), 2u);
  fw::RefCountedReleaseCall(op);
  EXPECT_EQ(ReadU32(op + 4), 1u);
  fw::RefCountedReleaseCall(op);  // the block is released: the checking heap sees no leak
}

TEST_F(AsyncOperationTest, PeriodicOperationRearmsWhilePositiveAndEndsOtherwise) {
  EXPECT_EQ(core::PeriodicOperationInit(kOp, 7), kOp);
  ExpectBase(kOp, core::PeriodicOperationTable(), 7);
  EXPECT_EQ(ReadU32(kOp + 28), 1u);
  EXPECT_EQ(ReadU32(kOp + 32), 0u);
  EXPECT_EQ(ReadU32(kOp + 56), 0u);  // period
  SetCallback(kOp);

  // A positive period re-arms the operation: the step stores state 1 and copies the period into
  // the delay, without a callback.
  PlantU32(kOp + 56, 250);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t)>(3, kOp)), 0u);
  EXPECT_EQ(ReadU32(kOp + 28), 1u);
  EXPECT_EQ(ReadU32(kOp + 32), 250u);
  EXPECT_TRUE(fired_.empty());

  // The period is compared as a signed number, so 0xFFFFFFFF counts as -1 and ends the operation
  // just as 0 does.
  for (uint32_t period : {0u, 0xFFFFFFFFu}) {
    fired_.clear();
    PlantU32(kOp + 28, 4);
    PlantU32(kOp + 56, period);
    core::PeriodicOperationStep(kOp);
    EXPECT_EQ(fired_, (std::vector<Fired>{{kOp, kOp + 20, 5}})) << period;
  }
}

TEST_F(AsyncOperationTest, PeriodicParamOperationHasOwnerTwoAndItsParameter) {
  core::PeriodicParamOperationInit(kOp, 0xBEEF);
  ExpectBase(kOp, core::PeriodicParamOperationTable(), 2);
  EXPECT_EQ(ReadU32(kOp + 28), 1u);
  EXPECT_EQ(ReadU32(kOp + 32), 0u);
  EXPECT_EQ(ReadU32(kOp + 56), 0u);
  // The parameter follows the period at +60, so the shared step finds the period at +56 in both
  // classes.
  EXPECT_EQ(ReadU32(kOp + 60), 0xBEEFu);
  EXPECT_NE(core::PeriodicParamOperationTable(), core::PeriodicOperationTable());
  // The same step as the periodic operation.
  EXPECT_EQ(ReadU32(core::PeriodicParamOperationTable() + 12),
            ReadU32(core::PeriodicOperationTable() + 12));
}

TEST_F(AsyncOperationTest, CallJobKeepsItsCallIdAndObject) {
  // The id goes to +56 and the object to +60, the two words after them start at zero, and the job
  // begins in state 0, not waiting on a delay.
  core::CallJobInit(kOp, 0x51, 0x82601000, 2);
  ExpectBase(kOp, core::CallJobTable(), 2);
  EXPECT_EQ(ReadU32(kOp + 28), 0u);
  EXPECT_EQ(ReadU32(kOp + 56), 0x51u);
  EXPECT_EQ(ReadU32(kOp + 60), 0x82601000u);
  EXPECT_EQ(ReadU8(kOp + 64), 0u);
  EXPECT_EQ(ReadU32(kOp + 68), 0u);
}

TEST_F(AsyncOperationTest, BoundCallStepCallsTheMemberOnTheAdjustedObject) {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMember, [&](uint32_t self, uint32_t argument) {
    calls.emplace_back(self, argument);
    return 0x77u;
  });
  // The high word is the member's entry and the low word an offset to add to the object. With
  // object 0x82602000 and offset 8 the member is called on 0x82602008.
  const uint64_t method = (static_cast<uint64_t>(kMember) << 32) | 8;
  core::BoundCallOperationInit(kOp, 0, 0xDEAD, 0x82602000, method, 0x99, 0);
  ExpectBase(kOp, core::BoundCallOperationTable(), 0, 0);  // selected by unflagged runs
  EXPECT_EQ(ReadU32(kOp + 28), 1u);
  EXPECT_EQ(ReadU32(kOp + 32), 0u);
  EXPECT_EQ(ReadU32(kOp + 56), kMember);
  EXPECT_EQ(ReadU32(kOp + 60), 8u);
  EXPECT_EQ(ReadU32(kOp + 64), 0x82602000u);
  EXPECT_EQ(ReadU32(kOp + 68), 0x99u);

  PlantU32(kOp + 28, 4);
  // The member's return value, 0x77, is passed on as the result of the step.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t)>(3, kOp)), 0x77u);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0x82602008, 0x99}}));
  EXPECT_EQ(ReadU32(kOp + 28), 4u);  // the step leaves the state: EndStep comes next

  core::BoundCallOperationInit(kOp, 0, 0, 0x82602000, method, 0x99, 1);
  EXPECT_EQ(ReadU8(kOp + 50), 1u);
}

TEST_F(AsyncOperationTest, DelayedOperationStartsWaitingForItsDelay) {
  // A delay of 0 still starts in state 1, so the operation waits like any other and does not begin
  // in state 0.
  for (uint32_t delay : {0u, 1500u}) {
    core::DelayedOperationInit(kOp, 3, 0xFFFFFFFF, delay);
    ExpectBase(kOp, core::DelayedOperationTable(), 3);
    EXPECT_EQ(ReadU32(kOp + 28), 1u);
    EXPECT_EQ(ReadU32(kOp + 32), delay);
  }
}

TEST_F(AsyncOperationTest, TimedOperationClearsItsFieldsButTheRecordsLastWord) {
  core::TimedOperationInit(kOp, 4);
  ExpectBase(kOp, core::TimedOperationTable(), 4);
  EXPECT_EQ(ReadU32(kOp + 28), 0u);
  EXPECT_EQ(ReadU32(kOp + 32), 0u);
  EXPECT_EQ(ReadU64(kOp + 56), 0u);  // start time
  for (uint32_t offset : {64u, 68u, 72u, 76u, 84u})
    EXPECT_EQ(ReadU32(kOp + offset), 0u) << offset;
  // The word at +80 keeps whatever the memory held before, so it must not be read until something
  // has written it.
  EXPECT_EQ(ReadU32(kOp + 80), 0xA5A5A5A5u);
}

TEST_F(AsyncOperationTest, ParameterOperationKeepsItsParameter) {
  core::ParameterOperationInit(kOp, 5, 0xCAFE);
  ExpectBase(kOp, core::ParameterOperationTable(), 5);
  EXPECT_EQ(ReadU32(kOp + 28), 0u);
  EXPECT_EQ(ReadU32(kOp + 56), 0xCAFEu);
}

TEST_F(AsyncOperationTest, EveryClassHasItsOwnTable) {
  const uint32_t tables[] = {core::AsyncOperationTable(),         core::PeriodicOperationTable(),
                             core::PeriodicParamOperationTable(), core::CallJobTable(),
                             core::BoundCallOperationTable(),     core::DelayedOperationTable(),
                             core::TimedOperationTable(),         core::ParameterOperationTable()};
  // Each pair of the eight tables is compared once. The slot at +4 is inherited from the
  // reference-counted base, so it has to hold the same entry in all of them.
  for (size_t i = 0; i < std::size(tables); ++i) {
    ASSERT_NE(tables[i], 0u);
    for (size_t j = i + 1; j < std::size(tables); ++j)
      EXPECT_NE(tables[i], tables[j]);
    EXPECT_EQ(ReadU32(tables[i] + 4), ReadU32(fw::RefCountedTable() + 4));  // AddRef
  }
}

TEST_F(AsyncOperationTest, CompleteWithResultStoresTheResultAndDropsAReference) {
  constexpr uint32_t kResult = 0x82603000;
  PlantU32(kResult, 0x80010001);
  PlantU32(kResult + 4, 0x82604000);
  PlantU32(kResult + 8, 27);
  core::AsyncOperationInit(kOp, 0);
  // A second reference keeps the operation alive through the call, which drops one, so its fields
  // can still be read afterwards.
  PlantU32(kOp + 4, 2);
  // The second argument is the offset inside the operation where the three result words go, here
  // 64 to 75. The state then becomes 3, the same as after MarkReady.
  core::AsyncOperationCompleteWithResult(kOp, 64, kResult);
  EXPECT_EQ(ReadU32(kOp + 64), 0x80010001u);
  EXPECT_EQ(ReadU32(kOp + 68), 0x82604000u);
  EXPECT_EQ(ReadU32(kOp + 72), 27u);
  EXPECT_EQ(ReadU32(kOp + 28), 3u);
  EXPECT_EQ(ReadU32(kOp + 4), 1u);

  // 80 bytes leave room for the result at 64 to 75. The operation holds a single reference, so the
  // call destroys it and nothing may read it afterwards.
  const uint32_t last = core::FrameworkNew(80, 0, 0);
  ASSERT_NE(last, 0u);
  core::AsyncOperationInit(last, 0);
  core::AsyncOperationCompleteWithResult(last, 64, kResult);  // the last reference: destroyed
}

}  // namespace
