// The level play record, the statistics rows and read completions, the statistics manager, the leaderboard reads and their access for the UI: the islands the rest of the game calls.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>
#include <vdkruntime/own_entries.h>

#include "frontend/services/stats_records.h"
#include "frontend/services/tasks_records.h"

namespace tavo::frontend::services {

// ---- the console calls of the statistics reads ----
// The statistics read request and the statistics enumerator go through this table: the system
// software's functions unless a test installs its own (an empty member keeps the system
// software's).
struct StatsConsole {
  std::function<uint32_t(uint32_t service, uint32_t message,
                         vdk::GuestPtr<vdk::files::XOverlapped> overlapped, uint32_t block,
                         uint32_t block_size)>
      start_io_request;
  std::function<uint32_t(uint32_t title_id, uint32_t rank_start, uint64_t pivot_xuid,
                         uint32_t row_count, uint32_t query_count, uint32_t queries,
                         vdk::GuestPtr<vdk::be_u32> size, vdk::GuestPtr<vdk::be_u32> handle)>
      create_stats_enumerator;
};
// Installs the table (an empty table: the system software's).
void SetStatsConsole(StatsConsole console);

// ---- the level play record ----
// progress 0, level index -1, no name, counts and times 0.
void ConstructLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord> record);
// Frees the name.
void DestroyLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord> record);
// Reports the level begun before (end state 0) when there is one, then starts timing the named
// level and sends the begin key with an empty value.
void BeginLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord> record, uint32_t name,
                          int32_t level_index);
// Stores the end state, adds the time since the last resume, and sends the report line.
void EndLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord> record, uint32_t end_state);
void PauseLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord> record);
void ResumeLevelPlayRecord(vdk::GuestPtr<LevelPlayRecord> record);
void CountLevelPlayEvent(vdk::GuestPtr<LevelPlayRecord> record);
void SetLevelPlayProgress(vdk::GuestPtr<LevelPlayRecord> record, uint32_t value);
// Sends the begin key with an empty value.
void ClearLevelPlayKey(vdk::GuestPtr<LevelPlayRecord> record);
// The fixed name of end state 0, 1 or 2 (a guest text address); 0 for any other state.
uint32_t LevelPlayStateName(vdk::GuestPtr<LevelPlayRecord> record, uint32_t state);
// Writes the level play texts and the seconds divisor into the placed block once.
void InstallLevelPlayTexts();

// ---- the statistics manager ----
// Writes the method table; every word as a new manager has it.
void ConstructStatsManager(vdk::GuestPtr<StatsManager> manager);
// Frees the write queue's storage; queued writes and the results stay.
void DestroyStatsManager(vdk::GuestPtr<StatsManager> manager);
// Slot 0: the destructor, then operator delete when bit 0 of the flags is set.
uint32_t DeleteStatsManager(vdk::GuestPtr<StatsManager> manager, uint32_t flags);
// Slot 1: the reload step.
void ReloadStatsManager(vdk::GuestPtr<StatsManager> manager);
// Slot 3: frees the results of the last read.
void ClearStatsResults(vdk::GuestPtr<StatsManager> manager);
// Queues a copy of the views when the queue is empty; otherwise the write is dropped.
void QueueStatsWrite(vdk::GuestPtr<StatsManager> manager, int32_t view_count, uint32_t views);
bool FlushStatsWrite(vdk::GuestPtr<StatsManager> manager, uint32_t user_index);
bool ReadOwnStats(vdk::GuestPtr<StatsManager> manager, bool synchronous);
bool ReadLeaderboardPage(vdk::GuestPtr<StatsManager> manager, uint32_t start_rank, uint32_t tag,
                         uint32_t pivot_on_user, uint32_t row_count, uint32_t rows_above);
bool ReadFriendsStats(vdk::GuestPtr<StatsManager> manager, uint32_t ignored, uint32_t user_index,
                      uint32_t max_rows);
void OnStatsWriteDone(vdk::GuestPtr<StatsManager> manager, vdk::GuestPtr<PlatformTask> task);
// The user id of a local user index: users 0..3, any other index the table's default entry.
uint64_t StatsUserXuid(uint32_t user_index);

// ---- rows, completions and updates ----
void UpdateStatsManager(vdk::GuestPtr<StatsManager> manager);
bool FlushSessionStats(vdk::GuestPtr<StatsManager> manager);
uint32_t GetStatsRowCount(vdk::GuestPtr<StatsManager> manager);
// The guest address of row i's 16-character gamertag, or 0.
uint32_t GetStatsRowGamertag(vdk::GuestPtr<StatsManager> manager, uint32_t row);
uint32_t GetStatsRowRank(vdk::GuestPtr<StatsManager> manager, uint32_t row);
int64_t GetStatsRowScore(vdk::GuestPtr<StatsManager> manager, uint32_t row);
uint64_t GetStatsRowXuid(vdk::GuestPtr<StatsManager> manager, uint32_t row);
int64_t GetOwnViewRating(vdk::GuestPtr<StatsManager> manager, uint32_t ignored,
                         uint32_t view_index);
