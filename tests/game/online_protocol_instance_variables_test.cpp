// Per-instance variables of the protocol data types: the 32-bit and the data-object kinds through
// the registry chain's walks, two framework instances in one process with threads of each, the
// shared value of instance 0 and single-instance mode, the reset of a new instance, and instance
// numbers that have no value; the per-thread variable with framework locking switched off.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "game/online_guest_threads.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace fw = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kWord = 0x82600000;    // a 32-bit variable (20 bytes)
constexpr uint32_t kRecord = 0x82600100;  // a data-object variable (52 bytes)
constexpr uint32_t kSource = 0x82600200;  // a data object (20 bytes)
constexpr uint32_t kValueClass = 0x82600300;  // a value class of the test's: slot 0 its double
constexpr uint32_t kOtherClass = 0x82600310;  // another, with the same slot 0
constexpr uint32_t kValueDelete =
    tavo::online::MethodRun(51, tavo::online::MethodGroup::kAsyncAndInstances).Address(63);

// The variables' fields at their offsets.
constexpr uint32_t kValues = 8, kCurrent = 12, kWordInitial = 16, kRecordInitial = 32;

class OnlineProtocolInstanceVariablesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kValueDelete, [this](uint32_t value,
                                                                      uint32_t flags) {
      destroyed_.push_back(value);
      EXPECT_EQ(flags, 0u);
      return value;
    });
    PlantU32(kValueClass, kValueDelete);
    PlantU32(kOtherClass, kValueDelete);
    // The source data object: the test's class, word 5, registered 1, next 0x1234, flag 1.
    PlantU32(kSource, kValueClass);
    PlantU32(kSource + 4, 5);
    PlantU8(kSource + 8, 1);
    PlantU32(kSource + 12, 0x1234);
    PlantU8(kSource + 16, 1);
  }
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }

  uint32_t Array(uint32_t variable) { return ReadU32(variable + kValues); }

  std::vector<uint32_t> destroyed_;
};

TEST_F(OnlineProtocolInstanceVariablesTest, TheWordKindFollowsTheRegistryWalks) {
  const uint32_t before = fw::GlobalRegistryCount();
  pt::ConstructPerInstanceWord(kWord, 2, 0);
  EXPECT_EQ(ReadU32(kWord), pt::PerInstanceWordTable());
  EXPECT_EQ(fw::GlobalRegistryCount(), before + 1);
  EXPECT_EQ(Array(kWord), 0u);  // one instance: no array
  EXPECT_EQ(ReadU32(kWord + kCurrent), 2u);
  EXPECT_EQ(ReadU32(kWord + kWordInitial), 2u);
  PlantU32(kWord + kCurrent, 9);  // the current value changed before the instances come

  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t values = Array(kWord);
  ASSERT_NE(values, 0u);
  EXPECT_EQ(ReadU32(values - 4), 3u);  // the array's own element count
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(values + 4 * i), 2u) << i;
  PlantU32(values + 4, 11);
  PlantU32(values + 8, 12);

  fw::ResetInstanceAll(2);  // instance 2 handed out again
  EXPECT_EQ(ReadU32(values + 8), 2u);
  EXPECT_EQ(ReadU32(values + 4), 11u);
  EXPECT_EQ(ReadU32(kWord + kCurrent), 9u);

  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_EQ(Array(kWord), 0u);
  EXPECT_EQ(pt::GetPerInstanceValue(kWord), 9u);

  pt::DestroyPerInstanceWord(kWord);
  EXPECT_EQ(fw::GlobalRegistryCount(), before);
  EXPECT_EQ(fw::GlobalRegistryIndexOf(kWord), 0xFFFFu);
}

