// The sound player: construction, the stacks of level terms and ratio factors, the forwarding of
// level, ratio and aux parameters to the back end, the commands 0 to 31 against a recording back
// end, and the finished callback.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_player_fixture.h"
#include "sound/playback/player/sound_player_api.h"

namespace {

namespace pb = tavo::sound::playback;
using Strings = std::vector<std::string>;
using Words = std::vector<std::pair<uint32_t, uint32_t>>;  // (offset in the player, word)

// Runs the sound player on a 76-byte object in guest memory and checks both its raw words and the
// calls that reach a recording back end. The fixture's MakePlayer sets up a player with chosen
// template flags, with or without a voice; a case then plants state by offset, calls an entry
// point or the message handler, and compares calls_ with the expected strings. The small helpers
// here turn floats and packed counts into guest words, so whole-object comparisons are bit for
// bit. Commands are also listed as table rows, each run on a freshly made player.
constexpr uint32_t F(float value) {
  // The bits pass through unchanged, so F(1.0f) is 0x3F800000, and a negative zero would not match
  // F(0.0f).
  return std::bit_cast<uint32_t>(value);
}
// The word at +56 (count, 2 bytes nobody reads) and at +72 (count, enable mask).
constexpr uint32_t CountWord(uint32_t count) {
  // Guest memory is big-endian, so the halfword at the lower address is the upper half of the
  // word: a count of 2 reads as 0x00020000.
  return count << 16;
}
// The count is that of the ratio factors. In the mask, bits 0 to 2 enable level terms and bits 8
// to 10 enable ratio factors, so CountMask(2, 0x0301) means two factors counted, factors 0 and 1
// enabled, and term 0 enabled.
constexpr uint32_t CountMask(uint32_t count, uint32_t mask) {
  return count << 16 | mask;
}

class SoundPlaybackSoundPlayerTest : public SoundPlayerTest {
 protected:
  static constexpr uint8_t kRatio1Flag = 0x20;
  pb::PlayerPtr player() const { return pb::PlayerPtr(kPlayer); }
  // Takes all 19 words, so a stray write anywhere in the object shows up in a comparison. The word
  // at a given offset sits at index offset / 4.
  std::vector<uint32_t> PlayerWords() const {
    std::vector<uint32_t> words;
    for (uint32_t offset = 0; offset < 76; offset += 4)
      words.push_back(ReadU32(kPlayer + offset));
    return words;
  }
};

TEST_F(SoundPlaybackSoundPlayerTest, ANewPlayerHoldsTermZeroAndFactorZeroOnly) {
  PlantU8(kTemplate + 60, 0);
  // The pattern makes sure that each zero expected below was really written by the constructor.
  for (uint32_t offset = 0; offset < 76; offset += 4)
    PlantU32(kPlayer + offset, 0xA5A5A5A5);
  EXPECT_EQ(pb::kSoundPlayerConstruct(player(), kTemplate).address(), kPlayer);
  // Offset 56 is missing from this list because only its upper halfword has a defined value; it is
  // checked as a halfword after the loop.
  const Words expected = {{0, kPlayerTable},
                          {4, kDescriptor1009},
                          {8, kTemplate},
                          {12, F(0.5f)},
                          {16, F(1.0f)},
                          {20, F(0.0f)},
                          {24, F(kAuxBDefault)},
                          {28, 0},
                          {32, 0},
                          {36, 0},
                          {40, 0},
                          {44, F(0.0f)},
                          {48, F(0.0f)},
                          {52, F(0.0f)},
                          {60, F(1.0f)},
                          {64, F(1.0f)},
                          {68, F(1.0f)},
                          {72, CountMask(1, 0x0101)}};
  for (const auto& [offset, word] : expected)
    EXPECT_EQ(ReadU32(kPlayer + offset), word) << offset;
  EXPECT_EQ(ReadU16(kPlayer + 56), 1u);
  EXPECT_EQ(pb::kSoundPlayerGetLevelTerm(player(), 0), 0.0f);
  EXPECT_EQ(pb::kSoundPlayerGetRatioFactor(player(), 0), 1.0f);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SoundPlaybackSoundPlayerTest, RatioAllocationsTakeTheLowestFreeIndexUntilTheStackIsFull) {
  MakePlayer(0, false);
  // Factor 0 is in use from construction, so the first index handed out is 1.
  EXPECT_EQ(pb::kSoundPlayerAllocRatioFactor(player()), 1u);
  EXPECT_EQ(ReadU16(kPlayer + 72), 2u);
  EXPECT_EQ(pb::kSoundPlayerAllocRatioFactor(player()), 2u);
  EXPECT_EQ(ReadU16(kPlayer + 72), 3u);
  // A full stack answers 0xFFFF and changes nothing: the mask still holds factor bits 8, 9 and 10
  // plus bit 0 of the level terms.
  EXPECT_EQ(pb::kSoundPlayerAllocRatioFactor(player()), 0xFFFFu);
  EXPECT_EQ(ReadU16(kPlayer + 74), 0x0701u);
  PlantFloat(kPlayer + 64, 4.0f);
  // Disabling alone makes the index available again. The search goes by the mask, not by the
  // count, which is still 3 when index 1 is handed out a second time.
  pb::kSoundPlayerEnableRatioFactor(player(), 1, 0);
  EXPECT_EQ(ReadU16(kPlayer + 74), 0x0501u) << "only bit 9 cleared";
  EXPECT_EQ(pb::kSoundPlayerAllocRatioFactor(player()), 1u);
  EXPECT_EQ(ReadU16(kPlayer + 72), 3u) << "the count stays";
  EXPECT_EQ(ReadFloat(kPlayer + 64), 1.0f) << "a taken factor starts neutral";
  // Level terms have their own count and mask bits, so a full ratio stack does not hinder this
  // allocation.
  EXPECT_EQ(pb::kSoundPlayerAllocLevelTerm(player()), 1u);
  EXPECT_EQ(ReadU16(kPlayer + 56), 2u);
}

TEST_F(SoundPlaybackSoundPlayerTest, EnableBitsChangeOneBitAndAnswerZeroOrOne) {
  MakePlayer(0, false);
  pb::kSoundPlayerEnableLevelTerm(player(), 1, 1);
  EXPECT_EQ(ReadU16(kPlayer + 74), 0x0103u);
  pb::kSoundPlayerEnableLevelTerm(player(), 1, 0x80);  // any non-zero byte enables
  EXPECT_EQ(ReadU16(kPlayer + 74), 0x0103u);
  pb::kSoundPlayerEnableRatioFactor(player(), 2, 1);
  EXPECT_EQ(ReadU16(kPlayer + 74), 0x0503u);
  EXPECT_EQ(pb::kSoundPlayerIsLevelTermEnabled(player(), 1), 1u);
  EXPECT_EQ(pb::kSoundPlayerIsLevelTermEnabled(player(), 2), 0u);
  EXPECT_EQ(pb::kSoundPlayerIsRatioFactorEnabled(player(), 2), 1u);
  // Term 0 has no special protection: its bit can be cleared like the others, taking 0x0503 to
  // 0x0502.
  pb::kSoundPlayerEnableLevelTerm(player(), 0, 0);
  EXPECT_EQ(ReadU16(kPlayer + 74), 0x0502u);
}

TEST_F(SoundPlaybackSoundPlayerTest, TheLevelIsTermZeroPlusEveryEnabledTermInSinglePrecision) {
  MakePlayer(0, true);
  PlantFloat(kPlayer + 48, 0.2f);
  PlantFloat(kPlayer + 52, 0.3f);
  PlantU16(kPlayer + 56, 3);
  PlantU16(kPlayer + 74, 0x0107);
  pb::kSoundPlayerSetLevelTerm(player(), 0, 0.1f);
  // Float addition is not associative, so the grouping here repeats the order of the stack, from
  // term 0 upwards.
  const float sum = (0.1f + 0.2f) + 0.3f;
  EXPECT_EQ(ReadFloat(kPlayer + 20), sum);
  // Changing the bit neither recomputes nor sends anything. The new level appears only after the
  // explicit recompute, which is why just two back-end calls are expected.
  pb::kSoundPlayerEnableLevelTerm(player(), 1, 0);
  pb::kSoundPlayerRecomputeLevel(player());
  EXPECT_EQ(ReadFloat(kPlayer + 20), 0.1f + 0.3f);
  // What is sent is the stored level plus the template offset 0.25 and the asset level 0.5. A
  // stored level of 0 therefore goes out as 0.75, a figure that recurs in the cases below.
  EXPECT_EQ(calls_,
            (Strings{fmt::format("level {}", (kLevelOffset + kAssetLevel) + sum),
                     fmt::format("level {}", (kLevelOffset + kAssetLevel) + (0.1f + 0.3f))}));
}

TEST_F(SoundPlaybackSoundPlayerTest, TheRatioIsFactorZeroTimesEveryEnabledFactor) {
  MakePlayer(0x20, true);
  PlantU16(kPlayer + 72, 3);
  PlantU16(kPlayer + 74, 0x0501);  // factors 0 and 2
  // A factor of 7 would stand out in the product if the cleared bit 9 were overlooked.
  PlantFloat(kPlayer + 64, 7.0f);  // disabled
  PlantFloat(kPlayer + 68, 0.3f);
  pb::kSoundPlayerSetRatioFactor(player(), 0, 1.1f);
  EXPECT_EQ(ReadFloat(kPlayer + 16), 1.1f * 0.3f);
  EXPECT_EQ(calls_, Strings{fmt::format("ratio {}", 1.1f * 0.3f)});
}

TEST_F(SoundPlaybackSoundPlayerTest, ALevelAppliedWithoutAVoiceIsStoredAndNothingIsSent) {
  MakePlayer(0, false);
  pb::kSoundPlayerApplyLevel(player(), 0.625f);
  // The plain level is kept without the offsets, which enter only into the value sent to a voice.
  EXPECT_EQ(ReadFloat(kPlayer + 20), 0.625f);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SoundPlaybackSoundPlayerTest, ALevelSentWhileTheAssetIsGoneAddsOnlyTheTemplateOffset) {
  MakePlayer(0, true);
  asset_ = 0;
  pb::kSoundPlayerApplyLevel(player(), 0.125f);
  // 0.25 from the template plus 0.125; the asset's 0.5 drops out instead of stopping the send.
  EXPECT_EQ(calls_, Strings{"level 0.375"});
}

TEST_F(SoundPlaybackSoundPlayerTest, TheLevelSentAddsTheAssetLevelToTheOffsetBeforeTheLevel) {
  // 2^24 + 1 is not a single-precision number: only (offset + asset) + level gives 1.
  MakePlayer(0, true);
  // The offset and the asset level cancel to 0 before 1 is added. Adding the level to the offset
  // first would round 16777217 down to 16777216 and end at 0.
  PlantFloat(kTemplate + 24, 16777216.0f);
  PlantFloat(kAsset + 16, -16777216.0f);
  pb::kSoundPlayerApplyLevel(player(), 1.0f);
  EXPECT_EQ(calls_, Strings{"level 1"});
}

TEST_F(SoundPlaybackSoundPlayerTest, TheStackEntriesIgnoreAnIndexOutsideTheStacks) {
  MakePlayer(kRatio1Flag, true);
  PlantU16(kPlayer + 56, 3);
  // Both stacks are full and fully enabled, so a change to an entry or an enable bit cannot hide
  // behind an already cleared state.
  PlantU16(kPlayer + 72, 3);
  PlantU16(kPlayer + 74, 0x0707);
  const std::vector<uint32_t> before = PlayerWords();
  // Index 3 is the first past the end. Scaled by 4 in 32 bits, 0x80000000 wraps to 0 and would hit
  // entry 0, and 0xFFFFFFFF would name the word before the stack, so the index itself has to be
  // tested, not the computed address.
  for (const uint32_t index : {3u, 4u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(index);
    pb::kSoundPlayerSetLevelTerm(player(), index, 9.0f);
    pb::kSoundPlayerSetRatioFactor(player(), index, 9.0f);
    pb::kSoundPlayerFreeLevelTerm(player(), index);
    pb::kSoundPlayerFreeRatioFactor(player(), index);
    pb::kSoundPlayerEnableLevelTerm(player(), index, 0);
    pb::kSoundPlayerEnableRatioFactor(player(), index, 0);
    EXPECT_EQ(pb::kSoundPlayerIsLevelTermEnabled(player(), index), 0u);
    EXPECT_EQ(pb::kSoundPlayerIsRatioFactorEnabled(player(), index), 0u);
    // Out-of-range reads answer the neutral value of each stack, 0 for a sum and 1 for a product,
    // so a caller combining the result changes nothing.
    EXPECT_EQ(pb::kSoundPlayerGetLevelTerm(player(), index), 0.0f);
    EXPECT_EQ(pb::kSoundPlayerGetRatioFactor(player(), index), 1.0f);
    EXPECT_EQ(PlayerWords(), before);  // index 3 would name the count word at +56
    EXPECT_TRUE(calls_.empty());
  }
}

TEST_F(SoundPlaybackSoundPlayerTest, DestroyingReleasesAHeldVoiceOnce) {
  for (const bool with_voice : {true, false}) {
    SCOPED_TRACE(with_voice);
    calls_.clear();
    MakePlayer(0, with_voice);
    pb::kSoundPlayerDestruct(player());
    EXPECT_EQ(calls_, with_voice ? Strings{"release"} : Strings{});
    // The voice word is cleared along with the release, so the object no longer names a voice it
    // has given up.
    EXPECT_EQ(ReadU32(kPlayer + 28), 0u);
    EXPECT_EQ(ReadU32(kPlayer), 0x8200BDB8u) << "the root's destructor step ran last";
  }
}

TEST_F(SoundPlaybackSoundPlayerTest, FreeingATermLowersTheCountOnlyForTheHighestInUse) {
  struct Case {
    uint32_t index;
    float value;
    uint32_t count_after;
    bool recomputed;
  } const cases[] = {
      {2, 0.5f, 2, true},   // the highest: count 3 -> 2, the level loses the term
      {1, 0.5f, 3, true},   // a lower one: the count stays
      {2, 0.0f, 2, false},  // already neutral: nothing recomputed, nothing sent
      {2, std::numeric_limits<float>::quiet_NaN(), 2, true},  // a NaN differs from neutral
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    calls_.clear();
    MakePlayer(0, true);
    PlantU16(kPlayer + 56, 3);
    PlantU16(kPlayer + 74, 0x0107);
    PlantFloat(kPlayer + 44 + 4 * c.index, c.value);
    // The 9 marks an untouched level: it survives when no recompute happens and turns into 0 when
    // one does.
    PlantFloat(kPlayer + 20, 9.0f);
    pb::kSoundPlayerFreeLevelTerm(player(), c.index);
    EXPECT_EQ(ReadU16(kPlayer + 56), c.count_after);
    // The enable bit goes in each row, whatever happens to the count: freeing 2 leaves 0x0103 and
    // freeing 1 leaves 0x0105.
    EXPECT_EQ(ReadU16(kPlayer + 74), 0x0107u & ~(1u << c.index));
    EXPECT_EQ(ReadFloat(kPlayer + 44 + 4 * c.index), 0.0f);
    EXPECT_EQ(calls_, c.recomputed ? Strings{"level 0.75"} : Strings{});
    // The term is neutral and disabled before the sum is taken, so even the NaN row ends at
    // exactly 0.
    EXPECT_EQ(ReadFloat(kPlayer + 20), c.recomputed ? 0.0f : 9.0f);
  }
}

TEST_F(SoundPlaybackSoundPlayerTest, AllocatingATermWrittenWhileDisabledResetsItToNeutral) {
  MakePlayer(0, false);
  // For command 10 the block holds an index followed by a value. The write reaches the entry even
  // though term 2 is disabled.
  PlantU32(kBlock, 2);
  PlantFloat(kBlock + 4, 0.5f);
  pb::kSoundPlayerHandleMessage(kPlayer, 10, kBlock);
  EXPECT_EQ(ReadFloat(kPlayer + 52), 0.5f);
  EXPECT_EQ(ReadFloat(kPlayer + 20), 0.0f) << "a disabled term takes no part";
  // Command 8 answers in the first word of the block, overwriting the index planted above. It has
  // to run twice to reach term 2, because the lowest free index is handed out first.
  pb::kSoundPlayerHandleMessage(kPlayer, 8, kBlock);
  EXPECT_EQ(ReadU32(kBlock), 1u);
  pb::kSoundPlayerHandleMessage(kPlayer, 8, kBlock);
  EXPECT_EQ(ReadU32(kBlock), 2u);
  // Without the reset, the 0.5 written earlier would enter the level as soon as the term was
  // enabled.
  EXPECT_EQ(ReadFloat(kPlayer + 52), 0.0f);
}

// One command on a player with kVoice (or none) of the recording back end: the back-end calls in
// order and every word of the player afterwards (the ones not listed stay as they were).
struct CommandCase {
  const char* name;
  uint32_t message;
  std::vector<uint32_t> block;  // empty: no block (address 0)
  uint8_t flags = 0;
  // When false, the player holds no voice: setters still store their values, but nothing reaches
  // the back end.
  bool voice = true;
  Words before = {};  // planted into the player first
  Strings calls = {};
  Words after = {};                        // player words changed by the command
  std::vector<uint32_t> block_after = {};  // empty: the block as it was
  // What the back end replies when asked whether the voice has stopped; 1 makes command 4 answer
  // that the player is not playing.
  uint32_t stopped_answer = 0;
};

// These four are bits of the template's flag byte at offset 60. With this one, command 1 stops and
// releases the voice and command 2 pauses it; without it, command 1 does nothing and command 2
// stops.
constexpr uint8_t kPause = 0x04;
constexpr uint8_t kLevelTerm = 0x08;
constexpr uint8_t kAuxA = 0x10;
constexpr uint8_t kRatio1 = 0x20;
// The recorded text of a bool written through a reference at kBlock; a row appends the 0 or 1 it
// expects.
const std::string kBool = fmt::format("bool {:X} ", SoundPlayerTest::kBlock);
// The state that allocating factor 1 leaves behind, with its value still neutral.
const Words kFactor1InUse = {{72, CountMask(2, 0x0301)}};
// Term 1 has to be both counted and enabled here; the 0.25 lets a row tell a freed or overwritten
// term from an untouched one.
const Words kTerm1InUse = {{56, CountWord(2)}, {72, CountMask(1, 0x0103)}, {48, F(0.25f)}};
// The record of command 22, in order: aux A, ratio, level term 1 and aux B. A template without
// 0x08 ignores the third value, as the plain row shows by leaving offset 48 alone.
const std::vector<uint32_t> kParams = {F(0.1f), F(2.0f), F(0.2f), F(0.4f)};

// Rows list only what changes, and trailing fields fall back to their defaults. Setting term 1 to
// 0.5 sends 0.25 + 0.5 + 0.5 = 1.25. In command 22 a template with 0x20 stores the record's ratio
// 2 as factor 1. While that factor is disabled the product stays 1 and "ratio 1" is sent; with it
// in use, 2 is sent. Without 0x20 the 2 goes straight to offset 16 and no ratio is sent.
const CommandCase kCommandCases[] = {
    {"start without a block keeps the mode", 0, {}, 0, true, {{36, 7}}, {"start"}},
    {"start of kind 1 takes the mode", 0, {1, 5}, 0, true, {{36, 7}}, {"start"}, {{36, 5}}},
    {"start of another kind takes mode 2", 0, {3, 5}, 0, true, {}, {"start"}, {{36, 2}}},
    {"start without a voice sets the mode only", 0, {1, 5}, 0, false, {}, {}, {{36, 5}}},
    {"stop with pause support stops and releases",
     1,
     {},
     kPause,
     true,
     {},
     {"stop", "release"},
     {{28, 0}}},
    {"stop without pause support does nothing", 1, {}, 0, true},
    {"stop without a voice does nothing", 1, {}, kPause, false},
    {"pause with pause support pauses", 2, {}, kPause, true, {}, {"pause"}},
    {"pause without pause support stops", 2, {}, 0, true, {}, {"stop"}},
    {"pause without a voice does nothing", 2, {}, kPause, false},
    {"resume", 3, {}, 0, true, {}, {"resume"}},
    {"resume without a voice", 3, {}, 0, false},
    {"playing? of a stopped voice", 4, {0}, 0, true, {}, {"stopped?", kBool + "0"}, {}, {}, 1},
    {"playing? of a playing voice", 4, {0}, 0, true, {}, {"stopped?", kBool + "1"}},
    {"playing? without a voice", 4, {0}, 0, false, {}, {kBool + "0"}},
    {"playing? without a reference answers nowhere", 4, {}, 0, true},
    {"uses level or aux without a reference", 30, {}, kLevelTerm, true},
    {"set level without a block", 6, {}, 0, true},
    {"set level", 6, {F(0.125f)}, 0, true, {}, {"level 0.875"}, {{44, F(0.125f)}, {20, F(0.125f)}}},
    {"set level without a voice",
     6,
     {F(0.125f)},
     0,
     false,
     {},
     {},
     {{44, F(0.125f)}, {20, F(0.125f)}}},
    {"get level", 7, {0xDEADBEEF}, 0, true, {{44, F(0.375f)}}, {}, {}, {F(0.375f)}},
    {"allocate a level term",
     8,
     {0xDEADBEEF},
     0,
     true,
     {},
     {},
     {{56, CountWord(2)}, {72, CountMask(1, 0x0103)}},
     {1}},
    {"free level term 1",
     9,
     {1},
     0,
     true,
     kTerm1InUse,
     {"level 0.75"},
     {{56, CountWord(1)}, {72, CountMask(1, 0x0101)}, {48, F(0.0f)}}},
    {"set level term 2 while disabled",
     10,
     {2, F(0.5f)},
     0,
     true,
     {},
     {"level 0.75"},
     {{52, F(0.5f)}}},
    {"set level term 1 in use",
     10,
     {1, F(0.5f)},
     0,
     true,
     kTerm1InUse,
     {"level 1.25"},
     {{48, F(0.5f)}, {20, F(0.5f)}}},
    {"set ratio", 12, {F(2.0f)}, 0, true, {}, {"ratio 2"}, {{60, F(2.0f)}, {16, F(2.0f)}}},
    {"get ratio", 13, {0}, 0, true, {{60, F(1.25f)}}, {}, {}, {F(1.25f)}},
    {"allocate a ratio factor", 14, {0}, 0, true, {}, {}, {{72, CountMask(2, 0x0301)}}, {1}},
    {"free a neutral ratio factor",
     15,
     {1},
     0,
     true,
     kFactor1InUse,
     {},
     {{72, CountMask(1, 0x0101)}}},
    {"set ratio factor 1 without 0x20 is ignored", 16, {1, F(3.0f)}, 0, true, kFactor1InUse},
    {"set ratio factor 1 with 0x20",
     16,
     {1, F(3.0f)},
     kRatio1,
     true,
     kFactor1InUse,
     {"ratio 3"},
     {{64, F(3.0f)}, {16, F(3.0f)}}},
    {"set ratio factor 2 while disabled",
     16,
     {2, F(3.0f)},
     0,
     true,
     {},
     {"ratio 1"},
     {{68, F(3.0f)}}},
    {"set aux A forwarded with 0x10",
     18,
     {F(0.3f)},
     kAuxA,
     true,
     {},
     {"auxA 0.3"},
     {{12, F(0.3f)}}},
    {"set aux A kept without 0x10", 18, {F(0.3f)}, 0, true, {}, {}, {{12, F(0.3f)}}},
    {"set aux A kept without a voice", 18, {F(0.3f)}, kAuxA, false, {}, {}, {{12, F(0.3f)}}},
    {"get aux A", 19, {0}, 0, true, {}, {}, {}, {F(0.5f)}},
    {"set aux B", 20, {F(0.7f)}, 0, true, {}, {"auxB 0.7"}, {{24, F(0.7f)}}},
    {"set aux B kept without a voice", 20, {F(0.7f)}, 0, false, {}, {}, {{24, F(0.7f)}}},
    {"get aux B", 21, {0}, 0, true, {}, {}, {}, {F(SoundPlayerTest::kAuxBDefault)}},
    {"parameters on a plain template keep the record's ratio",
     22,
     kParams,
     0,
     true,
     {},
     {"level 0.75"},
     {{12, F(0.1f)}, {16, F(2.0f)}, {20, F(0.0f)}, {24, F(0.4f)}}},
    {"parameters with 0x08, 0x10 and 0x20",
     22,
     kParams,
     kLevelTerm | kAuxA | kRatio1,
     true,
     {},
     {"level 0.75", "ratio 1", "auxA 0.1", "auxB 0.4"},
     {{12, F(0.1f)}, {16, F(1.0f)}, {20, F(0.0f)}, {24, F(0.4f)}, {48, F(0.2f)}, {64, F(2.0f)}}},
    {"parameters with factor 1 in use",
     22,
     kParams,
     kRatio1,
     true,
     kFactor1InUse,
     {"level 0.75", "ratio 2"},
     {{12, F(0.1f)}, {16, F(2.0f)}, {20, F(0.0f)}, {24, F(0.4f)}, {64, F(2.0f)}}},
    {"parameters without a voice",
     22,
     kParams,
     kLevelTerm | kAuxA | kRatio1,
     false,
     {},
     {},
     {{12, F(0.1f)}, {16, F(1.0f)}, {20, F(0.0f)}, {24, F(0.4f)}, {48, F(0.2f)}, {64, F(2.0f)}}},
    {"uses level or aux: 0x08", 30, {0}, kLevelTerm, true, {}, {kBool + "1"}},
    {"uses level or aux: 0x10", 30, {0}, kAuxA, true, {}, {kBool + "1"}},
    {"uses level or aux: neither", 30, {0}, kPause | kRatio1, true, {}, {kBool + "0"}},
    {"the false query", 31, {0}, 0xFF, true, {}, {kBool + "0"}},
    // Indices outside 0..2 name words past the stacks: ignored.
    {"free level term 3", 9, {3}, 0, true},
    {"set level term 3", 10, {3, F(9.0f)}, 0, true},
    {"free ratio factor 3", 15, {3}, 0, true},
    {"set ratio factor 3", 16, {3, F(9.0f)}, kRatio1, true},
    {"set level term at a huge index", 10, {0x80000000, F(9.0f)}, 0, true},
    {"set ratio factor at a huge index", 16, {0xFFFFFFFF, F(9.0f)}, kRatio1, true},
};

TEST_F(SoundPlaybackSoundPlayerTest, EveryCommandMovesThePlayerAndTheBackEndAsListed) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    // A new player for each row keeps rows independent. It must come before the planting below,
    // which adjusts the finished object.
    MakePlayer(c.flags, c.voice);
    stopped_answer_ = c.stopped_answer;
    for (const auto& [offset, word] : c.before)
      PlantU32(kPlayer + offset, word);
    for (size_t i = 0; i < c.block.size(); ++i)
      PlantU32(kBlock + 4 * i, c.block[i]);
    // The snapshot is taken after planting and before the command, then patched with the listed
    // changes, so a change that a row fails to list makes it fail.
    std::vector<uint32_t> expected = PlayerWords();
    for (const auto& [offset, word] : c.after)
      expected[offset / 4] = word;
    // An empty block is passed as address 0. Words left at kBlock by an earlier row are then out
    // of the command's reach.
    pb::kSoundPlayerHandleMessage(kPlayer, c.message, c.block.empty() ? 0 : kBlock);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(PlayerWords(), expected);
    // Without an expected answer, the block must come back exactly as it was passed in.
    const std::vector<uint32_t>& block = c.block_after.empty() ? c.block : c.block_after;
    for (size_t i = 0; i < block.size(); ++i)
      EXPECT_EQ(ReadU32(kBlock + 4 * i), block[i]) << i;
  }
}

