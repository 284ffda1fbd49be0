// Listeners: creating and removing them in the listener set (observers told), the listener
// object and its methods, its pose (comparison, stored form) and the two direction factors.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/playback/listeners/listener_records.h"

namespace tavo::sound::playback {

using ListenerRegistryPtr = vdk::GuestPtr<ListenerRegistry>;
using ListenerPosePtr = vdk::GuestPtr<SoundPlacement>;

// A new listener (68 bytes from kSoundAlloc, built by kListenerConstruct), recorded in the set
// and announced to every observer (slot 0, ascending address order); 0 when no memory was
// available (nothing recorded, nobody told). also: ListenerRegistryCreate
inline constexpr vdk::guest::Entry<0x8216B7C0, uint32_t(ListenerRegistryPtr registry)>
    kSoundListenerCreate;
// When the listener is recorded: erases it, tells every observer (slot 1), deletes it (its slot
// 0 with flags 1) and returns 1; otherwise 0 and nothing happens. also: ListenerRegistryDestroy
inline constexpr vdk::guest::Entry<0x8216BAE0,
                                   uint32_t(ListenerRegistryPtr registry, uint32_t listener)>
    kSoundListenerRemove;
// The side factor of a point (the address of three floats, a placement's position) against the
// pose: scale x (weight x cosine + offset), the cosine taken against front x top; the scale
// alone when the point is at the listener's position. also: ListenerSideFactor
inline constexpr vdk::guest::Entry<0x8216BCC0, float(ListenerPosePtr pose, uint32_t point)>
    kSoundListenerPan;
// The front factor: scale x (cosine against front + offset); the scale alone at the listener's
// position. also: ListenerFrontFactor
inline constexpr vdk::guest::Entry<0x8216BEC0, float(ListenerPosePtr pose, uint32_t point)>
    kSoundListenerFront;
// Builds a listener in a 68-byte block: class table, pose at the listener's origin facing +z
// with +y up (second vector 0), empty set; returns the block. also: SoundPlacementConstruct
inline constexpr vdk::guest::Entry<0x82179E08, uint32_t(uint32_t block)> kListenerConstruct;

// ---- The listener's methods (its class table, kSoundListenerTable). Own entries of
// kSoundListenerMethods: 0 delete, 1 set position, 2 set velocity, 3 set orientation.

inline constexpr uint32_t kSoundListenerDeleteMethod = 0;
inline constexpr uint32_t kSoundListenerSetPositionMethod = 1;
inline constexpr uint32_t kSoundListenerSetVelocityMethod = 2;
inline constexpr uint32_t kSoundListenerSetOrientationMethod = 3;

// Restores the table, releases the set (nobody told); frees the block when bit 0 of flags is set;
// the listener. also: SoundPlacementDelete (with flags 0: SoundPlacementDestruct)
inline constexpr vdk::guest::Entry<vdk::own::kSoundListenerMethods.Address(
                                       kSoundListenerDeleteMethod),
                                   uint32_t(uint32_t listener, uint32_t flags)>
    kSoundListenerDelete;
inline constexpr vdk::guest::Entry<vdk::own::kSoundListenerMethods.Address(
                                       kSoundListenerSetPositionMethod),
                                   void(uint32_t listener, float x, float y, float z)>
    kSoundListenerSetPosition;  // also: SoundPlacementObjectSetPosition
inline constexpr vdk::guest::Entry<vdk::own::kSoundListenerMethods.Address(
                                       kSoundListenerSetVelocityMethod),
                                   void(uint32_t listener, float x, float y, float z)>
    kSoundListenerSetVelocity;  // also: SoundPlacementObjectSetVelocity
// Front (fx, fy, fz), then top (tx, ty, tz). also: SoundPlacementSetOrientation (of the object)
inline constexpr vdk::guest::Entry<
    vdk::own::kSoundListenerMethods.Address(kSoundListenerSetOrientationMethod),
    void(uint32_t listener, float fx, float fy, float fz, float tx, float ty, float tz)>
    kSoundListenerSetOrientation;

// The same operations called through a listener's (or any spatial target's) class table.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)>
    kSpatialTargetDelete;
inline constexpr vdk::guest::Method<1, void(uint32_t object, float x, float y, float z)>
    kSpatialTargetSetPosition;
inline constexpr vdk::guest::Method<2, void(uint32_t object, float x, float y, float z)>
    kSpatialTargetSetVelocity;
inline constexpr vdk::guest::Method<3, void(uint32_t object, float fx, float fy, float fz, float tx,
                                            float ty, float tz)>
    kSpatialTargetSetOrientation;

// An observer's two notifications.
inline constexpr vdk::guest::Method<kListenerObserverAddedSlot,
                                    void(uint32_t observer, uint32_t listener)>
    kListenerObserverAdded;
inline constexpr vdk::guest::Method<kListenerObserverRemovedSlot,
                                    void(uint32_t observer, uint32_t listener)>
    kListenerObserverRemoved;

// Writes the listener class table into its placed data (done by kListenerConstruct too).
void WriteSoundListenerTable();

// Takes an object into the listener's set of objects told of its changes (once), or out of it
// (an object not there changes nothing). The object's slots 0, 1 and 2 are told of position,
// velocity and orientation changes with the listener.
void SoundPlacementAddListener(uint32_t placement, uint32_t listener);
void SoundPlacementRemoveListener(uint32_t placement, uint32_t listener);

// ---- The set (no entries of their own).

// Both sets empty (observer set first); false when a head node cannot be allocated (the set
// without one stays empty and takes nothing).
bool ListenerRegistryConstruct(ListenerRegistryPtr registry);
// Deletes every listener (ascending address, observers not told), then destroys both sets.
void ListenerRegistryDestruct(ListenerRegistryPtr registry);
// Adds or removes an observer; the add is false when it was present or no node could be made.
bool ListenerRegistryAddObserver(ListenerRegistryPtr registry, uint32_t observer);
bool ListenerRegistryRemoveObserver(ListenerRegistryPtr registry, uint32_t observer);
// True when the listener is in the set.
bool ListenerRegistryContains(ListenerRegistryPtr registry, uint32_t listener);

// ---- The pose (no entries of their own).

// 1 when all twelve floats are equal (a NaN never is; +0 equals -0), else 0.
uint32_t ListenerPoseEquals(ListenerPosePtr a, ListenerPosePtr b);
uint32_t ListenerPoseDiffers(ListenerPosePtr a, ListenerPosePtr b);
// The twelve words in field order through the stream (the serial configuration's byte order).
void ListenerPoseRead(ListenerPosePtr pose, uint32_t stream);
void ListenerPoseWrite(ListenerPosePtr pose, uint32_t stream);
void SetSideFactorWeight(float value);
float GetSideFactorWeight();
// out = a x b, each component written before the next is computed (out may be a or b).
void Vec3Cross(uint32_t out, uint32_t a, uint32_t b);

}  // namespace tavo::sound::playback
