// The achievement list: the details of one signed-in user read from the console in the
// background, the unlocked query, and the write of newly earned achievements.
//
// What the console and the callers hand in is bounded here: a read never reaches past the
// list's buffer whatever index and count it is asked for, a user outside 0..3 reads nothing, and
// a read that fails closes its enumeration so that the next one may start.
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/achievements_api.h"
#include "frontend/services/platform_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/tasks_api.h"

namespace tavo::frontend::services {

namespace {

using vdk::GuestPtr;

inline constexpr char kAwardTextFormatText[] = "achievement %d";
inline constexpr char kAwardRequestKeyText[] = "achievement";

// The buffer's size for a capacity; 0 when it does not fit 32 bits.
uint32_t BufferBytes(uint32_t capacity) {
  const uint64_t bytes = uint64_t{capacity} * kAchievementBufferStride;
  return bytes > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

GuestPtr<vdk::system::AchievementDetail> Detail(GuestPtr<AchievementList> list, uint32_t index) {
  return GuestPtr<vdk::system::AchievementDetail>(list->buffer +
                                                  vdk::system::kAchievementDetailSize * index);
}

void CloseEnumeration(GuestPtr<AchievementList> list) {
  if (list->enum_handle != 0) vdk::kernel::CloseHandle(list->enum_handle);
  list->enum_handle = 0;
}

}  // namespace

uint32_t BoundAchievementReadCount(uint32_t capacity, uint32_t first_index, uint32_t count) {
  if (first_index >= capacity) return 0;
  const uint64_t room = uint64_t{capacity} * kAchievementBufferStride -
                        uint64_t{vdk::system::kAchievementDetailSize} * first_index;
  const uint64_t fitting = room / kAchievementBufferStride;
  return uint64_t{count} > fitting ? static_cast<uint32_t>(fitting) : count;
}

void InstallAchievementListTable() {
  for (uint32_t slot = 0; slot < kAchievementListSlotCount; ++slot)
    vdk::guest::At<vdk::be_u32>(kAchievementListTable + 4 * slot) =
        kAchievementListMethods.Address(slot);
  // The award's text and key, game data the award formats and sends beside the list.
  vdk::guest::WriteString(kAwardTextFormat, kAwardTextFormatText, kAwardTextFormatSize);
  vdk::guest::WriteString(kAwardRequestKey, kAwardRequestKeyText, kAwardRequestKeySize);
}

GuestPtr<AchievementList> ConstructAchievementList(GuestPtr<AchievementList> list,
                                                   uint32_t capacity) {
  vdk::guest::Enter<"ConstructAchievementList">();
  InstallAchievementListTable();
  list->methods = kAchievementListTable;
  list->capacity = capacity;
  list->loaded = 0;
  list->buffer = 0;
  list->enum_handle = 0;
  AllocateAchievementBuffer(list);
  return list;
}

void DestroyAchievementList(GuestPtr<AchievementList> list) {
  vdk::guest::Enter<"DestroyAchievementList">();
  // The enumeration of a read still under way is closed too: its task may outlive the list.
  CloseEnumeration(list);
  ReleaseAchievementBuffer(list);
}

uint32_t AchievementListDelete(GuestPtr<AchievementList> list, uint32_t flags) {
  vdk::guest::Enter(kAchievementListDelete);
  DestroyAchievementList(list);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(list.address());
  return list.address();
}
VDK_GUEST_FUNCTION(kAchievementListDelete, AchievementListDelete);

void ReleaseAchievementBuffer(GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kReleaseAchievementBufferEntry);
  if (list->buffer == 0) return;
  vdk::crt::OperatorDeleteArray(list->buffer);
  list->buffer = 0;
}
VDK_GUEST_FUNCTION(kReleaseAchievementBufferEntry, ReleaseAchievementBuffer);

bool AllocateAchievementBuffer(GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kAllocateAchievementBufferEntry);
  const uint32_t bytes = BufferBytes(list->capacity);
  const uint32_t buffer = bytes == 0 ? 0 : vdk::crt::OperatorNewArray(bytes);
  list->buffer = buffer;
  if (buffer == 0 && list->capacity != 0) {
    VDK_LOG_WARN(PlatformLog(),
                 "achievement list: no buffer for {} achievements; reads are refused",
                 uint32_t{list->capacity});
    return false;
  }
  return true;
}
VDK_GUEST_FUNCTION(kAllocateAchievementBufferEntry, AllocateAchievementBuffer);