TEST_F(OnlineProtocolInstanceVariablesTest, TwoInstancesInOneProcessKeepTheirOwnValues) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  pt::ConstructPerInstanceWord(kWord, 7, 0);  // built while several instances are configured
  pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
  const uint32_t first = str::CreateFrameworkInstance();
  const uint32_t second = str::CreateFrameworkInstance();
  ASSERT_EQ(first, 1u);
  ASSERT_EQ(second, 2u);

  struct Seen {
    uint32_t before, after, record;
  };
  Seen seen[3]{};
  for (const uint32_t instance : {first, second}) {
    RunOnGuestThread([&] {
      ASSERT_TRUE(ser::SetCurrentInstance(instance));
      seen[instance].before = pt::GetPerInstanceValue(kWord);
      pt::StoreCurrentWordValue(kWord, 100 + instance);
      seen[instance].after = pt::GetPerInstanceValue(kWord);
      seen[instance].record = pt::GetPerInstanceRecord(kRecord);
    });
  }
  const uint32_t words = Array(kWord);
  const uint32_t records = Array(kRecord);
  for (const uint32_t instance : {first, second}) {
    EXPECT_EQ(seen[instance].before, 7u) << instance;
    EXPECT_EQ(seen[instance].after, 100 + instance) << instance;
    EXPECT_EQ(ReadU32(words + 4 * instance), 100 + instance) << instance;
    EXPECT_EQ(seen[instance].record, records + 20 * instance) << instance;
  }
  // The main thread works for instance 0: the current value, untouched by the others.
  EXPECT_EQ(pt::GetPerInstanceValue(kWord), 7u);
  EXPECT_EQ(ReadU32(kWord + kCurrent), 7u);
  EXPECT_EQ(ReadU32(words), 7u);  // element 0 exists but instance 0 does not use it
  EXPECT_EQ(pt::GetPerInstanceRecord(kRecord), kRecord + kCurrent);

  // Both instances' threads at once: each reads back every value it wrote, never the other's.
  uint32_t mismatches[3]{};
  std::thread threads[2];
  for (const uint32_t instance : {first, second}) {
    threads[instance - 1] = std::thread([&, instance] {
      vdk::runtime::GuestThreadScope guest;
      if (!ser::SetCurrentInstance(instance)) {
        mismatches[instance] = 0xFFFFFFFF;
        return;
      }
      for (uint32_t i = 0; i < 20000; ++i) {
        const uint32_t value = instance << 24 | i;
        pt::StoreCurrentWordValue(kWord, value);
        if (pt::GetPerInstanceValue(kWord) != value) ++mismatches[instance];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches[first], 0u);
  EXPECT_EQ(mismatches[second], 0u);
  EXPECT_EQ(ReadU32(words + 4 * first), first << 24 | 19999);
  EXPECT_EQ(ReadU32(words + 4 * second), second << 24 | 19999);
  EXPECT_EQ(ReadU32(kWord + kCurrent), 7u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  pt::DestroyPerInstanceRecord(kRecord);
  pt::DestroyPerInstanceWord(kWord);
}

TEST_F(OnlineProtocolInstanceVariablesTest, InstanceZeroAndSingleInstanceModeShareTheDefault) {
  pt::ConstructPerInstanceWord(kWord, 0, 0);
  pt::StoreCurrentWordValue(kWord, 0x55);  // single-instance mode: the current value
  EXPECT_EQ(ReadU32(kWord + kCurrent), 0x55u);
  uint32_t other_single = 0;
  RunOnGuestThread([&] { other_single = pt::GetPerInstanceValue(kWord); });
  EXPECT_EQ(other_single, 0x55u);
  EXPECT_EQ(pt::GetCurrentWordSlot(kWord), kWord + kCurrent);
  EXPECT_EQ(pt::GetInstanceWordSlot(kWord, 0), kWord + kCurrent);

  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  uint32_t zero = 0, two = 0;
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(0));
    zero = pt::GetPerInstanceValue(kWord);
    pt::StoreCurrentWordValue(kWord, 0x66);
  });
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(2));
    two = pt::GetPerInstanceValue(kWord);
  });
  EXPECT_EQ(zero, 0x55u);
  EXPECT_EQ(two, 0u);  // the initial value
  EXPECT_EQ(ReadU32(kWord + kCurrent), 0x66u);
  EXPECT_EQ(pt::GetInstanceWordSlot(kWord, 0), kWord + kCurrent);  // also in multi-instance mode

  // Back in single-instance mode every thread, whatever it selected, has the shared value.
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_EQ(pt::GetPerInstanceValue(kWord), 0x66u);
  pt::DestroyPerInstanceWord(kWord);
}

