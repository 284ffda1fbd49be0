// Entries of other parts of camera and motion that the record routines call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Share C, ApplyPendingTurn (also ApplyPivotTurn): turns the current transform by the record's
// pending turn.
inline constexpr vdk::guest::Entry<0x821B0B38, void(uint32_t record)> kApplyPendingTurn;
// Share C, AttachObjectToSupport (also UnlinkMotionNode): unless locked, records the support and
// moves the object's node under the support's node.
inline constexpr vdk::guest::Entry<0x821BA7F8,
                                   void(uint32_t record, uint32_t node, uint32_t support)>
    kAttachObjectToSupport;

}  // namespace tavo::motion::camera
