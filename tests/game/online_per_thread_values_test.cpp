// Per-thread values: construction, one entry per thread, writes through a thread's own word,
// dropping a thread's entry (by itself and by the tracked-object walk at a thread's end),
// destruction, and the per-thread queries (framework thread, its name, the last error's words).
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kValue = 0x82600000;  // a per-thread value (44 bytes)
constexpr uint32_t kDefault = 0x82600100;
constexpr uint32_t kWord = 0x82600104;
constexpr uint32_t kThread = 0x82600200;  // a framework thread object: class, name
constexpr uint32_t kName = 0x82600300;

template <typename Work>
void OnAnotherThread(Work work) {
  std::thread thread([&] {
    vdk::runtime::GuestThreadScope guest;
    work();
  });
  thread.join();
}

class OnlineInstancesPerThreadTest : public OnlineTest {
 protected:
  uint32_t Entries() { return ReadU32(kValue + 40); }
  void Construct(uint32_t value) {
    PlantU32(kDefault, value);
    ser::ConstructPerThreadValue(kValue, kDefault);
  }
};

TEST_F(OnlineInstancesPerThreadTest, EachThreadStartsFromTheDefaultAndKeepsItsOwnWord) {
  Construct(7);
  EXPECT_EQ(ReadU32(kValue), ser::PerThreadValueTable());
  EXPECT_EQ(ReadU32(kValue + 12), 7u);
  EXPECT_NE(ReadU32(kValue + 16), 0u);  // the lock's critical section
  EXPECT_EQ(Entries(), 1u);              // the constructing thread has its entry already
  EXPECT_EQ(ser::ReadPerThreadWord(kValue), 7u);

  const uint32_t mine = ser::GetPerThreadValue(kValue);
  ASSERT_NE(mine, 0u);
  EXPECT_EQ(ser::GetPerThreadValue(kValue), mine);
  PlantU32(mine, 99);  // written through the address
  EXPECT_EQ(ser::ReadPerThreadWord(kValue), 99u);

  uint32_t theirs_first = 0, theirs_after = 0, their_cell = 0;
  OnAnotherThread([&] {
    theirs_first = ser::ReadPerThreadWord(kValue);
    PlantU32(kWord, 5);
    ser::SetPerThreadValue(kValue, kWord);
    theirs_after = ser::ReadPerThreadWord(kValue);
    their_cell = ser::GetPerThreadValue(kValue);
  });
  EXPECT_EQ(theirs_first, 7u);
  EXPECT_EQ(theirs_after, 5u);
  EXPECT_NE(their_cell, mine);
  EXPECT_EQ(ser::ReadPerThreadWord(kValue), 99u);
  EXPECT_EQ(Entries(), 2u);  // the other thread did not drop its entry

  ser::DestroyPerThreadValue(kValue);
  EXPECT_EQ(Entries(), 0u);
  EXPECT_EQ(ReadU32(kValue + 16), 0u);
  EXPECT_EQ(ser::GetPerThreadValue(kValue), 0u);  // no longer a per-thread value
}

TEST_F(OnlineInstancesPerThreadTest, ForgettingDropsOnlyTheCallingThreadsEntry) {
  Construct(3);
  OnAnotherThread([&] { ser::ForgetCurrentThread(kValue); });  // it had none
  EXPECT_EQ(Entries(), 1u);

  PlantU32(kWord, 11);
  ser::SetPerThreadValue(kValue, kWord);
  ser::RemoveThreadEntry(kValue);
  EXPECT_EQ(Entries(), 0u);
  EXPECT_EQ(ser::ReadPerThreadWord(kValue), 3u);  // starts again from the default
  EXPECT_EQ(Entries(), 1u);
  ser::DestroyPerThreadValue(kValue);
}

TEST_F(OnlineInstancesPerThreadTest, AThreadsEndDropsItsEntriesThroughTheTrackedObjectWalk) {
  ser::ClearSystemError();  // this thread's error entries exist
  Construct(0);
  const uint32_t list = core::GetTrackedObjectList();
  ASSERT_TRUE(core::TrackingEnabled());
  uint32_t instance_entries_while_running = 0;
  OnAnotherThread([&] {
    ser::ReadPerThreadWord(kValue);
    ser::ReportSystemError(0xE000000E, 3);
    instance_entries_while_running = Entries();
    core::NotifyTrackedObjectsThreadFinished(list);  // what a framework thread's exit runs
  });
  EXPECT_EQ(instance_entries_while_running, 2u);
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(ReadU32(ser::LastSystemErrorCodeObject() + 40), 1u);  // this thread's alone
  ser::DeletePerThreadValue(kValue, 0);  // flags 0: the memory stays
  EXPECT_EQ(Entries(), 0u);
}

