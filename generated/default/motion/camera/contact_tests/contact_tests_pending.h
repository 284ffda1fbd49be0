// Entries of other parts of camera and motion that the contact tests name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_records.h"

namespace tavo::motion::camera {

// Share D, GetContactFactor: the record's ground factor (+28) when the contact is not 0 and
// behaviourFlags has 0x80, else the image's zero. Also GetSlideFactor, the twin of
// GetReboundFactor.
inline constexpr vdk::guest::Entry<0x821B19E8,
                                   float(vdk::GuestPtr<MotionRecord> record, uint32_t contact)>
    kGetContactFactor;
inline constexpr auto kGetSlideFactor = kGetContactFactor;

}  // namespace tavo::motion::camera
