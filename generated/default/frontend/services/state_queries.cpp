// The platform state queries and one-shot flags: small reads, consumes and sets on the sign-in
// block, and the two presence setters.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

namespace {

// Reads, consumes and sets single fields of the shared sign-in block, and passes presence values
// on through SendUserContext. No value is cached here, so a getter sees what the block holds at
// the time of the call. The two notices are one-shot: the shared helper returns the byte and
// writes 0 if it was set, so a stored 1 is reported once and the next call gives 0 until something
// sets it again.
uint32_t ConsumeNotice(vdk::GuestPtr<vdk::be_u8> notice) {
  const uint8_t value = *notice;
  if (value != 0) *notice = 0;
  return value;
}

}  // namespace

uint32_t ConsumePlatformFlag() {
  vdk::guest::Enter(kConsumePlatformFlag);
  return ConsumeNotice(kSignOutNotice);
}
VDK_GUEST_FUNCTION(kConsumePlatformFlag, ConsumePlatformFlag);

uint32_t ConsumeSignInNotice() {
  vdk::guest::Enter(kConsumeSignInNotice);
  return ConsumeNotice(kSignInNotice);
}
VDK_GUEST_FUNCTION(kConsumeSignInNotice, ConsumeSignInNotice);

uint32_t GetUsableUserCount() {
  vdk::guest::Enter<"GetUsableUserCount">();
  return kSignIn->usable_user_count;
}

uint64_t GetLocalUserXuid(uint32_t user) {
  vdk::guest::Enter<"GetLocalUserXuid">();
  return *GetLocalUserXuidSlot(user);
}

void SetActiveUser(uint32_t user) {
  vdk::guest::Enter<"SetActiveUser">();
  kSignIn->active_user_index = user;
  // The new index and the cleared guard are both in the block before the refresh runs.
  kSignIn->signin_guard = 0;
  RefreshSignInState();
}

uint32_t GetSigninGuard() {
  vdk::guest::Enter<"GetSigninGuard">();
  return kSignIn->signin_guard;
}

uint32_t SetSigninGuard(uint32_t value) {
  vdk::guest::Enter<"SetSigninGuard">();
  kSignIn->signin_guard = value;
  return value;
}

void MarkActiveUserSignedOut() {
  vdk::guest::Enter<"MarkActiveUserSignedOut">();
  kSignIn->active_user_signed_out = 1;
}

uint32_t GetFirstSignedInUser() {
  vdk::guest::Enter<"GetFirstSignedInUser">();
  return static_cast<uint32_t>(static_cast<int32_t>(kSignIn->first_signed_in_user));
}

void SetUserPresence(int32_t user, uint32_t value) {
  vdk::guest::Enter<"SetUserPresence">();
  // -1 picks the index that is active at the time of the call.
  const uint32_t target =
      user == -1 ? static_cast<uint32_t>(kSignIn->active_user_index) : static_cast<uint32_t>(user);
  SendUserContext(target, kPresenceContextId, value);
}

void SetPresenceForSignedInUsers(uint32_t other_value, uint32_t active_value) {
  vdk::guest::Enter<"SetPresenceForSignedInUsers">();
  // Mask and active index are read once, so the loop works on one snapshot. With mask 5 and active
  // user 2, user 0 gets other_value and user 2 gets active_value.
  const uint32_t mask = kSignIn->live_user_mask;
  const uint32_t active = kSignIn->active_user_index;
  for (uint32_t user = 0; user < kLocalUserCount; ++user) {
    if ((mask & (1u << user)) == 0) continue;
    SendUserContext(user, kPresenceContextId, user == active ? active_value : other_value);
  }
}

}  // namespace tavo::frontend::services
