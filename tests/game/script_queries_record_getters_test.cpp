// The one-load record getters the image's tables reach by address, called through the function
// table on planted records.

#include <gtest/gtest.h>

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/view_control/view_control_api.h"
#include "support/guest_test.h"

namespace {

// Calls small record readers by guest address on records whose words and bytes encode their own
// offset, so a wrong offset shows in the value returned. SetUp links the first record to a second
// through its +4 word, and the tests cover direct and linked loads, bytes, three-word copies, one
// store and a guarded pointer chain. Tests that need another layout replant words after SetUp.
constexpr uint32_t kRecord = 0x82960000;  // its +4 word points to kLinked
constexpr uint32_t kLinked = 0x82961000;
constexpr uint32_t kOut = 0x82962000;
constexpr uint32_t kBytes = 0x82962800;  // a record for the byte getters

uint32_t CallGetter(uint32_t address, uint32_t record) {
  return vdk::guest::Call<uint32_t(uint32_t)>(address, record);
}

class RecordGettersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Has to come before the first call, since the getters are reached by address.
    InstallRegisteredFunctions();
    // Word k holds its own index: the word at byte offset 28 is 0x10000007, and the same offset in
    // the linked record gives 0x20000007.
    for (uint32_t k = 0; k < 100; ++k) {
      PlantU32(kRecord + 4 * k, 0x10000000u + k);
      PlantU32(kLinked + 4 * k, 0x20000000u + k);
    }
    // Replaces word 1 after the fill; in the other order the fill would destroy the link.
    PlantU32(kRecord + 4, kLinked);
    for (uint32_t k = 0; k < 400; ++k) PlantU8(kBytes + k, static_cast<uint8_t>(k));
    // These four have the top bit set, so a getter that extended the sign would return 0xFFFFFFB2
    // instead of 0xB2. They also tell offset 342 from 86, which the wrapping fill would give the
    // same byte, 0x56.
    PlantU8(kBytes + 2, 0xB2);
    PlantU8(kBytes + 28, 0x9C);
    PlantU8(kBytes + 342, 0xD6);
    PlantU8(kBytes + 362, 0xEA);
  }
};

// expected is a whole return value in the getter test but the index of the first copied word in
// the copy test.
struct GetterCase {
  const char* name;
  uint32_t address;
  uint32_t expected;
};

TEST_F(RecordGettersTest, EachEntryReadsItsField) {
  // Several addresses load the same offset and each is checked separately. The linked cases follow
  // the +4 word first: offset 68 there is word 17, so 0x20000011.
  const GetterCase cases[] = {
      {"GetRecordWord28", 0x82259158, 0x10000007},
      {"GetFirstWordA", 0x82259168, 0x10000000},
      {"GetFirstWordB", 0x822591A8, 0x10000000},
      {"LoadWordAt0", 0x822591B0, 0x10000000},
      {"LoadWordAt4", 0x82259170, kLinked},
      {"GetSecondWordA", 0x822591B8, kLinked},
      {"GetSecondWordB", 0x822591F0, kLinked},
      {"LoadWordAt4B", 0x822591D8, kLinked},
      {"LoadWordAt4C", 0x82259230, kLinked},
      {"LoadWordAt8", 0x82259160, 0x10000002},
      {"LoadWordAt8B", 0x82259208, 0x10000002},
      {"LoadWordAt32", 0x82259180, 0x10000008},
      {"LoadWordAt36", 0x82259178, 0x10000009},
      {"LoadWordAt44", 0x82259188, 0x1000000B},
      {"LoadWordAt56", 0x82259190, 0x1000000E},
      {"LoadLinkedWordAt0", 0x822591C8, 0x20000000},
      {"LoadLinkedWordAt36", 0x822591F8, 0x20000009},
      {"GetLinkedWord44", 0x82259220, 0x2000000B},
      {"LoadLinkedWordAt60", 0x822591E0, 0x2000000F},
      {"LoadLinkedWordAt68", 0x82259210, 0x20000011},
  };
  for (const GetterCase& c : cases) EXPECT_EQ(CallGetter(c.address, kRecord), c.expected) << c.name;
  const GetterCase bytes[] = {
      {"LoadByteAt2", 0x822591C0, 0xB2},
      {"LoadByteAt28", 0x82259238, 0x9C},
      {"GetByte342OrOne", 0x82259240, 0xD6},
      {"LoadByteAt362OrOne", 0x82259260, 0xEA},
  };
  for (const GetterCase& c : bytes) EXPECT_EQ(CallGetter(c.address, kBytes), c.expected) << c.name;
}

