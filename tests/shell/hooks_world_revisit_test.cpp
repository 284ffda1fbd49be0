// The world revisit hooks of GoToNextLevel: the redirect of revisit exits and the world-end test.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <support/guest_test.h>

#include <vdk/trace.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/platform/env.h>

#include "hooks/world_revisit.h"
#include "hooks_test_support.h"

namespace {

namespace hooks = tavo::hooks;
using hooks::RevisitAction;
using tavo::test::ScopedEnvironment;

// Guest addresses of 32-bit words. On a return to the campaign the hook clears the revisit flag
// and the revisited world, and copies the saved campaign world over the current one.
constexpr uint32_t kRevisitFlag = 0x82876108;
constexpr uint32_t kRevisitPassFlag = 0x82875F28;
constexpr uint32_t kRevisitedWorld = 0x8287611C;
constexpr uint32_t kEndOfGameFlag = 0x82876130;
constexpr uint32_t kSavedCampaignWorld = 0x82876120;
constexpr uint32_t kCurrentCampaignWorld = 0x82836F68;
// Entries of 8 bytes indexed by world number; the second word is the one copied into all three
// kProgressWords. For campaign world 4 that is the word at 0x82BF7A24.
constexpr uint32_t kWorldProgressTable = 0x82BF7A00;
constexpr uint32_t kProgressWords[] = {0x8287610C, 0x82876110, 0x82876128};
constexpr uint32_t kRevisitBackupLevel = 0x82BF7440;
constexpr uint32_t kWorldStartTable = 0x82837004;
constexpr uint32_t kRefreshFrontEndProgress = 0x82104BE0;

const char* const kStartLevels[] = {"",         "intro_10", "wood_11", "swamp_60", "moor_00",
                                    "knaar_10", "flash_20", "sea_10",  "fact_40",  "tower_10"};
// Where the test keeps the start level names the world start table points to.
constexpr uint32_t StartLevelName(uint32_t world) {
  // A slot of 32 bytes holds any of the names with its terminator. World 3 gives 0x82001060, and
  // world 9 at 0x82001120 ends well before kTargetName.
  return 0x82001000 + 0x20 * world;
}
// The target name GoToNextLevel was called with.
constexpr uint32_t kTargetName = 0x82002000;

// Builds the guest state that both hooks work on: the start level table, a stack frame below the
// old r1 and a fake refresh routine. Plant then fills in one revisit; it must run after SetUp has
// moved r1, since the frame strings lie at offsets from it.
class WorldRevisitTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hooks::testing::ResetRevisitSwitches();
    for (uint32_t world = 1; world <= 9; ++world) {
      PlantString(StartLevelName(world), kStartLevels[world]);
      PlantU32(kWorldStartTable + 4 * world, StartLevelName(world));
    }
    // GoToNextLevel's frame, entered as the recompiled function enters it.
    ctx().r1.u64 -= 0x400;
    // Static, so the characters outlive SetUp and the pointer given to M2Enter stays valid during
    // the test body.
    static constexpr auto kGoToNextLevelName = vdk::trace::SubTraceName(0x82102CA8);
    vdk::trace::M2Enter(kGoToNextLevelName.c_str(), &ctx());
    // Replaces the refresh routine with one that counts its calls and notes the revisit flag it
    // sees, which lets a test check that the flag was cleared before the call.
    RegisterRawDouble(kRefreshFrontEndProgress, [this](vdk::PPCContext& c, uint8_t*) {
      ++refresh_calls_;
      revisit_flag_at_refresh_ = ReadU32(kRevisitFlag);
      EXPECT_EQ(c.lr, vdk::guest::kHostReturnAddress);
      // The routine uses registers of its own; the hook puts GoToNextLevel's back.
      c.r1.u64 -= 0x100;
      // Overwrites registers of several kinds: an argument register, a preserved one, a
      // floating-point register, a condition field and the counter. A hook that restored only some
      // of them would fail the byte comparison after the redirect.
      c.r3.u64 = 0xDEAD;
      c.r31.u64 = 0xBEEF;
      c.f1.f64 = 2.5;
      c.cr6.eq = 1;
      c.ctr.u64 = 0x1234;
    });
  }
  void TearDown() override {
    hooks::testing::ResetRevisitSwitches();
    GuestTest::TearDown();
  }

  uint32_t r1() const { return ctx().r1.u32; }

  // The defaults describe an exit that leads back to the campaign: swamp_60 is the start level of
  // world 3, which follows revisited world 2, and the backup is a usable level name. Cases
  // override single fields.
  struct Revisit {
    uint32_t world = 2;
    std::string target = "swamp_60";  // lower case, as GoToNextLevel copies it
    std::string backup = "knaar_10";
    uint32_t end_of_game = 0;
    uint32_t campaign_world = 4;
  };
  void Plant(const Revisit& revisit) {
    PlantU32(kRevisitFlag, 1);
    PlantU32(kRevisitPassFlag, 0);
    PlantU32(kRevisitedWorld, revisit.world);
    PlantU32(kEndOfGameFlag, revisit.end_of_game);
    PlantU32(kSavedCampaignWorld, revisit.campaign_world);
    PlantU32(kCurrentCampaignWorld, 7);
    for (uint32_t i = 0; i < 10; ++i) {
      PlantU32(kWorldProgressTable + 8 * i, 0xFFFFFFFF);
      // The low part repeats the index, so a copied value shows its source: 0x104 comes from world
      // 4. The first word of the entry is all ones, which reveals a read at the wrong offset.
      PlantU32(kWorldProgressTable + 8 * i + 4, 0x100 + i);
    }
    for (const uint32_t word : kProgressWords)
      PlantU32(word, 0x55);
    PlantString(kRevisitBackupLevel, revisit.backup);
    // Offset 0x50 holds the target name, and 0x80 the 30-byte buffer that receives the backup name
    // on a return to the campaign. Filling that buffer with 29 letters and a terminator makes a
    // write to it visible.
    PlantString(r1() + 0x50, revisit.target);
    PlantString(r1() + 0x80, std::string(29, 'x'));
  }

  // The guest state the redirect may change.
  std::vector<uint8_t> FrontEndState() const {
    std::vector<uint8_t> state;
    for (const uint32_t address :
         {kRevisitFlag, kRevisitPassFlag, kRevisitedWorld, kEndOfGameFlag, kSavedCampaignWorld,
          kCurrentCampaignWorld, kProgressWords[0], kProgressWords[1], kProgressWords[2]}) {
      for (const uint8_t byte : ReadBytes(address, 4))
        state.push_back(byte);
    }
    for (const uint8_t byte : ReadBytes(r1() + 0x80, 30))
      state.push_back(byte);
    return state;
  }

  int refresh_calls_ = 0;
  // Not 0, so that a refresh that never ran cannot pass for one that saw a cleared flag.
  uint32_t revisit_flag_at_refresh_ = 0xFFFFFFFF;
  ScopedEnvironment environment_{{"TAVO_REVISIT", std::nullopt},
                                 {"TAVO_TEST_WORLD_END", std::nullopt},
                                 {"TAVO_NONINTRUSIVE", std::nullopt}};
};

