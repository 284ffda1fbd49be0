// Framework instances and kind settings: creating an instance tells every registry chain entry its
// number (0xFFFF and no one told when none is free), the default settings block, the record built
// from it with one and with several instances, and the table of 16 records the static initialiser
// builds (in ascending order in the chain, idempotent, taken out again by its teardown).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/strings/instances/kind_settings.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;

constexpr uint32_t kVector = 0x82600000;  // first, last, end of storage
constexpr uint32_t kEntries = 0x82600020;
constexpr uint32_t kListener = 0x82600100;  // a registry entry: table, next
constexpr uint32_t kListenerTable = 0x82600200;
constexpr uint32_t kBlock = 0x82600400;   // 88 bytes
constexpr uint32_t kRecord = 0x82600500;  // 192 bytes
constexpr uint32_t kInstanceCreated = tavo::online::MethodBlockOf(44).Address(762);

// Offsets of the settings block.
constexpr uint32_t kMemberTable = 16, kValues10 = 40, kFloats = 56, kValues16 = 64, kFlags = 76,
                   kValues23 = 80;

class OnlineTimingKindSettingsTest : public OnlineTest {
 protected:
  // An instance table of `entries.size()` entries.
  void PlantInstanceTable(const std::vector<uint32_t>& entries) {
    const uint32_t global = core::GlobalSlotTableAddress();
    ASSERT_NE(global, 0u);
    for (uint32_t i = 0; i < entries.size(); ++i)
      PlantU32(kEntries + 4 * i, entries[i]);
    const uint32_t end = kEntries + 4 * static_cast<uint32_t>(entries.size());
    PlantU32(kVector, kEntries);
    PlantU32(kVector + 4, end);
    PlantU32(kVector + 8, end);
    PlantU32(global + 56, kVector);
  }

  // A registry entry whose slot 3 records the instance numbers it is told.
  void AddListener() {
    const uint32_t base = fw::RegistryEntryTable();
    for (uint32_t slot = 0; slot < 6; ++slot)
      PlantU32(kListenerTable + 4 * slot, ReadU32(base + 4 * slot));
    PlantU32(kListenerTable + 12, kInstanceCreated);
    RegisterDouble<void(uint32_t, uint32_t)>(kInstanceCreated, [this](uint32_t entry, uint32_t n) {
      EXPECT_EQ(entry, kListener);
      told_.push_back(n);
    });
    PlantU32(kListener, kListenerTable);
    PlantU32(kListener + 4, 0);
    fw::GlobalRegistryAdd(0, kListener);
  }

  std::vector<uint32_t> told_;
};

TEST_F(OnlineTimingKindSettingsTest, ANewInstanceTakesTheFirstFreeNumberAndTellsTheChain) {
  PlantInstanceTable({0, 0x82700000, 0, 0});
  AddListener();
  EXPECT_EQ(strings::CreateFrameworkInstance(), 2u);
  EXPECT_EQ(told_, std::vector<uint32_t>{2});
  const uint32_t table = ReadU32(kEntries + 8);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU8(table + 48), 1u);  // in use
  EXPECT_EQ(strings::CreateFrameworkInstance(), 3u);
  EXPECT_EQ(told_, (std::vector<uint32_t>{2, 3}));
}

TEST_F(OnlineTimingKindSettingsTest, NoFreeNumberGivesFFFFAndTellsNoOne) {
  AddListener();
  for (const std::vector<uint32_t>& entries : {std::vector<uint32_t>{0, 0x82700000, 0x82700040},
                                               std::vector<uint32_t>{0}, std::vector<uint32_t>{}}) {
    PlantInstanceTable(entries);
    EXPECT_EQ(strings::CreateFrameworkInstance(), 0xFFFFu) << entries.size();
  }
  EXPECT_TRUE(told_.empty());
}

