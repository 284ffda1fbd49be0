// The polled call task on the driven clock: construction (texts, words, the deadline from the
// time-out, the first step armed), the two step routines through the class's step slot, the task
// named by its address, and a polled request's three states.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "game/online_clock_fixture.h"
#include "game/online_planted_texts.h"
#include "game/online_refused_blocks.h"
#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/client/polled_call_task.h"
#include "online/call_handlers/small_classes/small_classes.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace st = tavo::online::strings;

// SetUp plants "first" and "second" from here, 13 bytes with their NULs, so a case that needs more
// texts must start further on.
constexpr uint32_t kTexts = 0x82690000;
constexpr uint32_t kFirstText = 0x82691000;  // FrameworkString words
constexpr uint32_t kSecondText = 0x82691004;
constexpr uint32_t kName = 0x82691008;
constexpr uint32_t kAddress = 0x82692000;  // an address record: the IPv4 address third
constexpr uint32_t kDerivedTable = 0x82693000;
// Guest code addresses that stand for host lambdas. Each double needs an index of its own, since
// the class table tells them apart by address alone.
constexpr uint32_t kFirstDouble = ch::kClientTaskMethods.Address(52);
constexpr uint32_t kSecondDouble = ch::kClientTaskMethods.Address(53);
constexpr uint32_t kRequestDouble = ch::kClientTaskMethods.Address(54);
constexpr uint32_t kAllocHook = ch::kClientTaskMethods.Address(55);
constexpr uint32_t kReleaseHook = ch::kClientTaskMethods.Address(56);

// Task offsets.
constexpr uint32_t kState = 28;
constexpr uint32_t kDelay = 32;
constexpr uint32_t kOwner = 24;
constexpr uint32_t kStartTime = 56;
// Three words: the armed routine's address, a zero, then its descriptor. A zero first word means
// nothing is armed, and the next step ends the task.
constexpr uint32_t kRecord = 68;
constexpr uint32_t kFinalWord = 84;
constexpr uint32_t kTaskFirstText = 88;
constexpr uint32_t kTaskSecondText = 92;
constexpr uint32_t kAuxiliary = 448;
constexpr uint32_t kWords = 452;
// A 64-bit time in milliseconds, high word first. Zero means no deadline, which differs from a
// deadline equal to the current time.
constexpr uint32_t kDeadline = 460;
// The first word past the base task's deadline, so its meaning depends on the derived record: a
// request's state here, the pointer to the address record in a task named by its address.
constexpr uint32_t kRequestState = 468;
constexpr uint32_t kRequestWords = 472;

class OnlinePolledCallTaskTest : public RefusedBlocks<OnlineClockTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineClockTest>::SetUp();
    PlantedTexts texts(kTexts);
    st::StringFromCString(kFirstText, texts("first"));
    st::StringFromCString(kSecondText, texts("second"));
    // A derived class: the base's slots, then the doubles in slots 10, 11 and 14.
    const uint32_t base = ch::PolledCallTaskTable();
    // Slot 3, the step slot that Step calls, is among these, so the class's own dispatch runs and
    // only the routines it reaches are doubles. Slots 12 and 13 stay unset.
    for (uint32_t slot = 0; slot < 10; ++slot)
      PlantU32(kDerivedTable + 4 * slot, ReadU32(base + 4 * slot));
    PlantU32(kDerivedTable + 4 * ch::kPolledFirstStepSlot, kFirstDouble);
    PlantU32(kDerivedTable + 4 * ch::kPolledSecondStepSlot, kSecondDouble);
    PlantU32(kDerivedTable + 4 * ch::kPolledRequestSlot, kRequestDouble);
    RegisterDouble<void(uint32_t)>(kFirstDouble, [this](uint32_t task) {
      steps_.push_back({1, task});
    });
    RegisterDouble<void(uint32_t)>(kSecondDouble, [this](uint32_t task) {
      steps_.push_back({2, task});
    });
    // The words are read during the call, because the pointer is expected to name a temporary
    // copy. Three values are recorded, then a flag that is 0 when the pointer is not the task's
    // own field.
    RegisterDouble<void(uint32_t, uint32_t)>(kRequestDouble, [this](uint32_t task, uint32_t words) {
      steps_.push_back({14, task});
      for (uint32_t i = 0; i < 3; ++i)
        words_.push_back(ReadU32(words + 4 * i));
      words_.push_back(words == task + kRequestWords ? 1u : 0u);  // a copy, not the task's own
    });
  }
  void TearDown() override {
    st::StringDestroy(kFirstText);
    st::StringDestroy(kSecondText);
    RefusedBlocks<OnlineClockTest>::TearDown();
  }
  uint32_t NewTask(int32_t timeout_ms) {
    // The block has the size of the larger request record, so the request state and words from
    // offset 468 lie inside it, though the constructor called is the base task's.
    const uint32_t task = cr::FrameworkNew(sizeof(ch::PolledRequestTaskFields), 0, 0);
    ch::ConstructPolledCallTaskWithTimeout(task, 0x1111, 0x2222, kSecondText, kFirstText,
                                           timeout_ms);
    // Planted after construction, so that this table is the one in the task's first word when a
    // step is called.
    PlantU32(task, kDerivedTable);
    return task;
  }
  void DeleteTask(uint32_t task) { ch::DeletePolledCallTask(task, 1); }
  std::string Text(uint32_t word) const { return vdk::guest::ReadString(ReadU32(word), 256); }
  // Joins two guest words, high word first: 0 and 0x1964 give 6500.
  uint64_t Read64(uint32_t address) const {
    return (uint64_t{ReadU32(address)} << 32) | ReadU32(address + 4);
  }
  // The class's step slot, as the scheduler calls it.
  void Step(uint32_t task) {
    // A step that leaves this value alone is taken as yielding and ends with state 1, while a step
    // with no armed routine ends with state 5.
    PlantU32(task + kState, 4);  // running
    vdk::guest::Call<uint32_t(uint32_t)>(ReadU32(ReadU32(task) + 12), task);
  }

  // The doubles' calls in order: 1 or 2 for the step routines, 14 for the request slot, each with
  // the task it was given.
  std::vector<std::pair<uint32_t, uint32_t>> steps_;
  std::vector<uint32_t> words_;
};

