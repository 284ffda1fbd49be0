// The connection manager's string-holding records: construction makes their strings empty in
// member order and leaves their words alone, destruction frees only the blocks they hold, the
// deleting form frees the record on flag bit 0; StringsDiffer with null as the empty text.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/texts/string_record_operations.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace manager_string_records_test {

namespace cm = tavo::online::connection_manager;
namespace str = tavo::online::strings;
namespace rt = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82640000;
constexpr uint32_t kA = 0x82641000, kB = 0x82641004;
constexpr uint32_t kText = 0x82642000, kOtherText = 0x82642100;

using ManagerStringRecordsTest = OnlineTest;

TEST_F(ManagerStringRecordsTest, TheFourStringRecordMakesItsStringsEmptyAndFreesThemAgain) {
  PlantU32(kRecord + 4, 0xCAFEF00D);
  EXPECT_EQ(cm::ConstructFourStringRecord(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), cm::FourStringRecordTable());
  EXPECT_EQ(ReadU32(kRecord + 4), 0xCAFEF00Du);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t chars = ReadU32(kRecord + 8 + 4 * i);
    ASSERT_NE(chars, 0u);
    EXPECT_EQ(ReadU8(chars), 0u);
  }
  // Never assigned: only the constructor's empty blocks go (the checking heap reports a stray).
  EXPECT_EQ(cm::DestroyFourStringRecord(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), cm::FourStringRecordTable());
}

TEST_F(ManagerStringRecordsTest, TheDeletingFormFreesTheRecordOnFlagBitZero) {
  const uint32_t record = rt::FrameworkNew(24, rt::kNoSourceFile, 0);
  ASSERT_NE(record, 0u);
  cm::ConstructFourStringRecord(record);
  PlantBytes(kText, std::vector<uint8_t>{'h', 'i', 0});
  str::StringAssignCStr(record + 16, kText);
  // Slot 0 of the class's table is the deleting destructor.
  const uint32_t slot0 = ReadU32(cm::FourStringRecordTable());
  EXPECT_EQ(slot0, cm::kDeleteFourStringRecordEntry.kAddress);
  EXPECT_EQ(cm::DeleteFourStringRecord(record, 1), record);
}

TEST_F(ManagerStringRecordsTest, TheThreeStringRecordLeavesBothWordsAlone) {
  PlantU32(kRecord + 4, 11);
  PlantU32(kRecord + 16, 22);
  EXPECT_EQ(cm::ConstructThreeStringRecord(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), cm::ThreeStringRecordTable());
  EXPECT_EQ(ReadU32(kRecord + 4), 11u);
  EXPECT_EQ(ReadU32(kRecord + 16), 22u);
  for (uint32_t offset : {8u, 12u, 20u}) {
    const uint32_t chars = ReadU32(kRecord + offset);
    ASSERT_NE(chars, 0u);
    EXPECT_EQ(ReadU8(chars), 0u);
    str::StringDestroy(kRecord + offset);
  }
}

TEST_F(ManagerStringRecordsTest, StringsDifferTakesANullTextAsEmpty) {
  PlantBytes(kText, std::vector<uint8_t>{'a', 'b', 0});
  PlantBytes(kOtherText, std::vector<uint8_t>{'a', 'c', 0});
  const uint32_t empty = kText + 2;
  struct Case {
    uint32_t a, b;
    bool differ;
  } cases[] = {{0, empty, false}, {empty, 0, false}, {0, 0, false},
               {kText, kText, false}, {kText, kOtherText, true}, {kText, 0, true}};
  for (const Case& c : cases) {
    PlantU32(kA, c.a);
    PlantU32(kB, c.b);
    EXPECT_EQ(cm::StringsDiffer(kA, kB), c.differ) << std::hex << c.a << " " << c.b;
  }
  // The last case left kA naming kText and kB null.
  EXPECT_EQ(cm::LoadFirstWord(kA), kText);
  EXPECT_EQ(cm::LoadFirstWord(kB), 0u);
}

}  // namespace manager_string_records_test
