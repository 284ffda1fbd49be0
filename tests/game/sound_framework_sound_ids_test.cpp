// Sound ids: the 18-character text form in both directions (digits, bad digits, misplaced
// hyphens and ends, texts without a stop), the shared text buffer, generation and copying.
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/kernel/time.h>

#include "sound/framework/ids/sound_ids_api.h"
#include "support/guest_test.h"

namespace tavo::sound::framework::test {
namespace {

constexpr uint32_t kText = 0x82600000;
constexpr uint32_t kId = 0x82601000;
constexpr uint32_t kTextBuffer = 0x82B5F040;
constexpr uint32_t kReseedFlag = 0x82B5F060;

class SoundIdTextTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  // Parses the planted text into a destination holding a marker value.
  std::optional<uint64_t> Parse(const std::string& text) {
    PlantBytes(kText, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size() + 1));
    PlantU64(kId, kMarker);
    const bool ok = ParseSoundId(vdk::GuestPtr<SoundId>(kId), kText);
    if (!ok) {
      EXPECT_EQ(ReadU64(kId), kMarker) << "a refused text leaves the destination untouched";
      return std::nullopt;
    }
    return ReadU64(kId);
  }
  static constexpr uint64_t kMarker = 0x5A5A5A5AA5A5A5A5ull;
};

struct TextCase {
  const char* text;
  std::optional<uint64_t> id;
};

TEST_F(SoundIdTextTest, TextsParseByTheirFieldsOrAreRefused) {
  const TextCase cases[] = {
      {"0000000A-0001-00FF", 0x0000000A000100FFull},
      {"0000000A-0001-0002", 0x0000000A00010002ull},
      {"0000000a-0001-00ff", 0x0000000A000100FFull},  // lower-case letters
      {"FFFFFFFF-FFFF-FFFF", 0xFFFFFFFFFFFFFFFFull},
      {"00000000-0000-0000", 0},
      {"DEADBEEF-CAFE-F00D", 0xDEADBEEFCAFEF00Dull},
      // Characters that are no digits are skipped: the fields hold fewer digits.
      {"0000000G-0001-0002", 0x0000000000010002ull},
      {"12 34 56-zz01-0x02", 0x0012345600010002ull},
      // Bytes above 0x7F (octal escapes) are skipped like any other character that is no digit.
      {"\200\377000001-0001-0002", 0x0000000100010002ull},
      {"0000000\301-0001-00\3772", 0x0000000000010002ull},
      // A hyphen ends a field early; the form's hyphens are still at 8 and 13.
      {"12-45678-0001-0002", 0x0000001200010002ull},
      // Misplaced hyphens or ends.
      {"0000000A0-001-00FF", std::nullopt},  // first hyphen at 9
      {"0000000A-00010-0FF", std::nullopt},
      {"0000000A-0001-00F", std::nullopt},    // 17 characters
      {"0000000A-0001-00FFF", std::nullopt},  // 19 characters
      {"", std::nullopt},
      {"0000000A_0001_00FF", std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Parse(c.text), c.id);
  }
}

TEST_F(SoundIdTextTest, AShortTextIsNotCheckedPastItsEnd) {
  // Hyphens at 8 and 13 and a zero at 18 lie beyond the text's own end at 3: refused.
  PlantString(kText, "0000000A-0001-00FF");
  PlantU8(kText + 3, 0);
  PlantU64(kId, kMarker);
  EXPECT_FALSE(ParseSoundId(vdk::GuestPtr<SoundId>(kId), kText));
  EXPECT_EQ(ReadU64(kId), kMarker);
}