TEST_F(OnlineProtocolInstanceVariablesTest, ANewInstanceStartsFromTheInitialValue) {
  pt::ConstructPerInstanceWord(kWord, 4, 0);
  pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_EQ(str::CreateFrameworkInstance(), 1u);
  ASSERT_EQ(str::CreateFrameworkInstance(), 2u);
  const uint32_t words = Array(kWord);
  const uint32_t records = Array(kRecord);
  PlantU32(words + 4, 41);
  PlantU32(words + 8, 42);
  // Instance 1's data object changed, and given another class the reset must keep.
  PlantU32(records + 20, kOtherClass);
  PlantU32(records + 20 + 4, 77);
  PlantU8(records + 20 + 8, 0);
  PlantU32(records + 20 + 12, 0);
  PlantU8(records + 20 + 16, 0);

  ASSERT_TRUE(ser::DestroyInstanceTable(1));
  ASSERT_EQ(str::CreateFrameworkInstance(), 1u);  // the number handed out again
  EXPECT_EQ(ReadU32(words + 4), 4u);
  EXPECT_EQ(ReadU32(words + 8), 42u);
  EXPECT_EQ(ReadU32(records + 20), kOtherClass);
  EXPECT_EQ(ReadU32(records + 20 + 4), 5u);
  EXPECT_EQ(ReadU8(records + 20 + 8), 1u);
  EXPECT_EQ(ReadU32(records + 20 + 12), 0x1234u);
  EXPECT_EQ(ReadU8(records + 20 + 16), 1u);
  EXPECT_EQ(ReadU32(records + 40 + 4), 5u);  // instance 2's element as it was
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  pt::DestroyPerInstanceRecord(kRecord);
  pt::DestroyPerInstanceWord(kWord);
}

