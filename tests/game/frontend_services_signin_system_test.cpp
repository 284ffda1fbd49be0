// The sign-in loop over the system software itself (no console double): the local profile on a
// temporary user data folder, its notifications through a real listener, the message box answered
// by the dialogs' test hook, and the debounce on a driven tick.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/users.h>

#include "game/frontend_services_signin_fixture.h"

namespace tavo::test {
namespace {

namespace svc = tavo::frontend::services;
namespace sys = vdk::system;

class SignInSystemTest : public SignInTest {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    svc::SetSignInConsole({});
    static_cast<void>(vdk::cvar::Library());
    vdk::cvar::Library().profile_name.Set("Player");
    folder_ = std::filesystem::temp_directory_path() /
              ("tavo_signin_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    sys::LoadLocalProfile(folder_);
    sys::SetMessageBoxAnswerHook([this](const sys::MessageBoxRequest& request) {
      shown_.push_back(request.title);
      if (answers_.empty()) return request.focus_button;
      const uint32_t button = answers_.front();
      answers_.pop_front();
      return button;
    });
  }
  void TearDown() override {
    sys::SetMessageBoxAnswerHook({});
    sys::SetSigninTarget(sys::kLocalUserSlots);
    sys::SignInLocalProfile(0);
    std::filesystem::remove_all(folder_);
    SignInTest::TearDown();
  }
  void Poll(int frames) {
    for (int i = 0; i < frames; ++i) svc::PollSystemNotifications();
  }
  uint32_t Guard() const { return Block()->signin_guard; }

  std::filesystem::path folder_;
  std::deque<uint32_t> answers_;
  std::vector<std::string> shown_;
};

// Only profiles of the online service may sign in, and the local profile is none: the interface
// closes without a sign-in, the box asks again ("sign in", button 0), the interface shows again,
// the box is declined (button 1) and the guard ends the loop.
TEST_F(SignInSystemTest, ThePromptLoopEndsWhenTheBoxIsDeclined) {
  sys::SignOutLocalProfile();
  answers_ = {0, 1};
  svc::CreateNotificationListener(1, 1);
  ASSERT_NE(static_cast<uint32_t>(Notes()->listener), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 1u);
  Poll(3);  // the interface opens and closes; the box is shown and answered "sign in"
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "Sign In");
  EXPECT_EQ(Guard(), 0u);
  Poll(4);  // the box closes, the interface opens and closes again, the second box
  ASSERT_EQ(shown_.size(), 2u);
  Poll(2);  // the second box closes
  EXPECT_EQ(Guard(), 1u);
  Poll(20);
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->signin_prompt_open), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Notes()->system_ui_visible), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 0u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 0u);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 0u);
}

// The profile signs out: one sign-out notice 501 ms later and no prompt. Choosing the user again
// clears the guard, the interface signs the profile back in and, 501 ms after that change, one
// sign-in notice.
TEST_F(SignInSystemTest, SignOutAndSignInEachRaiseTheirNoticeOnce) {
  svc::CreateNotificationListener(0, 1);
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_mask), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 0u);
  SetTick(1000);
  sys::SignOutLocalProfile();
  Poll(1);
  SetTick(1500);
  Poll(1);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 0u);  // exactly 500 ms: not evaluated yet
  SetTick(1501);
  Poll(1);
  EXPECT_EQ(Guard(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_count), 0u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 1u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 0u);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 0u);
  Poll(10);
  EXPECT_TRUE(shown_.empty());

  sys::SetSigninTarget(0);
  svc::SelectActiveUser(0);
  EXPECT_EQ(Guard(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->active_user_signed_out), 1u);
  SetTick(2000);
  Poll(4);  // the interface: shown, the sign-in change, hidden
  EXPECT_EQ(sys::LocalProfileUserIndex(), 0u);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 0u);
  SetTick(2501);
  Poll(1);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 1u);
  EXPECT_EQ(svc::ConsumeSignInNotice(), 0u);
  EXPECT_EQ(svc::ConsumePlatformFlag(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(Block()->usable_user_mask), 1u);
  EXPECT_EQ(svc::GetLocalUserXuid(0), sys::LocalProfileXuid());
  Poll(10);
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace tavo::test
