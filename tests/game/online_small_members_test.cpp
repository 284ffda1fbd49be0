// The foundation's small classes and members: the platform file on a real file, flag objects, the
// recursive owner, release operations, value words, the byte ratio, the service object, the
// tuning record and the connection-layer members, each on records planted at literal offsets.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/classes/owners_and_holders.h"
#include "online/foundation/classes/platform_file.h"
#include "online/foundation/classes/polymorphic_classes.h"
#include "online/foundation/classes/tuning_record.h"
#include "online/foundation/connections/members.h"
#include "online/foundation/framework/service_object.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/online_methods.h"
#include "platform/files_temp_tree.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600200;
constexpr uint32_t kPointer = 0x82600400;
constexpr uint32_t kTable = 0x82610000;  // a test class's table
constexpr uint32_t kText = 0x82620000;

// Test methods: the last entries of subsystem 53's small-members run.
constexpr uint32_t Method(uint32_t n) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(40 + n);
}

std::vector<std::string> g_calls;
uint32_t g_answer = 0;

uint32_t CloseStep(uint32_t object) {
  g_calls.push_back("close " + std::to_string(object));
  return g_answer;
}
uint32_t DeleteStep(uint32_t object, uint32_t flags) {
  g_calls.push_back("delete " + std::to_string(object) + " " + std::to_string(flags));
  return object;
}
void SlotWithValue(uint32_t object, uint32_t value) {
  g_calls.push_back("slot " + std::to_string(object) + " " + std::to_string(value));
}

class SmallMembersTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    g_calls.clear();
    g_answer = 0;
    RegisterTyped<&DeleteStep>(Method(0));
    RegisterTyped<&CloseStep>(Method(1));
    // A test class: slot 0 DeleteStep, slot 1 CloseStep.
    PlantU32(kTable, Method(0));
    PlantU32(kTable + 4, Method(1));
  }
  std::string Id(uint32_t object) const { return std::to_string(object); }
};

// --- Platform file --------------------------------------------------------------------------

class PlatformFileTest : public SmallMembersTest {
 protected:
  void SetUp() override {
    SmallMembersTest::SetUp();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    SmallMembersTest::TearDown();
  }
  uint32_t Open(std::string_view name) {
    PlantString(kText, "z:\\" + std::string(name));
    return vdk::files::CreateFileA(kText, 0xC0000000, 0, 0, vdk::files::kOpenExisting, 0, 0);
  }
  tavo::test::TempTree tree_;
};

TEST_F(PlatformFileTest, ReadsAndWritesAtOffsetsAndReportsTheSize) {
  tree_.Write("cache/utility/data.bin", "0123456789");
  const uint32_t handle = Open("data.bin");
  ASSERT_NE(handle, 0xFFFFFFFFu);
  const uint32_t file = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  EXPECT_EQ(fw::PlatformFileInit(file, handle), file);
  EXPECT_EQ(ReadU32(file), fw::PlatformFileTable());
  EXPECT_EQ(ReadU32(file + 4), handle);

  EXPECT_EQ(fw::PlatformFileReadAt(file, 3, 4, kObject), 4u);
  EXPECT_EQ(ReadString(kObject, 4), "3456");
  // Past the end: the bytes there are.
  EXPECT_EQ(fw::PlatformFileReadAt(file, 7, 8, kObject), 3u);
  EXPECT_EQ(ReadString(kObject, 3), "789");
  PlantString(kOther, "AB");
  EXPECT_EQ(fw::PlatformFileWriteAt(file, 1, 2, kOther), 2u);
  EXPECT_EQ(fw::PlatformFileGetSize(file), 10u);
  // Through the class's slots, as callers reach them.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t)>(3, file)), 10u);
  EXPECT_TRUE(fw::CloseAndDeleteFile(0, file));
  EXPECT_EQ(tree_.Read("cache/utility/data.bin"), "0AB3456789");
}

TEST_F(PlatformFileTest, AFailedCloseStillDeletesTheWrapperAndReportsTheFailure) {
  const uint32_t file = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::PlatformFileInit(file, 0x7777);  // no such handle
  EXPECT_EQ(fw::PlatformFileReadAt(file, 0, 4, kObject), 0u);
  EXPECT_EQ(fw::PlatformFileWriteAt(file, 0, 4, kObject), 0u);
  EXPECT_FALSE(fw::CloseAndDeleteFile(0, file));
  // The wrapper's block went back: the checking heap reports nothing at the end of the case.
}

