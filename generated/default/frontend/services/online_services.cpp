// The online services holder: the game session, the statistics manager and the achievement
// list, built once in static storage on first use.
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/services_api.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;
using vdk::guest::At;

// Bit 0 of the mark word records that the holder is built. The first call sets it and builds the
// members, and later calls skip that and return the same fixed address.
GuestPtr<OnlineServices> GetOnlineServices() {
  vdk::guest::Enter<"GetOnlineServices">();
  auto& mark = At<vdk::be_u32>(platform_globals::kOnlineServicesMark);
  const GuestPtr<OnlineServices> holder(platform_globals::kOnlineServicesHolder);
  if ((mark & 1) == 0) {
    // Set before the members are built, so a nested call during construction gets the partly
    // filled holder back instead of starting construction again.
    mark = mark | 1;
    ConstructOnlineServices(holder);
  }
  return holder;
}

void ConstructOnlineServices(GuestPtr<OnlineServices> holder) {
  vdk::guest::Enter<"ConstructOnlineServices">();
  // The words are cleared first because a member whose allocation fails is never written, and the
  // 0 left here is what the update and reload steps test.
  holder->session = 0;
  holder->stats = 0;
  holder->achievements = 0;
  holder->session = NewGameSession();
  if (const uint32_t stats = vdk::crt::OperatorNew(sizeof(StatsManager)); stats != 0) {
    ConstructStatsManager(GuestPtr<StatsManager>(stats));
    holder->stats = stats;
  } else {
    VDK_LOG_WARN(PlatformLog(), "no memory for the statistics manager");
  }
  if (const uint32_t list = vdk::crt::OperatorNew(sizeof(AchievementList)); list != 0) {
    ConstructAchievementList(GuestPtr<AchievementList>(list),
                             GetAchievementCapacity(GetPlatformServices()));
    holder->achievements = list;
  } else {
    VDK_LOG_WARN(PlatformLog(), "no memory for the achievement list");
  }
}

void UpdateOnlineServices(GuestPtr<OnlineServices> holder) {
  vdk::guest::Enter<"UpdateOnlineServices">();
  if (holder->stats != 0) kOnlineMemberUpdate(holder->stats);
  if (holder->achievements != 0) kOnlineMemberUpdate(holder->achievements);
}

void ReloadOnlineServices(GuestPtr<OnlineServices> holder) {
  vdk::guest::Enter<"ReloadOnlineServices">();
  // The members' update step runs first, then their reload step, so a caller need not call
  // UpdateOnlineServices before this.
  UpdateOnlineServices(holder);
  if (holder->stats != 0) kOnlineMemberReload(holder->stats);
  if (holder->achievements != 0) kOnlineMemberReload(holder->achievements);
}

void ResetOnlineServicesMark() {
  vdk::guest::Enter<"ResetOnlineServicesMark">();
  auto& mark = At<vdk::be_u32>(platform_globals::kOnlineServicesMark);
  // Clears bit 0 and keeps the other bits. The next GetOnlineServices call then constructs again
  // in the same storage.
  mark = mark & ~1u;
}

}  // namespace tavo::frontend::services