TEST_F(SoundIdTextTest, HexNumbersStopAtTheStopOrTheBound) {
  PlantString(kText, "1f-2");
  EXPECT_EQ(ParseHexNumber(kText), 0x1Fu);
  // A text with no stop in reach ends at the bound.
  PlantBytes(kText, std::vector<uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'});
  EXPECT_EQ(ParseHexNumber(kText, 8), 0x12345678u);
  // More than eight digits wrap at 32 bits.
  PlantString(kText, "123456789");
  EXPECT_EQ(ParseHexNumber(kText, 64), 0x23456789u);
  EXPECT_EQ(ParseHexNumberText("xyz"), 0u);
}

TEST_F(SoundIdTextTest, FormattingWritesEighteenCharactersAndATerminatorIntoTheSharedBuffer) {
  PlantBytes(kTextBuffer, std::vector<uint8_t>(20, 0xEE));
  PlantU64(kId, 0x0000000A000100FFull);
  EXPECT_EQ(FormatSoundId(vdk::GuestPtr<SoundId>(kId)), kTextBuffer);
  EXPECT_EQ(ReadString(kTextBuffer), "0000000A-0001-00FF");
  EXPECT_EQ(ReadU8(kTextBuffer + 18), 0u);
  EXPECT_EQ(ReadU8(kTextBuffer + 19), 0xEEu);
  PlantU64(kId, 0xFFFFFFFFFFFFFFFFull);
  FormatSoundId(vdk::GuestPtr<SoundId>(kId));
  EXPECT_EQ(ReadString(kTextBuffer), "FFFFFFFF-FFFF-FFFF");
  EXPECT_EQ(ReadU8(kTextBuffer + 19), 0xEEu);
}

TEST_F(SoundIdTextTest, FormattedIdsParseBackToThemselves) {
  std::mt19937_64 random(59);
  for (int i = 0; i < 500; ++i) {
    const uint64_t id = random();
    PlantU64(kId, id);
    const uint32_t text = FormatSoundId(vdk::GuestPtr<SoundId>(kId));
    PlantU64(kId, 0);
    ASSERT_TRUE(ParseSoundId(vdk::GuestPtr<SoundId>(kId), text));
    ASSERT_EQ(ReadU64(kId), id);
  }
}

TEST_F(SoundIdTextTest, IdsCompareAsOneUnsignedNumberAndCopyBothWords) {
  PlantU64(kId, 0x0000000100000000ull);
  PlantU64(kId + 8, 0x00000000FFFFFFFFull);
  const vdk::GuestPtr<SoundId> a(kId);
  const vdk::GuestPtr<SoundId> b(kId + 8);
  EXPECT_EQ(CompareSoundIds(a, b), 1);
  EXPECT_EQ(CompareSoundIds(b, a), -1);
  EXPECT_EQ(CompareSoundIds(a, a), 0);
  kSoundIdCopy(b, a);
  EXPECT_EQ(ReadU64(kId + 8), 0x0000000100000000ull);
}

TEST_F(SoundIdTextTest, GeneratedIdsHaveASecondWordOfOneAndNoZeroWord) {
  const uint32_t seed = vdk::crt::RandSeed();
  for (int i = 0; i < 200; ++i) {
    PlantU64(kId, 0);
    kGenerateSoundId(vdk::GuestPtr<SoundId>(kId));
    const uint32_t high = ReadU32(kId);
    ASSERT_EQ(ReadU32(kId + 4), 1u);
    ASSERT_NE(high, 0u);
    ASSERT_EQ(high & 0x1E00u, 0u);  // bits 9 to 12
  }
  // A pending reseed: srand(1), so the first draw is 41 and its low four bits are 9.
  PlantU8(kReseedFlag, 1);
  kGenerateSoundId(vdk::GuestPtr<SoundId>(kId));
  EXPECT_EQ(ReadU32(kId) & 0xFu, 41u & 0xFu);
  EXPECT_EQ(ReadU8(kReseedFlag), 0u);
  vdk::crt::Srand(seed);
}

TEST_F(SoundIdTextTest, TheFirstWordTakesClockBitsAndTheLowBitsOfOneDraw) {
  const uint32_t seed = vdk::crt::RandSeed();
  bool checked = false;
  for (uint32_t attempt = 0; attempt < 50 && !checked; ++attempt) {
    vdk::crt::Srand(1000 + attempt);
    const auto draw = static_cast<uint32_t>(vdk::crt::Rand());
    vdk::crt::Srand(1000 + attempt);
    const uint64_t before = vdk::kernel::SystemTime();
    kGenerateSoundId(vdk::GuestPtr<SoundId>(kId));
    const uint64_t after = vdk::kernel::SystemTime();
    // The word reads the clock's bits 23 and up only; try again when they moved meanwhile.
    if ((before >> 23) != (after >> 23)) continue;
    const auto high = static_cast<uint32_t>(before >> 32);
    const auto low = static_cast<uint32_t>(before);
    uint32_t expected = (high << 13) | ((low >> 19) & 0x1F0u) | (draw & 0xFu);
    if (expected == 0) expected = 1;
    EXPECT_EQ(ReadU32(kId), expected);
    EXPECT_EQ(ReadU32(kId + 4), 1u);
    checked = true;
  }
  EXPECT_TRUE(checked);
  vdk::crt::Srand(seed);
}

}  // namespace
}  // namespace tavo::sound::framework::test