// --- Flag objects and the recursive owner ---------------------------------------------------

TEST_F(SmallMembersTest, FlagObjectsInstallTheirTablesAndAClearFlag) {
  PlantU8(kObject + 4, 1);
  fw::FlagObjectInit(kObject);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kFlagObject));
  EXPECT_EQ(ReadU8(kObject + 4), 0u);
  fw::FlagObjectBaseReset(kObject);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kFlagObjectBase));
  PlantU8(kOther + 4, 1);
  fw::FlagRecordInit(kOther);
  EXPECT_EQ(ReadU32(kOther), fw::SmallClassTable(fw::SmallClass::kFlagRecord));
  EXPECT_EQ(ReadU8(kOther + 4), 0u);
  EXPECT_NE(fw::SmallClassTable(fw::SmallClass::kFlagObject),
            fw::SmallClassTable(fw::SmallClass::kFlagObjectBase));
}

TEST_F(SmallMembersTest, RecursiveOwnerCountsNestingAndNamesTheFirstTaker) {
  fw::RecursiveOwnerInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  EXPECT_EQ(ReadU32(kObject + 12), 1u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  const uint32_t self = vdk::kernel::GetCurrentThreadId();
  ASSERT_NE(self, 0u);
  EXPECT_FALSE(fw::RecursiveOwnerIsHeldByCaller(kObject + 0x100));  // a record owned by thread 0
  fw::RecursiveOwnerAcquire(kObject);
  fw::RecursiveOwnerAcquire(kObject);
  EXPECT_EQ(ReadU32(kObject + 8), self);
  EXPECT_TRUE(fw::RecursiveOwnerIsHeldByCaller(kObject));
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(ReadU32(kObject + 8), self);
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 0u);
  // At count 3 a release leaves 2 and the owner.
  PlantU32(kObject + 4, 3);
  PlantU32(kObject + 8, 0x1234);
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 2u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x1234u);
  // An unmatched release leaves the counter free instead of wrapping it.
  fw::RecursiveOwnerInit(kObject);
  fw::RecursiveOwnerRelease(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  fw::RecursiveOwnerSetMode(kObject, 3);
  fw::RecursiveOwnerSetAux(kObject, 9);
  EXPECT_EQ(ReadU32(kObject + 12), 3u);
  EXPECT_EQ(ReadU32(kObject + 16), 9u);
  fw::RecursiveOwnerClearAux(kObject);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
}

// --- Release operations and holders ---------------------------------------------------------

TEST_F(SmallMembersTest, CloseAndDeleteCallsTheCloseThenTheDeletingDestructor) {
  PlantU32(kObject, kTable);
  PlantU32(kPointer, kObject);
  fw::CloseAndDeleteObject(0, kPointer);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"close " + Id(kObject), "delete " + Id(kObject) + " 1"}));
}

TEST_F(SmallMembersTest, CloseIfActiveClosesOnlyForAnActiveOwnerAndSkipsANullObject) {
  PlantU32(kObject, kTable);
  PlantU32(kPointer, kObject);
  PlantU32(kOther + 12, 1);  // the owner's state: not 2
  fw::CloseIfActiveAndDelete(kOther, kPointer);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + Id(kObject) + " 1"}));
  g_calls.clear();
  PlantU32(kOther + 12, 2);
  fw::CloseIfActiveAndDelete(kOther, kPointer);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"close " + Id(kObject), "delete " + Id(kObject) + " 1"}));
  g_calls.clear();
  PlantU32(kPointer, 0);
  for (const uint32_t state : {1u, 2u}) {  // a null object is neither closed nor deleted
    PlantU32(kOther + 12, state);
    fw::CloseIfActiveAndDelete(kOther, kPointer);
    EXPECT_TRUE(g_calls.empty()) << "owner state " << state;
  }
}

