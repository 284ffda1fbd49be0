// The achievement list: the details of one signed-in user read from the console in the
// background, the unlocked query, and the write of newly earned achievements.
#include <vdk/guest/guest.h>

#include "frontend/services/achievements_api.h"

namespace tavo::frontend::services {

void InstallAchievementListTable() {
  for (uint32_t slot = 0; slot < kAchievementListSlotCount; ++slot)
    vdk::guest::At<vdk::be_u32>(kAchievementListTable + 4 * slot) =
        kAchievementListMethods.Address(slot);
}

vdk::GuestPtr<AchievementList> ConstructAchievementList(vdk::GuestPtr<AchievementList> list,
                                                        uint32_t capacity) {
  vdk::guest::Enter<"ConstructAchievementList">();
  InstallAchievementListTable();
  list->methods = kAchievementListTable;
  list->capacity = capacity;
  list->loaded = 0;
  list->buffer = 0;
  list->enum_handle = 0;
  return list;
}

void DestroyAchievementList(vdk::GuestPtr<AchievementList> list) {
  vdk::guest::Enter<"DestroyAchievementList">();
  list->buffer = 0;
}

void ReleaseAchievementBuffer(vdk::GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kReleaseAchievementBufferEntry);
  list->buffer = 0;
}

bool AllocateAchievementBuffer(vdk::GuestPtr<AchievementList>) {
  vdk::guest::Enter(kAllocateAchievementBufferEntry);
  return false;
}

void ReadAchievements(vdk::GuestPtr<AchievementList>, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kReadAchievementsEntry);
}

void WriteAchievements(vdk::GuestPtr<AchievementList>, uint32_t, uint32_t) {
  vdk::guest::Enter(kWriteAchievementsEntry);
}

bool IsAchievementUnlocked(vdk::GuestPtr<AchievementList>, uint32_t) {
  vdk::guest::Enter(kIsAchievementUnlockedEntry);
  return false;
}

uint8_t IsAchievementListLoaded(vdk::GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kIsAchievementListLoadedEntry);
  return list->loaded;
}

uint32_t GetAchievementListCapacity(vdk::GuestPtr<AchievementList> list) {
  vdk::guest::Enter(kGetAchievementListCapacityEntry);
  return list->capacity;
}

void OnAchievementsRead(vdk::GuestPtr<AchievementList>, uint32_t) {
  vdk::guest::Enter(kOnAchievementsReadEntry);
}

void WritePlayerAchievements(uint32_t, uint32_t) { vdk::guest::Enter<"WritePlayerAchievements">(); }
void AchievementUserHook() { vdk::guest::Enter<"AchievementUserHook">(); }
uint8_t IsPlayerAchievementUnlocked(uint32_t) {
  vdk::guest::Enter<"IsPlayerAchievementUnlocked">();
  return 0;
}
uint8_t ArePlayerAchievementsLoaded() {
  vdk::guest::Enter<"ArePlayerAchievementsLoaded">();
  return 0;
}

}  // namespace tavo::frontend::services
