// Per-instance variables: the 16-bit value and the 88-byte settings entry, with their arrays made
// by the constructor or by the registry chain's instance-count walk, instance resets, readers in
// single- and multi-instance mode, and the release of the arrays.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace fw = tavo::online::foundation;
namespace str = tavo::online::strings;

constexpr uint32_t kVariable = 0x82600000;
constexpr uint32_t kInitial = 0x82600400;
constexpr uint32_t kEntryVariable = 0x82600800;
constexpr uint32_t kDefault = 0x82600C00;
constexpr uint32_t kRefusingHook =
    tavo::online::MethodRun(54, tavo::online::MethodGroup::kAsyncAndInstances).Address(61);

class PerInstanceTest : public OnlineTest {
 protected:
  void TearDown() override {
    fw::ReleaseAllInstances();  // every array made by the case goes back
    OnlineTest::TearDown();
  }

  void MakeU16(uint16_t initial) {
    PlantU16(kInitial, initial);
    str::PerInstanceU16Init(kVariable, kInitial);
  }

  // A default entry whose every word differs; the embedded object's class word is 0x5555.
  void PlantDefault() {
    for (uint32_t offset = 0; offset < 88; offset += 4) {
      PlantU32(kDefault + offset, 0x01010101u * (offset / 4 + 1));
    }
    PlantU8(kDefault, 0xF1);
    PlantU32(kDefault + 12, 0x44444444);
    PlantU32(kDefault + 16, 0x5555);
    PlantU32(kDefault + 20, 0x66666666);
    PlantFloat(kDefault + 56, 1.5f);
    PlantFloat(kDefault + 60, -2.25f);
    PlantU64(kDefault + 32, 0x0123456789ABCDEFull);
  }

  // The copied fields of an entry at `entry` equal the default's; the member's class is its own.
  void ExpectCopied(uint32_t entry) {
    EXPECT_EQ(ReadU8(entry), 0xF1u);
    for (uint32_t offset : {4u, 8u, 28u, 40u, 44u, 48u, 52u, 64u, 68u, 72u, 76u, 80u, 84u}) {
      EXPECT_EQ(ReadU32(entry + offset), ReadU32(kDefault + offset)) << offset;
    }
    EXPECT_EQ(ReadU8(entry + 24), ReadU8(kDefault + 24));
    EXPECT_EQ(ReadU64(entry + 32), 0x0123456789ABCDEFull);
    EXPECT_EQ(ReadFloat(entry + 56), 1.5f);
    EXPECT_EQ(ReadFloat(entry + 60), -2.25f);
    EXPECT_EQ(ReadU32(entry + 16), str::InstanceSettingsMemberTable());
  }
};

TEST_F(PerInstanceTest, ASingleInstanceVariableHasNoArray) {
  MakeU16(7);
  EXPECT_EQ(ReadU32(kVariable), str::PerInstanceU16Table());
  EXPECT_EQ(ReadU32(kVariable + 8), 0u);
  EXPECT_EQ(ReadU16(kVariable + 12), 7u);
  EXPECT_EQ(ReadU16(kVariable + 14), 7u);
  EXPECT_EQ(fw::GlobalRegistryHead(), kVariable);
  str::SetMultiInstanceMode(1);
  for (uint32_t instance : {0u, 1u, 2u}) {
    EXPECT_EQ(str::PerInstanceU16Value(kVariable, instance), 7u) << instance;
  }
}

TEST_F(PerInstanceTest, AVariableMadeForThreeInstancesGetsItsArrayAtOnce) {
  fw::SetGlobalRegistryInstanceCount(3);
  MakeU16(7);
  const uint32_t values = ReadU32(kVariable + 8);
  ASSERT_NE(values, 0u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU16(values + 2 * i), 7u) << i;
}

TEST_F(PerInstanceTest, ResetInstanceRestoresOnlyItsElement) {
  fw::SetGlobalRegistryInstanceCount(3);
  MakeU16(7);
  const uint32_t values = ReadU32(kVariable + 8);
  PlantU16(values + 2, 8);
  PlantU16(values + 4, 9);
  PlantU16(kVariable + 12, 5);  // instance 0's value
  str::PerInstanceU16ResetInstance(kVariable, 2);
  EXPECT_EQ(ReadU16(values + 4), 7u);
  EXPECT_EQ(ReadU16(values + 2), 8u);
  EXPECT_EQ(ReadU16(kVariable + 12), 5u);
  str::PerInstanceU16ResetInstance(kVariable, 3);  // beyond the array: nothing
  EXPECT_EQ(ReadU16(values + 2), 8u);
}

TEST_F(PerInstanceTest, ReadersUseTheElementOnlyInMultiInstanceMode) {
  fw::SetGlobalRegistryInstanceCount(3);
  MakeU16(7);
  const uint32_t values = ReadU32(kVariable + 8);
  PlantU16(values + 4, 9);
  PlantU16(kVariable + 12, 5);
  EXPECT_EQ(str::PerInstanceU16Value(kVariable, 2), 5u);  // single-instance mode: current
  str::SetMultiInstanceMode(1);
  EXPECT_EQ(str::PerInstanceU16Value(kVariable, 2), 9u);
  EXPECT_EQ(str::PerInstanceU16Value(kVariable, 0), 5u);
  EXPECT_EQ(str::PerInstanceU16Value(kVariable, 3), 5u);  // beyond the array: current
}