void SortFriendsRows(vdk::GuestPtr<StatsManager> manager);
// -1, 0 or 1 by the rows' ranks, compared unsigned.
int32_t CompareRowsByRank(vdk::GuestPtr<StatsRow> a, vdk::GuestPtr<StatsRow> b);
void ListStatsRows(vdk::GuestPtr<StatsManager> manager);
void OnOwnStatsReadDone(vdk::GuestPtr<StatsManager> manager, vdk::GuestPtr<PlatformTask> task);
void OnPageReadDone(vdk::GuestPtr<StatsManager> manager, vdk::GuestPtr<PlatformTask> task);
void OnFriendsReadDone(vdk::GuestPtr<StatsManager> manager, vdk::GuestPtr<PlatformTask> task);
// Remembers the task's id and hands it to the platform task manager.
void StartReadTask(vdk::GuestPtr<StatsManager> manager, vdk::GuestPtr<PlatformTask> task);
void CancelStatsRead(vdk::GuestPtr<StatsManager> manager);
void ConstructStatsWriteViews(vdk::GuestPtr<StatsWriteViews> object, uint32_t view_count,
                              uint32_t views);
void DestroyStatsWriteViews(vdk::GuestPtr<StatsWriteViews> object);
uint32_t DeleteStatsWriteViews(vdk::GuestPtr<StatsWriteViews> object, uint32_t flags);

// The manager's virtual operations, called through its method table.
inline constexpr vdk::guest::Method<kStatsDeleteSlot, uint32_t(uint32_t, uint32_t)>
    kStatsDelete;
inline constexpr vdk::guest::Method<kStatsReloadSlot, void(uint32_t)> kStatsReload;
inline constexpr vdk::guest::Method<kStatsUpdateSlot, void(uint32_t)> kStatsUpdate;

// ---- leaderboard access for the UI ----
bool IsLeaderboardIdle();
uint32_t GetLeaderboardRowCount();
uint32_t GetLeaderboardRowGamertag(uint32_t row);
uint32_t GetLeaderboardRowRank(uint32_t row);
int64_t GetLeaderboardRowScore(uint32_t row);
uint64_t GetLeaderboardRowXuid(uint32_t row);
uint32_t GetLeaderboardDeliveredRows();
// Nonzero after a read that ended without results (the manager holds no results buffer); 0 with
// results, and without a manager.
uint32_t GetLeaderboardReadStatus();
void ShowLeaderboardRowGamerCard(uint32_t row);
void OpenRowGamerCard(uint32_t row);
// Fills the manager's query from 32-bit column ids (at most 64).
bool ReadLeaderboard(uint32_t view_id, uint32_t column_count, uint32_t column_ids,
                     uint32_t start_rank, uint32_t extra, uint32_t row_count,
                     uint32_t rows_above, uint32_t pivot_on_user, uint32_t context);
bool ReadFriendsLeaderboard(uint32_t view_id, uint32_t column_count, uint32_t column_ids,
                            uint32_t pass_through, uint32_t ignored, uint32_t max_rows,
                            uint32_t context);
void ReadOwnLeaderboardStats(bool synchronous, uint32_t view_id, uint32_t column_count,
                             uint32_t column_ids, uint32_t context);
bool SubmitLeaderboardStats(int32_t view_count, uint32_t views);
bool IsStatsWriteIdle();
bool FlushLeaderboardSession(uint32_t context);
void ListLeaderboardRows();
int64_t GetLeaderboardOwnRating(uint32_t view_index);

// ---- leaderboard read requests ----
// Stores the view id and the count in the request (laid out as the manager's view id, column
// count and query) and copies the 32-bit column ids as 16-bit ones.
void SetStatsRequest(vdk::GuestPtr<StatsManager> request, uint32_t view_id,
                     uint32_t column_count, uint32_t column_ids);
void RequestLeaderboardRead(uint32_t view_id, uint32_t start_rank, uint32_t row_count);
void RequestLeaderboardAroundUser(uint32_t view_id, uint32_t row_count);
void RequestFriendsLeaderboard(uint32_t view_id, uint32_t ignored, uint32_t max_rows);
void CancelLeaderboardRead();

}  // namespace tavo::frontend::services