TEST_F(SoundPlaybackSoundPlayerTest, IdsWithoutACommandDoNothing) {
  for (const uint32_t message : {5u, 11u, 17u, 23u, 24u, 29u, 32u, 1009u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(message);
    calls_.clear();
    // Each template flag is set and a voice is held, so an id cannot appear ignored merely because
    // a flag or the voice was lacking.
    MakePlayer(0xFF, true);
    PlantU32(kBlock, F(1.0f));
    PlantU32(kBlock + 4, F(2.0f));
    const std::vector<uint32_t> before = PlayerWords();
    pb::kSoundPlayerHandleMessage(kPlayer, message, kBlock);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(PlayerWords(), before);
    EXPECT_EQ(ReadU32(kBlock), F(1.0f));
    EXPECT_EQ(ReadU32(kBlock + 4), F(2.0f));
  }
}

TEST_F(SoundPlaybackSoundPlayerTest, StartAndTheFinishedQueryGoThroughThePlayersOwnTable) {
  constexpr uint32_t kDerivedTable = 0x82680000;
  constexpr uint32_t kDerivedStart = 0x82100200;
  constexpr uint32_t kDerivedFinished = 0x82100204;
  MakePlayer(0, true);
  // The table is swapped after construction, which wrote the player's own. Only slots 2 and 3 are
  // filled, the two that these commands are expected to call.
  PlantU32(kPlayer, kDerivedTable);
  PlantU32(kDerivedTable + 8, kDerivedStart);
  PlantU32(kDerivedTable + 12, kDerivedFinished);
  RegisterDouble<void(uint32_t)>(kDerivedStart, [this](uint32_t part) {
    calls_.push_back(fmt::format("derived start {:X}", part));
  });
  // Any non-zero answer counts as finished, not just 1. The calls expected below contain no
  // "stopped?", so the back end is not asked once the slot has said so.
  RegisterDouble<uint32_t(uint32_t)>(kDerivedFinished, [](uint32_t) -> uint32_t { return 5; });
  pb::kSoundPlayerHandleMessage(kPlayer, 0, 0);
  pb::kSoundPlayerHandleMessage(kPlayer, 4, kBlock);
  // The derived class says it has finished: the player no longer plays.
  EXPECT_EQ(calls_, (Strings{fmt::format("derived start {:X}", kPlayer), kBool + "0"}));
}

TEST_F(SoundPlaybackSoundPlayerTest, TheFinishedCallbackTellsTheContextObjectThroughItsSlot2) {
  constexpr uint32_t kContextTable = 0x82680100;
  constexpr uint32_t kNotify = 0x82100300;
  // The context is a plain object whose first word leads to its table; slot 2 lies at offset 8.
  PlantU32(kObject, kContextTable);
  PlantU32(kContextTable + 8, kNotify);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kNotify, [this](uint32_t object, uint32_t a, uint32_t b) {
        calls_.push_back(fmt::format("notify {:X} {} {}", object, a, b));
      });
  EXPECT_EQ(pb::kSoundPlayerGetFinishedCallback(), 0x82161360u);
  EXPECT_EQ(pb::kSoundPlayerCallbackContext(kObject), kObject);
  // The callback is reached by its guest address with the context as sole argument, and slot 2
  // receives the object followed by two zeros.
  vdk::guest::Call<void(uint32_t)>(pb::kSoundPlayerGetFinishedCallback(), kObject);
  EXPECT_EQ(calls_, Strings{fmt::format("notify {:X} 0 0", kObject)});
}

