// The progress table and the world revisits through their entries and islands: the edge cases of
// the setters and getters, the revisit sequence as a table, the listed levels and the small
// front-end services.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kTable = 0x82BF7A00;  // ten entries: count +0, score +4
constexpr uint32_t kTargets = 0x82837460;
constexpr uint32_t kTargetBits = 0x82875F54;   // progress flag word 2
constexpr uint32_t kVisitedMask = 0x82875F70;  // progress flag word 9
constexpr uint32_t kCurrentWorld = 0x82836F60;
constexpr uint32_t kUnlockedRingPages = 0x82836F64;
constexpr uint32_t kLastWorld = 0x82836F68;
constexpr uint32_t kRevisitActive = 0x82876108;
constexpr uint32_t kRevisitScore = 0x8287610C;
constexpr uint32_t kRevisitScoreSaved = 0x82876110;
constexpr uint32_t kRevisitTotalSaved = 0x82876118;
constexpr uint32_t kRevisitWorld = 0x8287611C;
constexpr uint32_t kTotalStartScore = 0x82876124;
constexpr uint32_t kWorldStartScore = 0x82876128;
constexpr uint32_t kScriptProgressFlag = 0x82876130;
constexpr uint32_t kPromptSlot1 = 0x8287612C;
constexpr uint32_t kRevisitTotal = 0x82B66800;  // the page block's progress words
constexpr uint32_t kLevelNames = 0x82B66804;    // eleven text addresses
constexpr uint32_t kCurrentPageSlot = 0x82B66000;
constexpr uint32_t kPageStack = 0x82B66014;
constexpr uint32_t kSpacedListSlotWord = 0x82B66074;
constexpr uint32_t kPages = 0x82B8A000;  // 592 bytes a page
constexpr uint32_t kTexts = 0x82A00000;  // scratch guest memory for the tests' texts

class ProgressTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(int32_t)>(0x820F3890, [this](int32_t id) { awards_.push_back(id); });
  }
  void PlantScore(uint32_t i, uint32_t score) { PlantU32(kTable + 8 * i + 4, score); }
  uint32_t Score(uint32_t i) { return ReadU32(kTable + 8 * i + 4); }
  uint32_t Count(uint32_t i) { return ReadU32(kTable + 8 * i); }
  // Plants the eleven listed level names "L0" .. "L10".
  void PlantLevelNames() {
    for (uint32_t i = 0; i < 11; ++i) {
      PlantString(kTexts + 32 * i, "L" + std::to_string(i));
      PlantU32(kLevelNames + 4 * i, kTexts + 32 * i);
    }
  }
  uint32_t Text(const std::string& text) {
    PlantString(kTexts + 0x1000, text);
    return kTexts + 0x1000;
  }
  std::vector<int32_t> awards_;
};

TEST_F(ProgressTest, EntryZeroIsTheSumOfTheWorlds) {
  menus::kRecordProgressScore(3, 40);
  menus::kRecordProgressScore(5, 2);
  EXPECT_EQ(Score(0), 42u);
  EXPECT_EQ(ReadU32(kRevisitTotalSaved), 42u);
  // Entry 0 cannot be set apart from the sum; an index past 9 only refreshes the total.
  menus::kRecordProgressScore(0, 1000);
  EXPECT_EQ(Score(0), 42u);
  PlantScore(7, 8);
  menus::kRecordProgressScore(10, 99);
  EXPECT_EQ(Score(0), 50u);
  EXPECT_EQ(menus::GetProgressScore(10), 0u);
  EXPECT_EQ(menus::GetProgressScore(7), 8u);
}

TEST_F(ProgressTest, ARevisitKeepsTheBetterScoreAndRecordsTheNewOneApart) {
  PlantScore(2, 60);
  menus::kRecordProgressScore(2, 50);
  EXPECT_EQ(Score(2), 50u);  // outside a revisit the new score replaces a better one

  PlantScore(2, 60);
  PlantU32(kRevisitActive, 1);
  menus::kRecordProgressScore(2, 50);
  EXPECT_EQ(Score(2), 60u);
  EXPECT_EQ(ReadU32(kRevisitScoreSaved), 50u);
  EXPECT_EQ(menus::GetScoreForScript(2), 50u);
  EXPECT_EQ(menus::GetScoreForScript(0), 60u);  // the revisit's total: the refreshed sum
  menus::kRecordProgressScore(2, 70);
  EXPECT_EQ(Score(2), 70u);
}

