// System notifications and the sign-in prompts: the listener, the per-frame poll with its
// debounced sign-in change and the loop that asks a signed-out player to sign in, and the choice
// of the active user.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/time.h>
#include <vdkruntime/net/exports.h>

#include "frontend/services/services_api.h"
#include "frontend/services/signin_internal.h"

namespace tavo::frontend::services {

namespace {

// Turns console notices into sign-in flags and acts on them frame by frame.
// CreateNotificationListener must run first, because PollSystemNotifications returns at once
// without a valid listener. The poll stores what a notice says in kNotifications and kSignIn, and
// its later steps work from those flags, often in a later frame. A set signin_guard holds back the
// offer to sign in again, and SelectActiveUser clears it. active_user_signed_out carries the
// player's consent from the message box to the step that opens the sign-in interface.
constexpr uint32_t kNotifySystemUi = 9;
constexpr uint32_t kNotifySignInChanged = 10;
// The system and online areas.
constexpr uint64_t kListenerAreas = 3;
constexpr uint32_t kPending = 997;
// The poll tests for more than this, so 500 still waits and 501 passes. Its unsigned subtraction
// also holds when the counter wraps: from 0xFFFFFF00 to 0x100 is 512.
constexpr uint32_t kDebounceMilliseconds = 500;
constexpr uint32_t kSigninOnlineProfilesOnly = 2;
// The secure network layer's start-up block: its size byte first.
constexpr uint32_t kNetworkStartupBlockSize = 13;
constexpr uint32_t kNetworkCaller = 1;

struct NotificationLocals {
  vdk::be_u32 id;
  vdk::be_u32 parameter;
};

// Both 0 and the all-ones handle value count as no listener.
bool ListenerValid(uint32_t listener) { return listener != 0 && listener != 0xFFFFFFFFu; }

}  // namespace

uint32_t SignInTickCount() {
  // The debounce takes both its stamp and its comparison from here, so an override governs the
  // whole wait. Switching it between the two would mix two clocks.
  if (kSignInSettings->tick_override != 0) return kSignInSettings->tick_value;
  return vdk::kernel::TickCount();
}

void SetSignInTickOverride(bool enabled, uint32_t milliseconds) {
  kSignInSettings->tick_override = enabled ? 1 : 0;
  kSignInSettings->tick_value = milliseconds;
}

void CreateNotificationListener(uint32_t live_required, uint32_t signin_pane_count) {
  vdk::guest::Enter<"CreateNotificationListener">();
  kSignIn->live_required = live_required;
  kNotifications->signin_pane_count = signin_pane_count;
  *kSignOutNotice = 0;
  *kSignInNotice = 0;
  const uint32_t listener = ConsoleCreateListener(kListenerAreas);
  kNotifications->listener = listener;
  // Without a listener the network start and the first refresh are skipped as well. The two
  // settings stored above remain.
  if (!ListenerValid(listener)) return;
  {
    vdk::guest::StackLocal<uint8_t[kNetworkStartupBlockSize]> startup;
    (*startup)[0] = kNetworkStartupBlockSize;
    // The network layer has to be up before the online layer that runs on it.
    vdk::net::NetDll_XNetStartup(kNetworkCaller, startup.address());
    vdk::net::XOnlineStartup();
  }
  RefreshSignInState();
}

void PollSystemNotifications() {
  vdk::guest::Enter<"PollSystemNotifications">();
  const vdk::GuestPtr<NotificationState> state = kNotifications;
  const vdk::GuestPtr<SignInBlock> block = kSignIn;
  // A listener that could not be created reads nothing and changes nothing.
  if (!ListenerValid(state->listener)) return;

  // 1. At most one notification.
  {
    vdk::guest::StackLocal<NotificationLocals> note;
    // The 0 asks for a notification of any id. A nonzero answer means that one was fetched and
    // both locals are filled.
    if (ConsoleNotifyGetNext(state->listener, 0, note.ptr().Field(&NotificationLocals::id),
                                    note.ptr().Field(&NotificationLocals::parameter)) != 0) {
      const uint32_t id = note->id;
      const uint32_t parameter = note->parameter;
      if (id == kNotifySystemUi) {
        state->system_ui_visible = parameter;
        if (parameter == 0 && block->signin_guard == 0) {
          // If the message box was open, its closing ends the pending sign-in. If the sign-in
          // interface closed instead, the pending flag stays 1, and step 3 offers the box when the
          // user is still signed out.
          if (state->signin_prompt_open != 0) state->signin_ui_pending = 0;
          if (state->signin_ui_pending == 0 && block->active_user_signed_out == 0) {
            // Reached with nothing pending and no consent recorded. A user who is still signed out
            // sets the guard, which ends the offers.
            block->signin_guard = ConsoleGetSigninState(block->active_user_index) == 0 ? 1 : 0;
          }
          state->signin_prompt_open = 0;
        }
      } else if (id == kNotifySignInChanged) {
        // Each new change restarts the wait: changes at 1000 and 1300 are handled together, from
        // 1801 on.
        state->last_signin_change_tick = SignInTickCount();
        state->signin_change_pending = 1;
        SnapshotSignInInfo();
      }
    }
  }

  // 2. The sign-in change, once it has settled for the debounce time.
  if (state->signin_change_pending != 0 &&
      SignInTickCount() - static_cast<uint32_t>(state->last_signin_change_tick) >
          kDebounceMilliseconds) {
    // The guard lets the sign-out notice be raised once and not again for later changes.
    if (ConsoleGetSigninState(block->active_user_index) == 0 && block->signin_guard == 0) {
      block->signin_guard = 1;
      state->signin_ui_pending = 0;
      *kSignOutNotice = 1;
    }
    // The sign-in notice needs a user whose earlier state was 0 and no system interface on screen.
    if (ConsoleGetSigninState(block->active_user_index) != 0 && block->signin_guard == 0 &&
        state->system_ui_visible == 0 && SignInStateOf(true, block->active_user_index) == 0) {
      *kSignInNotice = 1;
    }
    RefreshSignInState();
    const uint32_t previous = SignInStateOf(true, block->active_user_index);
    const uint32_t current = SignInStateOf(false, block->active_user_index);
    // Event value 1 goes out only on the step into state 2. Value 0 goes out after any settled
    // change that leaves another state, even if the earlier state was not 2 either.
    if (previous != 2 && current == 2) FireCallbackList(kLiveStateEvent, 1);
    if (current != 2) FireCallbackList(kLiveStateEvent, 0);
    state->signin_change_pending = 0;
  }

  // 3. The message box that offers to sign in again.
  if (state->signin_prompt_open == 0 && state->system_ui_visible == 0 &&
      state->signin_ui_pending != 0 && ConsoleGetSigninState(block->active_user_index) == 0 &&
      block->signin_guard == 0) {
    // The box finishes in a later frame, so its result and overlapped block must be fields that
    // outlive this call, not locals.
    ShowLocalizedMessageBox(state.Field(&NotificationState::signin_prompt_result).address(),
                            state.Field(&NotificationState::signin_prompt_overlapped).address());
    // Set at once, without waiting for the console's notice, so that no second interface is opened
    // in between.
    state->system_ui_visible = 1;
    state->signin_prompt_open = 1;
  }
  if (state->signin_prompt_open != 0) {
    // While the box is pending, nothing is asked of it. The call below is told to wait, which
    // would otherwise stall the frame.
    if (state->signin_prompt_overlapped.internal_low != kPending) {
      vdk::guest::StackLocal<vdk::be_u32> result;
      if (vdk::files::XGetOverlappedResult(
              state.Field(&NotificationState::signin_prompt_overlapped), result.ptr(), 1) == 0 &&
          state->signin_prompt_result == 0) {
        // Reached only when the box completed without error and its result is 0, the choice that
        // leads to the sign-in interface.
        block->active_user_signed_out = 1;
        state->signin_ui_pending = 0;
      }
    }
    // Step 4 stays blocked even after consent, until the notice that the system interface has
    // closed clears signin_prompt_open.
    return;
  }

  // 4. The sign-in interface.
  if (block->active_user_signed_out != 0 && state->system_ui_visible == 0) {
    // Cleared before the call, so one consent gives one attempt: if the interface fails to open,
    // the next frame does not try again.
    block->active_user_signed_out = 0;
    // 0 means that the interface opened. Only then is a sign-in marked as pending, which keeps the
    // loop through step 3 going.
    if (ConsoleShowSigninUI(state->signin_pane_count,
                            block->live_required != 0 ? kSigninOnlineProfilesOnly : 0) == 0) {
      state->system_ui_visible = 1;
      state->signin_ui_pending = 1;
    }
  }
}

void SelectActiveUser(uint32_t user) {
  vdk::guest::Enter<"SelectActiveUser">();
  // The guard belonged to the previous choice of user; left set, it would hold back notices and
  // prompts for the new one.
  kSignIn->signin_guard = 0;
  kSignIn->active_user_index = user;
  RefreshSignInState();
  SnapshotSignInInfo();
  // Only state 2 is announced here; for another state no event with value 0 is sent.
  if (SignInStateOf(false, user) == 2) FireCallbackList(kLiveStateEvent, 1);
}

vdk::GuestPtr<vdk::be_u64> GetLocalUserXuidSlot(uint32_t user) {
  vdk::guest::Enter<"GetLocalUserXuidSlot">();
  // Slot 0 serves every index outside the local users, so user 0 has slot 1 and user 2 has slot 3.
  // The result always points into the table and is never null.
  const uint32_t slot = user < kLocalUserCount ? user + 1 : 0;
  return kSignIn.Field(&SignInBlock::user_xuid_table).As<vdk::be_u64>() + static_cast<int32_t>(slot);
}

}  // namespace tavo::frontend::services
