// System notifications and the sign-in prompts: the listener, the per-frame poll with its
// debounced sign-in change and the loop that asks a signed-out player to sign in, and the choice
// of the active user.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

void CreateNotificationListener(uint32_t live_required, uint32_t signin_pane_count) {
  vdk::guest::Enter<"CreateNotificationListener">();
  (void)live_required;
  (void)signin_pane_count;
}

void PollSystemNotifications() { vdk::guest::Enter<"PollSystemNotifications">(); }

void SelectActiveUser(uint32_t user) {
  vdk::guest::Enter<"SelectActiveUser">();
  (void)user;
}

vdk::GuestPtr<vdk::be_u64> GetLocalUserXuidSlot(uint32_t user) {
  vdk::guest::Enter<"GetLocalUserXuidSlot">();
  const uint32_t slot = user < kLocalUserCount ? user + 1 : 0;
  return kSignIn.Field(&SignInBlock::user_xuid_table).As<vdk::be_u64>() + slot;
}

namespace {
bool tick_override = false;
uint32_t tick_value = 0;
}  // namespace

uint32_t SignInTickCount() { return tick_override ? tick_value : 0; }

void SetSignInTickOverride(bool enabled, uint32_t milliseconds) {
  tick_override = enabled;
  tick_value = milliseconds;
}

}  // namespace tavo::frontend::services