TEST_F(ProgressTest, CountsReachingTheirTargetsSetBitsAndTheLastAwards) {
  for (uint32_t i = 0; i < 10; ++i)
    PlantU32(kTargets + 4 * i, 10 + i);
  menus::kSetProgressCount(10, 20);  // past the table: nothing
  EXPECT_EQ(ReadU32(kTable + 80), 0u);
  EXPECT_EQ(ReadU32(kTargetBits), 0u);

  menus::kSetProgressCount(4, 13);  // below the target
  EXPECT_EQ(Count(4), 13u);
  EXPECT_EQ(ReadU32(kTargetBits), 0u);
  menus::kSetProgressCount(4, 14);
  EXPECT_EQ(ReadU32(kTargetBits), 1u << 4);

  for (uint32_t i = 0; i < 10; ++i)
    menus::kSetProgressCount(i, 10 + i);
  EXPECT_EQ(ReadU32(kTargetBits), 0x3FFu);
  EXPECT_EQ(awards_, (std::vector<int32_t>{3}));
  menus::kSetProgressCount(9, 19);  // the word stays at 1023: the award runs again
  EXPECT_EQ(awards_, (std::vector<int32_t>{3, 3}));
}

TEST_F(ProgressTest, TheCurrentWorldRaisesTheUnlockedPagesAndTakesItsStartScore) {
  PlantScore(4, 77);
  PlantScore(2, 22);
  PlantU32(kUnlockedRingPages, 3);
  PlantU32(kLastWorld, 1);
  menus::kSetCurrentWorld(4);
  EXPECT_EQ(ReadU32(kCurrentWorld), 4u);
  EXPECT_EQ(ReadU32(kUnlockedRingPages), 4u);
  EXPECT_EQ(ReadU32(kLastWorld), 4u);
  EXPECT_EQ(ReadU32(kWorldStartScore), 77u);

  menus::kSetCurrentWorld(2);  // a lower world leaves the unlocked pages
  EXPECT_EQ(ReadU32(kUnlockedRingPages), 4u);
  EXPECT_EQ(ReadU32(kWorldStartScore), 22u);
  PlantU32(kWorldStartScore, 5);
  menus::kSetCurrentWorld(2);  // the same world again: its start score stays
  EXPECT_EQ(ReadU32(kWorldStartScore), 5u);

  // No world (-1) and a world past the table read no entry: their start score is 0.
  menus::kSetCurrentWorld(0xFFFFFFFF);
  EXPECT_EQ(ReadU32(kCurrentWorld), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kUnlockedRingPages), 4u);
  EXPECT_EQ(ReadU32(kWorldStartScore), 0u);
  menus::kSetCurrentWorld(5000);
  EXPECT_EQ(ReadU32(kWorldStartScore), 0u);
}

