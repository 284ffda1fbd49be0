// SignInTest: fresh guest memory with the registered functions and checking heaps, and a console
// double behind the sign-in topic's console table: four users' sign-in records, the sign-in
// interface calls, the set-context requests, a notification queue and a message box that stays
// pending until the test answers it. The debounce clock is driven by the test.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <vdk/guest/strings.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/own_entries.h>

#include "frontend/services/services_api.h"
#include "support/guest_test.h"

// Puts a scripted console behind the sign-in code, so a test sets what the console answers and
// reads back what was asked of it. SetUp installs callbacks that look at users_, signin_ui_result_
// and notifications_ when they are called, so a change made between two calls takes effect at
// once. What the code under test asks for collects in contexts_, signin_ui_, boxes_ and
// info_reads_. The callbacks hold this, which is why TearDown puts an empty console in their
// place. A message box must have been shown before AnswerMessageBox can complete it.
class SignInTest : public GuestTest {
 public:
  struct User {
    // 0 is signed out; the tests use 1 for a local sign-in and 2 for one that counts as live.
    uint32_t state = 0;
    uint64_t xuid = 0;
    uint32_t flags = 0;
  };
  // One set-context request as (user, context id, value).
  using Context = std::tuple<uint32_t, uint32_t, uint32_t>;
  // Strings are copied out of guest memory when the box is shown; result and overlapped stay guest
  // addresses, because the answer is written through them later.
  struct MessageBox {
    uint32_t user = 0;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    uint32_t focus = 0;
    uint32_t flags = 0;
    uint32_t result = 0;
    uint32_t overlapped = 0;
  };

 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    namespace svc = tavo::frontend::services;
    svc::SignInConsole console;
    // The read is counted and the record zeroed before the range check, so a refused user still
    // adds to info_reads_ and gets an empty record.
    console.get_signin_info = [this](uint32_t user, uint32_t, vdk::GuestPtr<svc::SignInRecord> r) {
      ++info_reads_;
      *r = svc::SignInRecord{};
      if (user >= 4) return 87u;
      // A signed-out user reports id 0 even if the test left an xuid in place; the flags are
      // passed on as they are.
      r->online_id = users_[user].state != 0 ? users_[user].xuid : 0;
      r->info_flags = users_[user].flags;
      r->signin_state = users_[user].state;
      return users_[user].state != 0 ? 0u : 0x525u;
    };
    // There is no error answer here: a user past 3 looks the same as a signed-out one.
    console.get_signin_state = [this](uint32_t user) {
      return user < 4 ? users_[user].state : 0u;
    };
    console.show_signin_ui = [this](uint32_t panes, uint32_t flags) {
      signin_ui_.emplace_back(panes, flags);
      return signin_ui_result_;
    };
    // The 24-byte block holds the user at +0, a zero 64-bit word at +8, the context id at +16 and
    // the value at +20. No overlapped block is passed, so the returned 0 is the final answer.
    console.start_io_request = [this](uint32_t service, uint32_t message,
                                      vdk::GuestPtr<vdk::files::XOverlapped> overlapped,
                                      uint32_t block, uint32_t size) {
      EXPECT_EQ(service, 0xFBu);
      EXPECT_EQ(message, 0x000B0006u);
      EXPECT_EQ(overlapped.address(), 0u);
      EXPECT_EQ(size, 24u);
      EXPECT_EQ(ReadU64(block + 8), 0u);
      contexts_.emplace_back(ReadU32(block), ReadU32(block + 16), ReadU32(block + 20));
      return 0u;
    };
    console.create_listener = [this](uint64_t areas) {
      listener_areas_ = areas;
      return listener_handle_;
    };
    // Hands out one notification per call, oldest first; on an empty queue it returns 0 and leaves
    // both output cells untouched.
    console.notify_get_next = [this](uint32_t listener, uint32_t match,
                                     vdk::GuestPtr<vdk::be_u32> id,
                                     vdk::GuestPtr<vdk::be_u32> parameter) {
      EXPECT_EQ(listener, listener_handle_);
      EXPECT_EQ(match, 0u);
      if (notifications_.empty()) return 0u;
      *id = notifications_.front().first;
      *parameter = notifications_.front().second;
      notifications_.pop_front();
      return 1u;
    };
    console.show_message_box = [this](uint32_t user, uint32_t title, uint32_t text,
                                      uint32_t count, uint32_t buttons, uint32_t focus,
                                      uint32_t flags, uint32_t result,
                                      vdk::GuestPtr<vdk::files::XOverlapped> overlapped) {
      MessageBox box;
      box.user = user;
      box.title = vdk::guest::ReadWideStringUtf8(title, 256);
      box.text = vdk::guest::ReadWideStringUtf8(text, 256);
      // The buttons argument is a guest array of 4-byte string addresses; at most three are
      // followed, whatever count says.
      for (uint32_t i = 0; i < count && i < 3; ++i) {
        box.buttons.push_back(vdk::guest::ReadWideStringUtf8(ReadU32(buttons + 4 * i), 256));
      }
      box.focus = focus;
      box.flags = flags;
      box.result = result;
      box.overlapped = overlapped.address();
      boxes_.push_back(box);
      // The block stays at 997 until AnswerMessageBox writes 0 there, and the call returns the
      // same value.
      overlapped->internal_low = 997;
      return 997u;
    };
    svc::SetSignInConsole(std::move(console));
    svc::SetSignInTickOverride(true, 0);
  }
  void TearDown() override {
    // Goes before the heap check ends, since ListenToLiveState gives this list a holder from the
    // guest heap and does not free it itself.
    tavo::frontend::services::DestroyCallbackList(tavo::frontend::services::kLiveStateEvent);
    tavo::frontend::services::SetSignInConsole({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // Answers the open message box with the button, as the console completes its block.
  void AnswerMessageBox(uint32_t button) {
    ASSERT_FALSE(boxes_.empty());
    const MessageBox& box = boxes_.back();
    // The button goes to the result cell and the block's second word first; the status word is
    // cleared last, so the answer is in place once the block stops reading 997.
    PlantU32(box.result, button);
    PlantU32(box.overlapped + 4, button);
    PlantU32(box.overlapped, 0);
  }
  // Appends a listener to the online-state event that records each argument it is told.
  void ListenToLiveState() {
    // Borrows the address of a registered sign-in method, so that the double can be called through
    // a guest address.
    constexpr uint32_t kListener = vdk::own::kSignInMethods.Address(63);
    RegisterDouble<void(uint32_t, uint32_t)>(kListener, [this](uint32_t target, uint32_t value) {
      EXPECT_EQ(target, 0x1234u);
      live_events_.push_back(value);
    });
    const uint32_t holder = vdk::crt::OperatorNew(4);
    ASSERT_NE(holder, 0u);
    tavo::frontend::services::MakeTaskCallback(
        vdk::GuestPtr<tavo::frontend::services::CallbackHolder>{holder}, 0x1234, kListener);
    ASSERT_TRUE(tavo::frontend::services::AppendCallbackHolder(
        tavo::frontend::services::kLiveStateEvent, holder));
  }
  void Notify(uint32_t id, uint32_t parameter) { notifications_.emplace_back(id, parameter); }
  void SetTick(uint32_t ms) { tavo::frontend::services::SetSignInTickOverride(true, ms); }

  // A view of the live guest block, not a copy: writing through it changes what the code under
  // test reads.
  static vdk::GuestPtr<tavo::frontend::services::SignInBlock> Block() {
    return tavo::frontend::services::kSignIn;
  }
  static vdk::GuestPtr<tavo::frontend::services::NotificationState> Notes() {
    return tavo::frontend::services::kNotifications;
  }

  std::array<User, 4> users_{};
  std::vector<std::pair<uint32_t, uint32_t>> signin_ui_;
  uint32_t signin_ui_result_ = 0;
  std::vector<Context> contexts_;
  std::deque<std::pair<uint32_t, uint32_t>> notifications_;
  uint32_t listener_handle_ = 0xF0000010;
  uint64_t listener_areas_ = 0;
  std::vector<MessageBox> boxes_;
  int info_reads_ = 0;
  std::vector<uint32_t> live_events_;
};