void ReadAchievements(GuestPtr<AchievementList> list, uint32_t user, uint32_t first_index,
                      uint32_t count) {
  vdk::guest::Enter(kReadAchievementsEntry);
  if (list->enum_handle != 0) return;
  // A user outside 0..3 (the first signed-in user is -1 when nobody is) is never online.
  if (user >= kLocalUserCount || ((kSignIn->live_user_mask >> user) & 1) == 0) return;
  // The records land at 36 x first_index and the read may fill 500 bytes per record: the count
  // is cut so that both stay inside the buffer.
  if (list->buffer == 0) return;
  count = BoundAchievementReadCount(list->capacity, first_index, count);
  if (count == 0) return;
  list->loaded = 0;

  vdk::guest::StackLocal<vdk::be_u32> needed;
  vdk::system::XamUserCreateAchievementEnumerator(0, user, GetLocalUserXuid(user), 0xFFFFFFFF,
                                                  first_index, count, needed.ptr(),
                                                  list.Field(&AchievementList::enum_handle));
  const uint32_t task = NewEnumerateTask(list->enum_handle, Detail(list, first_index).address(),
                                         kAchievementBufferStride * count, 0);
  if (task == 0) {
    VDK_LOG_WARN(PlatformLog(), "achievement list: no task for the read; the list stays unloaded");
    CloseEnumeration(list);
    return;
  }
  GuestPtr<PlatformTask> platform_task(task);
  AddTaskCallback(platform_task.Field(&PlatformTask::callbacks), list.address(),
                  kOnAchievementsReadEntry.kAddress);
  const GuestPtr<PlatformServices> services = GetPlatformServices();
  const uint32_t manager = services.address() == 0 ? 0 : uint32_t{services->task_manager};
  if (manager == 0) {
    VDK_LOG_WARN(PlatformLog(), "achievement list: no task manager; the read is dropped");
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kTaskDestroySlot, task, 1u);
    CloseEnumeration(list);
    return;
  }
  AddTask(GuestPtr<TaskManager>(manager), platform_task);
}
VDK_GUEST_FUNCTION(kReadAchievementsEntry, ReadAchievements);

void OnAchievementsRead(GuestPtr<AchievementList> list, uint32_t task) {
  vdk::guest::Enter(kOnAchievementsReadEntry);
  const uint32_t result = task == 0 ? 1u : uint32_t{GuestPtr<PlatformTask>(task)->result};
  // Success and failure both end the read; only success loads the list.
  CloseEnumeration(list);
  if (result == 0) list->loaded = 1;
}
VDK_GUEST_FUNCTION(kOnAchievementsReadEntry, OnAchievementsRead);