TEST_F(OnlineProtocolInstanceVariablesTest, AnInstancePastTheArrayHasNoValue) {
  pt::ConstructPerInstanceWord(kWord, 3, 0);
  pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
  // No array yet: only instance 0 has a value.
  ser::ClearSystemError();
  EXPECT_EQ(pt::GetInstanceWordSlot(kWord, 1), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000003u);

  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t words = Array(kWord);
  struct Case {
    uint32_t instance;
    bool has_value;
  };
  for (const Case c : {Case{2, true}, Case{3, false}, Case{0xFFFF, false}}) {
    uint32_t slot = 1, record = 1, read = 1, error = 1;
    RunOnGuestThread([&] {
      ASSERT_TRUE(ser::SetCurrentInstance(c.instance));
      ser::ClearSystemError();
      slot = pt::GetCurrentWordSlot(kWord);
      pt::StoreCurrentWordValue(kWord, 0xDEAD);
      read = pt::GetPerInstanceValue(kWord);
      record = pt::GetPerInstanceRecord(kRecord);
      error = ser::GetLastSystemError();
    });
    if (c.has_value) {
      EXPECT_EQ(slot, words + 4 * c.instance);
      EXPECT_EQ(read, 0xDEADu);
      EXPECT_NE(record, 0u);
      EXPECT_EQ(error, 0u);
    } else {
      EXPECT_EQ(slot, 0u) << c.instance;
      EXPECT_EQ(read, 0u) << c.instance;
      EXPECT_EQ(record, 0u) << c.instance;
      EXPECT_EQ(error, 0xE0000003u) << c.instance;
    }
  }
  EXPECT_EQ(pt::GetInstanceWordSlot(kWord, 3), 0u);
  EXPECT_EQ(pt::GetInstanceRecordSlot(kRecord, 3), 0u);
  // Nothing was written outside the array: its other elements and the current value as built.
  EXPECT_EQ(ReadU32(words), 3u);
  EXPECT_EQ(ReadU32(words + 4), 3u);
  EXPECT_EQ(ReadU32(kWord + kCurrent), 3u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  pt::DestroyPerInstanceRecord(kRecord);
  pt::DestroyPerInstanceWord(kWord);
}

TEST_F(OnlineProtocolInstanceVariablesTest, TheRecordKindCopiesFourFieldsAndDestroysEachElement) {
  pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
  EXPECT_EQ(ReadU32(kRecord), pt::PerInstanceRecordTable());
  for (const uint32_t value : {kRecord + kCurrent, kRecord + kRecordInitial}) {
    EXPECT_EQ(ReadU32(value), kValueClass);
    EXPECT_EQ(ReadU32(value + 4), 5u);
    EXPECT_EQ(ReadU8(value + 8), 1u);
    EXPECT_EQ(ReadU32(value + 12), 0x1234u);
    EXPECT_EQ(ReadU8(value + 16), 1u);
  }
  pt::FreePerInstanceRecords(kRecord);  // no array: nothing
  EXPECT_TRUE(destroyed_.empty());

  fw::SetInstanceCount(4);  // the registry walk builds the array
  const uint32_t records = Array(kRecord);
  ASSERT_NE(records, 0u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadU32(records + 20 * i), kValueClass) << i;
    EXPECT_EQ(ReadU32(records + 20 * i + 12), 0x1234u) << i;
  }
  // A second build without a release between replaces the array: the old elements destroyed.
  pt::AllocatePerInstanceRecords(kRecord);
  EXPECT_EQ(destroyed_.size(), 4u);
  destroyed_.clear();
  const uint32_t again = Array(kRecord);

  pt::DestroyPerInstanceRecord(kRecord);
  // Every element through its class's slot 0 with flags 0, then the initial and current values.
  ASSERT_EQ(destroyed_.size(), 6u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(destroyed_[i], again + 20 * i);
  EXPECT_EQ(destroyed_[4], kRecord + kRecordInitial);
  EXPECT_EQ(destroyed_[5], kRecord + kCurrent);
  EXPECT_EQ(Array(kRecord), 0u);
  EXPECT_EQ(fw::GlobalRegistryIndexOf(kRecord), 0xFFFFu);
}

TEST_F(OnlineProtocolInstanceVariablesTest, TheDataObjectsOperations) {
  pt::ConstructDataObjectBase(kSource, 0);
  EXPECT_EQ(ReadU32(kSource), pt::DataObjectBaseTable());
  for (const uint32_t offset : {4u, 12u})
    EXPECT_EQ(ReadU32(kSource + offset), 0u);
  EXPECT_EQ(ReadU8(kSource + 8), 0u);
  EXPECT_EQ(ReadU8(kSource + 16), 0u);

  constexpr uint32_t kOther = 0x82600240;
  pt::ConstructDataRecord(kOther);
  EXPECT_EQ(ReadU32(kOther), pt::DataRecordTable());
  EXPECT_EQ(ReadU8(kOther + 16), 1u);
  PlantU32(kOther + 4, 8);
  PlantU8(kOther + 8, 1);
  PlantU32(kOther + 12, 0x4444);
  EXPECT_EQ(pt::AssignDataObjectBase(kSource, kOther), kSource);
  EXPECT_EQ(ReadU32(kSource), pt::DataObjectBaseTable());  // keeps its class
  EXPECT_EQ(ReadU32(kSource + 4), 8u);
  EXPECT_EQ(ReadU8(kSource + 8), 1u);
  EXPECT_EQ(ReadU32(kSource + 12), 0x4444u);
  EXPECT_EQ(ReadU8(kSource + 16), 1u);

  // The deleting destructor through slot 0 with flags 0: the base class back, memory kept.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kOther, 0u), kOther);
  EXPECT_EQ(ReadU32(kOther), pt::DataObjectBaseTable());
  EXPECT_EQ(ReadU32(kOther + 12), 0x4444u);
}

// The per-thread variable the instance numbers live in behaves the same with framework locking
// switched off: a thread's first use gets the default, later uses the same word, no other thread's.
TEST_F(OnlineProtocolInstanceVariablesTest, PerThreadValuesAreTheSameWithLockingOff) {
  constexpr uint32_t kPerThread = 0x82600400;  // 44 bytes
  constexpr uint32_t kDefault = 0x82600440;
  PlantU32(kDefault, 6);
  tavo::online::core_runtime::DisableFrameworkLocking();
  ser::ConstructPerThreadValue(kPerThread, kDefault);
  const uint32_t mine = ser::GetPerThreadValue(kPerThread);
  ASSERT_NE(mine, 0u);
  EXPECT_EQ(ReadU32(mine), 6u);  // the constructing thread's entry
  ser::StorePerThreadWord(kPerThread, 8);
  EXPECT_EQ(ser::GetPerThreadValue(kPerThread), mine);
  uint32_t theirs = 0, their_first = 0, their_second = 0;
  RunOnGuestThread([&] {
    theirs = ser::GetPerThreadValue(kPerThread);
    their_first = ser::ReadPerThreadWord(kPerThread);
    their_second = ser::GetPerThreadValue(kPerThread) == theirs ? 1 : 0;
  });
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(their_first, 6u);
  EXPECT_EQ(their_second, 1u);
  EXPECT_EQ(ser::ReadPerThreadWord(kPerThread), 8u);
  ser::DestroyPerThreadValue(kPerThread);
  tavo::online::core_runtime::EnableFrameworkLocking();
}

}  // namespace
