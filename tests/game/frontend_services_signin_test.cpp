// The sign-in block: the refresh's masks, counts and ids, the snapshot, the user queries, the
// state queries and the one-shot flags.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/frontend_services_signin_fixture.h"

namespace tavo::test {
namespace {

namespace svc = tavo::frontend::services;

// Tests add byte offsets to this address: the default online id at +352, the ids of users 0 to 3
// in the next four 8-byte entries, then from +392 the name entries of 512 bytes, one per user.
constexpr uint32_t kBlock = 0x82B62000;  // the sign-in block's placed address

TEST_F(SignInTest, TheBlockSitsAtTheStartOfItsPlacedRange) {
  EXPECT_EQ(svc::kSignIn.address(), kBlock);
  EXPECT_EQ(svc::kSignOutNotice.address(), 0x82875930u);
  EXPECT_EQ(svc::kSignInNotice.address(), 0x82875931u);
}

// One row of four user states and what a refresh must derive from them. Bit i of a mask stands for
// user i, so users 0 and 2 together give 5.
struct RefreshCase {
  const char* name;
  // When set, a state of 1 no longer counts as usable: states {1, 0, 2, 0} give mask 4 and one
  // user, against mask 5 and two users when it is 0.
  uint32_t live_required;
  uint32_t states[4];
  uint32_t usable_mask;
  // Follows state 2 alone, so the setting above does not change it.
  uint32_t live_mask;
  uint32_t usable_count;
  // The lowest usable user, or -1 for none. With live_required set, two users in state 1 still
  // give -1.
  int32_t first;
};

class SignInRefreshTest : public SignInTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(SignInRefreshTest, MasksCountsAndFirstUser) {
  const RefreshCase& c = GetParam();
  // The ids differ in their last digits, so two users' records cannot be mistaken for one another.
  for (uint32_t i = 0; i < 4; ++i) users_[i] = {c.states[i], 0x0009000000000100ull + i, 0};
  Block()->live_required = c.live_required;
  svc::RefreshSignInState();
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_mask), c.usable_mask);
  EXPECT_EQ(static_cast<uint32_t>(Block()->live_user_mask), c.live_mask);
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_count), c.usable_count);
  EXPECT_EQ(static_cast<int32_t>(Block()->first_signed_in_user), c.first);
  EXPECT_EQ(svc::GetUsableUserCount(), c.usable_count);
  // The getter returns an unsigned value, so "nobody" arrives as 0xFFFFFFFF and the expected -1 is
  // cast to match.
  EXPECT_EQ(svc::GetFirstSignedInUser(), static_cast<uint32_t>(c.first));
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<uint32_t>(Block()->signin_info[i].signin_state), c.states[i]);
    EXPECT_EQ(svc::IsUserLive(i), c.states[i] == 2) << i;
  }
}

// In the last row the states {2, 1, 1, 2} make users 0 and 3 live, 1 + 8 = 9, while all four are
// usable, 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInRefreshTest,
    ::testing::Values(RefreshCase{"OnlineRequired", 1, {1, 0, 2, 0}, 4, 4, 1, 2},
                      RefreshCase{"LocalAllowed", 0, {1, 0, 2, 0}, 5, 4, 2, 0},
                      RefreshCase{"Nobody", 0, {0, 0, 0, 0}, 0, 0, 0, -1},
                      RefreshCase{"NobodyOnline", 1, {1, 1, 0, 0}, 0, 0, 0, -1},
                      RefreshCase{"Everybody", 0, {2, 1, 1, 2}, 15, 9, 4, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The second refresh has to write 0 over the 1 left by the first, so the guard clears the mark and
// does not merely stop it from being set. The third shows that a sign-in keeps it at 0 with the
// guard down.
TEST_F(SignInTest, NobodySignedInMarksTheActiveUserSignedOutUnlessGuarded) {
  svc::RefreshSignInState();
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 1u);
  Block()->signin_guard = 1;
  svc::RefreshSignInState();
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 0u);
  users_[0] = {1, 7, 0};
  Block()->signin_guard = 0;
  svc::RefreshSignInState();
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 0u);
}

// The double reports id 0 for a signed-out user, so 0x1111 survives only if the refresh skips the
// id table for that user. The next sign-in replaces it with 0x2222.
TEST_F(SignInTest, ASignedOutUserKeepsTheOldIdUntilSignedInAgain) {
  users_[1] = {1, 0x1111, 0};
  svc::RefreshSignInState();
  EXPECT_EQ(svc::GetLocalUserXuid(1), 0x1111u);
  users_[1].state = 0;
  svc::RefreshSignInState();
  EXPECT_EQ(svc::GetLocalUserXuid(1), 0x1111u);
  users_[1] = {2, 0x2222, 0};
  svc::RefreshSignInState();
  EXPECT_EQ(svc::GetLocalUserXuid(1), 0x2222u);
}