void WriteAchievements(GuestPtr<AchievementList> list, uint32_t count, uint32_t ids) {
  vdk::guest::Enter(kWriteAchievementsEntry);
  vdk::guest::StackLocal<vdk::be_u32> event;
  vdk::kernel::NtCreateEvent(event.ptr(), 0, vdk::kernel::kSynchronizationEvent, 0);
  vdk::guest::StackLocal<vdk::files::XOverlapped> overlapped;
  overlapped->event = *event;

  const uint32_t bytes = count > 0x1FFFFFFFu ? 0xFFFFFFFFu : count * 8;
  const uint32_t entries = AllocPlatformBuffer(bytes);
  if (entries == 0 && count != 0) {
    VDK_LOG_WARN(PlatformLog(), "achievement write: no room for {} entries; nothing is written",
                 count);
    if (*event != 0) vdk::kernel::CloseHandle(*event);
    return;
  }
  const uint32_t user = kSignIn->active_user_index;
  for (uint32_t i = 0; i < count; ++i) {
    GuestPtr<vdk::system::XgiAchievementEntry> entry(entries + 8 * i);
    entry->user_index = user;
    entry->achievement_id = uint32_t{vdk::guest::At<vdk::be_u32>(ids + 4 * i)};
  }
  vdk::guest::StackLocal<vdk::system::XgiAchievementWriteBlock> block;
  block->count = count;
  block->entries = GuestPtr<vdk::system::XgiAchievementEntry>(entries);
  // Without an event the wait below would poll for a frame boundary this thread has to cross
  // itself: the request is then sent without a block and answers before it returns.
  const GuestPtr<vdk::files::XOverlapped> wait_block =
      *event != 0 ? overlapped.ptr() : GuestPtr<vdk::files::XOverlapped>(0);
  const uint32_t answer = vdk::system::XMsgStartIORequest(
      vdk::system::kXgiService, vdk::system::kXgiWriteAchievements, wait_block, block.address(),
      sizeof(vdk::system::XgiAchievementWriteBlock));
  // Only a request under way is waited for: one refused at once never completes its block.
  if (answer == 997) {
    vdk::guest::StackLocal<vdk::be_u32> result;
    vdk::files::XGetOverlappedResult(overlapped.ptr(), result.ptr(), 1);
  }
  FreePlatformBuffer(entries);
  if (*event != 0) vdk::kernel::CloseHandle(*event);
  kReadAchievementsMethod(list, static_cast<uint32_t>(int32_t{kSignIn->first_signed_in_user}), 0,
                          uint32_t{list->capacity});
}
VDK_GUEST_FUNCTION(kWriteAchievementsEntry, WriteAchievements);

void AchievementUserNoOp(GuestPtr<AchievementList>, uint32_t) {
  vdk::guest::Enter(kAchievementUserNoOpEntry);
}
VDK_GUEST_FUNCTION(kAchievementUserNoOpEntry, AchievementUserNoOp);

bool IsAchievementUnlocked(GuestPtr<AchievementList> list, uint32_t id) {
  vdk::guest::Enter(kIsAchievementUnlockedEntry);
  if (list->loaded == 0 || list->buffer == 0) return false;
  const uint32_t capacity = list->capacity;
  for (uint32_t i = 0; i < capacity; ++i) {
    const GuestPtr<vdk::system::AchievementDetail> detail = Detail(list, i);
    if (detail->id == id) return (detail->flags & kAchievementUnlockedFlag) != 0;
  }
  return false;
}
VDK_GUEST_FUNCTION(kIsAchievementUnlockedEntry, IsAchievementUnlocked);

uint8_t IsAchievementListLoaded(GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kIsAchievementListLoadedEntry);
  return list->loaded;
}
VDK_GUEST_FUNCTION(kIsAchievementListLoadedEntry, IsAchievementListLoaded);

uint32_t GetAchievementListCapacity(GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kGetAchievementListCapacityEntry);
  return list->capacity;
}
VDK_GUEST_FUNCTION(kGetAchievementListCapacityEntry, GetAchievementListCapacity);

void WritePlayerAchievements(uint32_t count, uint32_t ids) {
  vdk::guest::Enter<"WritePlayerAchievements">();
  const uint32_t list = GetAchievementList();
  if (list != 0) kWriteAchievementsMethod(GuestPtr<AchievementList>(list), count, ids);
}

void AchievementUserHook() {
  vdk::guest::Enter<"AchievementUserHook">();
  const uint32_t list = GetAchievementList();
  if (list != 0)
    kAchievementUserNoOpMethod(GuestPtr<AchievementList>(list), kSignIn->active_user_index);
}

uint8_t IsPlayerAchievementUnlocked(uint32_t id) {
  vdk::guest::Enter<"IsPlayerAchievementUnlocked">();
  const uint32_t list = GetAchievementList();
  if (list == 0) return 0;
  return kIsAchievementUnlockedMethod(GuestPtr<AchievementList>(list), id) ? 1 : 0;
}

uint8_t ArePlayerAchievementsLoaded() {
  vdk::guest::Enter<"ArePlayerAchievementsLoaded">();
  const uint32_t list = GetAchievementList();
  return list == 0 ? 0 : uint8_t{GuestPtr<AchievementList>(list)->loaded};
}

}  // namespace tavo::frontend::services
