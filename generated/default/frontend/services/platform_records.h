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

// A callable of the callback-list kind wrapping a plain guest function of one word.
struct FunctionCallback {
  vdk::be_u32 methods;   // +0 Invoke, Clone, deleting destructor
  vdk::be_u32 function;  // +4 guest function (argument)
};
VDK_RECORD_SIZE(FunctionCallback, 8);

// The selected platform notice and its texts (buffer k holds the text of kind k; buffer 0 is
// never written).
inline constexpr uint32_t kPlatformNoticeKinds = 5;
inline constexpr uint32_t kPlatformNoticeTextBytes = 512;
struct PlatformNotice {
  vdk::be_u32 methods;  // +0 deleting destructor, update
  vdk::be_s32 kind;     // +4 0..4, -1 at construction
  uint8_t texts[kPlatformNoticeKinds][kPlatformNoticeTextBytes];  // +8
};
VDK_RECORD_SIZE(PlatformNotice, 8 + 5 * 512);

// The glue between the platform layer and the online framework: its two names, the title-server
// connection and the connect call. The embedded call is a framework call context (72 bytes).
inline constexpr uint32_t kGlueCallContextBytes = 72;
struct OnlineGlue {
  vdk::be_u32 methods;          // +0 deleting destructor
  vdk::be_u32 server_name;      // +4 FrameworkString
  vdk::be_u32 service_name;     // +8 FrameworkString
  vdk::be_u32 connection;       // +12 the title-server connection, or 0
  uint8_t call[kGlueCallContextBytes];  // +16 constructed and destroyed with the glue
  vdk::be_u32 connect_started;  // +88 1 when the connection accepted the start call
  vdk::be_u32 reserved_a;       // +92
  vdk::be_u32 reserved_b;       // +96
  vdk::be_u32 started;          // +100 1 from the connect step until the stop
  vdk::be_u32 reserved_c;       // +104
  vdk::be_u32 reserved_d;       // +108 not set at construction
  vdk::be_u32 reserved_e;       // +112
  vdk::be_u32 connect_call;     // +116 the heap call context of the connection's start
};
VDK_RECORD_SIZE(OnlineGlue, 120);
VDK_RECORD_OFFSET(OnlineGlue, call, 16);
VDK_RECORD_OFFSET(OnlineGlue, started, 100);

// ---- Placed globals (kPlatformObjectGlobals) ----
namespace platform_globals {
inline constexpr uint32_t kBase = placed::kPlatformObjectGlobals.first;
// The creation guard (0 until the first GetPlatformServices) and the instance pointer.
inline constexpr uint32_t kCreationGuard = kBase + 0x000;
inline constexpr uint32_t kInstance = kBase + 0x004;
// The online services holder's first-use mark (bit 0) and its static storage.
inline constexpr uint32_t kOnlineServicesMark = kBase + 0x008;
inline constexpr uint32_t kOnlineServicesHolder = kBase + 0x010;
// Method tables of the layer's own classes.
inline constexpr uint32_t kFunctionCallbackTable = kBase + 0x020;     // 3 slots
inline constexpr uint32_t kPlatformServicesTable = kBase + 0x030;     // 1 slot
inline constexpr uint32_t kPlatformNoticeTable = kBase + 0x040;       // 2 slots
inline constexpr uint32_t kOnlineGlueTable = kBase + 0x050;           // 1 slot
// 0x060 to 0x0FF are not used.
// Constants of the game image: the start-up report's fixed value, its key and format, the
// shutdown key and value, the glue's two built-in names (each zero-terminated, 64 bytes).
inline constexpr uint32_t kStartupFixedValue = kBase + 0x100;
inline constexpr uint32_t kConstantTextBytes = 64;
inline constexpr uint32_t kStartupKey = kBase + 0x140;
inline constexpr uint32_t kStartupFormat = kBase + 0x180;
inline constexpr uint32_t kShutdownKey = kBase + 0x1C0;
inline constexpr uint32_t kShutdownValue = kBase + 0x200;
inline constexpr uint32_t kGlueServerName = kBase + 0x240;
inline constexpr uint32_t kGlueServiceName = kBase + 0x280;
// The source name the glue's framework allocations carry.
inline constexpr uint32_t kGlueSourceName = kBase + 0x2C0;
inline constexpr uint32_t kEnd = kBase + 0x300;
}  // namespace platform_globals
static_assert(placed::kPlatformObjectGlobals.Holds(platform_globals::kBase,
                                                   platform_globals::kEnd - platform_globals::kBase));

}  // namespace tavo::frontend::services
