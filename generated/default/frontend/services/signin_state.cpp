// The sign-in block: the refresh from the console, the snapshot, and the user queries on it.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

void RefreshSignInState() { vdk::guest::Enter<"RefreshSignInState">(); }

void SnapshotSignInInfo() { vdk::guest::Enter<"SnapshotSignInInfo">(); }

bool IsActiveUserSignedIn() {
  vdk::guest::Enter<"IsActiveUserSignedIn">();
  return false;
}

bool IsUserLive(uint32_t user) {
  vdk::guest::Enter<"IsUserLive">();
  (void)user;
  return false;
}

bool IsActiveUserLive() {
  vdk::guest::Enter<"IsActiveUserLive">();
  return false;
}

bool IsUserLiveEnabled(uint32_t user) {
  vdk::guest::Enter<"IsUserLiveEnabled">();
  (void)user;
  return false;
}

bool IsActiveUserLiveEnabled() {
  vdk::guest::Enter<"IsActiveUserLiveEnabled">();
  return false;
}

uint32_t GetActiveUserIndex() {
  vdk::guest::Enter<"GetActiveUserIndex">();
  return kSignIn->active_user_index;
}

uint32_t SetActiveUserIndex(uint32_t value) {
  vdk::guest::Enter<"SetActiveUserIndex">();
  kSignIn->active_user_index = value;
  return value;
}

uint32_t GetUserName(uint32_t user) {
  vdk::guest::Enter<"GetUserName">();
  (void)user;
  return 0;
}

bool UserHasPrivilege(uint32_t user, uint32_t privilege) {
  vdk::guest::Enter<"UserHasPrivilege">();
  (void)user;
  (void)privilege;
  return false;
}

}  // namespace tavo::frontend::services
