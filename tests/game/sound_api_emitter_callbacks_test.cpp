// The emitter callbacks around the game's fifteen-word table: the completeness test, the default
// range (0x82B5B020: two 16.16 words and a level byte), the default callbacks and the default
// table at 0x8200A31C.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/sound_memory_fixture.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "sound/api/instances_records.h"
#include "sound/api/sound_api.h"

namespace {

namespace api = tavo::sound::api;

constexpr uint32_t kTable = 0x82640000;
constexpr uint32_t kOut = 0x82641000;
constexpr uint32_t kRecord = 0x82642000;
constexpr uint32_t kRangeDefault = 0x82B5B020;
constexpr uint32_t kDefaultTable = 0x8200A31C;
constexpr int32_t kFixed = 0x10000;
constexpr uint32_t kUntouched = 0x5A5A5A5A;
// The unset value the parameters carry before anything sets them.
constexpr float kUnset = -1.0f;

using SoundEmitterCallbacksTest = SoundMemoryTest;

TEST_F(SoundEmitterCallbacksTest, ATableIsCompleteOnlyWithAllFifteenWords) {
  for (int zero_at : {-1, 0, 7, 14}) {
    for (uint32_t i = 0; i < 15; ++i)
      PlantU32(kTable + 4 * i, 0x82100000 + 4 * i);
    PlantU32(kTable + 60, 0);  // a sixteenth word is not part of the table
    if (zero_at >= 0) PlantU32(kTable + 4 * zero_at, 0);
    EXPECT_EQ(api::EmitterCallbacksComplete(vdk::GuestPtr<api::EmitterCallbackTable>(kTable)),
              zero_at < 0 ? 1u : 0u)
        << zero_at;
  }
}

TEST_F(SoundEmitterCallbacksTest, TheDefaultRangeTakesTheTwoValuesAndLevelZero) {
  PlantU32(kRecord, static_cast<uint32_t>(5 * kFixed / 2));  // 2.5
  PlantU32(kRecord + 4, static_cast<uint32_t>(10 * kFixed));
  PlantU8(kRecord + 8, 7);
  PlantU8(kRangeDefault + 8, 3);
  api::SetDefaultEmitterRange(vdk::GuestPtr<api::SoundInstanceRegistry>(0),
                              vdk::GuestPtr<api::EmitterRangeRecord>(kRecord));
  EXPECT_EQ(ReadU32(kRangeDefault), static_cast<uint32_t>(5 * kFixed / 2));
  EXPECT_EQ(ReadU32(kRangeDefault + 4), static_cast<uint32_t>(10 * kFixed));
  EXPECT_EQ(ReadU8(kRangeDefault + 8), 0);
}

// A script's two settings go through the animation layer's pair entry to the registry's range
// setter at its entry: the two words become the default range, the level 0.
TEST_F(SoundEmitterCallbacksTest, AScriptsTwoSettingsBecomeTheDefaultRange) {
  InstallRegisteredFunctions();
  PlantU32(kRecord, static_cast<uint32_t>(3 * kFixed));
  PlantU32(kRecord + 4, static_cast<uint32_t>(-kFixed / 2));
  PlantU8(kRangeDefault + 8, 5);
  tavo::motion::animation::kApplyAnimationPair(kRecord);
  EXPECT_EQ(ReadU32(kRangeDefault), static_cast<uint32_t>(3 * kFixed));
  EXPECT_EQ(ReadU32(kRangeDefault + 4), static_cast<uint32_t>(-kFixed / 2));
  EXPECT_EQ(ReadU8(kRangeDefault + 8), 0);
  EXPECT_EQ(tavo::motion::animation::kGetCurrentAnimationRecord().address(),
            api::GetSoundInstanceRegistry().address());
}

TEST_F(SoundEmitterCallbacksTest, TheTripleWritesOnlyTheOutputsGiven) {
  for (uint32_t i = 0; i < 3; ++i)
    PlantU32(kOut + 4 * i, kUntouched);
  api::kDefaultEmitterTriple(1, 2, 0, kOut + 4, 0);
  EXPECT_EQ(ReadU32(kOut), kUntouched);
  EXPECT_EQ(ReadU32(kOut + 4), static_cast<uint32_t>(64 * kFixed));
  EXPECT_EQ(ReadU32(kOut + 8), kUntouched);
  api::kDefaultEmitterTriple(1, 2, kOut, kOut + 4, kOut + 8);
  EXPECT_EQ(ReadU32(kOut), static_cast<uint32_t>(kFixed));
  EXPECT_EQ(ReadU32(kOut + 8), static_cast<uint32_t>(64 * kFixed));
}

TEST_F(SoundEmitterCallbacksTest, ThePlainAnswersPositionAndRange) {
  EXPECT_EQ(api::kDefaultEmitterFalse(3, 4), 0u);
  EXPECT_EQ(api::kDefaultEmitterTrue(3, 4), 1u);
  EXPECT_EQ(api::kDefaultEmitterPosition(3, 4, 0), 0u);
  for (uint32_t i = 0; i < 3; ++i)
    PlantU32(kOut + 4 * i, kUntouched);
  EXPECT_EQ(api::kDefaultEmitterPosition(3, 4, kOut), 1u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFloat(kOut + 4 * i), kUnset);
  EXPECT_EQ(api::kDefaultEmitterRange(3, 4, 0), 0u);
  for (uint32_t i = 0; i < 3; ++i)
    PlantU32(kOut + 4 * i, kUntouched);
  EXPECT_EQ(api::kDefaultEmitterRange(3, 4, kOut), 1u);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(ReadU32(kOut + 4), 0u);
  EXPECT_EQ(ReadU8(kOut + 8), 0);
}

// The name is copied as a bounded copy: at most size bytes, the rest of the size zero-filled,
// no terminator when it fills the size.
TEST_F(SoundEmitterCallbacksTest, TheNameIsABoundedCopy) {
  const std::string name = "emitter";
  const uint32_t n = static_cast<uint32_t>(name.size());
  struct Case {
    uint32_t size;
    std::string expect;  // the bytes written, then one untouched byte
  };
  for (const Case& c : {Case{0, ""}, Case{3, "emi"}, Case{n, name}, Case{n + 1, name + '\0'},
                        Case{n + 3, name + std::string(3, '\0')}}) {
    for (uint32_t i = 0; i < 16; ++i)
      PlantU8(kOut + i, 0x5A);
    EXPECT_EQ(api::kDefaultEmitterName(1, 2, kOut, c.size), 1u);
    const auto bytes = ReadBytes(kOut, c.size + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end() - 1), c.expect) << c.size;
    EXPECT_EQ(bytes.back(), 0x5A) << c.size;
  }
  EXPECT_EQ(api::kDefaultEmitterName(1, 2, 0, 8), 0u);
}

