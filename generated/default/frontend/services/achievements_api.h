// The achievements, the achievement award and the progress statistic, the friend list: the
// islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "frontend/services/achievements_records.h"
#include "frontend/services/stats_records.h"

namespace tavo::frontend::services {

// ---- the achievement list ----

// The list's method table, at entries of our own: slot 0 the deleting destructor, 1 and 2 the
// buffer's release and allocation (the online services' update and shutdown steps), 3 the read,
// 4 the write, 5 an operation on a user index that does nothing, 6 the unlocked query, 7 the
// loaded byte, 8 the capacity; then the read's completion method.
inline constexpr vdk::own::Block kAchievementListMethods = vdk::own::kAchievementMethods;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(0),
                                   uint32_t(vdk::GuestPtr<AchievementList> list, uint32_t flags)>
    kAchievementListDelete;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(1),
                                   void(vdk::GuestPtr<AchievementList> list)>
    kReleaseAchievementBufferEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(2),
                                   bool(vdk::GuestPtr<AchievementList> list)>
    kAllocateAchievementBufferEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(3),
                                   void(vdk::GuestPtr<AchievementList> list, uint32_t user,
                                        uint32_t first_index, uint32_t count)>
    kReadAchievementsEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(4),
                                   void(vdk::GuestPtr<AchievementList> list, uint32_t count,
                                        uint32_t ids)>
    kWriteAchievementsEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(5),
                                   void(vdk::GuestPtr<AchievementList> list, uint32_t user)>
    kAchievementUserNoOpEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(6),
                                   bool(vdk::GuestPtr<AchievementList> list, uint32_t id)>
    kIsAchievementUnlockedEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(7),
                                   uint8_t(vdk::GuestPtr<AchievementList> list)>
    kIsAchievementListLoadedEntry;
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(8),
                                   uint32_t(vdk::GuestPtr<AchievementList> list)>
    kGetAchievementListCapacityEntry;
// The read's completion (a task callback's function: the list, the task).
inline constexpr vdk::guest::Entry<kAchievementListMethods.Address(9),
                                   void(vdk::GuestPtr<AchievementList> list, uint32_t task)>
    kOnAchievementsReadEntry;

// The slots as virtual calls on a list.
inline constexpr vdk::guest::Method<0,
                                    uint32_t(vdk::GuestPtr<AchievementList> list, uint32_t flags)>
    kAchievementListDeleteMethod;
inline constexpr vdk::guest::Method<1, void(vdk::GuestPtr<AchievementList> list)>
    kReleaseAchievementBufferMethod;
inline constexpr vdk::guest::Method<2, bool(vdk::GuestPtr<AchievementList> list)>
    kAllocateAchievementBufferMethod;
inline constexpr vdk::guest::Method<3, void(vdk::GuestPtr<AchievementList> list, uint32_t user,
                                            uint32_t first_index, uint32_t count)>
    kReadAchievementsMethod;
inline constexpr vdk::guest::Method<4, void(vdk::GuestPtr<AchievementList> list, uint32_t count,
                                            uint32_t ids)>
    kWriteAchievementsMethod;
inline constexpr vdk::guest::Method<5, void(vdk::GuestPtr<AchievementList> list, uint32_t user)>
    kAchievementUserNoOpMethod;
inline constexpr vdk::guest::Method<6, bool(vdk::GuestPtr<AchievementList> list, uint32_t id)>
    kIsAchievementUnlockedMethod;
inline constexpr vdk::guest::Method<7, uint8_t(vdk::GuestPtr<AchievementList> list)>
    kIsAchievementListLoadedMethod;
inline constexpr vdk::guest::Method<8, uint32_t(vdk::GuestPtr<AchievementList> list)>
    kGetAchievementListCapacityMethod;

// Writes the list's method table and the award's text format and key into their places (the
// constructor does it too).
void InstallAchievementListTable();
// Capacity from the argument, not loaded, a buffer of capacity x 500 bytes (new[]; 0 when
// refused), no read under way. Returns the list.
vdk::GuestPtr<AchievementList> ConstructAchievementList(vdk::GuestPtr<AchievementList> list,
                                                        uint32_t capacity);
// Frees the buffer (delete[]) and nulls it; an enumeration under way is closed.
void DestroyAchievementList(vdk::GuestPtr<AchievementList> list);
void ReleaseAchievementBuffer(vdk::GuestPtr<AchievementList> list);
// A new buffer of capacity x 500 bytes (one already held is not freed first); false when refused.
bool AllocateAchievementBuffer(vdk::GuestPtr<AchievementList> list);
// Starts a background read of count details of local user `user` from record first_index.
void ReadAchievements(vdk::GuestPtr<AchievementList> list, uint32_t user, uint32_t first_index,
                      uint32_t count);
// Writes count achievement ids (a guest array of 32-bit words) for the active user, waits for
// the console, then reads the list again for the first signed-in user.
void WriteAchievements(vdk::GuestPtr<AchievementList> list, uint32_t count, uint32_t ids);
bool IsAchievementUnlocked(vdk::GuestPtr<AchievementList> list, uint32_t id);
uint8_t IsAchievementListLoaded(vdk::GuestPtr<AchievementList> list);
uint32_t GetAchievementListCapacity(vdk::GuestPtr<AchievementList> list);
// The read's completion: on success the enumeration is closed and the list loaded; on failure
// the enumeration is closed too, so that the next read may start.
void OnAchievementsRead(vdk::GuestPtr<AchievementList> list, uint32_t task);
// The records a read from first_index may ask for in a buffer of capacity x 500 bytes, when
// each may fill 500 bytes and the first lands 36 x first_index bytes in: count, or fewer.
uint32_t BoundAchievementReadCount(uint32_t capacity, uint32_t first_index, uint32_t count);

// The facade over the online services' list: each does nothing and answers 0 without one.
void WritePlayerAchievements(uint32_t count, uint32_t ids);
void AchievementUserHook();
uint8_t IsPlayerAchievementUnlocked(uint32_t id);
uint8_t ArePlayerAchievementsLoaded();

// ---- the award and the progress statistic ----

// The level play operation the reset step forwards to (the play-time clock runs from now).
inline constexpr vdk::guest::Entry<0x820F5E20, void(uint32_t record)> kResumeLevelPlayEntry;

// Awards the achievement to the active user (an entry of services_api.h: kAwardAchievement).
void AwardAchievement(int32_t id);
// Publishes the front end's progress total when the active user is online and the storage device
// usable; false, with nothing written, otherwise.
bool PublishSaveProgress();
// The value as the progress statistic (view 1, property 0x20000003, 64-bit), queued and flushed
// for the active user; the current level play record keeps it as its progress.
void WriteProgressStatistic(uint32_t value);
// The view record of the progress statistic: view 1 with one property, 0x20000003 as a 64-bit
// integer holding the value zero-extended.
void BuildProgressView(vdk::GuestPtr<StatsWriteView> view, vdk::GuestPtr<StatsProperty> property,
                       uint32_t value);
// Forwarders on the current level play record.
void ResumeCurrentLevelPlay();
void PauseCurrentLevelPlay();
void CountCurrentLevelEvent();
void EndCurrentLevelPlay(uint32_t unused_a, uint32_t unused_b, uint32_t end_state);

// ---- the friend list ----

// The console's tick count in milliseconds, or the value a test drives
// (SetPlatformTickOverride(true, ms); false returns to the console's).
uint32_t GetTickCountValue();
void SetPlatformTickOverride(bool enabled, uint32_t milliseconds);
void ConstructFriendList(vdk::GuestPtr<FriendList> list);
// Frees both buffers and nulls them.
void DestroyFriendList(vdk::GuestPtr<FriendList> list);
// DestroyFriendList, then frees the object when bit 0 of flags is set; returns the list.
uint32_t DeleteFriendList(vdk::GuestPtr<FriendList> list, uint32_t flags);
// Enumerates user_index's friends (at most once a second); include_self adds the active user's
// id after them. False on any failure, the list then empty.
bool RefreshFriendList(vdk::GuestPtr<FriendList> list, uint32_t user_index, bool include_self);
// Appends the ids of the count friend records at records (196 bytes each) that have no request
// pending to the u64 array at ids; the number appended.
uint32_t CollectAcceptedFriends(uint32_t records, uint32_t count, uint32_t ids);

}  // namespace tavo::frontend::services