// A revisit of world 3, cancelled once and then finished with a better score. Expected values
// follow the steps of the commit and the restore by hand.
TEST_F(ProgressTest, TheRevisitSequence) {
  PlantScore(1, 10);
  PlantScore(3, 100);
  PlantU32(kCurrentWorld, 3);
  PlantU32(kLastWorld, 3);
  struct Step {
    const char* what;
    std::function<void()> run;
    uint32_t world_score, total, score_saved, total_saved, total_start, world_start;
  };
  const Step steps[] = {
      {"commit before the revisit", [] { menus::kCommitRevisitScores(); }, 100, 110, 0, 110, 110,
       100},
      {"a worse score", [] { menus::kRecordProgressScore(3, 80); }, 100, 110, 80, 110, 110, 100},
      {"a better score", [] { menus::kRecordProgressScore(3, 120); }, 120, 130, 120, 130, 110, 100},
      {"cancelled", [] { menus::kRestoreRevisitScores(); }, 100, 110, 0, 110, 110, 100},
      {"a better score again", [] { menus::kRecordProgressScore(3, 150); }, 150, 160, 150, 160, 110,
       100},
      {"kept", [] { menus::kCommitRevisitScores(); }, 150, 160, 150, 160, 160, 150},
      {"restored after the commit", [] { menus::kRestoreRevisitScores(); }, 150, 160, 150, 160, 160,
       150},
  };
  bool revisit_started = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    if (!revisit_started) {  // the world page's confirm starts the revisit after the commit
      PlantU32(kRevisitActive, 1);
      PlantU32(kRevisitScore, 0);
      PlantU32(kRevisitScoreSaved, 0);
      revisit_started = true;
    }
    EXPECT_EQ(Score(3), step.world_score);
    EXPECT_EQ(Score(0), step.total);
    EXPECT_EQ(ReadU32(kRevisitScoreSaved), step.score_saved);
    EXPECT_EQ(ReadU32(kRevisitTotalSaved), step.total_saved);
    EXPECT_EQ(ReadU32(kTotalStartScore), step.total_start);
    EXPECT_EQ(ReadU32(kWorldStartScore), step.world_start);
    EXPECT_EQ(ReadU32(kCurrentWorld), 3u);
  }
  EXPECT_EQ(ReadU32(kRevisitScore), 150u);
  EXPECT_EQ(ReadU32(kRevisitTotal), 160u);
  EXPECT_EQ(ReadU32(kLastWorld), 3u);
}

TEST_F(ProgressTest, ResetClearsTheTableAndLeavesTheRevisitFlag) {
  for (uint32_t i = 0; i < 20; ++i)
    PlantU32(kTable + 4 * i, 1000 + i);
  for (uint32_t a : {kRevisitScore, kRevisitScoreSaved, kRevisitTotal, kTotalStartScore,
                     kWorldStartScore, kScriptProgressFlag})
    PlantU32(a, 9);
  PlantU32(kRevisitActive, 1);
  PlantU32(kLastWorld, 7);
  PlantU32(kTable + 80, 0x5A5A5A5A);  // past the table
  menus::ResetProgress();
  for (uint32_t i = 0; i < 20; ++i)
    EXPECT_EQ(ReadU32(kTable + 4 * i), 0u) << i;
  for (uint32_t a : {kRevisitScore, kRevisitScoreSaved, kRevisitTotal, kTotalStartScore,
                     kWorldStartScore, kScriptProgressFlag})
    EXPECT_EQ(ReadU32(a), 0u);
  EXPECT_EQ(ReadU32(kLastWorld), 1u);
  EXPECT_EQ(ReadU32(kRevisitActive), 1u);
  EXPECT_EQ(ReadU32(kTable + 80), 0x5A5A5A5Au);
}

TEST_F(ProgressTest, ListedLevelsAreFoundAndVisitedByName) {
  PlantLevelNames();
  EXPECT_EQ(menus::IsLevelInList(Text("L10")), 1u);
  EXPECT_EQ(menus::IsLevelInList(Text("L1")), 1u);
  EXPECT_EQ(menus::IsLevelInList(Text("L11")), 0u);
  EXPECT_EQ(menus::IsLevelInList(Text("l1")), 0u);  // a plain string compare
  EXPECT_EQ(menus::IsLevelInList(0), 0u);

  menus::MarkLevelVisited(Text("NotListed"));
  EXPECT_EQ(ReadU32(kVisitedMask), 0u);
  for (uint32_t i = 0; i < 8; ++i)
    menus::MarkLevelVisited(Text("L" + std::to_string(i)));
  EXPECT_EQ(ReadU32(kVisitedMask), 0xFFu);
  EXPECT_TRUE(awards_.empty());
  menus::MarkLevelVisited(Text("L8"));
  EXPECT_EQ(ReadU32(kVisitedMask), 511u);
  EXPECT_EQ(awards_, (std::vector<int32_t>{8}));
  menus::MarkLevelVisited(Text("L9"));  // the mask is past 511: no award
  EXPECT_EQ(ReadU32(kVisitedMask), 1023u);
  EXPECT_EQ(awards_, (std::vector<int32_t>{8}));
  // A null name pointer in the table is skipped.
  PlantU32(kLevelNames, 0);
  EXPECT_EQ(menus::IsLevelInList(Text("L0")), 0u);
}