TEST_F(SmallMembersTest, HoldersDeleteWhatTheyOwnAndBoundCallbacksAdjustTheObject) {
  fw::DeleterHolderInit(kOther, kObject);
  EXPECT_EQ(ReadU32(kOther), fw::CloseAndDeleteObjectAddress());
  EXPECT_EQ(ReadU32(kOther + 4), kObject);
  // The deleter reached through its address, as its users call it.
  PlantU32(kObject, kTable);
  PlantU32(kPointer, kObject);
  vdk::guest::Call<void(uint32_t, uint32_t)>(ReadU32(kOther), 0u, kPointer);
  EXPECT_EQ(g_calls.size(), 2u);
  g_calls.clear();

  fw::OwningHolderInit(kOther);
  EXPECT_EQ(ReadU32(kOther + 4), 0u);
  fw::OwningHolderDestroy(kOther);  // nothing owned: no call
  EXPECT_TRUE(g_calls.empty());
  PlantU32(kOther + 4, kObject);
  fw::OwningHolderDestroy(kOther);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + Id(kObject) + " 1"}));
  EXPECT_EQ(ReadU32(kOther), fw::SmallClassTable(fw::SmallClass::kOwningHolder));

  PlantU32(kPointer, Method(1));
  PlantU32(kPointer + 4, 0x10);
  g_answer = 77;
  EXPECT_EQ(fw::InvokeBoundCallback(kPointer, kObject), 77u);
  EXPECT_EQ(g_calls.back(), "close " + Id(kObject + 0x10));
}

TEST_F(SmallMembersTest, ReleaseFormsDropOneReference) {
  const uint32_t object = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(object);
  fw::RefCountedAddRef(object);
  fw::RefCountedAddRef(object);
  fw::ReleaseFunctor(0, object);
  EXPECT_EQ(ReadU32(object + 4), 2u);
  fw::ReleaseSelf(object);
  EXPECT_EQ(ReadU32(object + 4), 1u);
  fw::ReleaseSelf(object);  // the last reference: the object is freed
}

// --- Value words, byte ratio, hexadecimal, lifecycle tests, cipher members -------------------

TEST_F(SmallMembersTest, ValueWordsWrapModulo2To32) {
  fw::ValueWordSet(kObject, 0xFFFFFFFF);
  EXPECT_EQ(fw::ValueWordAdd(kObject, 2), 1u);
  EXPECT_EQ(ReadU32(kObject), 1u);
  EXPECT_EQ(fw::ValueWordSubtract(kObject, 3), 0xFFFFFFFEu);
  fw::ValueWordCopy(kOther, kObject);
  EXPECT_EQ(fw::ValueWordGet(kOther), 0xFFFFFFFEu);
  EXPECT_TRUE(fw::ValueWordEquals(kObject, kOther));
  fw::ValueWordSum(kPointer, kObject, 5);
  EXPECT_EQ(ReadU32(kPointer), 3u);
  fw::ValueWordDifference(kPointer, kPointer, 4);
  EXPECT_EQ(ReadU32(kPointer), 0xFFFFFFFFu);
  EXPECT_EQ(fw::ValueWordDistance(kObject, kPointer), 0xFFFFFFFFu);
  EXPECT_TRUE(fw::ValueWordDiffers(kObject, kPointer));
  fw::ValueWordClear(kObject);
  EXPECT_EQ(ReadU32(kObject), 0u);
}

TEST_F(SmallMembersTest, ByteRatioIsTheFixedValueBeforeSamplesThenSecondOverFirst) {
  PlantU32(kObject, 0);
  PlantU32(kObject + 4, 0);
  EXPECT_EQ(fw::ByteRatio(kObject), 1.0f);
  // Buffers: RefCounted base, data, size (+12), capacity (+16); the second's size passes its
  // capacity and counts as the capacity.
  PlantU32(kOther + 12, 100);
  PlantU32(kOther + 16, 200);
  PlantU32(kPointer + 12, 90);
  PlantU32(kPointer + 16, 40);
  EXPECT_EQ(fw::ByteRatioAdd(kObject, kOther, kPointer), 40u);
  EXPECT_EQ(ReadU32(kObject), 100u);
  EXPECT_FLOAT_EQ(fw::ByteRatio(kObject), 0.4f);
}

TEST_F(SmallMembersTest, FixedWidthHexNeedsRoomForEveryDigitAndTheTerminator) {
  PlantBytes(kObject, std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10,
                                           0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE});
  EXPECT_EQ(fw::FormatHex8(kObject, kText, 17), 1u);
  EXPECT_EQ(ReadString(kText), "0123456789ABCDEF");
  EXPECT_EQ(fw::FormatHex16(kObject, kText, 33), 1u);
  EXPECT_EQ(ReadString(kText), "0123456789ABCDEF1032547698BADCFE");
  PlantString(kText, "kept");
  EXPECT_EQ(fw::FormatHex16(kObject, kText, 32), 0u);
  EXPECT_EQ(ReadString(kText), "kept");
}

