// The friend list: a local user's friends' online ids, refreshed at most once a second.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_time.h>

#include "frontend/services/achievements_api.h"

namespace tavo::frontend::services {

uint32_t GetTickCountValue() {
  vdk::guest::Enter<"GetTickCountValue">();
  return vdk::kernel::GetTickCount();
}

void ConstructFriendList(vdk::GuestPtr<FriendList> list) {
  vdk::guest::Enter<"ConstructFriendList">();
  list->friend_count = 0;
  list->friend_records = 0;
  list->ids = 0;
  list->last_refresh_tick = GetTickCountValue();
}

void DestroyFriendList(vdk::GuestPtr<FriendList> list) {
  vdk::guest::Enter<"DestroyFriendList">();
  list->friend_records = 0;
  list->ids = 0;
}

uint32_t DeleteFriendList(vdk::GuestPtr<FriendList> list, uint32_t) {
  vdk::guest::Enter<"DeleteFriendList">();
  DestroyFriendList(list);
  return list.address();
}

bool RefreshFriendList(vdk::GuestPtr<FriendList>, uint32_t, bool) {
  vdk::guest::Enter<"RefreshFriendList">();
  return false;
}

}  // namespace tavo::frontend::services
