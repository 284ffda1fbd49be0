// The friend list: a local user's friends' online ids, refreshed from the friends service at
// most once a second. Friends with a request pending either way are left out; the active user's
// own id may follow the friends.
//
// The enumeration's item count is not trusted: no more records are read than the buffer holds,
// and a refresh that fails leaves an empty list.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/achievements_api.h"
#include "frontend/services/platform_api.h"
#include "frontend/services/signin_api.h"

namespace tavo::frontend::services {

namespace {

using vdk::GuestPtr;

// While this flag is set, GetTickCountValue answers tick_override instead of the console's count,
// which lets a test step through the refresh interval without waiting.
std::atomic<bool> tick_override_enabled{false};
std::atomic<uint32_t> tick_override{0};

// Each pointer is nulled after its free, so a second call does nothing. friend_count is not
// touched here; Fail resets it itself.
void FreeBuffers(GuestPtr<FriendList> list) {
  if (list->friend_records != 0) FreePlatformBuffer(list->friend_records);
  list->friend_records = 0;
  if (list->ids != 0) FreePlatformBuffer(list->ids);
  list->ids = 0;
}

// A failed refresh: no friends, no buffers.
bool Fail(GuestPtr<FriendList> list, uint32_t handle) {
  // Callers pass 0 when no enumerator was created or when it is closed already, so a handle is
  // never closed twice.
  if (handle != 0) vdk::kernel::CloseHandle(handle);
  FreeBuffers(list);
  list->friend_count = 0;
  return false;
}

}  // namespace

uint32_t GetTickCountValue() {
  vdk::guest::Enter<"GetTickCountValue">();
  if (tick_override_enabled.load(std::memory_order_relaxed))
    return tick_override.load(std::memory_order_relaxed);
  return vdk::kernel::GetTickCount();
}

void SetPlatformTickOverride(bool enabled, uint32_t milliseconds) {
  tick_override.store(milliseconds, std::memory_order_relaxed);
  tick_override_enabled.store(enabled, std::memory_order_relaxed);
}

// Packs the kept ids without gaps, so ids needs room for count entries at worst. Of three records
// where the second has state 0x80000000, the first id lands at +0, the third at +8, and the answer
// is 2.
uint32_t CollectAcceptedFriends(uint32_t records, uint32_t count, uint32_t ids) {
  uint32_t accepted = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const GuestPtr<FriendRecord> record(records + sizeof(FriendRecord) * i);
    if ((record->state & kFriendRequestMask) != 0) continue;
    vdk::guest::At<vdk::be_u64>(ids + 8 * accepted) = uint64_t{record->online_id};
    ++accepted;
  }
  return accepted;
}

void ConstructFriendList(GuestPtr<FriendList> list) {
  vdk::guest::Enter<"ConstructFriendList">();
  list->friend_count = 0;
  list->friend_records = 0;
  list->ids = 0;
  // Construction counts as an attempt: a refresh within the first 1000 ms answers true and leaves
  // the list empty.
  list->last_refresh_tick = GetTickCountValue();
}

void DestroyFriendList(GuestPtr<FriendList> list) {
  vdk::guest::Enter<"DestroyFriendList">();
  FreeBuffers(list);
}

uint32_t DeleteFriendList(GuestPtr<FriendList> list, uint32_t flags) {
  vdk::guest::Enter<"DeleteFriendList">();
  DestroyFriendList(list);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(list.address());
  // Once bit 0 has freed the object, the returned address is only a value and must not be read
  // through.
  return list.address();
}

bool RefreshFriendList(GuestPtr<FriendList> list, uint32_t user_index, bool include_self) {
  vdk::guest::Enter<"RefreshFriendList">();
  const uint32_t now = GetTickCountValue();
  // Unsigned subtraction survives the tick count wrapping: from 0xFFFFFF00 to 0x200 is 768 ms,
  // still too soon. True here means the old contents stand, even if user_index or include_self
  // differ from the last call.
  if (now - list->last_refresh_tick <= kFriendRefreshInterval) return true;
  // Stamped before the work starts, so a failed refresh also holds off the next attempt.
  list->last_refresh_tick = GetTickCountValue();

  vdk::guest::StackLocal<vdk::be_u32> size;
  vdk::guest::StackLocal<vdk::be_u32> handle;
  vdk::guest::StackLocal<vdk::system::FriendsEnumeratorBlock> block;
  block->user_index = user_index;
  block->start_index = 0;
  block->count = kMaxFriends;
  // The service answers through these two words: the bytes an enumeration buffer needs, and the
  // enumerator's handle.
  block->buffer_size = size.ptr();
  block->handle = handle.ptr();
  if (vdk::system::XMsgInProcessCall(vdk::system::kXgiService,
                                     vdk::system::kXgiCreateFriendsEnumerator, block.address(),
                                     sizeof(vdk::system::FriendsEnumeratorBlock)) != 0)
    return Fail(list, 0);

  if (list->friend_records != 0) FreePlatformBuffer(list->friend_records);
  const uint32_t bytes = *size;
  list->friend_records = AllocPlatformBuffer(bytes);
  if (list->friend_records == 0) return Fail(list, *handle);

  vdk::guest::StackLocal<vdk::be_u32> delivered;
  const uint32_t answer =
      vdk::system::XamEnumerate(*handle, 0, list->friend_records, bytes, delivered.ptr(),
                                GuestPtr<vdk::files::XOverlapped>(0));
  // Having no friends at all is a success only with include_self, as the list then still holds one
  // id. Without it the same answer goes through Fail.
  const bool none = answer == vdk::system::kErrorNoMoreFiles && include_self;
  if (answer != 0 && !none) return Fail(list, *handle);
  // Closed here on the success path, which is why the later failure passes handle 0.
  vdk::kernel::CloseHandle(*handle);

  // No more records than the buffer holds, whatever count came back.
  uint32_t count = none ? 0 : uint32_t{*delivered};
  // A buffer of 19600 bytes fits 100 records of 196 bytes, so a delivered count of 120 would be
  // cut to 100.
  const uint32_t fitting = bytes / sizeof(FriendRecord);
  if (count > fitting) count = fitting;
  if (list->ids != 0) FreePlatformBuffer(list->ids);
  // Sized before pending requests are filtered out, so it may be larger than needed. With count 0
  // and no own id nothing will be stored, and a null buffer is then accepted.
  list->ids = AllocPlatformBuffer(8 * (count + (include_self ? 1 : 0)));
  if (list->ids == 0 && (count != 0 || include_self)) {
    VDK_LOG_WARN(PlatformLog(), "friend list: no room for {} ids; the refresh fails", count);
    return Fail(list, 0);
  }

  const uint32_t accepted = CollectAcceptedFriends(list->friend_records, count, list->ids);
  if (include_self) {
    // The own id comes from the sign-in state, not from user_index. With 2 accepted friends it
    // goes to offset 16 while friend_count stays 2, so readers find it at index friend_count.
    vdk::guest::At<vdk::be_u64>(list->ids + 8 * accepted) =
        GetLocalUserXuid(kSignIn->active_user_index);
  }
  list->friend_count = accepted;
  return true;
}

}  // namespace tavo::frontend::services