TEST_F(WorldRevisitTest, AnExitIntoTheFollowingWorldReturnsToTheCampaign) {
  const tavo::test::CoreMessages log;
  Plant(Revisit{});
  const tavo::test::ContextSnapshot before(ctx());

  EXPECT_TRUE(hooks::M18RevisitRedirect(ctx()));

  EXPECT_EQ(ReadString(r1() + 0x80), "knaar_10");
  EXPECT_EQ(ReadU32(kRevisitFlag), 0u);
  EXPECT_EQ(ReadU32(kRevisitedWorld), 0u);
  EXPECT_EQ(ReadU32(kCurrentCampaignWorld), 4u);
  for (const uint32_t word : kProgressWords)
    EXPECT_EQ(ReadU32(word), 0x104u) << std::hex << word;
  EXPECT_EQ(refresh_calls_, 1);
  EXPECT_EQ(revisit_flag_at_refresh_, 0u) << "the flag is cleared before the refresh";
  EXPECT_TRUE(before.Matches(ctx())) << "GoToNextLevel's registers are unchanged";
  EXPECT_EQ(log.Messages("M18"),
            std::vector<std::string>{"M18 revisit redirect name=swamp_60 revisited_world=2 "
                                     "end_of_game=0 backup=knaar_10 mode=fixed "
                                     "action=return_to_campaign"});
}