TEST_F(OnlinePolledCallTaskTest, ConstructionCopiesItsArgumentsAndArmsTheFirstStep) {
  SetTime(5000);
  const uint32_t task = NewTask(1500);
  EXPECT_EQ(ReadU32(task + kOwner), ch::kPolledTaskOwner);
  EXPECT_EQ(Text(task + kTaskFirstText), "first");
  EXPECT_EQ(Text(task + kTaskSecondText), "second");
  EXPECT_NE(ReadU32(task + kTaskFirstText), ReadU32(kFirstText));  // copies of their own
  EXPECT_EQ(ReadU32(task + kWords), 0x1111u);
  EXPECT_EQ(ReadU32(task + kWords + 4), 0x2222u);
  // The clock's 5000 plus the time-out of 1500.
  EXPECT_EQ(Read64(task + kDeadline), 6500u);
  EXPECT_EQ(Read64(task + kStartTime), 5000u);
  EXPECT_EQ(ReadU32(task + kFinalWord), 4u);
  EXPECT_EQ(ReadU32(task + kRecord), ch::kCallFirstStepEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kRecord + 4), 0u);
  EXPECT_EQ(ReadU32(task + kRecord + 8), ch::kPolledFirstStepDescriptor);
  const uint32_t auxiliary = ReadU32(task + kAuxiliary);
  ASSERT_NE(auxiliary, 0u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(auxiliary + 4 * i), 0u);
  DeleteTask(task);
}

TEST_F(OnlinePolledCallTaskTest, TheDeadlineComesFromTheFrameworksTimeOutCell) {
  constexpr uint32_t kValue = 0x82694000;
  struct Case {
    uint32_t timeout;
    uint64_t deadline;
  };
  SetTime(7000);
  // At time 7000, 0xFFFFFFFF is -1 and gives no deadline, 2000 gives 9000, and 0 gives 7000, a
  // deadline already reached rather than none.
  for (const Case& c : {Case{0xFFFFFFFF, 0}, Case{2000, 9000}, Case{0, 7000}}) {
    PlantU32(kValue, c.timeout);
    // The framework is given the cell's address, not the time-out itself, so the value must be in
    // the cell before the task is constructed.
    ch::SetGlobalValueCell(kValue);
    const uint32_t task = cr::FrameworkNew(sizeof(ch::PolledCallTaskFields), 0, 0);
    ch::ConstructPolledCallTask(task, 1, 2, kSecondText, kFirstText);
    EXPECT_EQ(Read64(task + kDeadline), c.deadline) << c.timeout;
    EXPECT_EQ(ReadU32(task + kWords), 1u);
    DeleteTask(task);
  }
}

TEST_F(OnlinePolledCallTaskTest, NoTimeOutGivesNoDeadlineAndARefusedRecordIsLeftOut) {
  SetTime(100);
  // Only blocks of this size are refused. The task's own block is far larger and is still granted,
  // so the refusal reaches the auxiliary record alone.
  RefuseBlocksOf(24, kAllocHook, kReleaseHook);
  const uint32_t task = NewTask(-1);
  EXPECT_EQ(Read64(task + kDeadline), 0u);
  EXPECT_EQ(ReadU32(task + kAuxiliary), 0u);
  EXPECT_EQ(ReadU32(task + kRecord), ch::kCallFirstStepEntry.kAddress);  // construction went on
  DeleteTask(task);
}