TEST_F(OnlineTimingKindSettingsTest, TheDefaultBlock) {
  for (uint32_t i = 0; i < 88; i += 4)
    PlantU32(kBlock + i, 0xEEEEEEEE);
  strings::KindSettingsFillDefaults(kBlock);
  EXPECT_EQ(ReadU8(kBlock), 0u);       // flag A
  EXPECT_EQ(ReadU32(kBlock + 4), 0u);  // value A
  EXPECT_EQ(ReadU32(kBlock + 8), 0u);  // value B
  EXPECT_EQ(ReadU32(kBlock + kMemberTable), strings::InstanceSettingsMemberTable());
  EXPECT_EQ(ReadU8(kBlock + 24), 0u);   // the embedded object's byte
  EXPECT_EQ(ReadU32(kBlock + 28), 0u);  // its word
  EXPECT_EQ(ReadU64(kBlock + 32), 0u);  // its 64-bit word
  EXPECT_EQ(ReadU32(kBlock + kValues10), 20u);
  EXPECT_EQ(ReadU32(kBlock + kValues10 + 4), 1000u);
  EXPECT_EQ(ReadU32(kBlock + kValues10 + 8), 5000u);
  EXPECT_EQ(ReadU32(kBlock + kValues10 + 12), 8u);
  EXPECT_EQ(ReadFloat(kBlock + kFloats), strings::kKindDefaultFactorA);
  EXPECT_EQ(ReadFloat(kBlock + kFloats + 4), strings::kKindDefaultFactorB);
  EXPECT_EQ(ReadU32(kBlock + kValues16), 50u);
  EXPECT_EQ(ReadU32(kBlock + kValues16 + 4), 250u);
  EXPECT_EQ(ReadU32(kBlock + kValues16 + 8), 50u);
  EXPECT_EQ(ReadU8(kBlock + kFlags + 1), 1u);  // flag B
  EXPECT_EQ(ReadU8(kBlock + kFlags + 2), 0u);  // flag C
  EXPECT_EQ(ReadU8(kBlock + kFlags + 3), 1u);  // flag D
  EXPECT_EQ(ReadU32(kBlock + kValues23), 0u);
  EXPECT_EQ(ReadU32(kBlock + kValues23 + 4), 0u);
}

TEST_F(OnlineTimingKindSettingsTest, WithOneInstanceCurrentEqualsDefaultsEqualsTheInitialBlock) {
  strings::KindSettingsFillDefaults(kBlock);
  PlantU32(kBlock + kValues10 + 8, 7000);
  strings::KindSettingsRecordInit(kRecord, kBlock);
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);  // no per-instance blocks
  EXPECT_EQ(fw::GlobalRegistryHead(), kRecord);
  EXPECT_EQ(ReadBytes(kRecord + 16, 88), ReadBytes(kBlock, 88));
  EXPECT_EQ(ReadBytes(kRecord + 104, 88), ReadBytes(kBlock, 88));
  strings::KindSettingsRecordDestroy(kRecord);
  EXPECT_EQ(fw::GlobalRegistryCount(), 0u);
}

TEST_F(OnlineTimingKindSettingsTest, WithTwoInstancesEachGetsACopyOfTheDefaults) {
  fw::SetGlobalRegistryInstanceCount(2);
  strings::KindSettingsDefaults(kRecord);
  const uint32_t blocks = ReadU32(kRecord + 8);
  ASSERT_NE(blocks, 0u);
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(ReadU32(blocks + 88 * i + kValues10 + 8), 5000u) << i;
  strings::KindSettingsRecordDestroy(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 8), 0u);
}

TEST_F(OnlineTimingKindSettingsTest, AssignCopiesEveryFieldAndKeepsTheClass) {
  strings::KindSettingsFillDefaults(kBlock);
  PlantU32(kBlock + 4, 11);
  PlantU64(kBlock + 32, 0x1122334455667788);
  PlantU32(kRecord + kMemberTable, 0x82710000);
  strings::KindSettingsAssign(kRecord, kBlock);
  EXPECT_EQ(ReadU32(kRecord + 4), 11u);
  EXPECT_EQ(ReadU64(kRecord + 32), 0x1122334455667788u);
  EXPECT_EQ(ReadU32(kRecord + kValues16 + 4), 250u);
  EXPECT_EQ(ReadU32(kRecord + kMemberTable), 0x82710000u);
}

TEST_F(OnlineTimingKindSettingsTest, TheStaticInitialiserBuildsSixteenRecordsInKindOrder) {
  strings::BuildKindSettingsTable();
  strings::BuildKindSettingsTable();  // once per generation
  ASSERT_EQ(fw::GlobalRegistryCount(), 16u);
  for (uint32_t kind = 0; kind < 16; ++kind) {
    const uint32_t record = strings::KindSettingsRecordOf(kind);
    ASSERT_NE(record, 0u);
    EXPECT_EQ(fw::GlobalRegistryAt(kind), record) << kind;
    EXPECT_EQ(ReadU32(record), strings::PerInstanceEntryTable());
    EXPECT_EQ(ReadU32(record + 16 + kValues10 + 8), 5000u);  // current interval B
    EXPECT_EQ(ReadU32(record + 104 + kValues10), 20u);       // default count A
    EXPECT_EQ(strings::KindSettingsFor(kind, 0), record + 16);
  }
  EXPECT_EQ(strings::KindSettingsRecordOf(1) - strings::KindSettingsRecordOf(0), 192u);
  EXPECT_EQ(strings::KindSettingsRecordOf(16), 0u);
  strings::DestroyKindSettingsTable();
  EXPECT_EQ(fw::GlobalRegistryCount(), 0u);
  strings::DestroyKindSettingsTable();
}

}  // namespace
