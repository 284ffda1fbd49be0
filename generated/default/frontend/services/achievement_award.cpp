// The achievement award a script built-in makes, and the forwarders on the current level play
// record.
#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

void AwardAchievement(int32_t) { vdk::guest::Enter(kAwardAchievement); }

void ResumeCurrentLevelPlay() { vdk::guest::Enter<"ResumeCurrentLevelPlay">(); }
void PauseCurrentLevelPlay() { vdk::guest::Enter<"PauseCurrentLevelPlay">(); }
void CountCurrentLevelEvent() { vdk::guest::Enter<"CountCurrentLevelEvent">(); }
void EndCurrentLevelPlay(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"EndCurrentLevelPlay">();
}

}  // namespace tavo::frontend::services
