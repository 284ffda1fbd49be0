// The sign-in block: the refresh from the console, the snapshot, and the user queries on it.
#include <cstdint>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/services.h>
#include <vdkruntime/system/users.h>

#include "frontend/services/services_api.h"
#include "frontend/services/signin_internal.h"

namespace tavo::frontend::services {

// Keeps the sign-in block at kSignIn in step with the console and answers user queries from it.
// Console calls first try an installed table, then the system's function. RefreshSignInState
// rebuilds the masks, counts and online ids, while SnapshotSignInInfo renews only the records, so
// IsUserLive (mask) and IsUserLiveEnabled (record) can disagree until the next refresh.
// IsActiveUserSignedIn, GetUserName and UserHasPrivilege ask the console at each call. The sizes
// must match because the block's records are handed to the system as its own type.
static_assert(sizeof(SignInRecord) == sizeof(vdk::system::UserSigninInfo));

namespace {

// The table is built empty on first use, so until one is installed each wrapper falls through to
// the system software.
SignInConsole& InstalledConsole() {
  static SignInConsole console;
  return console;
}

}  // namespace

// Replaces the whole table rather than merging: a member left empty in the new one goes back to
// the system's function even if the earlier table had filled it.
void SetSignInConsole(SignInConsole console) { InstalledConsole() = std::move(console); }

uint32_t ConsoleGetSigninInfo(uint32_t user, uint32_t flags, vdk::GuestPtr<SignInRecord> record) {
  // An empty std::function tests false, which is what selects the fallback; binding by reference
  // avoids copying the callable on each call.
  if (const auto& call = InstalledConsole().get_signin_info) return call(user, flags, record);
  return vdk::system::XamUserGetSigninInfo(user, flags,
                                           record.As<vdk::system::UserSigninInfo>());
}

uint32_t ConsoleGetSigninState(uint32_t user) {
  if (const auto& call = InstalledConsole().get_signin_state) return call(user);
  return vdk::system::XamUserGetSigninState(user);
}

uint32_t ConsoleShowSigninUI(uint32_t pane_count, uint32_t flags) {
  if (const auto& call = InstalledConsole().show_signin_ui) return call(pane_count, flags);
  return vdk::system::XamShowSigninUI(pane_count, flags);
}

uint32_t ConsoleStartIORequest(uint32_t service, uint32_t message,
                               vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t block,
                               uint32_t block_size) {
  if (const auto& call = InstalledConsole().start_io_request) {
    return call(service, message, overlapped, block, block_size);
  }
  return vdk::system::XMsgStartIORequest(service, message, overlapped, block, block_size);
}

uint32_t ConsoleGetConfigSetting(uint32_t category, uint32_t setting, uint32_t buffer,
                                 uint32_t buffer_size) {
  if (const auto& call = InstalledConsole().get_config_setting) {
    return call(category, setting, buffer, buffer_size);
  }
  // The system call takes 16-bit values, so larger ones lose their upper half here: a buffer_size
  // of 0x10004 arrives as 4. An installed function gets the full 32 bits.
  return vdk::kernel::ExGetXConfigSetting(static_cast<uint16_t>(category),
                                          static_cast<uint16_t>(setting), buffer,
                                          static_cast<uint16_t>(buffer_size), {});
}

uint32_t ConsoleCreateListener(uint64_t areas) {
  if (const auto& call = InstalledConsole().create_listener) return call(areas);
  return vdk::system::XamNotifyCreateListener(areas);
}

uint32_t ConsoleNotifyGetNext(uint32_t listener, uint32_t match_id, vdk::GuestPtr<vdk::be_u32> id,
                              vdk::GuestPtr<vdk::be_u32> parameter) {
  if (const auto& call = InstalledConsole().notify_get_next) {
    return call(listener, match_id, id, parameter);
  }
  return vdk::system::XNotifyGetNext(listener, match_id, id, parameter);
}

uint32_t ConsoleShowMessageBox(uint32_t user, uint32_t title, uint32_t text, uint32_t button_count,
                               uint32_t buttons, uint32_t focus_button, uint32_t flags,
                               uint32_t result, vdk::GuestPtr<vdk::files::XOverlapped> overlapped) {
  if (const auto& call = InstalledConsole().show_message_box) {
    return call(user, title, text, button_count, buttons, focus_button, flags, result, overlapped);
  }
  return vdk::system::XamShowMessageBoxUI(
      user, vdk::GuestPtr<vdk::be_u16>{title}, vdk::GuestPtr<vdk::be_u16>{text}, button_count,
      vdk::GuestPtr<vdk::be_u32>{buttons}, focus_button, flags, vdk::GuestPtr<vdk::be_u32>{result},
      overlapped);
}

void RefreshSignInState() {
  vdk::guest::Enter<"RefreshSignInState">();
  const vdk::GuestPtr<SignInBlock> block = kSignIn;
  // The loop only adds bits and counts, so these must start from nothing or signed-out users would
  // stay in the masks. With states 0, 1, 2, 2 and live_required 1, both masks end as 0b1100, the
  // count as 2 and the first user as 2; with live_required 0 the usable mask is 0b1110, the count
  // 3 and the first user 1.
  block->usable_user_mask = 0;
  block->live_user_mask = 0;
  block->usable_user_count = 0;
  block->first_signed_in_user = -1;
  const uint32_t live_required = block->live_required;
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    const vdk::GuestPtr<SignInRecord> record = block.Field(&SignInBlock::signin_info).As<SignInRecord>() + user;
    ConsoleGetSigninInfo(user, 0, record);
    const uint32_t state = record->signin_state;
    // Skipping here leaves the user's online id slot as it was, so a non-zero id in the table does
    // not prove that the user is signed in.
    if (state == 0) continue;
    if (state == 2) block->live_user_mask = block->live_user_mask | (1u << user);
    if (live_required == 0 || state == 2) {
      block->usable_user_mask = block->usable_user_mask | (1u << user);
      // Set only while still -1, so the lowest usable index wins.
      if (block->first_signed_in_user == -1) block->first_signed_in_user = static_cast<int32_t>(user);
      block->usable_user_count = block->usable_user_count + 1;
    }
    // Slot 0 is the default entry, so user 0 goes to slot 1. A locally signed-in user's id is
    // stored too, even when live_required keeps that user out of the usable mask.
    block->user_xuid_table[user + 1] = static_cast<uint64_t>(record->online_id);
  }
  // The state comes from a fresh console call, not the records, so the active index is not used to
  // index them. A non-zero guard holds the word at 0.
  block->active_user_signed_out =
      (ConsoleGetSigninState(block->active_user_index) == 0 && block->signin_guard == 0) ? 1 : 0;
  if (block->usable_user_count != 0) {
    const vdk::GuestPtr<AchievementList> list{GetAchievementList()};
    if (list) {
      ReadAchievements(list, block->active_user_index, 0, GetAchievementListCapacity(list));
    }
  }
}

