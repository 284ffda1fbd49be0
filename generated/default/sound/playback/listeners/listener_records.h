// Listeners: the 68-byte listener object, its class table and the observers told about new and
// removed listeners. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "image_constants.h"
#include "placed_globals.h"
#include "sound/framework/tree/sound_tree_records.h"
#include "sound/playback/listeners/sound_placement_records.h"

namespace tavo::sound::playback {

// A listener (68 bytes from kSoundAlloc), which is also the placement object that tells others
// of its changes: its class table, its pose (position, velocity, front and top), the set of
// objects it tells of each change (addresses ascending, each once, not owned; 20-byte nodes),
// and a word the back end keeps. also: SoundPlacementObject
struct SoundListener {
  vdk::be_u32 table;
  SoundPlacement pose;
  framework::SoundTree map;
  vdk::be_u32 back_end_word;
};
VDK_RECORD_SIZE(SoundListener, 68);
VDK_RECORD_OFFSET(SoundListener, pose, 4);
VDK_RECORD_OFFSET(SoundListener, map, 52);
inline constexpr uint32_t kSoundListenerPoseOffset = 4;

// The listener's class table, in this program's placed data: slot 0 deletes (flags, bit 0 frees
// the block), 1 sets the position, 2 the velocity, 3 the orientation (front, then top); each
// setter stores, then tells the objects of the set.
inline constexpr uint32_t kSoundListenerTable = placed::kSoundListenerGlobals.first;
inline constexpr uint32_t kSoundListenerTableSlots = 4;
static_assert(placed::kSoundListenerGlobals.Holds(kSoundListenerTable,
                                                  4 * kSoundListenerTableSlots));

// An observer of the listener set: slot 0 is told of a new listener (already recorded), slot 1
// of a removed one (no longer recorded, still intact).
inline constexpr uint32_t kListenerObserverAddedSlot = 0;
inline constexpr uint32_t kListenerObserverRemovedSlot = 1;

// The listener set and the observer set of the listener manager (at its +4): sets of object
// addresses ordered unsigned, each 16 bytes (a tree and a word nobody reads).
struct ListenerRegistry {
  framework::SoundTree observers;  // not owned
  vdk::Pad<4> unused_12;
  framework::SoundTree listeners;  // owned
  vdk::Pad<4> unused_28;
};
VDK_RECORD_SIZE(ListenerRegistry, 32);
VDK_RECORD_OFFSET(ListenerRegistry, listeners, 16);

// The constants of the direction factors: a point at this distance from the listener lies at
// its position (0.0); the offset added to the cosine (1.0); the scale of the sum (0.5, also
// the centre value of pan and front). The side factor's weight is writable data.
inline constexpr auto kCoincidentDistance = image::kZero;
inline constexpr auto kDirectionFactorOffset = image::kOne;
inline constexpr auto kDirectionFactorScale = image::kHalf;
inline constexpr vdk::GuestPtr<vdk::be_f32> kSideFactorWeight{0x828379CC};

}  // namespace tavo::sound::playback
