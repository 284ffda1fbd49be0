// GoToNextLevel and GoToLevelDirect: the next level name, the engine mode and the front end's exit
// flags for a table of targets, the revisit hooks at their frame offsets, the name bound, the
// direct change's sector test, and the carry-over flag's entries.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_world_sequencing_fixture.h"

namespace tavo::engine::game::test {
namespace {

// The handles are pinned to fixed addresses, and the carry-over test further down calls 0x82103478
// as a literal, so it relies on the kSetCarryOverFlag line here.
static_assert(kGoToNextLevel.kAddress == 0x82102CA8);
static_assert(kGoToLevelDirect.kAddress == 0x821030F0);
static_assert(kSetCarryOverFlag.kAddress == 0x82103478);
static_assert(kGetCarryOverFlag.kAddress == 0x82103468);

// One row of planted inputs (target to revisited_world) and the state expected after a single
// GoToNextLevel call (next to pass_after). A row expecting "NEXT" and mode 9 means no level
// change, because those are the values the fixture plants.
struct ExitCase {
  const char* what;
  const char* target;
  const char* current;
  uint32_t revisit;
  uint32_t pass;
  uint32_t adjust;
  uint32_t revisited_world;  // 2 makes the redirect hook let "wood_11" through
  const char* next;          // expected next level name
  uint8_t mode;              // expected engine mode
  uint32_t revisit_after;
  uint32_t pass_after;
};

const ExitCase kExitCases[] = {
    {"another level", "other_10", "here_10", 0, 0, 0, 0, "other_10", 6, 0, 0},
    {"the running level without entry reloads", "HERE_10", "here_10", 0, 0, 0, 0, "HERE_10", 6, 0,
     0},
    {"another level with an entry keeps the whole name", "other_10$3", "here_10", 0, 0, 0, 0,
     "other_10$3", 6, 0, 0},
    {"the current entry of the running level", "here_10$3", "here_10", 0, 0, 0, 0, "NEXT", 9, 0, 0},
    {"from special level A", "exit_1000", "SPECIAL", 0, 0, 0, 0, "spec_20", 6, 0, 0},
    {"from special level A with the adjustment off", "exit_1000", "special", 0, 0, 3, 0,
     "exit_1000", 6, 0, 0},
    {"a revisit's exit into no world end", "walk_10", "here_10", 1, 0, 0, 0, "walk_10", 6, 1, 0},
    {"a revisit's exit into a world end", "END_B", "here_10", 1, 0, 0, 0, "back_10", 6, 0, 0},
    {"a revisit's exit into the last world end", "end_h", "here_10", 7, 0, 0, 0, "back_10", 6, 0,
     0},
    {"a revisit's passing exit", "end_b", "here_10", 1, 1, 0, 0, "end_b", 6, 1, 0},
    {"a world end the redirect hook lets through", "wood_11", "here_10", 1, 0, 0, 2, "wood_11", 6,
     1, 0},
    {"a world end without the revisit", "end_b", "here_10", 0, 0, 0, 0, "end_b", 6, 0, 0},
};

class EngineWorldSeqExitTest : public EngineWorldSeqFixture,
                               public ::testing::WithParamInterface<ExitCase> {};

TEST_P(EngineWorldSeqExitTest, NextNameModeAndFlags) {
  const ExitCase& c = GetParam();
  PlantString(kCurrentName, c.current);
  // The entry number sits in the high half of the word, so 3 is stored as 0x00030000. It equals
  // the "$3" of "here_10$3", which therefore changes nothing, while "other_10$3" still changes
  // level because its name differs.
  PlantU32(kEntryWordAt, 3u << 16);
  PlantU32(kRevisit, c.revisit);
  PlantU32(kPass, c.pass);
  PlantU32(kAdjust, c.adjust);
  PlantU32(kRevisitedWorld, c.revisited_world);
  PlantTarget(c.target);
  kGoToNextLevel(kTarget, 1);
  EXPECT_EQ(ReadString(kNextName, 30), c.next);
  EXPECT_EQ(ReadU8(kModeByte), c.mode);
  EXPECT_EQ(ReadU32(kRevisit), c.revisit_after);
  EXPECT_EQ(ReadU32(kPass), c.pass_after);
  // The fixture plants 1, so reading 0 proves the call cleared the flag. This and the single sound
  // stop below hold for every row, even the one that stays on the current level and entry.
  EXPECT_EQ(ReadU8(kCarryOver), 0u);
  EXPECT_EQ(CallsOf(kStopSounds).size(), 1u);
  EXPECT_TRUE(CallsOf(kFocusRecordOf).empty());  // no warp
  // The lookup may lower-case or replace the name, but only in a copy: "END_B" ends up as next
  // name "back_10" while the text at kTarget keeps its capitals.
  EXPECT_EQ(ReadString(kTarget, 30), c.target);  // the caller's text is not changed
}

INSTANTIATE_TEST_SUITE_P(EngineWorldSeqTable, EngineWorldSeqExitTest,
                         ::testing::ValuesIn(kExitCases), [](const auto& exit_case) {
                           // Test names may hold only letters, digits and underscores, so the
                           // index is used instead of the row's text. Inserting a row in the
                           // middle renumbers the cases after it.
                           return "case" + std::to_string(exit_case.index);
                         });

TEST_F(EngineWorldSeqFixture, TheRedirectHookReadsTheLowerCaseCopyAndWritesTheWorkingName) {
  // Revisiting world 2 with a saved campaign level, an exit into world 3's start level returns
  // to the campaign: the hook writes the saved level as the working name at r1 + 0x80.
  PlantU32(kRevisit, 1);
  PlantU32(kPass, 0);
  PlantU32(kRevisitedWorld, 2);
  PlantU32(kSavedCampaignWorld, 3);
  PlantU32(0x82876130, 0);  // not the end of the game
  PlantString(kCampaignBackup, "camp_30");
  // The planted image name is the lower-case "swamp_60", so the redirect happens only if the match
  // does not depend on the caller's capitals.
  PlantTarget("SWAMP_60");
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(ReadString(kNextName, 30), "camp_30");
  EXPECT_EQ(ReadU8(kModeByte), 6u);
  EXPECT_EQ(ReadU32(kRevisit), 0u);  // cleared by the hook's return
  EXPECT_EQ(CallsOf(kProgressRefresh).size(), 1u);
  // The redirect is settled before the sounds stop, so the progress refresh has to come first.
  EXPECT_EQ(CallOrderOf({kProgressRefresh, kStopSounds}),
            (std::vector<uint32_t>{kProgressRefresh, kStopSounds}));
}

TEST_F(EngineWorldSeqFixture, TheScriptResetRequestResetsTheScriptsAfterTheSoundStop) {
  // A value other than 1 shows that the request is not compared with exactly 1.
  PlantU32(kScriptReset, 5);
  PlantTarget("other_10");
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(CallOrderOf({kStopSounds, kResetScripts}),
            (std::vector<uint32_t>{kStopSounds, kResetScripts}));
  EXPECT_EQ(ReadU32(kScriptReset), 0u);
  PlantTarget("other_20");
  kGoToNextLevel(kTarget, 0);
  // Calls accumulate over both level changes, so a count still at 1 means the cleared request did
  // not reset the scripts a second time.
  EXPECT_EQ(CallsOf(kResetScripts).size(), 1u);
}

TEST_F(EngineWorldSeqFixture, NamesOverTwentyNineCharactersAreRefused) {
  // The current name starts at +0x01 and the next name at +0x1F, which leaves 30 bytes a name: 29
  // characters and the terminator.
  const std::string longest(29, 'a');
  const std::string too_long(30, 'b');
  PlantTarget(too_long);
  kGoToNextLevel(kTarget, 0);
  kGoToLevelDirect(kTarget);
  EXPECT_EQ(ReadString(kNextName, 30), "NEXT");
  EXPECT_EQ(ReadU8(kModeByte), 9u);
  // The planted 1 survives, so GoToNextLevel refuses the name before it clears the flag; the empty
  // call list shows that it also refuses before stopping the sounds.
  EXPECT_EQ(ReadU8(kCarryOver), 1u);
  EXPECT_TRUE(CallOrder().empty());

  PlantTarget(longest);
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(ReadString(kNextName, 30), longest);
  EXPECT_EQ(ReadU8(kModeByte), 6u);
}

TEST_F(EngineWorldSeqFixture, AFrontEndRevisitDoesNotOverrunTheFrameNames) {
  // The 29-character target lower-cased below the working name: the hook still reads the
  // working name's copy, and the next name is the whole target.
  const std::string longest = "END_B" + std::string(24, 'X');
  PlantU32(kRevisit, 1);
  PlantTarget(longest);
  kGoToNextLevel(kTarget, 0);
  EXPECT_EQ(ReadString(kNextName, 30), longest);
  // The target begins with the world-end name "end_b" but is longer, so it must not match: the
  // whole name is compared, and the revisit goes on.
  EXPECT_EQ(ReadU32(kRevisit), 1u);
}

TEST_F(EngineWorldSeqFixture, CarryOverFlagEntriesStoreAndReadTheLowByte) {
  // Calling by address passes a full word, of which only the low byte 0x01 may be stored. Guest
  // memory is big-endian, so a halfword store would leave 0x12 in this byte and a word store 0x00.
  vdk::guest::Call<void(uint32_t)>(0x82103478, 0x1201);
  EXPECT_EQ(ReadU8(kCarryOver), 1u);
  EXPECT_EQ(kGetCarryOverFlag(), 1u);
  kSetCarryOverFlag(0);
  EXPECT_EQ(ReadU8(kCarryOver), 0u);
  EXPECT_EQ(kGetKeepObjectsByte(), 0u);
}

// ---- GoToLevelDirect ----------------------------------------------------------------------------

constexpr uint32_t kReference = 0x82A20000;
constexpr uint32_t kFocusRecord = 0x82A20100;
constexpr uint32_t kFocus = 0x82A20200;
constexpr uint32_t kSectorA = 0x82A20300;
constexpr uint32_t kSectorB = 0x82A20400;

// Sets up the state in which a direct change succeeds: both nodes exist, both have a sector, and
// both sectors have their phase byte set. Each refusal test then takes away one of these
// conditions.
class EngineWorldSeqDirectTest : public EngineWorldSeqFixture {
 protected:
  void SetUp() override {
    EngineWorldSeqFixture::SetUp();
    PlantU32(kReferenceNode, kReference);
    // Replaces the base fixture's answer of 0, which stands for no focus record.
    RecordCalls(kFocusRecordOf, kFocusRecord);
    RecordCalls(kRecordObjectOf, kFocus);
    SetSectors(kSectorA, kSectorB);
    PlantU8(kSectorA + 0x7E, 1);
    PlantU8(kSectorB + 0x7E, 1);
    // The base fixture plants 1, which would hide the write; from 0, a later 1 proves that
    // GoToLevelDirect set the flag.
    PlantU8(kCarryOver, 0);
  }
  void SetSectors(uint32_t of_reference, uint32_t of_focus) {
    // The same callee is asked about both nodes, so the answer must depend on the argument. r3
    // carries both the argument and the result, so the call is recorded before r3 is overwritten.
    // A node other than these two, null included, gets 0, meaning no sector.
    RegisterRawDouble(kNodeSector, [this, of_reference, of_focus](vdk::PPCContext& c, uint8_t*) {
      Record(kNodeSector, c);
      c.r3.u64 = c.r3.u32 == kReference ? of_reference : c.r3.u32 == kFocus ? of_focus : 0;
    });
  }
};

TEST_F(EngineWorldSeqDirectTest, ChangesTheLevelWithTheCarryOverFlagSetAndNoSoundStop) {
  PlantU8(kPhase2Flag, 1);
  PlantTarget("other_10");
  kGoToLevelDirect(kTarget);
  EXPECT_EQ(ReadString(kNextName, 30), "other_10");
  EXPECT_EQ(ReadU8(kModeByte), 6u);
  EXPECT_EQ(ReadU8(kCarryOver), 1u);
  EXPECT_TRUE(CallsOf(kStopSounds).empty());
  // Asserted rather than expected, because the next two lines index the list. The reference node
  // is asked about before the focus node.
  ASSERT_EQ(CallsOf(kNodeSector).size(), 2u);
  EXPECT_EQ(CallsOf(kNodeSector)[0].R(3), kReference);
  EXPECT_EQ(CallsOf(kNodeSector)[1].R(3), kFocus);
}

TEST_F(EngineWorldSeqDirectTest, ASectorWithoutItsPhaseByteStopsTheChangeOnlyInPhase2) {
  for (const uint32_t sector : {kSectorA, kSectorB}) {
    PlantU8(sector + 0x7E, 0);
    PlantU8(kPhase2Flag, 1);
    PlantTarget("other_10");
    kGoToLevelDirect(kTarget);
    EXPECT_EQ(ReadString(kNextName, 30), "NEXT");
    EXPECT_EQ(ReadU8(kModeByte), 9u);
    // The flag is set although the change was refused, so callers can't take it as a sign that the
    // level will change.
    EXPECT_EQ(ReadU8(kCarryOver), 1u);

    PlantU8(kPhase2Flag, 0);
    kGoToLevelDirect(kTarget);
    EXPECT_EQ(ReadString(kNextName, 30), "other_10");
    // Restores the state for the next pass: otherwise kSectorB would be tested with kSectorA's
    // byte still clear, and the accepted change would have left "other_10" and mode 6 behind.
    PlantU8(sector + 0x7E, 1);
    PlantString(kNextName, "NEXT");
    PlantU8(kModeByte, 9);
  }
}

TEST_F(EngineWorldSeqDirectTest, ANodeWithoutASectorReturnsWithTheFlagKept) {
  // With phase 2 off the phase bytes don't matter, so a refusal here can come only from the
  // missing sector.
  PlantU8(kPhase2Flag, 0);
  PlantTarget("other_10");
  for (const auto& [reference, focus] : {std::pair{0u, kSectorB}, std::pair{kSectorA, 0u}}) {
    // The double captures its sectors by value, so each pair needs a new registration.
    SetSectors(reference, focus);
    PlantU8(kCarryOver, 0);
    kGoToLevelDirect(kTarget);
    EXPECT_EQ(ReadString(kNextName, 30), "NEXT");
    EXPECT_EQ(ReadU8(kModeByte), 9u);
    EXPECT_EQ(ReadU8(kCarryOver), 1u);
  }
  // Now the reference node itself is null while both sectors are valid again, and the level must
  // still stay unchanged.
  PlantU32(kReferenceNode, 0);
  SetSectors(kSectorA, kSectorB);
  kGoToLevelDirect(kTarget);
  EXPECT_EQ(ReadString(kNextName, 30), "NEXT");
}

}  // namespace
}  // namespace tavo::engine::game::test