TEST_F(WorldRevisitTest, AnExitIntoTheRevisitedWorldsStartLevelPasses) {
  const tavo::test::CoreMessages log;
  for (const uint32_t world : {2u, 9u}) {
    Plant(Revisit{.world = world, .target = kStartLevels[world]});
    const std::vector<uint8_t> state = FrontEndState();
    // True with nothing changed is the pass action: the return value means that the hook has
    // decided the exit, not that it redirected it. World 9 shows that the last world passes too,
    // though no world follows it.
    EXPECT_TRUE(hooks::M18RevisitRedirect(ctx())) << world;
    EXPECT_EQ(FrontEndState(), state) << world;
  }
  EXPECT_EQ(refresh_calls_, 0);
  EXPECT_EQ(log.Messages("M18").at(0),
            "M18 revisit redirect name=wood_11 revisited_world=2 end_of_game=0 backup=knaar_10 "
            "mode=fixed action=pass");
}

struct GameRuleCase {
  const char* name;
  std::string target;
  std::string backup;
  uint32_t end_of_game;
  uint32_t campaign_world;
  const char* logged;  // the log line after "M18 revisit redirect "
};
void PrintTo(const GameRuleCase& c, std::ostream* os) {
  *os << c.name;
}

class RevisitGameRuleTest : public WorldRevisitTest,
                            public ::testing::WithParamInterface<GameRuleCase> {};

TEST_P(RevisitGameRuleTest, TheGamesOwnRuleApplies) {
  const tavo::test::CoreMessages log;
  const GameRuleCase& c = GetParam();
  // The world stays at the default 2 and each case breaks one condition of the return to the
  // campaign, so a wrong result can be traced to that condition.
  Plant(Revisit{.target = c.target,
                .backup = c.backup,
                .end_of_game = c.end_of_game,
                .campaign_world = c.campaign_world});
  const std::vector<uint8_t> state = FrontEndState();
  EXPECT_FALSE(hooks::M18RevisitRedirect(ctx()));
  EXPECT_EQ(FrontEndState(), state);
  EXPECT_EQ(refresh_calls_, 0);
  EXPECT_EQ(log.Messages("M18"),
            std::vector<std::string>{std::string("M18 revisit redirect ") + c.logged});
}

const std::string k30 = "swamp_60_" + std::string(21, 'a');  // 30 characters: does not fit

// A campaign world of 10 lies past the last world, 9, so it cannot be restored. moor_00 starts
// world 4, not world 3, so it is no exit into the following world. A backup that does not fit is
// logged as a question mark, while a target that does not fit is logged cut short.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevisitGameRuleTest,
    ::testing::Values(
        GameRuleCase{"FrontEndBackup", "swamp_60", "MenuMap", 0, 4,
                     "name=swamp_60 revisited_world=2 end_of_game=0 backup=MenuMap mode=fixed "
                     "action=original"},
        GameRuleCase{"BackupWithSpace", "swamp_60", "knaar 10", 0, 4,
                     "name=swamp_60 revisited_world=2 end_of_game=0 backup=knaar 10 mode=fixed "
                     "action=original"},
        GameRuleCase{"BackupNotFitting", "swamp_60", k30, 0, 4,
                     "name=swamp_60 revisited_world=2 end_of_game=0 backup=? mode=fixed "
                     "action=original"},
        GameRuleCase{"TargetNotFitting", k30, "knaar_10", 0, 4,
                     "name=swamp_60_aaaaaaaaaaaaaaaaaaaa revisited_world=2 end_of_game=0 "
                     "backup=knaar_10 mode=fixed action=original"},
        GameRuleCase{"EndOfGame", "swamp_60", "knaar_10", 1, 4,
                     "name=swamp_60 revisited_world=2 end_of_game=1 backup=knaar_10 mode=fixed "
                     "action=original"},
        GameRuleCase{"CampaignWorldOutOfRange", "swamp_60", "knaar_10", 0, 10,
                     "name=swamp_60 revisited_world=2 end_of_game=0 backup=knaar_10 mode=fixed "
                     "action=original"},
        GameRuleCase{"OtherWorldEnd", "moor_00", "knaar_10", 0, 4,
                     "name=moor_00 revisited_world=2 end_of_game=0 backup=knaar_10 mode=fixed "
                     "action=original"}),
    [](const ::testing::TestParamInfo<GameRuleCase>& param_info) { return param_info.param.name; });

