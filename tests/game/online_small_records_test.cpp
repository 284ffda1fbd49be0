// Small records of the serialisation layer: addressed target copies, named record pairs and
// their per-key table, the dual-list record.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/registries/small_records.h"
#include "online/containers/containers_api.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace ser = tavo::online::serialisation;

// The record addresses lie 0x100 bytes apart, which is wider than any record planted here, so a
// write at the tested offsets of one record cannot reach the next.
constexpr uint32_t kSource = 0x827A0000;
constexpr uint32_t kCopy = 0x827A0100;
constexpr uint32_t kTimed = 0x827A0200;
constexpr uint32_t kObject = 0x827A0300;
constexpr uint32_t kObjectTable = 0x827A0400;
constexpr uint32_t kTable = 0x827A0500;
constexpr uint32_t kPrefix = 0x827A0600;
constexpr uint32_t kRecord = 0x827A0700;
// The name of a named statistic lies at +8 of its 28 bytes.
constexpr uint32_t kStatisticName = 8;
// This is the stride between the two statistics of a pair: the second starts at +28, so its name
// pointer is read at +36.
constexpr uint32_t kStatisticSize = 28;

class OnlineCallsSmallRecordsTest : public OnlineTest {
 protected:
  static constexpr uint32_t kAddRef =
      tavo::online::MethodRun(48, tavo::online::MethodGroup::kObjectsAndResults).Address(40);

  // The target's first word leads to a method table whose second entry (+4) is the counting
  // double. Code that takes a reference through the table therefore raises add_refs_, and the
  // tests can count references without a real object.
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kObjectTable + 4, kAddRef);
    RegisterDouble<uint32_t(uint32_t)>(kAddRef, [this](uint32_t) { return ++add_refs_; });
    PlantU32(kObject, kObjectTable);
  }

  // The name field holds an address rather than characters. A zero address yields an empty string,
  // so a missing name fails the comparison instead of being read from address 0.
  std::string StatisticName(uint32_t pair, uint32_t which) {
    const uint32_t chars = ReadU32(pair + kStatisticSize * which + kStatisticName);
    return chars != 0 ? ReadString(chars) : std::string();
  }

  uint32_t add_refs_ = 0;
};

TEST_F(OnlineCallsSmallRecordsTest, ACopiedTargetHoldsOneMoreReferenceAndTheSameAddress) {
  PlantU32(kSource, kObject);
  // The 32 bytes run from 0xA0 to 0xBF and all differ, so a shifted or shortened copy shows up in
  // the comparison.
  for (uint32_t i = 0; i < 32; ++i) PlantU8(kSource + 4 + i, static_cast<uint8_t>(0xA0 + i));
  ser::AddressedTargetCopyInit(kCopy, kSource);
  EXPECT_EQ(add_refs_, 1u);
  EXPECT_EQ(ReadU32(kCopy), kObject);
  EXPECT_EQ(ReadBytes(kCopy + 4, 32), ReadBytes(kSource + 4, 32));
  // The timed record is built from the copy, not from the source, so the count reaches 2 and the
  // address bytes must survive two copies. The 64-bit time is read at +40, past the address that
  // ends at +36.
  ser::TimedTargetInit(kTimed, kCopy, 12345);
  EXPECT_EQ(add_refs_, 2u);
  EXPECT_EQ(ReadBytes(kTimed + 4, 32), ReadBytes(kSource + 4, 32));
  EXPECT_EQ(ReadU64(kTimed + 40), 12345u);
}

TEST_F(OnlineCallsSmallRecordsTest, OneKeyMakesOnePairAndAnotherKeyASecondOne) {
  // The table starts with its prefix string at +0, followed by the tree at +4. Both are
  // initialised before the first lookup, because the lookup reads the prefix for the names and
  // searches the tree for the key.
  on::strings::StringInitEmpty(kTable);
  PlantString(kPrefix, "link ");
  on::strings::StringFromCString(kTable, kPrefix);
  on::collections::ContainerTreeInit(kTable + 4);
  const uint32_t first = ser::NamedRecordPairTableGet(kTable, 7);
  ASSERT_NE(first, 0u);
  // Asking for key 7 again must return the same address and leave the entry count at +8 at 1.
  EXPECT_EQ(ser::NamedRecordPairTableGet(kTable, 7), first);
  EXPECT_EQ(ReadU32(kTable + 8), 1u);
  // A name is the prefix, the key in decimal and a suffix for its half of the pair. The space
  // comes from the prefix "link " itself.
  EXPECT_EQ(StatisticName(first, 0), std::string("link 7") + on::containers::kRequestSuffix);
  EXPECT_EQ(StatisticName(first, 1), std::string("link 7") + on::containers::kReplySuffix);
  const uint32_t second = ser::NamedRecordPairTableGet(kTable, 12);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(StatisticName(second, 0), std::string("link 12") + on::containers::kRequestSuffix);
  EXPECT_EQ(ReadU32(kTable + 8), 2u);
}

TEST_F(OnlineCallsSmallRecordsTest, TheDualListRecordHasTwoEmptyListsAndItsFlag) {
  // These two words are given known values first, so the checks at the end can tell untouched from
  // zeroed.
  PlantU32(kRecord + 8, 0x11111111);
  PlantU32(kRecord + 12, 0x22222222);
  ser::DualListRecordInit(kRecord, true);
  // The lists start at +0 and +16. When empty, each has a non-zero first word and a zero second
  // word.
  EXPECT_NE(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0u);
  EXPECT_NE(ReadU32(kRecord + 16), 0u);
  EXPECT_EQ(ReadU32(kRecord + 20), 0u);
  EXPECT_EQ(ReadU8(kRecord + 24), 1u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0x11111111u);  // left as they were
  EXPECT_EQ(ReadU32(kRecord + 12), 0x22222222u);
}

TEST_F(OnlineCallsSmallRecordsTest, AnOwnedByteVectorIsDeletedOnceAndItsPointerCleared) {
  constexpr uint32_t kOwner = 0x827A0800;
  PlantU32(kOwner, 0);
  ser::OwnedByteVectorRelease(kOwner);  // nothing owned: nothing happens
  // The owner holds the address of a 12-byte vector header, which in turn holds the start, end and
  // end of storage: 10 bytes used out of 16. Header and storage are allocated under different
  // categories, so the release has to free each under its own; the mismatch list at the end checks
  // that.
  const uint32_t vector = on::core_runtime::FrameworkAllocate(
      12, on::core_runtime::AllocationCategory::kObject);
  const uint32_t storage = on::core_runtime::FrameworkAllocate(
      16, on::core_runtime::AllocationCategory::kContainer);
  PlantU32(vector, storage);
  PlantU32(vector + 4, storage + 10);
  PlantU32(vector + 8, storage + 16);
  PlantU32(kOwner, vector);
  ser::OwnedByteVectorRelease(kOwner);
  EXPECT_EQ(ReadU32(kOwner), 0u);
  EXPECT_TRUE(on::core_runtime::TakeCategoryMismatches().empty());
}

}  // namespace
