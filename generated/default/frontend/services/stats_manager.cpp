// The statistics manager: construction, the reads and the queued writes.
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

void ConstructStatsManager(GuestPtr<StatsManager> manager) { }

void DestroyStatsManager(GuestPtr<StatsManager> manager) { }

uint32_t DeleteStatsManager(GuestPtr<StatsManager> manager, uint32_t flags) { return 0; }

void ReloadStatsManager(GuestPtr<StatsManager> manager) { }

void ClearStatsResults(GuestPtr<StatsManager> manager) { }

void QueueStatsWrite(GuestPtr<StatsManager> manager, int32_t view_count, uint32_t views) { }

bool FlushStatsWrite(GuestPtr<StatsManager> manager, uint32_t user_index) { return false; }

bool ReadOwnStats(GuestPtr<StatsManager> manager, bool synchronous) { return false; }

bool ReadLeaderboardPage(GuestPtr<StatsManager> manager, uint32_t start_rank, uint32_t tag,
                         uint32_t pivot_on_user, uint32_t row_count, uint32_t rows_above) { return false; }

bool ReadFriendsStats(GuestPtr<StatsManager> manager, uint32_t ignored, uint32_t user_index,
                      uint32_t max_rows) { return false; }

void OnStatsWriteDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) { }

uint64_t StatsUserXuid(uint32_t user_index) { return 0; }

}  // namespace tavo::frontend::services
