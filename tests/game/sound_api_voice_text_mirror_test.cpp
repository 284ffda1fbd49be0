// The text mirror a voice without a game object adds to its player's text parameter: the text
// reaches the game's text slots, and a parameter of another kind under that name gets no mirror
// (its value would be read as the address of a text).
#include <string>

#include <gtest/gtest.h>

#include "sound/api/parameters_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/values/value_types_api.h"
#include "sound_api_voice_fixture.h"

namespace tavo::sound::api::test {
namespace {

inline constexpr uint32_t kDirectory = kWork + 0x900;  // its table at +0x10
inline constexpr uint32_t kName = kWork + 0x940;
inline constexpr uint32_t kText = kWork + 0x960;   // a string handed to the parameter
inline constexpr uint32_t kSlots = kWork + 0xA00;  // one text slot
inline constexpr uint32_t kSlotBuffer = kWork + 0xB00;

class SoundApiVoiceTextMirrorTest : public SoundVoiceTest {
 protected:
  void SetUp() override {
    SoundVoiceTest::SetUp();
    PlantU32(kDirectory, kDirectory + 0x10);
    PlantU32(kDirectory + 0x10, kCode + 40);
    vdk::guest::WriteString(kName, "text", 8);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kCode + 40, [this](uint32_t, uint32_t) -> uint32_t { return parameter_; });
    player_directory_ = kDirectory;
    // One slot without prefix and a 16-byte buffer: it takes every text.
    for (uint32_t k = 0; k < 32; k += 4)
      PlantU32(kSlots + k, 0);
    PlantU32(kSlots + 32, kSlotBuffer);
    PlantU32(kSlots + 36, 16);
    for (uint32_t k = 0; k < 16; k += 4)
      PlantU32(kSlotBuffer + k, 0);
    saved_table_ = GetTextSlotTable();
    saved_count_ = GetTextSlotCount();
    SetTextSlotTable(kSlots);
    SetTextSlotCount(1);
  }
  void TearDown() override {
    SetTextSlotTable(saved_table_);
    SetTextSlotCount(saved_count_);
    SoundVoiceTest::TearDown();
  }

  uint32_t parameter_ = 0;
  uint32_t saved_table_ = 0;
  int32_t saved_count_ = 0;
};

TEST_F(SoundApiVoiceTextMirrorTest, TheTextOfTheTextParameterReachesTheTextSlots) {
  parameter_ = values::kStringValueTypeNewParameter(values::GetStringValueType(), kName, 0);
  ASSERT_NE(parameter_, 0u);
  Track(kObtainSoundVoice(-1));
  fw::kSoundStringFromCString(fw::SoundStringPtr{kText}, kName);  // "text"
  values::StringParameterSet(parameter_, kText);
  EXPECT_EQ(ReadString(kSlotBuffer), "text");
  values::kStringParameterDelete(parameter_, 1);
}

TEST_F(SoundApiVoiceTextMirrorTest, AByteParameterUnderTheTextNameGetsNoMirror) {
  parameter_ = values::kByteValueTypeNewParameter(values::GetByteValueType(), kName, 0);
  ASSERT_NE(parameter_, 0u);
  Track(kObtainSoundVoice(-1));
  // To a mirror, a byte of 0x41 would be the text address 0x41000000.
  values::ByteParameterSet(parameter_, 0x41);
  EXPECT_EQ(ReadString(kSlotBuffer), "");
  values::kByteParameterDelete(parameter_, 1);
}

}  // namespace
}  // namespace tavo::sound::api::test
