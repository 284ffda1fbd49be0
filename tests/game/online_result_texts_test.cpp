// Result-code texts: the C runtime's texts, registered facility tables, the fixed facility-16
// text, cut to the output size; lookups that stay inside the slots and the tables.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/results/texts.h"

namespace {

namespace fw = tavo::online::foundation;

constexpr uint32_t kOutput = 0x82600000;
constexpr uint32_t kRegistration = 0x82600100;
constexpr uint32_t kTexts = 0x82600200;  // three text addresses
constexpr uint32_t kStrings = 0x82600300;

class ResultTextsTest : public OnlineTest {
 protected:
  // The filler is neither 0 nor a character of the expected texts, so an untouched byte can be
  // told from a terminator.
  void Fill(uint32_t size = 64) {
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(kOutput + i, 0xEE);
  }
  // Builds a table of three entries, two texts and a null, and registers it with its count of 3.
  // The null lets a case reach an entry that is inside the table but has no text.
  void RegisterFacility(uint32_t facility) {
    PlantString(kStrings, "first");
    PlantString(kStrings + 16, "second");
    PlantU32(kTexts, kStrings);
    PlantU32(kTexts + 4, kStrings + 16);
    PlantU32(kTexts + 8, 0);
    ASSERT_TRUE(fw::RegisterResultTexts(kRegistration, kTexts, facility, 3));
  }
};

TEST_F(ResultTextsTest, CodesWithoutBitTwentyNineGetTheRuntimesText) {
  Fill();
  fw::ResultText(2, kOutput, 64);
  EXPECT_EQ(ReadString(kOutput), "No such file or directory");
  Fill();
  // The top bit is set here but bit 29 is not, so the code still goes to the C runtime, which has
  // no text for it.
  fw::ResultText(0x80010001, kOutput, 64);
  EXPECT_EQ(ReadString(kOutput), "Unknown error");
  Fill();
  // Eight bytes hold the seven characters of "No such" and the zero; the ninth byte keeps its
  // filler.
  fw::ResultText(2, kOutput, 8);  // cut and terminated
  EXPECT_EQ(ReadString(kOutput), "No such");
  EXPECT_EQ(ReadU8(kOutput + 8), 0xEEu);
  Fill();
  fw::ResultText(2, kOutput, 1);
  EXPECT_EQ(ReadU8(kOutput), 0u);
  Fill();
  fw::ResultText(2, kOutput, 0);  // no room at all: nothing written
  EXPECT_EQ(ReadU8(kOutput), 0xEEu);
}

TEST_F(ResultTextsTest, RegisteredFacilitiesGiveTheirTextsByTheLowBits) {
  // A stale word shows that registering writes the facility at +0 itself.
  PlantU32(kRegistration, 0xDEAD);
  RegisterFacility(3);
  EXPECT_EQ(ReadU32(kRegistration), 3u);
  EXPECT_EQ(ReadU32(kRegistration + 4), kTexts);
  EXPECT_EQ(fw::ResultTextRegistrationAt(3), kRegistration);
  Fill();
  // Bit 29 selects the registered tables, the 3 above the low 16 bits selects the facility, and
  // the low bits, 1, index its second text.
  fw::ResultText(0xA0030001, kOutput, 64);
  EXPECT_EQ(ReadString(kOutput), "second");
  Fill();
  fw::ResultText(0xA0030000, kOutput, 1);
  EXPECT_EQ(ReadU8(kOutput), 0u);

  // Unregistering clears both sides: the record's table address at +4 and the facility's slot.
  fw::UnregisterResultTexts(kRegistration);
  EXPECT_EQ(ReadU32(kRegistration + 4), 0u);
  EXPECT_EQ(fw::ResultTextRegistrationAt(3), 0u);
}

TEST_F(ResultTextsTest, LookupsOutsideTheSlotsOrTheTableGiveTheUnknownText) {
  RegisterFacility(3);
  Fill();
  fw::ResultText(0xA0030000, kOutput, 64);
  const std::string first = ReadString(kOutput);
  EXPECT_EQ(first, "first");
  // In order: the null entry, the first index past the count of 3, the largest index, a facility
  // with nothing registered, then facilities 6 and 0xFF, which must not be looked up past the
  // slots.
  for (const uint32_t code :
       {0xA0030002u, 0xA0030003u, 0xA003FFFFu, 0xA0040000u, 0xA0060000u, 0xA0FF0001u}) {
    SCOPED_TRACE(code);
    Fill();
    fw::ResultText(code, kOutput, 64);
    EXPECT_EQ(ReadString(kOutput), "unknown result");
  }
  EXPECT_FALSE(fw::RegisterResultTexts(kRegistration + 8, kTexts, 6, 3));
  EXPECT_EQ(fw::ResultTextRegistrationAt(6), 0u);
}

TEST_F(ResultTextsTest, FacilitySixteenHasOneFixedText) {
  Fill();
  fw::ResultText(0xE0100000, kOutput, 64);
  const std::string fixed = ReadString(kOutput);
  EXPECT_FALSE(fixed.empty());
  Fill();
  // Low bits other than 0 write nothing for this facility, not even the unknown text.
  fw::ResultText(0xE0100001, kOutput, 64);  // untouched
  EXPECT_EQ(ReadU8(kOutput), 0xEEu);
  Fill();
  fw::ResultText(0xE0100000, kOutput, 1);
  EXPECT_EQ(ReadU8(kOutput), 0u);
}

TEST_F(ResultTextsTest, TheSystemTextsAreFacilityZero) {
  fw::RegisterSystemResultTexts();
  EXPECT_NE(fw::ResultTextRegistrationAt(0), 0u);
  Fill();
  // The low bits 0x0C pick entry 12 of the system table; once that table is unregistered, the same
  // code falls back to the unknown text.
  fw::ResultText(0xE000000C, kOutput, 64);
  EXPECT_EQ(ReadString(kOutput), "wait expired");
  fw::UnregisterSystemResultTexts();
  EXPECT_EQ(fw::ResultTextRegistrationAt(0), 0u);
  Fill();
  fw::ResultText(0xE000000C, kOutput, 64);
  EXPECT_EQ(ReadString(kOutput), "unknown result");
}

}  // namespace
