// The two routines the integer-pair entry calls: the animation layer's current record and the
// application of a pair to it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

inline constexpr vdk::guest::Entry<0x821481C0, uint32_t()> kGetCurrentAnimationRecord;
inline constexpr vdk::guest::Entry<0x82146E00, void(uint32_t record, uint32_t pair)>
    kApplyPairToRecord;

}  // namespace tavo::motion::animation
