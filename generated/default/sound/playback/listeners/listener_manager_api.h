// The listener manager: built on first use, its listener count, the positional parameters of a
// placement (pan, Doppler factor, distance gain, front) for one listener or blended over all,
// the speed of sound and the small vector helpers kept with them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/objects/emitter_template_records.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_records.h"

namespace tavo::sound::playback {

using ListenerManagerPtr = vdk::GuestPtr<SoundListenerManager>;
using PositionParamsPtr = vdk::GuestPtr<SoundPositionParams>;
using PlacementPtr = vdk::GuestPtr<SoundPlacement>;
using DistanceCurvePtr = vdk::GuestPtr<objects::SoundDistanceCurve>;

// The manager at 0x828879B4, constructed on the first call (its exit-time destructor then
// registered with the C runtime).
inline constexpr vdk::guest::Entry<0x821550E8, ListenerManagerPtr()> kGetSoundListenerManager;
inline constexpr vdk::guest::Entry<0x821550A8, ListenerManagerPtr(ListenerManagerPtr manager)>
    kSoundListenerManagerConstruct;
// Both sets empty, the observer set first (manager + 4).
inline constexpr vdk::guest::Entry<0x82155028, void(ListenerRegistryPtr registry)>
    kSoundListenerManagerInitSets;
// Deletes every listener (slot 0, flags 1), then empties both sets and frees their heads.
inline constexpr vdk::guest::Entry<0x82154298, void(ListenerManagerPtr manager)>
    kSoundListenerManagerDestruct;
// The exit-time destructor of the manager.
inline constexpr vdk::guest::Entry<0x82809778, void()> kSoundListenerManagerAtExit;
// Fills the parameters: defaults without listeners, the one listener's values, or with several
// the pan, Doppler and front weighted by exp(gain) and the largest gain. (manager slot 0)
inline constexpr vdk::guest::Entry<0x82154998,
                                   void(ListenerManagerPtr manager, PositionParamsPtr out,
                                        PlacementPtr placement, DistanceCurvePtr curve)>
    kSoundListenerManagerCompute;
inline constexpr vdk::guest::Method<0, void(ListenerManagerPtr manager, PositionParamsPtr out,
                                            PlacementPtr placement, DistanceCurvePtr curve)>
    kSoundListenerManagerComputeSlot;
inline constexpr vdk::guest::Entry<0x82154790, uint32_t(ListenerManagerPtr manager)>
    kSoundListenerManagerListenerCount;
// The parameters for one listener: each switched on part computed, the others the defaults.
inline constexpr vdk::guest::Entry<0x821544D8, void(ListenerManagerPtr manager,
                                                    PositionParamsPtr out, PlacementPtr placement,
                                                    DistanceCurvePtr curve, uint32_t listener)>
    kSoundComputeListenerParams;
// (c |d| - d.vL) / (c |d| - d.vP), d from the listener frame to the placement; 1 when they
// coincide. Not clamped.
inline constexpr vdk::guest::Entry<0x821542B0, float(uint32_t manager, PlacementPtr frame,
                                                     PlacementPtr placement)>
    kSoundDopplerFactor;
inline constexpr vdk::guest::Entry<0x82154350, void(float speed)> kSoundSetSpeedOfSound;
inline constexpr vdk::guest::Entry<0x82154360, float()> kSoundGetSpeedOfSound;

// ---- Vector helpers (vectors by the address of three floats).

inline constexpr vdk::guest::Entry<0x821541E8, void(uint32_t destination, uint32_t source)>
    kSoundVec3Assign;
inline constexpr vdk::guest::Entry<0x82154268, void(uint32_t destination, uint32_t source)>
    kSoundVec3AssignB;
inline constexpr vdk::guest::EntrySet<kSoundVec3Assign, kSoundVec3AssignB> kSoundVec3Assigns;
// a.y b.y + a.z b.z + a.x b.x, fused.
inline constexpr vdk::guest::Entry<0x82154208, float(uint32_t a, uint32_t b)> kSoundVec3Dot;
inline constexpr vdk::guest::Entry<0x82154230, void(uint32_t a, uint32_t b)>
    kSoundVec3SubtractInPlace;
// The placement's velocity (its address + 12).
inline constexpr vdk::guest::Entry<0x82154290, uint32_t(uint32_t placement)>
    kSoundPlacementVelocity;
// exp of the argument in double, rounded to single.
inline constexpr vdk::guest::Entry<0x82154198, float(float value)> kSoundExpFloatA;
inline constexpr vdk::guest::Entry<0x821541C0, float(float value)> kSoundExpFloatB;
inline constexpr vdk::guest::EntrySet<kSoundExpFloatA, kSoundExpFloatB> kSoundExpFloats;

// The manager's listener set (manager + 4).
inline ListenerRegistryPtr SoundListenerManagerRegistry(ListenerManagerPtr manager) {
  return manager.Field(&SoundListenerManager::registry);
}

}  // namespace tavo::sound::playback