TEST_F(RecordGettersTest, TheLinkedWord44EntryAndTheWordReaderGiveOneAnswer) {
  PlantU32(kLinked + 44, 7);
  EXPECT_EQ(CallGetter(0x82259220, kRecord), 7u);
  EXPECT_EQ(tavo::script::view_control::GetLinkedWord(kRecord, 44), 7u);
  // Moves the link while the old record still holds 7, so an answer kept from the first calls
  // would show.
  PlantU32(kRecord + 4, kLinked + 0x100);
  PlantU32(kLinked + 0x100 + 44, 0xFEEDBEEF);
  EXPECT_EQ(CallGetter(0x82259220, kRecord), 0xFEEDBEEFu);
  EXPECT_EQ(tavo::script::view_control::GetLinkedWord(kRecord, 44), 0xFEEDBEEFu);
}

// Record 0 gives 1 and no load; with a record, the same two entries return the byte, as the getter
// test checks.
TEST_F(RecordGettersTest, TheOrOneBytesAnswerOneForNoRecord) {
  EXPECT_EQ(CallGetter(0x82259240, 0), 1u);
  EXPECT_EQ(CallGetter(0x82259260, 0), 1u);
}

TEST_F(RecordGettersTest, CopiesMoveThreeWordsAndAnswerTheLast) {
  const GetterCase cases[] = {
      {"CopyVectorAt4", 0x822590F8, 1},
      {"CopyVectorAt20", 0x82259118, 5},
      {"CopyVectorAt36", 0x82259138, 9},
  };
  // Undoes the link from SetUp, since the copy from +4 starts with this word and expects the fill
  // pattern.
  PlantU32(kRecord + 4, 0x10000001);
  for (const GetterCase& c : cases) {
    // Guards the word after the three copied ones. For the copy from +20, words 5 to 7 must arrive
    // and the answer is 0x10000007.
    PlantU32(kOut + 12, 0xA5A5A5A5);
    const uint32_t last =
        vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(c.address, kRecord, kOut);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadU32(kOut + 4 * k), 0x10000000u + c.expected + k) << c.name;
    EXPECT_EQ(ReadU32(kOut + 12), 0xA5A5A5A5u) << c.name;
    EXPECT_EQ(last, 0x10000000u + c.expected + 2) << c.name;
  }
}

TEST_F(RecordGettersTest, TheGlobalStampIsStoredAt40) {
  PlantU32(0x82CA6588, 0x00C0FFEE);
  vdk::guest::Call<void(uint32_t)>(0x82259198, kRecord);
  EXPECT_EQ(ReadU32(kRecord + 40), 0x00C0FFEEu);
  // The next word must keep its fill value, so the store is one word wide.
  EXPECT_EQ(ReadU32(kRecord + 44), 0x1000000Bu);
}

TEST_F(RecordGettersTest, TheElementMaterialFlags) {
  constexpr uint32_t kElement = 0x82963000;
  constexpr uint32_t kMaterial = 0x82964000;
  PlantU32(kRecord + 32, kElement);
  PlantU32(kElement + 4, kMaterial);
  // The chain is record +32, element +4, then the halfword at material +2. Its top bit is set, so
  // the result must not be sign-extended, and the different halfword at +0 exposes a wrong offset.
  PlantU16(kMaterial + 2, 0x8421);
  PlantU16(kMaterial, 0x1111);
  EXPECT_EQ(CallGetter(0x82255BE8, kRecord), 0x8421u);
  // From here the chain is broken ever closer to its start: the material link, the element
  // pointer, then the record itself. Besides 0, the values 0xFFFFFFFF and 0xCDCDCDCD must also
  // give 0.
  PlantU32(kElement + 4, 0xFFFFFFFF);
  EXPECT_EQ(CallGetter(0x82255BE8, kRecord), 0u);
  PlantU32(kElement + 4, 0);
  EXPECT_EQ(CallGetter(0x82255BE8, kRecord), 0u);
  PlantU32(kRecord + 32, 0xCDCDCDCD);
  EXPECT_EQ(CallGetter(0x82255BE8, kRecord), 0u);
  PlantU32(kRecord + 32, 0);
  EXPECT_EQ(CallGetter(0x82255BE8, kRecord), 0u);
  EXPECT_EQ(CallGetter(0x82255BE8, 0), 0u);
}

}  // namespace