// The default table is complete, and the entries the voices call answer as an emitter without
// a game object: switch value 0, position and velocity unset, relevant, no range.
TEST_F(SoundEmitterCallbacksTest, TheDefaultTableIsCompleteAndAnswersTheVoicesEntries) {
  for (uint32_t i = 0; i < 15; ++i)
    PlantU32(kDefaultTable + 4 * i, 0);
  EXPECT_EQ(api::GetDefaultEmitterCallbackTable(), kDefaultTable);
  EXPECT_EQ(api::EmitterCallbacksComplete(vdk::GuestPtr<api::EmitterCallbackTable>(kDefaultTable)),
            1u);
  auto entry = [&](uint32_t i) { return ReadU32(kDefaultTable + 4 * i); };
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(entry(8), 7), 0u);
  for (uint32_t i : {10u, 11u}) {
    PlantU32(kOut, kUntouched);
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(entry(i), 7, 0, kOut)), 1u);
    EXPECT_EQ(ReadFloat(kOut), kUnset);
  }
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t, int32_t)>(entry(12), 7, 0, 3)), 1u);
  PlantU32(kOut, kUntouched);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(entry(13), 7, 0, kOut)), 1u);
  EXPECT_EQ(ReadU32(kOut), 0u);
}

}  // namespace