TEST_F(ProgressTest, TheSmallSettersAndGetters) {
  PlantU8(0x8288661D, 0x11);
  PlantU8(0x82886620, 0x22);
  menus::kSetScriptProgressFlag(0xCAFEF00D);
  menus::kSetUnlockedListItems(0x1234);
  menus::kSetUnlockedGridCells(0xFFFFFF01);
  EXPECT_EQ(ReadU32(kScriptProgressFlag), 0xCAFEF00Du);
  EXPECT_EQ(ReadU8(0x8288661E), 0x34u);
  EXPECT_EQ(ReadU8(0x8288661F), 0x01u);
  EXPECT_EQ(ReadU8(0x8288661D), 0x11u);  // the neighbours stay
  EXPECT_EQ(ReadU8(0x82886620), 0x22u);

  PlantU32(kRevisitWorld, 6);
  EXPECT_EQ(menus::GetRevisitWorld(), 0u);
  PlantU32(kRevisitActive, 1);
  EXPECT_EQ(menus::GetRevisitWorld(), 6u);
  menus::ShowPromptSlot1();
  EXPECT_EQ(ReadU32(kPromptSlot1), 1u);

  PlantU32(kCurrentPageSlot, 12);
  PlantU32(kPageStack, 12);
  EXPECT_EQ(menus::GetCurrentPageSlot(), 12u);
  EXPECT_EQ(menus::IsBottomPageCurrent(), 1u);
  PlantU32(kPageStack, 10);
  EXPECT_EQ(menus::IsBottomPageCurrent(), 0u);

  PlantU32(kSpacedListSlotWord, 18);
  PlantU32(kPages + 592 * 18 + 580, 5);
  PlantU32(kPages + 592 * 18 + 584, 6);
  menus::ClearSpacedListCounts();
  EXPECT_EQ(ReadU32(kPages + 592 * 18 + 580), 0u);
  EXPECT_EQ(ReadU32(kPages + 592 * 18 + 584), 0u);
}

TEST_F(ProgressTest, NameEntryKeys) {
  struct Case {
    uint16_t character;
    uint32_t accepted;
  };
  const Case cases[] = {{'0', 1}, {'9', 1}, {'A', 1}, {'Z', 1}, {'a', 1},   {'z', 1},
                        {8, 1},   {'/', 0}, {':', 0}, {'@', 0}, {'[', 0},   {'`', 0},
                        {'{', 0}, {' ', 0}, {10, 0},  {0, 0},   {0x141, 0}, {0xFF30, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(menus::IsNameEntryKey(c.character), c.accepted) << c.character;
}

}  // namespace

namespace {

// The save holds the scores from the current world's start; the live table keeps the newer ones.
TEST_F(ProgressTest, SavingNowSavesTheStartScoresAndKeepsTheLiveOnes) {
  std::vector<uint32_t> saved;
  constexpr uint32_t kSaveNoticeRequest = 0x82B63000;
  PlantU32(kSaveNoticeRequest, 1);
  RegisterDouble<uint8_t(uint32_t, uint8_t)>(0x8210C5F0, [&](uint32_t name, uint8_t list) {
    saved = {Score(0), Score(4), Score(2), list};
    EXPECT_EQ(ReadU32(kSaveNoticeRequest), 0u);  // no saving notice for this save
    EXPECT_EQ(ReadString(name, 8), "SAVE01");
    return uint8_t{1};
  });
  PlantString(0x82B67028, "SAVE01");  // the current save name
  PlantScore(2, 30);
  PlantScore(4, 90);
  PlantU32(kCurrentWorld, 4);
  PlantU32(kTotalStartScore, 50);
  PlantU32(kWorldStartScore, 20);
  menus::SaveProgressNow();
  EXPECT_EQ(saved, (std::vector<uint32_t>{50, 20, 30, 0}));
  EXPECT_EQ(Score(4), 90u);
  EXPECT_EQ(Score(0), 120u);
  EXPECT_EQ(ReadU32(0x82B6600C), 1u);  // MenuMode
}

}  // namespace