TEST_F(SmallMembersTest, LifecycleStateTestsReadTheStateWord) {
  const struct {
    uint32_t state;
    bool stopping;
    bool stopped;
  } cases[] = {{16, true, false},
               {32, true, false},
               {64, false, true},
               {4, false, false},
               {48, false, false}};
  for (const auto& c : cases) {
    PlantU32(kObject + 12, c.state);
    EXPECT_EQ(fw::LifecycleIsStopping(kObject), c.stopping) << c.state;
    EXPECT_EQ(fw::LifecycleIsStopped(kObject), c.stopped) << c.state;
  }
}

TEST_F(SmallMembersTest, CipherResetCopiesTheSavedPermutationAndClearsTheIndices) {
  for (uint32_t i = 0; i < 256; ++i) {
    PlantU8(kObject + 32 + i, static_cast<uint8_t>(255 - i));
    PlantU8(kObject + 288 + i, 0x11);
  }
  PlantU8(kObject + 544, 7);
  PlantU8(kObject + 545, 9);
  fw::KeyedCipherResetState(kObject);
  for (uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(ReadU8(kObject + 288 + i), 255 - i);
  EXPECT_EQ(ReadU8(kObject + 544), 0u);
  EXPECT_EQ(ReadU8(kObject + 545), 0u);
  PlantU8(kOther, 1);
  PlantU8(kOther + 1, 2);
  fw::SwapTwoBytes(kOther, kOther + 1);
  EXPECT_EQ(ReadU8(kOther), 2u);
  EXPECT_EQ(ReadU8(kOther + 1), 1u);
}

// --- Small classes and members --------------------------------------------------------------

TEST_F(SmallMembersTest, CountedStubsAndTheValueCellSetTheirFields) {
  PlantU32(kObject + 4, 0xEE);
  fw::CountedStubWithLimitInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(ReadU32(kObject + 8), 100u);
  fw::CountedStubWithIndexInit(kObject);
  EXPECT_EQ(ReadU32(kObject + 8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kObject + 12), 0u);
  PlantU32(kOther + 4, 5);
  PlantU32(kOther + 8, 6);
  PlantU32(kOther + 12, 7);
  fw::CountedStubWithIndexCopyInit(kObject, kOther);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kCountedStubWithIndex));
  EXPECT_EQ(ReadU32(kObject + 4), 5u);
  EXPECT_EQ(ReadU32(kObject + 8), 6u);
  EXPECT_EQ(ReadU32(kObject + 12), 7u);
  fw::CountedValueCellInit(kObject, 42);
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(ReadU32(kObject + 8), 42u);
}

TEST_F(SmallMembersTest, EachSmallClassHasItsOwnTableWhoseSlotZeroFreesTheObject) {
  std::vector<uint32_t> tables;
  for (uint32_t n = 0; n < static_cast<uint32_t>(fw::SmallClass::kCount); ++n) {
    const auto cls = static_cast<fw::SmallClass>(n);
    const uint32_t table = fw::SmallClassTable(cls);
    ASSERT_NE(table, 0u);
    for (const uint32_t other : tables)
      EXPECT_NE(table, other) << n;
    tables.push_back(table);
    if (cls == fw::SmallClass::kDualBaseInterface) continue;  // deleted through its counted part
    const uint32_t object = core::FrameworkAllocate(32, core::AllocationCategory::kObject);
    PlantU32(object + 4, 0);  // an owning holder owns nothing
    fw::SmallClassReset(object, cls);
    // Slot 0 with flag 0 keeps the storage, with flag 1 frees it (checked by the heap).
    EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 0u)), object);
    EXPECT_EQ(ReadU32(object), table);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
  }
}

TEST_F(SmallMembersTest, DualBaseObjectsDieWithTheirLastReference) {
  const uint32_t object = core::FrameworkAllocate(16, core::AllocationCategory::kObject);
  fw::DualBaseObjectInit(object);
  EXPECT_EQ(ReadU32(object), fw::SmallClassTable(fw::SmallClass::kDualBaseInterface));
  EXPECT_EQ(ReadU32(object + 8), fw::DualBaseObjectCountedTable());
  EXPECT_EQ(ReadU32(object + 12), 1u);
  fw::RefCountedAddRefCall(object + 8);
  fw::RefCountedReleaseCall(object + 8);
  EXPECT_EQ(ReadU32(object + 12), 1u);
  fw::RefCountedReleaseCall(object + 8);  // frees the whole object: checked by the heap
}