TEST_F(OnlineInstancesPerThreadTest, AThreadsEndDropsItsEntriesOfTheFrameworksOwnValues) {
  ser::ClearSystemError();
  OnAnotherThread([&] {
    ser::ReportSystemError(0xE0000003, 1);
    ser::ForgetCurrentThreadValues();
  });
  EXPECT_EQ(ReadU32(ser::LastSystemErrorCodeObject() + 40), 1u);  // this thread's alone
  EXPECT_EQ(ReadU32(ser::LastSystemErrorDetailObject() + 40), 1u);
}

TEST_F(OnlineInstancesPerThreadTest, TheFrameworkThreadAndItsNameArePerThread) {
  EXPECT_EQ(ser::GetCurrentFrameworkThread(), 0u);
  EXPECT_EQ(ser::GetCurrentThreadName(), 0u);
  PlantString(kName, "pump");
  PlantU32(kThread + 4, kName);
  ser::SetCurrentFrameworkThread(kThread);
  EXPECT_EQ(ser::GetCurrentFrameworkThread(), kThread);
  EXPECT_EQ(ser::GetCurrentThreadName(), kName);
  uint32_t elsewhere = 1;
  OnAnotherThread([&] { elsewhere = ser::GetCurrentFrameworkThread(); });
  EXPECT_EQ(elsewhere, 0u);
}

TEST_F(OnlineInstancesPerThreadTest, TheErrorCodesWordIsTheThreadsOwn) {
  const uint32_t slot = ser::GetLastSystemErrorCodeSlot();
  ASSERT_NE(slot, 0u);
  EXPECT_EQ(ser::GetLastSystemErrorCodeSlot(), slot);
  ser::ReportSystemError(0xE000000E, 0);
  EXPECT_EQ(ReadU32(slot), 0xE000000Eu);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
  PlantU32(slot, 0xE0000019);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000019u);

  uint32_t their_code = 1, their_slot = 0;
  OnAnotherThread([&] {
    their_code = ser::GetLastSystemError();
    their_slot = ser::GetLastSystemErrorCodeSlot();
  });
  EXPECT_EQ(their_code, 0u);
  EXPECT_NE(their_slot, slot);
}

TEST_F(OnlineInstancesPerThreadTest, TheFrameworksValuesAreMadeAgainAfterTheirExitStep) {
  ser::BuildPerThreadValues();
  const uint32_t code = ser::LastSystemErrorCodeObject();
  ASSERT_NE(code, 0u);
  EXPECT_EQ(ReadU32(code), ser::PerThreadValueTable());
  ser::ReportSystemError(0xE0000008, 2);
  ser::DestroyPerThreadValues();  // the blocks go back (the heap checks their categories)
  EXPECT_EQ(ser::GetLastSystemError(), 0u);  // made again, from the default
  EXPECT_NE(ser::LastSystemErrorCodeObject(), 0u);
}

TEST_F(OnlineInstancesPerThreadTest, TheInstanceNumberIsTheThreadsWordWheneverItIsRead) {
  tavo::online::strings::SetMultiInstanceMode(1);
  ser::SetCurrentInstance(2);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 2u);
  // A write through the word's own address is seen by the next read.
  const uint32_t word = ser::GetPerThreadValue(ser::ThreadInstanceNumberObject());
  ASSERT_NE(word, 0u);
  PlantU32(word, 1);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 1u);
  uint32_t elsewhere = 1;
  OnAnotherThread([&] { elsewhere = ser::GetCurrentInstanceNumber(); });
  EXPECT_EQ(elsewhere, 0u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 1u);
  // The thread's entry dropped: the default again, in a word of its own.
  ser::ForgetCurrentThreadValues();
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
  ser::SetCurrentInstance(2);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 2u);
  // The object deleted by the exit step: made again from the default.
  ser::DestroyPerThreadValues();
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
  ser::SetCurrentInstance(2);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 2u);
  tavo::online::strings::SetMultiInstanceMode(0);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
}

}  // namespace
