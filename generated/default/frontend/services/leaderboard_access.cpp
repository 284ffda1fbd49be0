// The leaderboard facade of the UI: row queries, reads and writes on the statistics manager.
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

bool IsLeaderboardIdle() { return false; }

uint32_t GetLeaderboardRowCount() { return 0; }

uint32_t GetLeaderboardRowGamertag(uint32_t row) { return 0; }

uint32_t GetLeaderboardRowRank(uint32_t row) { return 0; }

int64_t GetLeaderboardRowScore(uint32_t row) { return 0; }

uint64_t GetLeaderboardRowXuid(uint32_t row) { return 0; }

uint32_t GetLeaderboardDeliveredRows() { return 0; }

void ShowLeaderboardRowGamerCard(uint32_t row) { }

void OpenRowGamerCard(uint32_t row) { }

bool ReadLeaderboard(uint32_t view_id, uint32_t column_count, uint32_t column_ids,
                     uint32_t start_rank, uint32_t extra, uint32_t row_count,
                     uint32_t rows_above, uint32_t pivot_on_user, uint32_t context) { return false; }

bool ReadFriendsLeaderboard(uint32_t view_id, uint32_t column_count, uint32_t column_ids,
                            uint32_t pass_through, uint32_t ignored, uint32_t max_rows,
                            uint32_t context) { return false; }

void ReadOwnLeaderboardStats(bool synchronous, uint32_t view_id, uint32_t column_count,
                             uint32_t column_ids, uint32_t context) { }

bool SubmitLeaderboardStats(int32_t view_count, uint32_t views) { return false; }

bool IsStatsWriteIdle() { return false; }

bool FlushLeaderboardSession(uint32_t context) { return false; }

void ListLeaderboardRows() { }

int64_t GetLeaderboardOwnRating(uint32_t view_index) { return 0; }

}  // namespace tavo::frontend::services
