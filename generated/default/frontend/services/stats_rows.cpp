// The statistics rows of the last read, the read completions, the cancel and the update steps.
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

void UpdateStatsManager(GuestPtr<StatsManager> manager) { }

bool FlushSessionStats(GuestPtr<StatsManager> manager) { return false; }

uint32_t GetStatsRowCount(GuestPtr<StatsManager> manager) { return 0; }

uint32_t GetStatsRowGamertag(GuestPtr<StatsManager> manager, uint32_t row) { return 0; }

uint32_t GetStatsRowRank(GuestPtr<StatsManager> manager, uint32_t row) { return 0; }

int64_t GetStatsRowScore(GuestPtr<StatsManager> manager, uint32_t row) { return 0; }

uint64_t GetStatsRowXuid(GuestPtr<StatsManager> manager, uint32_t row) { return 0; }

int64_t GetOwnViewRating(GuestPtr<StatsManager> manager, uint32_t ignored,
                         uint32_t view_index) { return 0; }

void SortFriendsRows(GuestPtr<StatsManager> manager) { }

int32_t CompareRowsByRank(GuestPtr<StatsRow> a, GuestPtr<StatsRow> b) { return 0; }

void ListStatsRows(GuestPtr<StatsManager> manager) { }

void OnOwnStatsReadDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) { }

void OnPageReadDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) { }

void OnFriendsReadDone(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) { }

void StartReadTask(GuestPtr<StatsManager> manager, GuestPtr<PlatformTask> task) { }

void CancelStatsRead(GuestPtr<StatsManager> manager) { }

void ConstructStatsWriteViews(GuestPtr<StatsWriteViews> object, uint32_t view_count,
                              uint32_t views) { }

void DestroyStatsWriteViews(GuestPtr<StatsWriteViews> object) { }

uint32_t DeleteStatsWriteViews(GuestPtr<StatsWriteViews> object, uint32_t flags) { return 0; }

}  // namespace tavo::frontend::services
