// The progress total published to the leaderboard after a save.
#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

bool PublishSaveProgress() {
  vdk::guest::Enter<"PublishSaveProgress">();
  return false;
}

void WriteProgressStatistic(uint32_t) { vdk::guest::Enter<"WriteProgressStatistic">(); }

}  // namespace tavo::frontend::services