TEST_F(SmallMembersTest, FloatSettingsStartAtTheDefault) {
  fw::FloatSettingInit(kObject, fw::SmallClass::kFloatSettingB);
  EXPECT_EQ(ReadU32(kObject), fw::SmallClassTable(fw::SmallClass::kFloatSettingB));
  EXPECT_EQ(ReadU32(kObject + 12), 0xFFFFFFFFu);
  EXPECT_EQ(ReadFloat(kObject + 24), 0.0f);
  fw::FloatSettingSet(kObject, 2.5f);
  EXPECT_EQ(ReadFloat(kObject + 24), 2.5f);
  EXPECT_EQ(fw::FloatSettingGet(kObject), 2.5f);
}

TEST_F(SmallMembersTest, CloseOnceCallsTheSubObjectsOnlyTheFirstTime) {
  RegisterTyped<&SlotWithValue>(Method(2));
  RegisterTyped<&CloseStep>(Method(3));
  // The first sub-object: slot 1 CloseStep (answers 1), slot 19 SlotWithValue; the second: slot
  // 10 CloseStep.
  constexpr uint32_t kSubTable = kTable + 0x100;
  PlantU32(kSubTable + 4, Method(1));
  PlantU32(kSubTable + 76, Method(2));
  PlantU32(kSubTable + 40, Method(3));
  PlantU32(kOther, kSubTable);
  PlantU32(kPointer, kSubTable);
  PlantU8(kObject + 4, 0);
  PlantU32(kObject + 8, kOther);
  PlantU32(kObject + 12, kPointer);
  g_answer = 1;
  fw::CloseOnce(kObject);
  fw::CloseOnce(kObject);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"close " + Id(kOther), "slot " + Id(kOther) + " 0",
                                               "close " + Id(kPointer)}));
}

TEST_F(SmallMembersTest, SmallMembersStepCountersAndDeleteOwnedObjects) {
  PlantU16(kObject + 4, 65535);
  fw::SequenceIncrement16(kObject);
  EXPECT_EQ(fw::SequenceGet16(kObject), 0u);
  PlantU32(kObject + 4, 0);
  EXPECT_TRUE(fw::CounterWordIsZero(kObject));
  fw::CounterWordIncrement(kObject);
  EXPECT_TRUE(fw::CounterWordIsNonZero(kObject));
  fw::CounterWordDecrement(kObject);
  fw::CounterWordDecrement(kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0xFFFFFFFFu);
  PlantU32(kObject + 4, 0);
  EXPECT_TRUE(fw::DeleteOwnedObject(kObject));
  EXPECT_TRUE(g_calls.empty());
  PlantU32(kOther, kTable);
  PlantU32(kObject + 4, kOther);
  EXPECT_TRUE(fw::DeleteOwnedObject(kObject));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"delete " + Id(kOther) + " 1"}));
  EXPECT_EQ(ReadU32(kObject + 4), kOther);  // the word is kept
  fw::InvalidateId16(kPointer);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kPointer + 4 * i), 0xFFFFFFFFu);
  PlantU64(kObject + 8, 1000);
  EXPECT_TRUE(fw::DeadlineBefore(kObject, 1001));
  EXPECT_FALSE(fw::DeadlineBefore(kObject, 1000));
}

void Slot7(uint32_t object, uint32_t value) {
  g_calls.push_back("run " + std::to_string(object) + " " + std::to_string(value));
}
void FillOut(uint32_t out, uint32_t object) {
  g_calls.push_back("fill " + std::to_string(out) + " " + std::to_string(object));
}

TEST_F(SmallMembersTest, RunWhenRunningCallsTheRunStepOnlyWhileRunning) {
  RegisterTyped<&SlotWithValue>(Method(2));
  RegisterTyped<&Slot7>(Method(8));
  PlantU32(kTable + 24, Method(2));  // slot 6
  PlantU32(kTable + 28, Method(8));  // slot 7
  PlantU32(kOther, kTable);          // the target
  PlantU32(kPointer + 4, kOther);
  PlantU32(kPointer + 8, 55);
  PlantU32(kPointer + 0x20, kPointer);  // the record pointer's word
  PlantU32(kObject + 12, 4);            // Running
  fw::RunWhenRunning(kObject, kPointer + 0x20);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"run " + Id(kOther) + " 55", "slot " + Id(kOther) + " 55"}));
  g_calls.clear();
  PlantU32(kObject + 12, 8);
  fw::RunWhenRunning(kObject, kPointer + 0x20);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"slot " + Id(kOther) + " 55"}));
}