// The copy must finish before the new read, or both sets would hold the same data. If user 1 signs
// in locally between two snapshots, SignInStateOf gives 0 for the previous and 1 for the current
// state; another snapshot without a change makes both 1 and the transition is gone.
void SnapshotSignInInfo() {
  vdk::guest::Enter<"SnapshotSignInInfo">();
  const vdk::GuestPtr<SignInBlock> block = kSignIn;
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    block->previous_signin_info[user] = block->signin_info[user];
  }
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    ConsoleGetSigninInfo(user, 0, block.Field(&SignInBlock::signin_info).As<SignInRecord>() + user);
  }
  ResetIdleUsersContext();
}

uint32_t SignInStateOf(bool previous, uint32_t user) {
  if (user >= kLocalUserCount) return 0;
  return previous ? kSignIn->previous_signin_info[user].signin_state
                  : kSignIn->signin_info[user].signin_state;
}

// Any non-zero state counts, so a local sign-in (1) is enough here, unlike IsActiveUserLive.
bool IsActiveUserSignedIn() {
  vdk::guest::Enter<"IsActiveUserSignedIn">();
  return ConsoleGetSigninState(kSignIn->active_user_index) != 0;
}

bool IsUserLive(uint32_t user) {
  vdk::guest::Enter<"IsUserLive">();
  const uint32_t bit = user & 63;
  // Shifting a 32-bit value by 32 or more is undefined in C++, so those indexes are answered
  // first. User 40 gives false, while user 66 wraps to bit 2.
  if (bit >= 32) return false;
  return (static_cast<uint32_t>(kSignIn->live_user_mask) >> bit & 1) != 0;
}

bool IsActiveUserLive() {
  vdk::guest::Enter<"IsActiveUserLive">();
  return IsUserLive(kSignIn->active_user_index);
}

bool IsUserLiveEnabled(uint32_t user) {
  vdk::guest::Enter<"IsUserLiveEnabled">();
  if (user >= kLocalUserCount) return false;
  return (kSignIn->signin_info[user].info_flags & 1u) != 0;
}

bool IsActiveUserLiveEnabled() {
  vdk::guest::Enter<"IsActiveUserLiveEnabled">();
  return IsUserLiveEnabled(kSignIn->active_user_index);
}

uint32_t GetActiveUserIndex() {
  vdk::guest::Enter<"GetActiveUserIndex">();
  return kSignIn->active_user_index;
}

// Changes the index alone: the signed-out word still describes the former active user until
// RefreshSignInState runs.
uint32_t SetActiveUserIndex(uint32_t value) {
  vdk::guest::Enter<"SetActiveUserIndex">();
  kSignIn->active_user_index = value;
  return value;
}

uint32_t GetUserName(uint32_t user) {
  vdk::guest::Enter<"GetUserName">();
  // A user outside 0..3 has no entry: no name, and nothing past the table is touched.
  if (user >= kLocalUserCount) return 0;
  const uint32_t entry = kSignIn.Field(&SignInBlock::user_names).address() + user * kUserNameBufferSize;
  // Clearing first keeps the tail of a longer earlier name from remaining. The entry belongs to
  // the block and is reused, so a later call for the same user overwrites the text behind an
  // address returned before.
  for (uint32_t i = 0; i < kUserNameBufferSize; ++i) kSignIn->user_names[user][i] = 0;
  vdk::system::XamUserGetName(user, vdk::GuestPtr<char>{entry}, kUserNameBufferSize);
  return entry;
}

bool UserHasPrivilege(uint32_t user, uint32_t privilege) {
  vdk::guest::Enter<"UserHasPrivilege">();
  vdk::guest::StackLocal<vdk::be_u32> result;
  const uint32_t status =
      vdk::system::XamUserCheckPrivilege(user, privilege, result.ptr());
  // The result word is read only after a zero status, so a failed check counts as not granted.
  return status == 0 && *result != 0;
}

}  // namespace tavo::frontend::services
