// The level variant mask, the random level pair and the engine flag setter, on planted records
// (the random draw and the flag-word rule are doubles).
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "resource/shared/shared_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kVariantMask = 0x82875DF4;
constexpr uint32_t kVariantTable = 0x82BFE508;
// The addresses encode the block's layout: 30 names of 12 bytes are 0x168 bytes, so the names at
// +0x1861 end where those at +0x19C9 begin, and these end at the count byte at +0x1B31.
constexpr uint32_t kPairCount = 0x82C06220 + 0x1B31;
constexpr uint32_t kFirstNames = 0x82C06220 + 0x1861;
constexpr uint32_t kSecondNames = 0x82C06220 + 0x19C9;
constexpr uint32_t kEngineFlags = 0x82C06220 + 0x60;
constexpr uint32_t kName = 0x82A00000;
constexpr uint32_t kOutSecond = 0x82A00100;
constexpr uint32_t kOutFirst = 0x82A00104;

class EngineSettingsVariantTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Comes before RegisterDouble, so that the random draw's double is put over the installed
    // entries.
    InstallRegisteredFunctions();
    // Two four-byte entries: a big-endian 16-bit mask, then a one-letter name with its terminator.
    // One name is upper case and one lower, so ignoring case has to work in both directions.
    PlantBytes(kVariantTable, std::vector<uint8_t>{0x00, 0x01, 'A', 0, 0x00, 0x02, 'b', 0});
    RegisterDouble(tavo::resource::shared::kRandomInt,
                   [this](uint32_t stream, int32_t lo, int32_t hi) {
                     draws_.emplace_back(stream, lo, hi);
                     return drawn_;
                   });
  }
  uint16_t Select(const char* name) {
    // A nonzero start value, so an expected 0 shows that the call wrote the mask, not that it was
    // already clear.
    PlantU16(kVariantMask, 0x5555);
    if (name == nullptr) {
      game::kSelectLevelVariant(0);
    } else {
      PlantString(kName, name);
      game::kSelectLevelVariant(kName);
    }
    return ReadU16(kVariantMask);
  }
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> draws_;
  int32_t drawn_ = 0;
};

TEST_F(EngineSettingsVariantTest, TheMaskOfTheNamedEntryIgnoringCase) {
  struct Case {
    const char* name;
    uint16_t mask;
  };
  // "AB" begins with a listed name but must still give 0: the whole name has to match.
  for (const Case c : {Case{"A", 1}, Case{"a", 1}, Case{"B", 2}, Case{"b", 2}, Case{nullptr, 0},
                       Case{"C", 0}, Case{"AB", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.name == nullptr ? "null" : c.name);
    EXPECT_EQ(Select(c.name), c.mask);
  }
}

TEST_F(EngineSettingsVariantTest, HasLevelVariantTestsTheMaskBits) {
  Select("B");
  EXPECT_EQ(game::kHasLevelVariant(2), 1u);
  // One shared bit is enough: 3 & 2 is 2, and the answer is 1, not the masked value.
  EXPECT_EQ(game::kHasLevelVariant(3), 1u);
  EXPECT_EQ(game::kHasLevelVariant(1), 0u);
  Select(nullptr);
  for (const uint32_t bits : {0u, 1u, 2u, 0xFFFFFFFFu}) EXPECT_EQ(game::kHasLevelVariant(bits), 0u);
}

TEST_F(EngineSettingsVariantTest, NoPairsLeavesBothOutputsZeroAndDrawsNothing) {
  PlantU8(kPairCount, 0);
  PlantU32(kOutSecond, 0x11111111);
  PlantU32(kOutFirst, 0x22222222);
  game::kPickRandomLevelPair(kOutSecond, kOutFirst);
  EXPECT_EQ(ReadU32(kOutSecond), 0u);
  EXPECT_EQ(ReadU32(kOutFirst), 0u);
  EXPECT_TRUE(draws_.empty());
}

TEST_F(EngineSettingsVariantTest, ThePairOfTheDrawnIndex) {
  struct Case {
    uint8_t count;
    int32_t drawn;
    // The maximum is inclusive: a count of 3 draws from 0 to 2.
    int32_t hi;      // the draw's maximum
    uint32_t index;  // the pair given
  };
  // Counts above the 30 pairs the block holds draw among the 30; a draw outside the range falls
  // back to pair 0.
  for (const Case c : {Case{3, 2, 2, 2}, Case{1, 0, 0, 0}, Case{30, 29, 29, 29},
                       Case{200, 29, 29, 29}, Case{255, 5, 29, 5}, Case{3, 7, 2, 0}}) {
    // The log lives in the fixture and would otherwise keep the draws of earlier cases, failing
    // the size check.
    draws_.clear();
    drawn_ = c.drawn;
    PlantU8(kPairCount, c.count);
    game::kPickRandomLevelPair(kOutSecond, kOutFirst);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0], std::make_tuple(0u, 0, c.hi));
    // The outputs receive guest addresses of names, not their text; index 2 gives the array's
    // start plus 24.
    EXPECT_EQ(ReadU32(kOutSecond), kSecondNames + 12 * c.index);
    EXPECT_EQ(ReadU32(kOutFirst), kFirstNames + 12 * c.index);
  }
}

TEST_F(EngineSettingsVariantTest, SetEngineFlagAppliesTheRuleToTheEngineFlagWord) {
  std::vector<std::tuple<uint32_t, uint32_t, uint8_t>> calls;
  RegisterDouble(game::kSetFlagInWord, [&](uint32_t word, uint32_t index, uint8_t value) {
    calls.emplace_back(word, index, value);
  });
  game::kSetEngineFlag(3, 1);
  // Only the low byte of the value reaches the rule: 0x101 arrives as 1.
  game::kSetEngineFlag(7, 0x101);
  EXPECT_EQ(calls, (std::vector<std::tuple<uint32_t, uint32_t, uint8_t>>{
                       {0x82C06280, 3, 1}, {0x82C06280, 7, 1}}));
  static_assert(kEngineFlags == 0x82C06280);
}

}  // namespace
