// Sign-in state and user queries, system notifications and sign-in prompts, the platform state queries and one-shot flags, title contexts, presence and dialogs, region and language: the islands the rest of the game calls.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

#include "frontend/services/signin_records.h"

namespace tavo::frontend::services {

// ---- the console calls of the sign-in topic ----
// The sign-in queries, the sign-in interface and the service requests go through this table, the
// system software's functions unless a test installs its own (an empty member keeps the system
// software's).
struct SignInConsole {
  std::function<uint32_t(uint32_t user, uint32_t flags, vdk::GuestPtr<SignInRecord> record)>
      get_signin_info;
  std::function<uint32_t(uint32_t user)> get_signin_state;
  std::function<uint32_t(uint32_t pane_count, uint32_t flags)> show_signin_ui;
  std::function<uint32_t(uint32_t service, uint32_t message,
                         vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t block,
                         uint32_t block_size)>
      start_io_request;
  std::function<uint32_t(uint64_t areas)> create_listener;
  std::function<uint32_t(uint32_t listener, uint32_t match_id, vdk::GuestPtr<vdk::be_u32> id,
                         vdk::GuestPtr<vdk::be_u32> parameter)>
      notify_get_next;
  std::function<uint32_t(uint32_t user, uint32_t title, uint32_t text, uint32_t button_count,
                         uint32_t buttons, uint32_t focus_button, uint32_t flags, uint32_t result,
                         vdk::GuestPtr<vdk::files::XOverlapped> overlapped)>
      show_message_box;
  std::function<uint32_t(uint32_t category, uint32_t setting, uint32_t buffer,
                         uint32_t buffer_size)>
      get_config_setting;
};
// Installs the table (an empty table: the system software's).
void SetSignInConsole(SignInConsole console);
uint32_t ConsoleGetSigninInfo(uint32_t user, uint32_t flags, vdk::GuestPtr<SignInRecord> record);
uint32_t ConsoleGetSigninState(uint32_t user);
uint32_t ConsoleShowSigninUI(uint32_t pane_count, uint32_t flags);
uint32_t ConsoleStartIORequest(uint32_t service, uint32_t message,
                               vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t block,
                               uint32_t block_size);
uint32_t ConsoleGetConfigSetting(uint32_t category, uint32_t setting, uint32_t buffer,
                                 uint32_t buffer_size);
uint32_t ConsoleCreateListener(uint64_t areas);
uint32_t ConsoleNotifyGetNext(uint32_t listener, uint32_t match_id, vdk::GuestPtr<vdk::be_u32> id,
                              vdk::GuestPtr<vdk::be_u32> parameter);
uint32_t ConsoleShowMessageBox(uint32_t user, uint32_t title, uint32_t text, uint32_t button_count,
                               uint32_t buttons, uint32_t focus_button, uint32_t flags,
                               uint32_t result, vdk::GuestPtr<vdk::files::XOverlapped> overlapped);

// ---- the sign-in block (signin_state.cpp) ----
// Rebuilds the block from the console: the four records, the masks and counts, the online ids,
// the active user's signed-out word; then asks the achievement list to read again when somebody
// is usable.
void RefreshSignInState();
// The current records become the previous ones, the four records are read again, then the idle
// users' contexts are reset.
void SnapshotSignInInfo();
bool IsActiveUserSignedIn();
// Bit user of the online mask; the index taken modulo 64, so 32 to 63 give false.
bool IsUserLive(uint32_t user);
bool IsActiveUserLive();
// Bit 0 of the user's info flags for 0..3; false otherwise.
bool IsUserLiveEnabled(uint32_t user);
bool IsActiveUserLiveEnabled();
uint32_t GetActiveUserIndex();
// The sign-in block's active user; another subsystem has a function of this name in its own
// namespace.
uint32_t SetActiveUserIndex(uint32_t value);
// The user's 512-byte name entry (guest address) filled from the console; 0 for a user outside
// 0..3.
uint32_t GetUserName(uint32_t user);
// True only when the console's privilege check succeeds and grants the privilege.
bool UserHasPrivilege(uint32_t user, uint32_t privilege);

// ---- state queries and one-shot flags (state_queries.cpp) ----
// Each returns its one-shot byte and clears it when it was set (kConsumePlatformFlag,
// kConsumeSignInNotice).
uint32_t ConsumePlatformFlag();
uint32_t ConsumeSignInNotice();
uint32_t GetUsableUserCount();
// The online id of local user 0..3, the default entry for any other index.
uint64_t GetLocalUserXuid(uint32_t user);
// The active user := user, the guard cleared, then the block rebuilt.
void SetActiveUser(uint32_t user);
uint32_t GetSigninGuard();
uint32_t SetSigninGuard(uint32_t value);
void MarkActiveUserSignedOut();
uint32_t GetFirstSignedInUser();
// The presence context of one user (-1: the active user).
void SetUserPresence(int32_t user, uint32_t value);
// The presence context of every user signed in to the online service: active_value for the
// active user, other_value for the others.
void SetPresenceForSignedInUsers(uint32_t other_value, uint32_t active_value);

// ---- notifications and sign-in prompts (notifications.cpp) ----
void CreateNotificationListener(uint32_t live_required, uint32_t signin_pane_count);
// Once per frame: one notification, the debounced sign-in change, the prompt loop.
void PollSystemNotifications();
void SelectActiveUser(uint32_t user);
// The user's slot of the online id table, the default slot for any index outside 0..3.
vdk::GuestPtr<vdk::be_u64> GetLocalUserXuidSlot(uint32_t user);
// The millisecond tick the debounce reads: the console's tick count, or the value a test drives
// (SetSignInTickOverride(true, ms); false returns to the console's).
uint32_t SignInTickCount();
void SetSignInTickOverride(bool enabled, uint32_t milliseconds);

// ---- contexts, presence and dialogs (presence.cpp) ----
inline constexpr uint32_t kPresenceContextId = 0x8001;
// One set-context request (user, context id, value) to the console, waited for; the reply is not
// examined.
void SendUserContext(uint32_t user, uint32_t context_id, uint32_t value);
void SetActiveUserContext(uint32_t context_id, uint32_t value);
void SetActiveUserPresence(uint32_t value);
void ResetIdleUsersContext();
void ActivateUserForFrontEnd(uint32_t user);
// kSetLevelPresence: the contexts of the level, then its play record begun.
void SetLevelPresence(uint32_t name, uint32_t level);
// The two-button message box in the game's language; returns at once, the block completes when
// answered.
void ShowLocalizedMessageBox(uint32_t result, uint32_t overlapped);
void ShowGamerCard(uint64_t online_id);

// ---- region and language (region_language.cpp) ----
// Language code, separator, country code, at most 10 characters with the terminator.
void BuildLocaleName(uint32_t buffer);
uint8_t GetGameLanguageFromSystem();

}  // namespace tavo::frontend::services
