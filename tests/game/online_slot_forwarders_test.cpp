// Members that call on through method slots: the one-time close, the owned object's delete, the
// run step while running, the owner's slots and the counted object's references.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/slot_forwarders.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
using namespace tavo::test::online_members;

using SlotForwardersTest = MembersTest;

TEST_F(SlotForwardersTest, CloseOnceCallsTheSubObjectsOnlyTheFirstTime) {
  RegisterTyped<&SlotWithValue>(Method(2));
  RegisterTyped<&CloseStep>(Method(3));
  // The first sub-object: slot 1 CloseStep (answers 1), slot 19 SlotWithValue; the second: slot
  // 10 CloseStep.
  constexpr uint32_t kSubTable = kTable + 0x100;
  // A slot's byte offset is four times its number: slot 1 is at +4, slot 10 at +40 and slot 19 at
  // 4 * 19 = +76. Both sub-objects can share one table because different slots are called on each.
  PlantU32(kSubTable + 4, Method(1));
  PlantU32(kSubTable + 76, Method(2));
  PlantU32(kSubTable + 40, Method(3));
  PlantU32(kOther, kSubTable);
  PlantU32(kPointer, kSubTable);
  // The byte at +4 starts at 0, meaning not yet closed. The words at +8 and +12 hold the two
  // sub-objects.
  PlantU8(kObject + 4, 0);
  PlantU32(kObject + 8, kOther);
  PlantU32(kObject + 12, kPointer);
  g_answer = 1;
  fw::CloseOnce(kObject);
  fw::CloseOnce(kObject);
  // Two calls leave three entries in the log, all from the first. Their order is part of the
  // check: both slots of the first sub-object come before the second one.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"close " + Id(kOther), "slot " + Id(kOther) + " 0",
                                               "close " + Id(kPointer)}));
}

TEST_F(SlotForwardersTest, DeleteOwnedObjectDeletesWhatTheWordHoldsAndKeepsTheWord) {
  // A null word counts as success and calls nothing.
  PlantU32(kObject + 4, 0);
  EXPECT_TRUE(fw::DeleteOwnedObject(kObject));
  EXPECT_TRUE(g_calls.empty());
  PlantU32(kOther, kTable);
  PlantU32(kObject + 4, kOther);
  EXPECT_TRUE(fw::DeleteOwnedObject(kObject));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + Id(kOther) + " 1"}));
}

void Slot7(uint32_t object, uint32_t value) {
  g_calls.push_back("run " + std::to_string(object) + " " + std::to_string(value));
}
// The output address comes first and the object second, the reverse of what the other doubles log
// first.
void FillOut(uint32_t out, uint32_t object) {
  g_calls.push_back("fill " + std::to_string(out) + " " + std::to_string(object));
}

TEST_F(SlotForwardersTest, RunWhenRunningCallsTheRunStepOnlyWhileRunning) {
  RegisterTyped<&SlotWithValue>(Method(2));
  RegisterTyped<&Slot7>(Method(8));
  PlantU32(kTable + 24, Method(2));  // slot 6
  PlantU32(kTable + 28, Method(8));  // slot 7
  PlantU32(kOther, kTable);          // the target
  PlantU32(kPointer + 4, kOther);
  PlantU32(kPointer + 8, 55);
  // The function takes the address of a word that holds the record's address, not the record
  // itself. The record here is at kPointer, with the target at +4 and the value 55 at +8.
  PlantU32(kPointer + 0x20, kPointer);  // the record pointer's word
  PlantU32(kObject + 12, 4);            // Running
  fw::RunWhenRunning(kObject, kPointer + 0x20);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"run " + Id(kOther) + " 55", "slot " + Id(kOther) + " 55"}));
  g_calls.clear();
  // Any state but 4 should skip slot 7. Slot 6 is called in both cases, and after slot 7 when both
  // run.
  PlantU32(kObject + 12, 8);
  fw::RunWhenRunning(kObject, kPointer + 0x20);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"slot " + Id(kOther) + " 55"}));
}

TEST_F(SlotForwardersTest, ForwardersReachTheOwnerAndTheCountedObject) {
  RegisterTyped<&CloseStep>(Method(9));
  RegisterTyped<&FillOut>(Method(10));
  PlantU32(kTable + 20, Method(9));   // slot 5
  PlantU32(kTable + 52, Method(9));   // slot 13
  PlantU32(kTable + 92, Method(10));  // slot 23
  PlantU32(kOther, kTable);
  PlantU32(kObject, kOther);  // the object's first word: its owner
  // Slots 5 and 13 share one double, so the 3 shows that each forwarder hands back the slot's own
  // answer.
  g_answer = 3;
  EXPECT_EQ(fw::ForwardToOwnerSlot5(kObject), 3u);
  EXPECT_EQ(fw::CallSlot13(kOther), 3u);
  fw::GetBySlot23(kPointer, kOther);
  EXPECT_EQ(g_calls.back(), "fill " + Id(kPointer) + " " + Id(kOther));
  // The last release frees this block, so it has to come from the framework's allocator and not
  // from a planted address. The count goes from 1 to 2 with the added reference, then to 1 and 0.
  const uint32_t counted = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(counted);
  PlantU32(kObject + 24, counted);
  fw::ForwardAddRef(kObject);
  EXPECT_EQ(ReadU32(counted + 4), 2u);
  fw::ForwardRelease(kObject);
  fw::ForwardRelease(kObject);  // the last reference: freed
}

}  // namespace