TEST_F(SmallMembersTest, ForwardersReachTheOwnerAndTheCountedObject) {
  RegisterTyped<&CloseStep>(Method(9));
  RegisterTyped<&FillOut>(Method(10));
  PlantU32(kTable + 20, Method(9));   // slot 5
  PlantU32(kTable + 52, Method(9));   // slot 13
  PlantU32(kTable + 92, Method(10));  // slot 23
  PlantU32(kOther, kTable);
  PlantU32(kObject, kOther);  // the object's first word: its owner
  g_answer = 3;
  EXPECT_EQ(fw::ForwardToOwnerSlot5(kObject), 3u);
  EXPECT_EQ(fw::CallSlot13(kOther), 3u);
  fw::GetBySlot23(kPointer, kOther);
  EXPECT_EQ(g_calls.back(), "fill " + Id(kPointer) + " " + Id(kOther));
  const uint32_t counted = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(counted);
  PlantU32(kObject + 24, counted);
  fw::ForwardAddRef(kObject);
  EXPECT_EQ(ReadU32(counted + 4), 2u);
  fw::ForwardRelease(kObject);
  fw::ForwardRelease(kObject);  // the last reference: freed
  fw::StoreTwoWords(kObject, 7, 8);
  EXPECT_EQ(ReadU32(kObject + 4), 7u);
  EXPECT_EQ(ReadU32(kObject + 8), 8u);
}

TEST_F(SmallMembersTest, KeyCopiesTakeThirtyTwoBytes) {
  std::vector<uint8_t> key(32);
  for (uint32_t i = 0; i < 32; ++i)
    key[i] = static_cast<uint8_t>(i + 1);
  PlantBytes(kOther, key);
  PlantU8(kObject + 36, 0);
  fw::CopyKey32IfFlagged(kObject, kOther);
  EXPECT_EQ(ReadU8(kObject + 4), 0u);
  fw::CopyKey32(kObject, kOther);
  EXPECT_EQ(ReadBytes(kObject + 4, 32), key);
  EXPECT_EQ(ReadU8(kObject + 36), 0u);  // nothing past the field
  fw::CopyKey32WithWord(kObject, kOther, 0x01020304);
  EXPECT_EQ(ReadU32(kObject + 36), 0x01020304u);
  PlantBytes(kOther, std::vector<uint8_t>(32, 0xAA));
  fw::CopyKey32IfFlagged(kObject, kOther);  // the flag byte (+36) is set now
  EXPECT_EQ(ReadU8(kObject + 4), 0xAAu);
}

// --- Service object -------------------------------------------------------------------------

TEST_F(SmallMembersTest, InstallingTheServiceKeepsTheProviderWhenItNamesNone) {
  RegisterTyped<&SlotWithValue>(Method(2));
  PlantU32(kTable + 24, Method(2));  // slot 6: the set-up call
  fw::SetNetworkProvider(0x1111);
  PlantU32(kObject, kTable);
  PlantU32(kObject + 4, 0);
  EXPECT_TRUE(fw::InstallServiceObject(kObject));
  EXPECT_EQ(fw::GetServiceObject(), kObject);
  EXPECT_EQ(fw::GetNetworkProvider(), 0x1111u);
  EXPECT_EQ(g_calls.size(), 1u);
  PlantU32(kOther, kTable);
  PlantU32(kOther + 4, 0x2222);
  fw::InstallServiceObject(kOther);
  EXPECT_EQ(fw::GetNetworkProvider(), 0x2222u);
  fw::SetNetworkProvider(0);
}

TEST_F(SmallMembersTest, EntriesGoStaleAfterSixtySecondsOrByAttemptsWhenUnassigned) {
  const struct {
    uint32_t id;
    uint64_t stamp;
    uint32_t attempts;
    uint64_t now;
    bool stale;
  } cases[] = {
      {7, 1000, 0, 61000, false},          // exactly 60000 ms old
      {7, 1000, 0, 61001, true},           // 60001 ms
      {7, 5000, 0, 1000, false},           // in the future
      {0xFFFFFFFF, 0, 2, 1u << 30, true},  // attempts below setting word 3 (3)
      {0xFFFFFFFF, 0, 3, 0, false},        // whatever the time stamp
  };
  ASSERT_EQ(fw::GetSettingWord3(), 3u);
  for (const auto& c : cases) {
    PlantU32(kObject, c.id);
    PlantU64(kObject + 8, c.stamp);
    PlantU32(kObject + 16, c.attempts);
    EXPECT_EQ(fw::IsEntryStale(0, kObject, c.now), c.stale) << c.id << " " << c.now;
  }
}