TEST_F(SoundPlaybackSoundPlayerTest, TheTemplateMethodsReadOneBitEach) {
  struct {
    uint8_t flags;
    // The row 0xC7 sets all bits except 0x08, 0x10 and 0x20, so its zeros show that neighbouring
    // bits are not picked up. The last column covers 0x08 or 0x10 only, hence 0 for 0x20.
    uint32_t takes_term, forwards_aux, allows_ratio, uses_either;
  } const cases[] = {{0x00, 0, 0, 0, 0}, {0x08, 1, 0, 0, 1}, {0x10, 0, 1, 0, 1},
                     {0x20, 0, 0, 1, 0}, {0xC7, 0, 0, 0, 0}, {0xFF, 1, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    PlantU8(kTemplate + 60, c.flags);
    // The answers are exactly 0 or 1, never the masked bit itself, such as 8.
    EXPECT_EQ(pb::kSoundOwnerTakesLevelTerm(kTemplate), c.takes_term);
    EXPECT_EQ(pb::kSoundOwnerForwardsAuxA(kTemplate), c.forwards_aux);
    EXPECT_EQ(pb::kSoundOwnerAllowsRatioFactor1(kTemplate), c.allows_ratio);
    EXPECT_EQ(pb::kSoundOwnerUsesLevelOrAux(kTemplate), c.uses_either);
  }
  EXPECT_EQ(pb::kSoundOwnerGetAsset(kTemplate), kAsset);
  // The asset is looked up anew on each call, so once it is gone the same template answers 0.
  asset_ = 0;
  EXPECT_EQ(pb::kSoundOwnerGetAsset(kTemplate), 0u);
}

}  // namespace
