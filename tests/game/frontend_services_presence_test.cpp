// Title contexts and presence: the requests for the active and the idle users, the level's
// contexts from the presence table, the localized message box and the gamer card.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/kernel/exports_config.h>

#include "game/frontend_services_signin_fixture.h"

namespace tavo::test {
namespace {

namespace svc = tavo::frontend::services;

// The requests of the code under test arrive in contexts_ as (user, context, value), in the order
// they were made. Whole lists are compared, so order, count and skipped users all matter.
class PresenceTest : public SignInTest {
 protected:
  static constexpr uint32_t kLevelName = 0x82B70100;
  void SetUp() override {
    SignInTest::SetUp();
    PlantString(kLevelName, "harbour");
  }
  void TearDown() override {
    vdk::kernel::UseConsoleSettings();
    SignInTest::TearDown();
  }
  // Plants a presence table with count0 context-0 entries (100 + level) and count1 context-1
  // entries (200 + level).
  void PlantPresenceTable(uint32_t count0, uint32_t count1) {
    // The table is 62 words for context 0, then 48 words for context 1 from +248 (62 * 4), then
    // the two counts at +440 (248 + 48 * 4) and +444. Both arrays are filled whole, whatever the
    // counts, so an entry read past its count would show up as a value.
    const uint32_t table = svc::kLevelPresenceTable.address();
    for (uint32_t i = 0; i < 62; ++i) PlantU32(table + 4 * i, 100 + i);
    for (uint32_t i = 0; i < 48; ++i) PlantU32(table + 248 + 4 * i, 200 + i);
    PlantU32(table + 440, count0);
    PlantU32(table + 444, count1);
    PlantU32(svc::kSignInSettings.address() + 8, 1);  // game data in place: kept as planted
  }
};

TEST_F(PresenceTest, TheActiveUsersContextAndTheOthersIdleValue) {
  svc::SetActiveUserIndex(1);
  svc::SetActiveUserContext(0, 7);
  EXPECT_EQ(contexts_, (std::vector<Context>{{0, 0, 21}, {1, 0, 7}, {2, 0, 21}, {3, 0, 21}}));
  contexts_.clear();
  svc::SetActiveUserContext(1, 5);
  // The idle value always goes to context 0, even when the active user's request is for context 1.
  // The other users thus never receive a context 1 request.
  EXPECT_EQ(contexts_, (std::vector<Context>{{0, 0, 21}, {1, 1, 5}, {2, 0, 21}, {3, 0, 21}}));
}

TEST_F(PresenceTest, WithTheGuardSetEveryUserGetsTheIdleValues) {
  svc::SetActiveUserIndex(1);
  svc::SetSigninGuard(1);
  svc::SetActiveUserContext(0, 7);
  svc::SetActiveUserPresence(4);
  // With the guard set no user counts as active, so the 7 and the 4 are dropped and user 1 gets
  // the same idle values as the rest. Each setter goes over all four users before the next one
  // starts.
  EXPECT_EQ(contexts_, (std::vector<Context>{{0, 0, 21}, {1, 0, 21}, {2, 0, 21}, {3, 0, 21},
                                             {0, 0x8001, 1}, {1, 0x8001, 1}, {2, 0x8001, 1},
                                             {3, 0x8001, 1}}));
  contexts_.clear();
  svc::ResetIdleUsersContext();
  // The reset spares nobody while the guard is set: four users with two requests each. Without the
  // guard it makes six.
  EXPECT_EQ(contexts_.size(), 8u);
}

TEST_F(PresenceTest, ResetIdleUsersSkipsTheActiveUser) {
  svc::SetActiveUserIndex(2);
  svc::ResetIdleUsersContext();
  // The reset goes user by user, context then presence, unlike the setters, which finish one kind
  // of request for all users first.
  EXPECT_EQ(contexts_, (std::vector<Context>{{0, 0, 21}, {0, 0x8001, 1}, {1, 0, 21},
                                             {1, 0x8001, 1}, {3, 0, 21}, {3, 0x8001, 1}}));
}

TEST_F(PresenceTest, ActivatingAUserForTheFrontEnd) {
  users_[3] = {1, 0x93, 0};
  // The guard is set beforehand to show that the activation clears it. Were it still set when the
  // contexts are sent, user 3 would get the idle 21 instead of 0.
  svc::SetSigninGuard(1);
  svc::ActivateUserForFrontEnd(3);
  EXPECT_EQ(svc::GetActiveUserIndex(), 3u);
  EXPECT_EQ(svc::GetSigninGuard(), 0u);
  // The snapshot's idle reset (six requests), then context 0 := 0 and presence := 1.
  ASSERT_EQ(contexts_.size(), 6u + 4u + 4u);
  // Only the last eight requests are compared, after the six of the idle reset. User 3 differs
  // from the others in context 0 alone, since the presence 1 it is given equals the idle value.
  const std::vector<Context> tail(contexts_.end() - 8, contexts_.end());
  EXPECT_EQ(tail, (std::vector<Context>{{0, 0, 21}, {1, 0, 21}, {2, 0, 21}, {3, 0, 0},
                                        {0, 0x8001, 1}, {1, 0x8001, 1}, {2, 0x8001, 1},
                                        {3, 0x8001, 1}}));
}

struct LevelCase {
  const char* name;
  uint32_t count0;
  uint32_t count1;
  uint32_t level;
  std::vector<SignInTest::Context> contexts;
};

class LevelPresenceTest : public PresenceTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelPresenceTest, TheLevelsContextsForTheActiveUser) {
  const LevelCase& c = GetParam();
  PlantPresenceTable(c.count0, c.count1);
  svc::kSetLevelPresence(kLevelName, c.level);
  std::vector<Context> active;
  for (const Context& context : contexts_) {
    // User 0 is the active one here. The requests for the idle users are left out, so a case that
    // expects an empty list means no request for user 0.
    if (std::get<0>(context) == 0) active.push_back(context);
  }
  EXPECT_EQ(active, c.contexts);
}

// With counts 10 and 5, level 3 is below both and gives 103, 203 and presence 0. Level 7 is below
// the first only and gives 107 and presence 1. Level 10 is below neither and sends nothing. Forged
// counts are held to 62 and 48, so level 50 still finds 150 but no context 1 entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelPresenceTest,
    ::testing::Values(
        LevelCase{"BothEntries", 10, 5, 3, {{0, 0, 103}, {0, 1, 203}, {0, 0x8001, 0}}},
        LevelCase{"OnlyContextZero", 10, 5, 7, {{0, 0, 107}, {0, 0x8001, 1}}},
        LevelCase{"PastTheTable", 10, 5, 10, {}},
        LevelCase{"MinusOne", 10, 5, 0xFFFFFFFFu, {}},
        // Counts past the capacities read no entry beyond the table.
        LevelCase{"ForgedCounts", 0xFFFFFFFFu, 0xFFFFFFFFu, 62, {}},
        LevelCase{"ForgedContextOneCount", 62, 0xFFFFFFFFu, 50, {{0, 0, 150}, {0, 0x8001, 1}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PresenceTest, TheBuiltInTableGivesEveryLevelItsIndex) {
  svc::kSetLevelPresence(kLevelName, 61);
  // Level 61 is the last of the 62 entries. It has a context 0 value but none for context 1, so
  // there are four context requests and four presence requests, each group starting with user 0.
  EXPECT_EQ(contexts_.size(), 4u + 4u);
  EXPECT_EQ(contexts_[0], (Context{0, 0, 61}));
  EXPECT_EQ(contexts_[4], (Context{0, 0x8001, 1}));
}

struct LanguageCase {
  uint32_t console_language;
  const char* title;
};

class MessageBoxLanguageTest : public PresenceTest,
                               public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MessageBoxLanguageTest, TheBoxSpeaksTheGameLanguage) {
  vdk::kernel::SetUserLanguageSetting(GetParam().console_language);
  constexpr uint32_t kResult = 0x82B70000;
  constexpr uint32_t kOverlapped = 0x82B70010;
  // The seven words are filled with a non-zero pattern first, as the zeroing could not be seen on
  // memory that was already clear.
  for (uint32_t i = 0; i < 28; i += 4) PlantU32(kOverlapped + i, 0xEEEEEEEE);
  svc::ShowLocalizedMessageBox(kResult, kOverlapped);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, GetParam().title);
  EXPECT_EQ(boxes_[0].user, 255u);
  // Only the title follows the language; the two buttons are the same English words in every case.
  EXPECT_EQ(boxes_[0].buttons, (std::vector<std::string>{"Sign In", "Continue"}));
  EXPECT_EQ(boxes_[0].focus, 0u);
  EXPECT_EQ(boxes_[0].flags, 1u);
  EXPECT_EQ(boxes_[0].result, kResult);
  EXPECT_EQ(boxes_[0].overlapped, kOverlapped);
  // Zeroed before the call (the double then marks it pending).
  for (uint32_t i = 4; i < 28; i += 4) EXPECT_EQ(ReadU32(kOverlapped + i), 0u) << i;
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageBoxLanguageTest,
                         ::testing::Values(LanguageCase{1, "Sign In"}, LanguageCase{2, "Sign In"},
                                           LanguageCase{3, "Anmelden"},
                                           LanguageCase{4, "Connexion"},
                                           LanguageCase{5, "Iniciar sesi\u00f3n"},
                                           LanguageCase{6, "Accedi"},
                                           LanguageCase{7, "Sign In"},
                                           LanguageCase{12, "Sign In"}));

}  // namespace
}  // namespace tavo::test
