// The quad shell (id 25, table 0x8200FB64). Its constructor and start function
// (kConstructQuadShell, kStartQuadShell) are the first entries here; the factory chooses the
// numbered slot from its float (negative: the shell in that slot is released).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/shells/shells_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// QuadShellBehaviour (id 25): form A with f1 replaced by 1.0 (new) or 0.0 (existing).
inline constexpr vdk::guest::Entry<0x8219CEC0, StartFormA> kStartQuadShell;
// QuadShellBehaviour (id 25).
inline constexpr vdk::guest::Entry<0x8219CD58, BehaviourConstructor> kConstructQuadShell;

// The handle in slot (slot 0 for a number not below 10).
inline constexpr vdk::guest::Entry<0x8219CD08, uint32_t(uint32_t slot)> kGetQuadShell;
// Stores the slot (0 for a number not below 10) at +1348 of the object and the handle there.
inline constexpr vdk::guest::Entry<0x8219CD30,
                                   void(uint32_t object, uint32_t slot, uint32_t handle)>
    kSetQuadShell;
// Slot 1: finished, and the shell's slot entry cleared; returns the object.
inline constexpr vdk::guest::Entry<0x8219CE88, uint32_t(uint32_t object)> kFinishQuadShell;
// Slot 3: lifetime, eased scroll, and the quads rebuilt.
inline constexpr vdk::guest::Entry<0x8219CF40, void(uint32_t object)> kUpdateQuadShell;
// Slot 4: every quad as a faded strip with the scroll as its v start.
inline constexpr vdk::guest::Entry<0x8219D4D0, void(uint32_t object, uint32_t view)> kDrawQuadShell;

}  // namespace tavo::effects::behaviours
