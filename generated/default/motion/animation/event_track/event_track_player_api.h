// The event track's frame player: one call per game frame while the track plays.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// Counts the start delay down, or ends the track, or plays one frame batch of records in step
// with the engine clock and applies the batch's deferred channel records. 1 while the track goes
// on, 0 in the frame in which it ended. Also StepSequencePlayback and RunReplayFrame.
inline constexpr vdk::guest::Entry<0x82117B18, uint32_t()> kRunEventTrackFrame;
inline constexpr auto& kStepSequencePlayback = kRunEventTrackFrame;
inline constexpr auto& kRunReplayFrame = kRunEventTrackFrame;

}  // namespace tavo::motion::animation