// The snapshot first moves the records of the last refresh to the previous set and then reads the
// console again. User 0 therefore shows state 1 before and 0 now, and user 2 shows 0 before and 2
// now.
TEST_F(SignInTest, TheSnapshotKeepsThePreviousRecordsAndResetsTheIdleUsers) {
  users_[0] = {1, 0x10, 0};
  svc::RefreshSignInState();
  users_[0] = {0, 0, 0};
  users_[2] = {2, 0x30, 1};
  const uint32_t mask_before = Block()->usable_user_mask;
  // Drops requests made by the refresh, so the comparison below sees those of the snapshot alone.
  contexts_.clear();
  svc::SnapshotSignInInfo();
  EXPECT_EQ(static_cast<uint32_t>(Block()->previous_signin_info[0].signin_state), 1u);
  EXPECT_EQ(static_cast<uint64_t>(Block()->previous_signin_info[0].online_id), 0x10u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->previous_signin_info[2].signin_state), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->signin_info[0].signin_state), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->signin_info[2].signin_state), 2u);
  // Masks and counts stay as the last refresh left them.
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_mask), mask_before);
  // Users 1..3 (the active user is 0): context 0 := 21, then presence := 1.
  const std::vector<Context> expected = {{1, 0, 21}, {1, 0x8001, 1}, {2, 0, 21},
                                         {2, 0x8001, 1}, {3, 0, 21}, {3, 0x8001, 1}};
  // Order counts in this comparison. User 2 is reset although it has just signed in, because what
  // matters is not being the active user.
  EXPECT_EQ(contexts_, expected);
}

// IsUserLive and IsUserLiveEnabled treat large indexes differently: the first reduces them modulo
// 64, so 67 means user 3 while 32 and 35 match nobody; the second refuses 4 and above without
// wrapping.
TEST_F(SignInTest, UserQueriesTakeOnlyUsersZeroToThree) {
  users_[3] = {2, 0x33, 1};
  svc::RefreshSignInState();
  EXPECT_TRUE(svc::IsUserLive(3));
  EXPECT_FALSE(svc::IsUserLive(32));
  EXPECT_FALSE(svc::IsUserLive(35));
  EXPECT_TRUE(svc::IsUserLive(64 + 3));  // taken modulo 64
  EXPECT_TRUE(svc::IsUserLiveEnabled(3));
  EXPECT_FALSE(svc::IsUserLiveEnabled(4));
  EXPECT_FALSE(svc::IsUserLiveEnabled(0xFFFFFFFFu));
  EXPECT_FALSE(svc::IsActiveUserLive());
  svc::SetActiveUserIndex(3);
  EXPECT_EQ(svc::GetActiveUserIndex(), 3u);
  EXPECT_TRUE(svc::IsActiveUserLive());
  EXPECT_TRUE(svc::IsActiveUserLiveEnabled());
  EXPECT_TRUE(svc::IsActiveUserSignedIn());
  // Moving the index needs no refresh: the active-user queries look up the new user in the state
  // already held.
  svc::SetActiveUserIndex(1);
  EXPECT_FALSE(svc::IsActiveUserSignedIn());
}

TEST_F(SignInTest, LocalUserIdsOutsideZeroToThreeGiveTheDefaultEntry) {
  // Planted before the refresh, so the checks below also show that a refresh leaves the default
  // entry alone.
  PlantU64(kBlock + 352, 0xDEFA);
  users_[0] = {1, 0xA0, 0};
  svc::RefreshSignInState();
  EXPECT_EQ(svc::GetLocalUserXuid(0), 0xA0u);
  EXPECT_EQ(svc::GetLocalUserXuid(4), 0xDEFAu);
  EXPECT_EQ(svc::GetLocalUserXuid(0xFFFFFFFFu), 0xDEFAu);
  EXPECT_EQ(svc::GetLocalUserXuid(0x80000000u), 0xDEFAu);  // negative as a signed index
  EXPECT_EQ(svc::GetLocalUserXuidSlot(0xFFFFFFFEu).address(), kBlock + 352);
  // User n sits in entry n + 1, because entry 0 is the default; user 2 is at 352 + 24 = 376.
  EXPECT_EQ(svc::GetLocalUserXuidSlot(2).address(), kBlock + 352 + 8 * 3);
  EXPECT_EQ(svc::GetLocalUserXuidSlot(7).address(), kBlock + 352);
}

