// System notifications and the sign-in prompts on a driven tick: the listener, the debounced
// sign-in change with its notices and online-state events, the loop of the sign-in interface and
// the message box, and the choice of the active user.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend_services_signin_fixture.h"

namespace tavo::test {
namespace {

namespace svc = tavo::frontend::services;

constexpr uint32_t kSystemUi = 9;
constexpr uint32_t kSignInChanged = 10;
constexpr uint32_t kLiveConnectionChanged = 0x2000001;

class NotificationsTest : public SignInTest {
 protected:
  // The listener created for one local player signed in at user 0.
  void StartSignedIn(uint32_t live_required = 0, uint32_t state = 1) {
    users_[0] = {state, 0x0009000000000042ull, 1};
    svc::CreateNotificationListener(live_required, 1);
    ListenToLiveState();
  }
  void Poll(int frames = 1) {
    for (int i = 0; i < frames; ++i) svc::PollSystemNotifications();
  }
  uint32_t Guard() const { return Block()->signin_guard; }
  uint32_t SignOutNotice() const { return ReadU8(0x82875930); }
  uint32_t SignInNotice() const { return ReadU8(0x82875931); }
};

TEST_F(NotificationsTest, TheListenerAsksTheSystemAndOnlineAreasAndRefreshes) {
  PlantU8(0x82875930, 1);
  PlantU8(0x82875931, 1);
  users_[1] = {1, 0x51, 0};
  svc::CreateNotificationListener(0, 1);
  EXPECT_EQ(listener_areas_, 3u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->listener), listener_handle_);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_pane_count), 1u);
  EXPECT_EQ(SignOutNotice(), 0u);
  EXPECT_EQ(SignInNotice(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_mask), 2u);
}

TEST_F(NotificationsTest, WithoutAListenerThePollReadsNothing) {
  for (uint32_t handle : {0u, 0xFFFFFFFFu}) {
    listener_handle_ = handle;
    info_reads_ = 0;
    svc::CreateNotificationListener(1, 1);
    EXPECT_EQ(info_reads_, 0) << handle;  // no refresh
    Notify(kSignInChanged, 1);
    Block()->active_user_signed_out = 1;
    SetTick(10'000);
    Poll(3);
    EXPECT_EQ(notifications_.size(), 1u);
    EXPECT_TRUE(signin_ui_.empty());
    EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_change_pending), 0u);
    notifications_.clear();
    Block()->active_user_signed_out = 0;
  }
}

TEST_F(NotificationsTest, TwoChangesThreeHundredMillisecondsApartAreEvaluatedOnce) {
  StartSignedIn();
  SetTick(1000);
  Notify(kSignInChanged, 0);
  Poll();
  SetTick(1300);
  users_[0].state = 0;
  Notify(kSignInChanged, 0);
  Poll();
  SetTick(1800);  // exactly 500 ms after the second change
  Poll();
  EXPECT_EQ(SignOutNotice(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_change_pending), 1u);
  SetTick(1801);
  Poll();
  EXPECT_EQ(SignOutNotice(), 1u);
  EXPECT_EQ(Guard(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_change_pending), 0u);
  EXPECT_EQ(live_events_, (std::vector<uint32_t>{0}));
  SetTick(5000);
  Poll(3);
  EXPECT_EQ(live_events_.size(), 1u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 1u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 0u);
}

TEST_F(NotificationsTest, TheElapsedTimeSurvivesATickWrap) {
  StartSignedIn();
  SetTick(0xFFFFFF00u);
  users_[0].state = 0;
  Notify(kSignInChanged, 0);
  Poll();
  SetTick(0x000000F4u);  // 500 ms later across the wrap
  Poll();
  EXPECT_EQ(SignOutNotice(), 0u);
  SetTick(0x000000F5u);
  Poll();
  EXPECT_EQ(SignOutNotice(), 1u);
}

struct LiveCase {
  const char* name;
  uint32_t before;
  uint32_t after;
  std::vector<uint32_t> events;
  uint32_t sign_in_notice;
};

class LiveStateTest : public NotificationsTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveStateTest, TheEventFollowsTheActiveUsersChange) {
  const LiveCase& c = GetParam();
  StartSignedIn(0, c.before);
  Block()->active_user_signed_out = 0;  // no sign-in interface in the way
  svc::SnapshotSignInInfo();
  SetTick(100);
  users_[0].state = c.after;
  Notify(kSignInChanged, 1);
  Poll();
  SetTick(601);
  Poll();
  EXPECT_EQ(live_events_, c.events);
  EXPECT_EQ(SignInNotice(), c.sign_in_notice);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveStateTest,
    ::testing::Values(LiveCase{"StaysOnline", 2, 2, {}, 0},
                      LiveCase{"DropsToLocal", 2, 1, {0}, 0},
                      LiveCase{"StaysLocal", 1, 1, {0}, 0},
                      LiveCase{"SignsInOnline", 0, 2, {1}, 1},
                      LiveCase{"SignsInLocally", 0, 1, {0}, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(NotificationsTest, NoSignInNoticeWhileASystemScreenIsUp) {
  StartSignedIn(0, 0);
  svc::SnapshotSignInInfo();
  Notify(kSystemUi, 1);
  Poll();
  users_[0].state = 1;
  Notify(kSignInChanged, 1);
  Poll();
  SetTick(501);
  Poll();
  EXPECT_EQ(SignInNotice(), 0u);
}

TEST_F(NotificationsTest, OtherNotificationsChangeNothing) {
  StartSignedIn();
  Notify(kLiveConnectionChanged, 1);
  Notify(11, 0);
  Poll(2);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->system_ui_visible), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_change_pending), 0u);
}

