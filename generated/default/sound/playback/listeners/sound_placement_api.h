// Where a sound is and how it moves: the placement record's operations and the slots through
// which the placement object (the listener, listener_api.h) tells its listeners of each change.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/listeners/sound_placement_records.h"

namespace tavo::sound::playback {

using SoundPlacementPtr = vdk::GuestPtr<SoundPlacement>;

// ---- The record: plain stores, nobody is told.
// Position and velocity 0.0, front (0, 0, 1), top (0, 1, 0).
inline constexpr vdk::guest::Entry<0x8215B5F0, void(uint32_t placement)> kSoundPlacementInit;
// Front (0, 0, 1) and top (0, 1, 0): six floats at the address (an orientation).
inline constexpr vdk::guest::Entry<0x8215B480, void(uint32_t orientation)>
    kSoundPlacementResetOrientation;
// Three floats at +0, +4, +8 (the position) and at +12, +16, +20 (the velocity).
inline constexpr vdk::guest::Entry<0x8215B4B0, void(uint32_t placement, float x, float y, float z)>
    kSoundPlacementSetPosition;
inline constexpr vdk::guest::Entry<0x8215B4C0, void(uint32_t placement, float x, float y, float z)>
    kSoundPlacementSetVelocity;

// Copies six words (one orientation) from source to destination.
void CopySixFloats(uint32_t destination, uint32_t source);
// Front first (three words from each vector), then top.
void PlacementOrientationFromVectors(vdk::GuestPtr<PlacementOrientation> orientation,
                                     uint32_t front, uint32_t top);
void PlacementStateSetOrientation(SoundPlacementPtr state,
                                  vdk::GuestPtr<PlacementOrientation> orientation);

// ---- A placement object's listeners: objects whose slots 0, 1 and 2 are told of position,
// velocity and orientation changes, in ascending order of their addresses.
inline constexpr vdk::guest::Method<0, void(uint32_t listener, uint32_t placement)>
    kPlacementPositionChanged;
inline constexpr vdk::guest::Method<1, void(uint32_t listener, uint32_t placement)>
    kPlacementVelocityChanged;
inline constexpr vdk::guest::Method<2, void(uint32_t listener, uint32_t placement)>
    kPlacementOrientationChanged;

}  // namespace tavo::sound::playback