TEST_F(PerInstanceTest, TheInstanceCountWalkMakesAndReleasesTheArrays) {
  MakeU16(7);
  fw::SetInstanceCount(4);
  const uint32_t values = ReadU32(kVariable + 8);
  ASSERT_NE(values, 0u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU16(values + 2 * i), 7u) << i;
  fw::ResetInstanceAll(1);  // the walk's slot 3
  fw::ReleaseAllInstances();
  EXPECT_EQ(ReadU32(kVariable + 8), 0u);
  EXPECT_EQ(fw::GlobalRegistryInstanceCount(), 1u);
  str::PerInstanceU16ReleaseInstances(kVariable);  // nothing left to release
  EXPECT_EQ(ReadU32(kVariable + 8), 0u);
  str::SetMultiInstanceMode(1);
  EXPECT_EQ(str::PerInstanceU16Value(kVariable, 1), 7u);
}

TEST_F(PerInstanceTest, ReleasingTheArrayDirectlyFreesItOnceAndReadersFallBack) {
  fw::SetGlobalRegistryInstanceCount(3);
  MakeU16(6);
  ASSERT_NE(ReadU32(kVariable + 8), 0u);
  str::PerInstanceU16ReleaseInstances(kVariable);
  EXPECT_EQ(ReadU32(kVariable + 8), 0u);
  str::PerInstanceU16ReleaseInstances(kVariable);  // no second free: the checking heap sees none
  EXPECT_EQ(ReadU32(kVariable + 8), 0u);
  str::SetMultiInstanceMode(1);
  EXPECT_EQ(str::PerInstanceU16Value(kVariable, 2), 6u);
}

TEST_F(PerInstanceTest, AGrownCountReplacesTheArray) {
  MakeU16(3);
  fw::SetInstanceCount(2);
  fw::SetInstanceCount(5);  // the first array goes back: the checking heap sees no leak
  const uint32_t values = ReadU32(kVariable + 8);
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(ReadU16(values + 2 * i), 3u) << i;
}

TEST_F(PerInstanceTest, EntryVariableCopiesTheDefaultIntoEachInstance) {
  PlantDefault();
  str::PerInstanceEntryInit(kEntryVariable, kDefault);
  EXPECT_EQ(ReadU32(kEntryVariable), str::PerInstanceEntryTable());
  EXPECT_EQ(ReadU32(kEntryVariable + 8), 0u);
  EXPECT_EQ(ReadU32(kEntryVariable + 16 + 12), 0x44444444u);  // instance 0's entry: whole copy
  EXPECT_EQ(ReadU32(kEntryVariable + 16 + 20), 0x66666666u);

  fw::SetInstanceCount(3);
  const uint32_t entries = ReadU32(kEntryVariable + 8);
  ASSERT_NE(entries, 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectCopied(entries + 88 * i);
    EXPECT_NE(ReadU32(entries + 88 * i + 12), 0x44444444u);  // not written by the copy
    EXPECT_NE(ReadU32(entries + 88 * i + 20), 0x66666666u);
  }
  // A later change of the default entry leaves the made entries alone.
  PlantU32(kEntryVariable + 104 + 4, 0xABCDEF01);
  EXPECT_EQ(ReadU32(entries + 88 + 4), ReadU32(kDefault + 4));
  // Until an instance is reset from it.
  str::PerInstanceEntryResetInstance(kEntryVariable, 1);
  EXPECT_EQ(ReadU32(entries + 88 + 4), 0xABCDEF01u);
  EXPECT_EQ(ReadU32(entries + 2 * 88 + 4), ReadU32(kDefault + 4));
  EXPECT_EQ(ReadU32(kEntryVariable + 16 + 4), ReadU32(kDefault + 4));

  str::SetMultiInstanceMode(1);
  EXPECT_EQ(str::PerInstanceEntryFor(kEntryVariable, 2), entries + 2 * 88);
  EXPECT_EQ(str::PerInstanceEntryFor(kEntryVariable, 0), kEntryVariable + 16);
  str::SetMultiInstanceMode(0);
  EXPECT_EQ(str::PerInstanceEntryFor(kEntryVariable, 2), kEntryVariable + 16);
}

TEST_F(PerInstanceTest, AnEntryArrayTheAllocatorRefusesLeavesNone) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kRefusingHook, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0u; });
  PlantDefault();
  fw::SetGlobalRegistryInstanceCount(3);
  tavo::online::core_runtime::SetFrameworkAllocHook(kRefusingHook);
  str::PerInstanceEntryInit(kEntryVariable, kDefault);
  tavo::online::core_runtime::SetFrameworkAllocHook(0);
  EXPECT_EQ(ReadU32(kEntryVariable + 8), 0u);
  str::PerInstanceEntryResetInstance(kEntryVariable, 1);  // no array: nothing
  str::SetMultiInstanceMode(1);
  EXPECT_EQ(str::PerInstanceEntryFor(kEntryVariable, 1), kEntryVariable + 16);
}

}  // namespace