TEST_F(OnlinePolledCallTaskTest, EachStepRunsTheArmedRoutineAndTheSecondFollowsWhenScheduled) {
  SetTime(1000);
  const uint32_t task = NewTask(-1);
  Step(task);
  EXPECT_EQ(steps_, (std::vector<std::pair<uint32_t, uint32_t>>{{1, task}}));
  EXPECT_EQ(ReadU32(task + kState), 1u);  // left running: yielded to the next pass
  // The clock moves so that the new start time, 1250, can be told from the one construction
  // stored, 1000.
  SetTime(1250);
  ch::ScheduleSecondStep(task);
  EXPECT_EQ(ReadU32(task + kRecord), ch::kCallSecondStepEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kRecord + 8), ch::kPolledSecondStepDescriptor);
  EXPECT_EQ(Read64(task + kStartTime), 1250u);
  Step(task);
  EXPECT_EQ(steps_.back(), (std::pair<uint32_t, uint32_t>{2, task}));
  // With no routine armed the task is over.
  PlantU32(task + kRecord, 0);
  Step(task);
  EXPECT_EQ(ReadU32(task + kState), 5u);
  DeleteTask(task);
}

TEST_F(OnlinePolledCallTaskTest, ATaskNamedByItsAddressReplacesItsFirstText) {
  SetTime(10);
  // Starts past the texts SetUp planted, which begin at the same base.
  PlantedTexts texts(kTexts + 0x100);
  st::StringFromCString(kName, texts("service"));
  cp::SetFrameworkName(kName);
  // Destroyed before the name is used, so the text built below cannot depend on this word.
  st::StringDestroy(kName);
  const uint32_t task = cr::FrameworkNew(sizeof(ch::AddressedTaskFields), 0, 0);
  ch::ConstructPolledCallTaskWithTimeout(task, 0, 0, kSecondText, kFirstText, -1);
  // Read from the high byte down: C0 is 192, A8 is 168, 01 is 1 and 0A is 10.
  PlantU32(kAddress + 8, 0xC0A8010Au);  // 192.168.1.10
  PlantU32(task + 468, kAddress);
  SetTime(20);
  ch::NameTaskByAddress(task);
  EXPECT_EQ(Text(task + kTaskFirstText), "192.168.1.10 on service");
  EXPECT_EQ(ReadU32(task + kRecord), ch::kCallSecondStepEntry.kAddress);
  EXPECT_EQ(Read64(task + kStartTime), 20u);
  ch::NameTaskByAddress(task);  // the earlier text is not kept
  EXPECT_EQ(Text(task + kTaskFirstText), "192.168.1.10 on service");
  DeleteTask(task);
}

TEST_F(OnlinePolledCallTaskTest, APolledRequestWaitsArmsOrRequestsByItsState) {
  SetTime(3000);
  const uint32_t task = NewTask(-1);
  // Three different values, so that a missing or swapped word in the request shows.
  for (uint32_t i = 0; i < 3; ++i)
    PlantU32(task + kRequestWords + 4 * i, 0xA0 + i);

  // State 1 waits: the task yields with a delay, and neither the request slot nor a step routine
  // is called.
  PlantU32(task + kRequestState, 1);
  ch::StepPolledRequest(task);
  EXPECT_EQ(ReadU32(task + kState), 1u);
  EXPECT_EQ(ReadU32(task + kDelay), ch::kPolledRequestDelayMs);
  EXPECT_TRUE(steps_.empty());

  SetTime(3400);
  // State 2 arms the second step and restarts the start time, but does not run the routine itself,
  // so the list of steps stays empty.
  PlantU32(task + kRequestState, 2);
  ch::StepPolledRequest(task);
  EXPECT_EQ(ReadU32(task + kRecord), ch::kCallSecondStepEntry.kAddress);
  EXPECT_EQ(Read64(task + kStartTime), 3400u);
  EXPECT_TRUE(steps_.empty());

  // Values other than 1 and 2 make the request, here one below, one above and a negative one.
  for (int32_t state : {0, 3, -1}) {
    // The double appends, so words from the previous state must go before the whole list is
    // compared. The steps are left to grow and only the last is checked.
    words_.clear();
    PlantU32(task + kRequestState, static_cast<uint32_t>(state));
    ch::StepPolledRequest(task);
    EXPECT_EQ(steps_.back(), (std::pair<uint32_t, uint32_t>{14, task})) << state;
    EXPECT_EQ(words_, (std::vector<uint32_t>{0xA0, 0xA1, 0xA2, 0})) << state;
  }
  DeleteTask(task);
}

}  // namespace
