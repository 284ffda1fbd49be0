// The engine mode setter and the flag-word rule, through their guest entries.
//   Engine state block at 0x82C06220: +0 mode byte. Module byte 0x82836E18.
//   RaiseError 0x82296510 (fatal below 48; codes 49 before initialisation, 19 out of range),
//   ClearError 0x82296400.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kModeByte = 0x82C06220;
constexpr uint32_t kModuleByte = 0x82836E18;

class EngineStateModeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // A value other than zero, so that the check in the double shows the setter passing on this
    // byte and not a constant.
    PlantU8(kModuleByte, 7);
    // Every argument but the code has one expected value, checked here, so a call is recorded by
    // its code alone.
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                           uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
          EXPECT_EQ(fatal_below, 48);
          EXPECT_EQ(module, 7);
          EXPECT_EQ(context, 0u);
          EXPECT_EQ(a, 0xFFFFFFFFu);
          EXPECT_EQ(b, 255u);
          EXPECT_EQ(c, 255u);
          EXPECT_EQ(extra, 0u);
          calls_.push_back("raise " + std::to_string(code));
        });
    RegisterDouble<void(uint32_t)>(0x82296400, [this](uint32_t context) {
      calls_.push_back("clear " + std::to_string(context));
    });
  }

  std::vector<std::string> calls_;
};

TEST_F(EngineStateModeTest, ReportsAndStoresEveryMode) {
  // Modes 1 to 11 are in range. A stored mode of 0 raises 49 first; a new mode out of range then
  // clears the error and raises 19. Neither error stops the store: 0x10C has low byte 12, so it is
  // reported and 12 is still stored.
  const struct {
    uint8_t stored;
    uint32_t r3;  // the whole register: only its low byte is the mode
    uint8_t expected;
    std::vector<std::string> calls;
  } cases[] = {
      {9, 0, 0, {"clear 0", "raise 19"}},
      {9, 11, 11, {}},
      {9, 1, 1, {}},
      {9, 12, 12, {"clear 0", "raise 19"}},
      {9, 0xFF, 0xFF, {"clear 0", "raise 19"}},
      {9, 0x105, 5, {}},
      {9, 0x10C, 12, {"clear 0", "raise 19"}},
      {0, 5, 5, {"raise 49"}},
      {0, 0, 0, {"raise 49", "clear 0", "raise 19"}},
      {0, 12, 12, {"raise 49", "clear 0", "raise 19"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " <- " + std::to_string(c.r3));
    calls_.clear();
    PlantU8(kModeByte, c.stored);
    // A guard in the next byte: a store wider than one byte would overwrite it.
    PlantU8(kModeByte + 1, 'C');
    // The register is set by hand and the entry called raw so that bits above the low byte reach
    // the setter, as in 0x105, which must act as 5.
    ctx().r3.u64 = c.r3;
    CallRaw(game::kSetEngineMode.kAddress);
    EXPECT_EQ(ReadU8(kModeByte), c.expected);
    EXPECT_EQ(ReadU8(kModeByte + 1), 'C');
    EXPECT_EQ(calls_, c.calls);
  }
}

TEST_F(EngineStateModeTest, TypedCallsStoreTheMode) {
  // Starts from a mode other than 0, otherwise the first call would raise 49 and calls_ would not
  // stay empty.
  PlantU8(kModeByte, 1);
  game::kSetEngineMode(9);
  EXPECT_EQ(ReadU8(kModeByte), 9u);
  game::kSetEngineMode(2);
  EXPECT_EQ(ReadU8(kModeByte), 2u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(EngineStateModeTest, FlagWordRuleByIndex) {
  constexpr uint32_t kWord = 0x82A00010;
  // A value of 1 counts as on and the other values tried as off: 2 at index 1 clears the bit.
  // Index 0 fills or zeroes the whole word. Indices 1, 2 and 4 set 0x2, 0x1 and 0x1000 when on;
  // indices 3, 5 and 6 are inverted and clear 0x8000, 0x4 and 0x400000 when on. Index 7 and
  // 0xFFFFFFFF leave the word alone.
  const struct {
    uint32_t before;
    uint32_t index;
    uint8_t value;
    uint32_t after;
  } cases[] = {
      {0x12345678, 0, 1, 0xFFFFFFFF},          {0x12345678, 0, 0, 0x00000000},
      {0xFFFFFFFF, 0, 2, 0x00000000},          {0x00000000, 1, 1, 0x00000002},
      {0xFFFFFFFF, 1, 0, 0xFFFFFFFD},          {0xFFFFFFFF, 1, 2, 0xFFFFFFFD},
      {0x00000000, 2, 1, 0x00000001},          {0xFFFFFFFF, 2, 5, 0xFFFFFFFE},
      {0xFFFFFFFF, 3, 1, 0xFFFF7FFF},          {0x00000000, 3, 0, 0x00008000},
      {0x00000000, 4, 1, 0x00001000},          {0xFFFFFFFF, 4, 0, 0xFFFFEFFF},
      {0x00000000, 5, 0, 0x00000004},          {0xFFFFFFFF, 5, 1, 0xFFFFFFFB},
      {0x00000000, 6, 0, 0x00400000},          {0xFFFFFFFF, 6, 1, 0xFFBFFFFF},
      {0x12345678, 7, 1, 0x12345678},          {0x12345678, 7, 0, 0x12345678},
      {0x12345678, 0xFFFFFFFF, 1, 0x12345678},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.value));
    // The words on both sides are planted and checked afterwards, so a write outside the addressed
    // word shows up.
    PlantU32(kWord - 4, 0xA5A5A5A5);
    PlantU32(kWord, c.before);
    PlantU32(kWord + 4, 0x5A5A5A5A);
    game::kSetFlagInWord(kWord, c.index, c.value);
    EXPECT_EQ(ReadU32(kWord), c.after);
    EXPECT_EQ(ReadU32(kWord - 4), 0xA5A5A5A5u);
    EXPECT_EQ(ReadU32(kWord + 4), 0x5A5A5A5Au);
  }
}

// The engine flag word's own sequence: all bits, then index 3 clears and sets 0x8000 again.
TEST_F(EngineStateModeTest, FlagWordSequenceOnTheEngineFlags) {
  constexpr uint32_t kEngineFlags = 0x82C06280;
  PlantU32(kEngineFlags, 0);
  game::kSetFlagInWord(kEngineFlags, 0, 1);
  EXPECT_EQ(ReadU32(kEngineFlags), 0xFFFFFFFFu);
  // Index 3 is inverted, so turning it on removes 0x8000 from the full word and turning it off
  // below puts it back.
  game::kSetFlagInWord(kEngineFlags, 3, 1);
  EXPECT_EQ(ReadU32(kEngineFlags), 0xFFFF7FFFu);
  game::kSetFlagInWord(kEngineFlags, 3, 0);
  EXPECT_EQ(ReadU32(kEngineFlags), 0xFFFFFFFFu);
  // Index 7 has no bit of its own, so the word must come through unchanged.
  game::kSetFlagInWord(kEngineFlags, 7, 1);
  EXPECT_EQ(ReadU32(kEngineFlags), 0xFFFFFFFFu);
}

}  // namespace
