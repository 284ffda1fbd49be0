// What the game-state update reads besides the engine state block.
#pragma once

#include <cstdint>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_sound_records.h"
#include "motion/animation/event_track/event_track_records.h"

namespace tavo::engine::game {

// The sequence state: kSequencePlaying while the animation layer plays a sequence.
inline constexpr auto kSequenceState = motion::animation::kEventTrackPlaybackState;
inline constexpr uint16_t kSequencePlaying = 2;

// The named-record list header (engine state block +0x1B54 points to it): its transform at +0x0C
// is the anchor of the first view's camera object, in force while the word at +0x60 is non-zero.
using AnchorHeader = objects::SequenceTable;
inline constexpr auto kAnchorHeader = objects::kSequenceTable;

}  // namespace tavo::engine::game
