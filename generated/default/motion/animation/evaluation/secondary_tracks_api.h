// An object's secondary tracks: the further clips its animation update plays beside the main
// clip (the object layer makes them; these steps advance, loop, end and remove them and pass
// their events).
#pragma once

#include <cstdint>

namespace tavo::motion::animation {

// Each track's position from the clock; a pass that reaches its clip's frame count passes the
// track's remaining events and, while passes are left (or endlessly), wraps the position and moves
// the start tick on by whole passes; the last pass ends the track (unlinked and freed, in memory
// phase 0 for a persistent object's, with its event counters). A track whose clip has rate 0
// stays where it is.
void AdvanceSecondaryTracks(uint32_t node);
// The restart by request: every track marked to end with it passes its remaining events and is
// unlinked and freed with its event counters.
void RemoveTracksOnRestart(uint32_t node);
// After the main clip's events, each track passes the events its position has reached.
void UpdateSecondaryTrackEvents(uint32_t node);

}  // namespace tavo::motion::animation