// --- Tuning record --------------------------------------------------------------------------

TEST_F(SmallMembersTest, AFreshTuningRecordReadsItsDefaults) {
  PlantU8(kObject + 76, 0x5A);  // byte A is left as it was
  EXPECT_EQ(fw::TuningRecordInit(kObject), kObject);
  EXPECT_EQ(fw::TuningGetValueA(kObject), 20u);
  EXPECT_EQ(fw::TuningGetValueB(kObject), 1000u);
  EXPECT_EQ(fw::TuningGetValueC(kObject), 5000u);
  EXPECT_EQ(fw::TuningGetValueD(kObject), 8u);
  EXPECT_EQ(fw::TuningGetSwitchCount(kObject), 50u);
  EXPECT_EQ(fw::TuningGetValueE(kObject), 250u);
  EXPECT_EQ(fw::TuningGetValueF(kObject), 50u);
  EXPECT_EQ(fw::TuningGetByteB(kObject), 1u);
  EXPECT_EQ(ReadU8(kObject + 76), 0x5Au);
  EXPECT_EQ(ReadU32(kObject + 40), 20u);  // value A's place
  EXPECT_EQ(ReadU32(kObject + 64), 50u);  // the switch count's place
  EXPECT_EQ(ReadU32(kObject + 84), 0u);   // no listener
  EXPECT_EQ(fw::TuningNotifyListener(kObject, 5), 0u);
}

TEST_F(SmallMembersTest, TuningFloatSwitchesAtTheCount) {
  fw::TuningRecordInit(kObject);
  const float below = fw::TuningGetFloatBelow(kObject);
  const float from = fw::TuningGetFloatFrom(kObject);
  EXPECT_EQ(from, 1.0f);
  EXPECT_EQ(fw::TuningFloatFor(49, kObject), below);
  EXPECT_EQ(fw::TuningFloatFor(50, kObject), from);
  PlantU32(kObject + 64, 0x10000);
  EXPECT_EQ(fw::TuningFloatFor(0xFFFF, kObject), below);
  fw::TuningSetSwitchCount(kOther, kObject, 0);
  for (const uint16_t count : {0, 1, 49, 0xFFFF})
    EXPECT_EQ(fw::TuningFloatFor(count, kObject), from);
}

TEST_F(SmallMembersTest, TuningSettersAlwaysSucceedWithLine27) {
  fw::TuningRecordInit(kObject);
  for (const uint32_t value : {0u, 7u, 0xFFFFFFFFu}) {
    PlantU32(kOther, 0);
    fw::TuningSetValueC(kOther, kObject, value);
    EXPECT_EQ(ReadU32(kOther), 0x00010001u);
    EXPECT_EQ(ReadU32(kOther + 8), 27u);
    EXPECT_EQ(fw::TuningGetValueC(kObject), value);
  }
  fw::TuningSetFloatBelow(kOther, kObject, 0.25f);
  EXPECT_EQ(ReadFloat(kObject + 56), 0.25f);
  EXPECT_EQ(ReadU32(kOther), 0x00010001u);
}

TEST_F(SmallMembersTest, TheTuningRecordsDestructorOnlyResetsItsFlaggedValue) {
  fw::TuningRecordInit(kObject);
  const auto before = ReadBytes(kObject, 88);
  PlantU32(kObject + 16, 0x1234);  // a derived class's table on the flagged value
  fw::TuningRecordReset(kObject);
  EXPECT_EQ(ReadBytes(kObject, 88), before);
}

TEST_F(SmallMembersTest, TuningHolderRecordsIndexFromTheArray) {
  PlantU32(kObject + 88, kOther);
  EXPECT_EQ(fw::TuningSetRecord(kObject, 0), kObject);
  EXPECT_EQ(fw::TuningSetRecord(kObject, 2), kOther + 2 * 88);
}

// --- Connection-layer members ---------------------------------------------------------------

TEST_F(SmallMembersTest, EndpointPortFallsBackToTheOwnersDefault) {
  PlantU32(kObject + 8, kOther);
  PlantU16(kOther + 4, 9104);
  PlantU16(kObject + 14, 0);
  EXPECT_EQ(fw::EndpointLocalPort(kObject), 9104u);
  fw::EndpointSetPort(kObject, 7000);
  EXPECT_EQ(fw::EndpointLocalPort(kObject), 7000u);
}