TEST_F(WorldRevisitTest, WithoutAGuestContextThereIsNoReturnToTheCampaign) {
  Plant(Revisit{});
  const std::vector<uint8_t> state = FrontEndState();
  // Starts as true so that the check after the join fails if the thread stops early: the ASSERT_NE
  // in the lambda leaves just the lambda, not the test.
  bool dealt_with = true;
  std::thread([&] {
    // A host thread that runs no guest function: no context recorded by the trace hook.
    std::unique_ptr<vdk::runtime::GuestThread> thread = vdk::runtime::GuestThread::Create(memory());
    ASSERT_NE(thread, nullptr);
    thread->Bind();
    // Passes the stack pointer alone, so the hook has to find the context by itself. With none
    // recorded on this thread, it must decline before it writes any of the compared guest state.
    dealt_with = hooks::M18RevisitRedirect(r1());
    vdk::runtime::GuestThread::Unbind();
  }).join();
  EXPECT_FALSE(dealt_with);
  EXPECT_EQ(FrontEndState(), state);
  EXPECT_EQ(refresh_calls_, 0);
}

TEST_F(WorldRevisitTest, TheOriginalModeLeavesEveryExitToTheGame) {
  const ScopedEnvironment original{{"TAVO_REVISIT", "original"}};
  const tavo::test::CoreMessages log;
  // In the fixed mode the first target would pass and the second would return to the campaign;
  // here both give false and leave the state as it was.
  for (const char* target : {"wood_11", "swamp_60"}) {
    Plant(Revisit{.target = target});
    const std::vector<uint8_t> state = FrontEndState();
    EXPECT_FALSE(hooks::M18RevisitRedirect(ctx())) << target;
    EXPECT_EQ(FrontEndState(), state);
  }
  EXPECT_EQ(log.Messages("M18").at(0),
            "M18 revisit redirect name=wood_11 revisited_world=2 end_of_game=0 backup=knaar_10 "
            "mode=original action=original");
}

