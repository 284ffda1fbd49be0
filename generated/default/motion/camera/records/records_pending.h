// Entries of other parts of camera and motion that the record routines call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Share C, ApplyPendingTurn (also ApplyPivotTurn): turns the current transform by the record's
// pending turn.
inline constexpr vdk::guest::Entry<0x821B0B38, void(uint32_t record)> kApplyPendingTurn;

}  // namespace tavo::motion::camera