TEST_F(SmallMembersTest, ResettingLinkBReleasesItsPeerAndClearsTheFields) {
  const uint32_t peer = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(peer);
  fw::RefCountedAddRef(peer);
  PlantU32(kObject + 8, kOther);
  PlantU8(kObject + 12, 1);
  PlantU32(kOther, 5);
  PlantU32(kOther + 4, 6);
  PlantU8(kOther + 8, 2);
  PlantU32(kOther + 12, peer);
  EXPECT_TRUE(fw::LinkBIsState2(kObject));
  EXPECT_EQ(fw::ResetLinkB(kObject), 0u);
  EXPECT_EQ(ReadU32(peer + 4), 1u);
  EXPECT_EQ(ReadU32(kOther), 0u);
  EXPECT_EQ(ReadU32(kOther + 4), 0u);
  EXPECT_EQ(ReadU8(kOther + 8), 0u);
  EXPECT_EQ(ReadU32(kOther + 12), 0u);
  EXPECT_EQ(fw::GetLinkFlag(kObject), 0u);
  EXPECT_EQ(fw::ResetLinkB(kObject), 0u);  // a null peer: only the fields
  fw::RefCountedRelease(peer);
}

uint32_t g_found = 0;
void Bracket(uint32_t container, uint32_t key) {
  g_calls.push_back("enter " + std::to_string(container) + " " + std::to_string(key));
}
uint32_t Lookup(uint32_t, uint32_t key) {
  g_calls.push_back("find " + std::to_string(key));
  return g_found;
}
void Leave(uint32_t) {
  g_calls.push_back("leave");
}

TEST_F(SmallMembersTest, AcquireByKeyBracketsTheLookupAndCountsAUse) {
  RegisterTyped<&Bracket>(Method(4));
  RegisterTyped<&Lookup>(Method(5));
  RegisterTyped<&Leave>(Method(6));
  PlantU32(kTable + 76, Method(4));
  PlantU32(kTable + 64, Method(5));
  PlantU32(kTable + 80, Method(6));
  PlantU32(kObject, kTable);
  g_found = 0;
  EXPECT_EQ(fw::AcquireByKey(kObject, 12), 0u);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"enter " + Id(kObject) + " 12", "find 12", "leave"}));
  g_found = kOther;
  PlantU32(kOther + 4, 4);
  EXPECT_EQ(fw::AcquireByKey(kObject, 13), kOther);
  EXPECT_EQ(ReadU32(kOther + 4), 5u);
}

uint32_t AcceptOnly9150(uint32_t, uint32_t port) {
  return port == 9150 ? 1 : 0;
}

TEST_F(SmallMembersTest, BindAndReportPortGivesThePortTheProviderAccepted) {
  RegisterTyped<&AcceptOnly9150>(Method(7));
  PlantU32(kTable + 8, Method(7));  // the context's bind slot
  constexpr uint32_t kSocket = 0x82630000;
  constexpr uint32_t kContext = 0x82631000;
  constexpr uint32_t kBlock = 0x82632000;
  PlantU32(kContext, kTable);
  PlantU32(kSocket + 156, kContext);
  PlantU16(kBlock, 2);
  PlantU16(kBlock + 2, 0);
  PlantU16(kPointer, 0xABCD);
  EXPECT_TRUE(fw::BindAndReportPort(kSocket, kBlock, kPointer));
  EXPECT_EQ(ReadU16(kPointer), 9150u);
  PlantU16(kBlock + 2, 7000);  // refused
  EXPECT_FALSE(fw::BindAndReportPort(kSocket, kBlock, kOther));
  PlantU16(kOther, 0xABCD);
  EXPECT_FALSE(fw::BindAndReportPort(kSocket, kBlock, kOther));
  EXPECT_EQ(ReadU16(kOther), 0xABCDu);
}

TEST_F(SmallMembersTest, WorkerProcessorNeedsAWorkerAndTrailersNeedTheirBit) {
  PlantU32(kObject + 4, 0);
  EXPECT_EQ(fw::SetOwnerWorkerProcessor(kObject, 1), -1);
  PlantU8(kOther, 0x1F);
  EXPECT_EQ(fw::OptionalTrailer(kOther), 0u);
  PlantU8(kOther, 0x20);
  EXPECT_EQ(fw::OptionalTrailer(kOther), kOther + 8);
  PlantU32(kOther + 16, 9);
  fw::ActiveCountIncrement(kOther);
  fw::ActiveCountDecrement(kOther);
  fw::ActiveCountDecrement(kOther);
  EXPECT_EQ(fw::ActiveCountGet(kOther), 8u);
}

}  // namespace