struct InterfaceCase {
  uint32_t live_required;
  uint32_t flags;
};

class SignInInterfaceTest : public NotificationsTest,
                            public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(SignInInterfaceTest, ASignedOutActiveUserGetsTheSignInInterface) {
  svc::CreateNotificationListener(GetParam().live_required, 1);
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 1u);  // nobody signed in
  Poll();
  ASSERT_EQ(signin_ui_.size(), 1u);
  EXPECT_EQ(signin_ui_[0], (std::pair<uint32_t, uint32_t>{1, GetParam().flags}));
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->system_ui_visible), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_ui_pending), 1u);
  Poll(3);
  EXPECT_EQ(signin_ui_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Flags, SignInInterfaceTest,
                         ::testing::Values(InterfaceCase{0, 0}, InterfaceCase{1, 2}));

TEST_F(NotificationsTest, AFailedSignInInterfaceIsNotRetried) {
  signin_ui_result_ = 1;
  svc::CreateNotificationListener(0, 1);
  Poll(4);
  EXPECT_EQ(signin_ui_.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->system_ui_visible), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_ui_pending), 0u);
}

// The whole loop: interface, closed without a sign-in, the message box, "sign in" chosen, the
// interface again, closed again, the box, "continue" chosen: the guard ends the loop.
TEST_F(NotificationsTest, ThePromptLoopAsksAgainUntilThePlayerDeclines) {
  svc::CreateNotificationListener(0, 1);
  Poll();
  ASSERT_EQ(signin_ui_.size(), 1u);
  Notify(kSystemUi, 1);
  Poll();
  Notify(kSystemUi, 0);  // the interface closes, nobody signed in
  Poll();
  EXPECT_EQ(Guard(), 0u);  // the interface was pending: not given up yet
  Poll();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].user, 255u);
  EXPECT_EQ(boxes_[0].title, "Sign In");
  EXPECT_EQ(boxes_[0].buttons.size(), 2u);
  EXPECT_EQ(boxes_[0].focus, 0u);
  EXPECT_EQ(boxes_[0].flags, 1u);
  EXPECT_EQ(boxes_[0].result, Notes().Field(&svc::NotificationState::signin_prompt_result).address());
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_prompt_open), 1u);
  Poll(3);  // pending: the poll ends at the open prompt
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(signin_ui_.size(), 1u);
  AnswerMessageBox(0);  // sign in
  Poll();
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_ui_pending), 0u);
  Notify(kSystemUi, 0);  // the box closes
  Poll();
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_prompt_open), 0u);
  EXPECT_EQ(Guard(), 0u);  // the interface was asked for
  EXPECT_EQ(signin_ui_.size(), 2u);
  Notify(kSystemUi, 1);
  Notify(kSystemUi, 0);
  Poll(2);
  Poll();
  ASSERT_EQ(boxes_.size(), 2u);
  AnswerMessageBox(1);  // continue without signing in
  Poll();
  Notify(kSystemUi, 0);
  Poll();
  EXPECT_EQ(Guard(), 1u);
  Poll(5);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(signin_ui_.size(), 2u);
}

TEST_F(NotificationsTest, SigningInFromTheInterfaceEndsTheLoopWithANotice) {
  svc::CreateNotificationListener(0, 1);
  Poll();
  ASSERT_EQ(signin_ui_.size(), 1u);
  users_[0] = {1, 0x77, 0};
  Notify(kSignInChanged, 1);
  Notify(kSystemUi, 0);
  SetTick(40);
  Poll();
  Poll();  // the interface closes with the user signed in: no prompt
  SetTick(541);
  Poll();
  EXPECT_EQ(SignInNotice(), 1u);
  EXPECT_EQ(SignOutNotice(), 0u);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(svc::ConsumeSignInNotice(), 1u);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 0u);
}

TEST_F(NotificationsTest, SelectActiveUserClearsTheGuardAndTellsAnOnlineUser) {
  StartSignedIn();
  users_[2] = {2, 0x62, 1};
  Block()->signin_guard = 1;
  svc::SelectActiveUser(2);
  EXPECT_EQ(Guard(), 0u);
  EXPECT_EQ(svc::GetActiveUserIndex(), 2u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->previous_signin_info[2].signin_state), 2u);
  EXPECT_EQ(live_events_, (std::vector<uint32_t>{1}));
  svc::SelectActiveUser(0);
  EXPECT_EQ(live_events_.size(), 1u);
}

// Mend: an active user outside 0..3 (-1 when none) has no record; the poll takes its state as
// not signed in and never reads the words around the tables.
TEST_F(NotificationsTest, AnActiveUserOutsideTheTableCountsAsSignedOut) {
  StartSignedIn();
  // The words where a record of user -1 would lie say "online".
  PlantU32(svc::kSignIn.address() - 40 + 12, 2);
  PlantU32(svc::kSignIn.address() + 160 - 40 + 12, 2);
  svc::SetActiveUserIndex(0xFFFFFFFFu);
  Notify(kSignInChanged, 0);
  Poll();
  SetTick(501);
  Poll();
  EXPECT_EQ(live_events_, (std::vector<uint32_t>{0}));
  EXPECT_EQ(SignOutNotice(), 1u);
}

}  // namespace
}  // namespace tavo::test