// Mend: a user outside 0..3 has no name entry; GetUserName answers null and writes nothing
// past the table.
TEST_F(SignInTest, GetUserNameOutsideTheTableAnswersNullAndWritesNothing) {
  constexpr uint32_t kAfterTable = kBlock + 392 + 4 * 512;
  // A marker pattern straight after the fourth name entry, which shows up a write for user 4.
  for (uint32_t i = 0; i < 64; ++i) PlantU8(kAfterTable + i, 0xAB);
  EXPECT_EQ(svc::GetUserName(4), 0u);
  EXPECT_EQ(svc::GetUserName(0xFFFFFFFFu), 0u);
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(ReadU8(kAfterTable + i), 0xAB) << i;
}

TEST_F(SignInTest, GetUserNameClearsTheEntryWhenTheConsoleWritesNothing) {
  // User 2 is not signed in (the system software signs its one profile in at 0): the entry is
  // zeroed and returned whatever the console answered.
  const uint32_t entry = kBlock + 392 + 2 * 512;
  // Filled to the last byte with no terminator, so the empty string read below can come only from
  // the entry being cleared.
  for (uint32_t i = 0; i < 512; ++i) PlantU8(entry + i, 'x');
  EXPECT_EQ(svc::GetUserName(2), entry);
  EXPECT_EQ(ReadString(entry, 512), "");
}

TEST_F(SignInTest, NoPrivilegeIsGranted) {
  EXPECT_FALSE(svc::UserHasPrivilege(0, 254));
  EXPECT_FALSE(svc::UserHasPrivilege(9, 254));
}

// The k-prefixed calls and the plain ones work on the same two bytes: once the former have
// returned 1 and cleared them, the latter get 0.
TEST_F(SignInTest, EachNoticeIsSeenByExactlyOneConsume) {
  PlantU8(0x82875930, 1);
  PlantU8(0x82875931, 1);
  EXPECT_EQ(svc::kConsumeSignInNotice(), 1u);
  EXPECT_EQ(svc::kConsumeSignInNotice(), 0u);
  EXPECT_EQ(svc::kConsumePlatformFlag(), 1u);
  EXPECT_EQ(svc::kConsumePlatformFlag(), 0u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 0u);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 0u);
}

// Differs from SetActiveUserIndex, which moves the index alone: here the live mask becomes 4, the
// bit of user 2, without a separate refresh.
TEST_F(SignInTest, SetActiveUserClearsTheGuardAndRefreshes) {
  users_[2] = {2, 0x20, 0};
  Block()->signin_guard = 1;
  svc::SetActiveUser(2);
  EXPECT_EQ(svc::GetActiveUserIndex(), 2u);
  EXPECT_EQ(svc::GetSigninGuard(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->live_user_mask), 4u);
  EXPECT_EQ(svc::SetSigninGuard(5), 5u);
  EXPECT_EQ(svc::GetSigninGuard(), 5u);
  svc::MarkActiveUserSignedOut();
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 1u);
}

// The active user is looked up when the call is made. Context 0x8001 carries the presence value.
TEST_F(SignInTest, UserPresenceOfMinusOneGoesToTheActiveUser) {
  svc::SetActiveUserIndex(2);
  svc::SetUserPresence(-1, 9);
  svc::SetUserPresence(1, 4);
  const std::vector<Context> expected = {{2, 0x8001, 9}, {1, 0x8001, 4}};
  EXPECT_EQ(contexts_, expected);
}

// The first argument is the value for other online users and the second the value for the active
// user; neither is a user index. With users 1 and 3 online and 1 active, (3, 8) sends 8 for user 1
// and 3 for user 3, and nothing for the signed-out users 0 and 2.
TEST_F(SignInTest, PresenceForSignedInUsersSkipsUsersNotOnline) {
  users_[1] = {2, 0x21, 0};
  svc::RefreshSignInState();
  svc::SetActiveUserIndex(1);
  contexts_.clear();
  svc::SetPresenceForSignedInUsers(3, 8);
  EXPECT_EQ(contexts_, (std::vector<Context>{{1, 0x8001, 8}}));
  users_[3] = {2, 0x23, 0};
  svc::RefreshSignInState();
  contexts_.clear();
  svc::SetPresenceForSignedInUsers(3, 8);
  EXPECT_EQ(contexts_, (std::vector<Context>{{1, 0x8001, 8}, {3, 0x8001, 3}}));
}

}  // namespace
}  // namespace tavo::test
