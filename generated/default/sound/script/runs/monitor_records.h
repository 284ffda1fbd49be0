// The script monitor (the hook told of script runs, instance set-ups and reported texts), its
// default and the global holder. Guest records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::script {

// A monitor: its method table only. Slots: 0 deleting destructor (object, flags), 1 run
// starting (cursor, tag), 2 object registered (object), 3 unused, 4 report text (cursor, text).
struct ScriptMonitor {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(ScriptMonitor, 4);
inline constexpr uint32_t kScriptMonitorSlots = 5;

// The monitor in force; never 0 once constructed.
struct ScriptMonitorHolder {
  vdk::be_u32 monitor;
};
VDK_RECORD_SIZE(ScriptMonitorHolder, 4);

// Globals: the holder and the default monitor, each with its guard word (bit 0: constructed),
// then the two classes' method tables (no address of the image holds them).
inline constexpr uint32_t kMonitorGlobals = placed::kSoundScriptArenaGlobals.first + 0x40;
inline constexpr vdk::GuestPtr<ScriptMonitorHolder> kScriptMonitorHolder{kMonitorGlobals};
inline constexpr vdk::GuestPtr<vdk::be_u32> kScriptMonitorHolderGuard{kMonitorGlobals + 4};
inline constexpr vdk::GuestPtr<ScriptMonitor> kDefaultScriptMonitor{kMonitorGlobals + 8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDefaultScriptMonitorGuard{kMonitorGlobals + 12};
inline constexpr uint32_t kScriptMonitorTable = kMonitorGlobals + 0x20;
inline constexpr uint32_t kDefaultScriptMonitorTable =
    kScriptMonitorTable + 4 * kScriptMonitorSlots;
static_assert(placed::kSoundScriptArenaGlobals.Holds(kMonitorGlobals, kDefaultScriptMonitorTable +
                                                                          4 * kScriptMonitorSlots -
                                                                          kMonitorGlobals));

}  // namespace tavo::sound::script