// TAVO_REVISIT is read once per process: each value gets a fresh process.
class RevisitSwitchTest : public WorldRevisitTest,
                          public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(RevisitSwitchTest, OnlyTheExactValueOriginalTurnsTheRedirectOff) {
  const ScopedEnvironment variable{{"TAVO_REVISIT", GetParam().first}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        // With this target the fixed mode passes, which returns true and changes none of the
        // planted state, so the second call meets the same input without planting again.
        Plant(Revisit{.target = "wood_11"});
        const bool first = hooks::M18RevisitRedirect(ctx());
        // Switches to the opposite setting, so a variable read again at the second call would turn
        // the second result around.
        vdk::platform::env::set("TAVO_REVISIT", first ? "original" : "fixed");
        const bool second = hooks::M18RevisitRedirect(ctx());
        return fmt::format("redirect={},{}", first, second);
      },
      fmt::format("redirect={0},{0}", GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Values, RevisitSwitchTest,
                         ::testing::Values(std::pair<const char*, bool>{"original", false},
                                           std::pair<const char*, bool>{"Original", true},
                                           std::pair<const char*, bool>{"original ", true},
                                           std::pair<const char*, bool>{"", true},
                                           std::pair<const char*, bool>{"fixed", true}));

struct DecisionCase {
  const char* name;
  uint32_t world;
  uint32_t end_of_game;
  const char* backup;
  RevisitAction action;
};

// Calls the decision directly, without guest memory or a context. It takes no campaign world, so
// the range check on that value belongs to the hook and is covered by RevisitGameRuleTest.
TEST(DecideRevisitActionTest, DecidesByTheWorldTableAndTheBackup) {
  // 29 characters and a terminator fill the 30-byte name buffer; one more character makes the
  // backup unusable.
  const std::string longest(29, 'b');
  const std::string too_long(30, 'b');
  // The pass is decided before the other conditions: wood_11 in world 2 passes even at the end of
  // the game and without a backup. The backup ~! uses the two ends of the accepted range, 0x7E and
  // 0x21, while the space 0x20 and 0x7F lie just outside. intro_10 from world 9 shows that the
  // worlds do not wrap around.
  const DecisionCase cases[] = {
      {"wood_11", 2, 0, "knaar_10", RevisitAction::kPass},
      {"wood_11", 2, 1, nullptr, RevisitAction::kPass},
      {"intro_10", 1, 0, "moor_00", RevisitAction::kPass},
      {"tower_10", 9, 0, "moor_00", RevisitAction::kPass},
      {"swamp_60", 2, 0, "knaar_10", RevisitAction::kReturnToCampaign},
      {"wood_11", 1, 0, "knaar_10", RevisitAction::kReturnToCampaign},
      {"tower_10", 8, 0, "sea_10", RevisitAction::kReturnToCampaign},
      {"swamp_60", 2, 0, longest.c_str(), RevisitAction::kReturnToCampaign},
      {"swamp_60", 2, 0, "~!", RevisitAction::kReturnToCampaign},
      {"swamp_60", 2, 0, "menumapx", RevisitAction::kReturnToCampaign},
      // Front-end levels, ignoring case.
      {"swamp_60", 2, 0, "menumap", RevisitAction::kGameRule},
      {"swamp_60", 2, 0, "EndGame", RevisitAction::kGameRule},
      // Unusable backups.
      {"swamp_60", 2, 0, nullptr, RevisitAction::kGameRule},
      {"swamp_60", 2, 0, "", RevisitAction::kGameRule},
      {"swamp_60", 2, 0, too_long.c_str(), RevisitAction::kGameRule},
      {"swamp_60", 2, 0, "knaar 10", RevisitAction::kGameRule},
      {"swamp_60", 2, 0, "knaar\x7F", RevisitAction::kGameRule},
      {"swamp_60", 2, 0, "knaar\xC3\xA9", RevisitAction::kGameRule},
      // The end of the game, names compared exactly, worlds out of range, other targets.
      {"swamp_60", 2, 1, "knaar_10", RevisitAction::kGameRule},
      {"Wood_11", 2, 0, "knaar_10", RevisitAction::kGameRule},
      {"Swamp_60", 2, 0, "knaar_10", RevisitAction::kGameRule},
      {"intro_10", 0, 0, "knaar_10", RevisitAction::kGameRule},
      {"tower_10", 10, 0, "knaar_10", RevisitAction::kGameRule},
      {"intro_10", 9, 0, "knaar_10", RevisitAction::kGameRule},
      {"moor_00", 2, 0, "knaar_10", RevisitAction::kGameRule},
  };
  for (const DecisionCase& c : cases) {
    EXPECT_EQ(hooks::DecideRevisitAction(c.name, c.world, c.end_of_game, c.backup), c.action)
        << c.name << " world " << c.world << " end " << c.end_of_game << " backup "
        << (c.backup != nullptr ? c.backup : "(none)");
  }
  EXPECT_EQ(hooks::DecideRevisitAction(nullptr, 2, 0, "knaar_10"), RevisitAction::kGameRule);
}

// The world-end test.
class WorldEndTest : public WorldRevisitTest {
 protected:
  // The world-end hook takes the target through r3, so the name goes to kTargetName and r3 points
  // to it. The frame copy that Plant writes still says swamp_60, so a hook that read the frame
  // instead would be noticed.
  void PlantExit(uint32_t world, const std::string& target) {
    Plant(Revisit{.world = world});
    PlantString(kTargetName, target);
    ctx().r3.u64 = kTargetName;
  }
};

TEST_F(WorldEndTest, AnExitIntoTheRevisitedWorldBecomesAnExitIntoTheNextOne) {
  const ScopedEnvironment test{{"TAVO_TEST_WORLD_END", "1"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  for (uint32_t world = 1; world <= 8; ++world) {
    PlantExit(world, kStartLevels[world]);
    tavo::test::ContextSnapshot expected(ctx());
    // r3 must come out as the very pointer stored in the start table: world 2 gives 0x82001060.
    // The rest of the context is compared with its state before the call.
    expected.saved.r3.u64 = StartLevelName(world + 1);
    hooks::M18TestWorldEnd(ctx());
    EXPECT_TRUE(expected.Matches(ctx())) << "world " << world;
  }
  EXPECT_EQ(log.Messages("M18").at(1),
            fmt::format("M18 test world_end revisited_world=2 asked=wood_11 substituted={:08X}",
                        StartLevelName(3)));
}

TEST_F(WorldEndTest, TheTargetIsComparedInLowerCase) {
  const ScopedEnvironment test{{"TAVO_TEST_WORLD_END", "1"}, {"TAVO_NONINTRUSIVE", ""}};
  const tavo::test::CoreMessages log;
  PlantExit(2, "WOOD_11");
  hooks::M18TestWorldEnd(ctx());
  EXPECT_EQ(ctx().r3.u64, StartLevelName(3));
  EXPECT_EQ(log.Messages("M18"),
            std::vector<std::string>{
                fmt::format("M18 test world_end revisited_world=2 asked=wood_11 substituted={:08X}",
                            StartLevelName(3))});
}

TEST_F(WorldEndTest, OtherExitsAndStatesAreLeftAlone) {
  const ScopedEnvironment test{{"TAVO_TEST_WORLD_END", "1"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  const auto expect_unchanged = [&](const char* what) {
    const tavo::test::ContextSnapshot before(ctx());
    hooks::M18TestWorldEnd(ctx());
    EXPECT_TRUE(before.Matches(ctx())) << what;
  };
  PlantExit(9, "tower_10");
  expect_unchanged("the last world has no following one");
  PlantExit(2, "swamp_60");
  expect_unchanged("another level");
  // 7 and 23 characters make 30, one more than the name buffer takes with its terminator.
  PlantExit(2, "wood_11" + std::string(23, '_'));
  expect_unchanged("a target that does not fit");
  PlantExit(2, "wood_11");
  // Must follow PlantExit, which sets the flag back to 1. The same holds for the pass flag below,
  // which PlantExit sets to 0.
  PlantU32(kRevisitFlag, 2);
  expect_unchanged("revisit flag other than 1");
  PlantExit(2, "wood_11");
  PlantU32(kRevisitPassFlag, 1);
  expect_unchanged("pass flag set");
  PlantExit(0, "wood_11");
  expect_unchanged("no revisited world");
  EXPECT_TRUE(log.Messages("M18").empty());
}

// TAVO_TEST_WORLD_END is read once per process, and acts only with TAVO_NONINTRUSIVE set.
struct WorldEndSwitchCase {
  const char* name;
  std::optional<std::string> value;
  std::optional<std::string> non_intrusive;
  bool substitutes;
};
void PrintTo(const WorldEndSwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class WorldEndSwitchTest : public WorldEndTest,
                           public ::testing::WithParamInterface<WorldEndSwitchCase> {};

TEST_P(WorldEndSwitchTest, OnlyTheExactValueOneEnablesTheTest) {
  const WorldEndSwitchCase& c = GetParam();
  const ScopedEnvironment variables{{"TAVO_TEST_WORLD_END", c.value},
                                    {"TAVO_NONINTRUSIVE", c.non_intrusive}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        PlantExit(2, "wood_11");
        hooks::M18TestWorldEnd(ctx());
        // PlantExit pointed r3 at kTargetName, so another value means that the hook substituted
        // the target.
        const bool first = ctx().r3.u64 != kTargetName;
        // Sets the variables to the opposite of the first result: enabled when nothing was
        // substituted, and with the test variable removed when something was. The second call must
        // still agree with the first.
        vdk::platform::env::set("TAVO_TEST_WORLD_END", "1");
        vdk::platform::env::set("TAVO_NONINTRUSIVE", "1");
        if (first) vdk::platform::env::unset("TAVO_TEST_WORLD_END");
        PlantExit(2, "wood_11");
        hooks::M18TestWorldEnd(ctx());
        const bool second = ctx().r3.u64 != kTargetName;
        return fmt::format("substituted={},{}", first, second);
      },
      fmt::format("substituted={0},{0}", c.substitutes));
}

// Ten catches a comparison of the first character alone, and OneAndSpace one that parses the value
// as a number. OneWithoutNonIntrusive shows that the right value alone does not enable the
// substitution.
INSTANTIATE_TEST_SUITE_P(Values, WorldEndSwitchTest,
                         ::testing::Values(WorldEndSwitchCase{"One", "1", "1", true},
                                           WorldEndSwitchCase{"OneWithoutNonIntrusive", "1",
                                                              std::nullopt, false},
                                           WorldEndSwitchCase{"Ten", "10", "1", false},
                                           WorldEndSwitchCase{"OneAndSpace", "1 ", "1", false},
                                           WorldEndSwitchCase{"Empty", "", "1", false},
                                           WorldEndSwitchCase{"Unset", std::nullopt, "1", false}),
                         [](const ::testing::TestParamInfo<WorldEndSwitchCase>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
