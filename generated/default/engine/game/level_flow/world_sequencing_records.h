// Globals of the world sequencing: the carry-over flag, the front end's exit words it reads and
// clears, the script reset request, and the console image's level names and warp offsets.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"

namespace tavo::engine::game {

// 0 after a level change through GoToNextLevel, 1 after GoToLevelDirect: with it set the
// level's unload carries the objects over instead of releasing them. Cleared when a level
// transition is committed.
inline constexpr vdk::GuestPtr<vdk::be_u8> kCarryOverFlag{0x82875E08};
// Front-end words the exit rule reads (the revisit flag is frontend::menus::kRevisitActive):
// the pass flag (set: the next exit of a revisit passes unchanged) and the exit-adjust word (3:
// no special-level adjustment).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitPassFlag{0x82875F28};
inline constexpr vdk::GuestPtr<vdk::be_u32> kExitAdjustWord{0x828760F4};
// Nonzero: the objects' scripts are reset before the level changes (cleared then).
inline constexpr vdk::GuestPtr<vdk::be_u32> kScriptResetRequest{0x82B3CAFC};

// Level names of the console image (zero-terminated texts).
inline constexpr uint32_t kSpecialLevelAName = image::kSpecialLevelNameText;
// The 8 bytes written over the start of an exit's name from special level A.
inline constexpr uint32_t kSpecialLevelAReplacement = image::kReturnLevelNameText;
// The world-end names, in the order they are compared.
inline constexpr uint32_t kWorldEndNames[8] = {0x8200550C, 0x82005500, 0x820054F8, 0x820054EC,
                                               0x820054E0, 0x820054D8, 0x820054D0, 0x820054C4};
// The 8 bytes written over the start of a world-end exit's name during a revisit.
inline constexpr uint32_t kRevisitReturnLevel = image::kRevisitReturnText;
// The bytes the two name overwrites copy.
inline constexpr uint32_t kNameOverwriteBytes = 8;

// The event an object is notified of after a warp.
inline constexpr uint32_t kWarpNotifyEvent = 3;

}  // namespace tavo::engine::game
