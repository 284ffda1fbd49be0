// The front end's leaderboard reads: a page from a rank, around the user, the friends; the cancel.
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

void SetStatsRequest(GuestPtr<StatsManager> request, uint32_t view_id,
                     uint32_t column_count, uint32_t column_ids) { }

void RequestLeaderboardRead(uint32_t view_id, uint32_t start_rank, uint32_t row_count) { }

void RequestLeaderboardAroundUser(uint32_t view_id, uint32_t row_count) { }

void RequestFriendsLeaderboard(uint32_t view_id, uint32_t ignored, uint32_t max_rows) { }

void CancelLeaderboardRead() { }

}  // namespace tavo::frontend::services
