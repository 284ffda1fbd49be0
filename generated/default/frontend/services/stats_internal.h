// What the statistics code takes from the rest of the platform layer, in one place: the platform
// object's task manager and friend list, the platform buffers, the game session, the tick count
// and the console's statistics requests.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/logging.h>

#include "frontend/services/stats_records.h"
#include "frontend/services/tasks_records.h"

namespace tavo::frontend::services {

// The results' view count, view v, stored row i of view v, and page row i (skipped rows
// applied): 0 for anything outside the results buffer or past the counts.
uint32_t StatsViewCount(vdk::GuestPtr<StatsManager> manager);
vdk::GuestPtr<StatsResultsView> StatsView(vdk::GuestPtr<StatsManager> manager, uint32_t view);
vdk::GuestPtr<StatsRow> StatsStoredRow(vdk::GuestPtr<StatsManager> manager, uint32_t view,
                                       uint64_t index);
vdk::GuestPtr<StatsRow> StatsPageRow(vdk::GuestPtr<StatsManager> manager, uint32_t row);

// Closes the enumeration of the last page read, if one is open.
void CloseStatsPageEnumeration(vdk::GuestPtr<StatsManager> manager);

// A slot of the manager's method table, called with the manager first.
template <typename Signature, typename... Args>
auto CallStatsSlot(uint32_t slot, vdk::GuestPtr<StatsManager> manager, Args... args) {
  return vdk::guest::CallMethod<Signature>(slot, manager.address(), args...);
}

}  // namespace tavo::frontend::services

namespace tavo::frontend::services::stats_links {

// The platform layer's log category.
vdk::LogCategoryId StatsLog();

// The platform object's task manager, or 0 when there is none.
uint32_t TaskManager();
// AddTask on the platform task manager. True when the request is under way; false when it
// settled at once (its callbacks ran inside AddTask) or when there is no task manager (the task
// is deleted then, as nothing would own it, and no callback runs).
bool AddPlatformTask(vdk::GuestPtr<PlatformTask> task);
bool CancelPlatformTask(uint32_t id);
// Attaches the method callback (owner, method entry) to the task.
void AttachCallback(vdk::GuestPtr<PlatformTask> task, uint32_t owner, uint32_t method);
// Closes an enumeration handle.
void CloseHandle(uint32_t handle);

uint32_t AllocBuffer(uint32_t size);
void FreeBuffer(uint32_t address);

uint32_t TickCount();
// SendPlatformRequest on the platform object; nothing when there is none.
void SendRequest(uint32_t key, uint32_t value);

// The running game session, or 0.
uint32_t GameSession();
bool SessionStarted(uint32_t session);
// The session's end step: true when it handed a task over.
bool EndSession(uint32_t session);
uint32_t SessionHandle(uint32_t session);

// The friend list of the platform object, refreshed for the user with the local user included;
// false when there is none or the refresh failed. ids: the list's id array, count: its friends.
bool RefreshFriends(uint32_t user_index, uint32_t* ids, uint32_t* count);

// The console's statistics read (message 0x000B0021): the size query answers 122 with the size.
uint32_t StatsReadSize(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t* size);
uint32_t StatsReadNow(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t size,
                      uint32_t results);
// The statistics enumerator: from a rank, or pivoted on a user id when pivot_xuid is not 0.
uint32_t CreateStatsEnumerator(uint32_t start_rank, uint64_t pivot_xuid, uint32_t row_count,
                               uint32_t query, uint32_t* size, uint32_t* handle);
// The console's gamer card of the user for the active user, directly or through the title's
// gamer-card dialog step.
void ShowGamerCardOfActiveUser(uint64_t xuid);
void OpenGamerCard(uint64_t xuid);

// The overlapped tasks of the reads and writes; 0 when the allocation failed.
uint32_t NewReadStatsTask(uint32_t user_count, uint32_t ids, uint32_t query, uint32_t size_cell,
                          uint32_t results);
uint32_t NewEnumerateTask(uint32_t handle, uint32_t buffer, uint32_t size);
uint32_t NewWriteSessionStatsTask(uint32_t session_handle, uint64_t xuid, uint32_t view_count,
                                  uint32_t views);
uint32_t NewFlushSessionStatsTask(uint32_t session_handle);

// The statistics manager of the online services (null when there is none).
vdk::GuestPtr<StatsManager> OnlineStatsManager();

}  // namespace tavo::frontend::services::stats_links
