// The platform services object, the online services holder, the platform notices, the online
// glue, and the function callbacks the start-up registers.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

// The one owner of the platform layer's members; slot 0 of its methods is the deleting
// destructor.
struct PlatformServices {
  vdk::be_u32 methods;               // +0
  vdk::be_u32 achievement_capacity;  // +4
  vdk::be_u32 online_active;         // +8 1 once the online features were first started
  vdk::be_u32 task_manager;          // +12 TaskManager, may be 0
  vdk::be_u32 token;                 // +16 a one-byte object
  vdk::be_u32 friend_list;           // +20 FriendList, may be 0
  vdk::be_u32 online_glue;           // +24 OnlineGlue, may be 0
  vdk::be_u32 notices;               // +28 PlatformNotice, may be 0
};
VDK_RECORD_SIZE(PlatformServices, 32);

// The holder of the online game session, the statistics manager and the achievement list (each
// 0 when its allocation failed).
struct OnlineServices {
  vdk::be_u32 session;       // +0 GameSession
  vdk::be_u32 stats;         // +4 StatsManager
  vdk::be_u32 achievements;  // +8 AchievementList
};
VDK_RECORD_SIZE(OnlineServices, 12);

}  // namespace tavo::frontend::services
