// The progress total published to the leaderboard after a save: one view (1) of one 64-bit
// property (0x20000003), queued with the statistics manager and flushed for the active user.
#include <vdk/guest/guest.h>

#include "frontend/menus/menus_records.h"
#include "frontend/services/platform_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/services_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"

namespace tavo::frontend::services {

bool PublishSaveProgress() {
  vdk::guest::Enter<"PublishSaveProgress">();
  if (!IsActiveUserLive() || IsSaveDeviceUnavailable()) return false;
  // The front end's progress total: entry 0 of the progress table holds the sum of the others.
  WriteProgressStatistic(menus::kProgressTable[0].score);
  return true;
}

void BuildProgressView(vdk::GuestPtr<StatsWriteView> view, vdk::GuestPtr<StatsProperty> property,
                       uint32_t value) {
  property->property_id = kProgressPropertyId;
  property->value.type = kStatTypeInt64;
  property->value.value = uint64_t{value};
  view->view_id = kProgressViewId;
  view->property_count = 1;
  view->properties = property.address();
}

void WriteProgressStatistic(uint32_t value) {
  vdk::guest::Enter<"WriteProgressStatistic">();
  SetLevelPlayProgress(kCurrentLevelPlay, value);
  vdk::guest::StackLocal<StatsProperty> property;
  vdk::guest::StackLocal<StatsWriteView> view;
  BuildProgressView(view.ptr(), property.ptr(), value);
  const uint32_t manager = GetStatsManager();
  if (manager == 0) return;
  QueueStatsWrite(vdk::GuestPtr<StatsManager>(manager), 1, view.address());
  FlushStatsWrite(vdk::GuestPtr<StatsManager>(manager), kSignIn->active_user_index);
}

}  // namespace tavo::frontend::services
