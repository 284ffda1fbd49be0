// The ring classes: the billboard ring (id 13, table 0x8200FA74), the ring column (id 22, table
// 0x8200FAFC; also the quad stack) and the ripple rings (id 23, table 0x8200FB38; also the axis
// rings). Their start functions and constructors are declared here
// (kInitBillboardRing, kConstructRingColumn, kInitRingColumn, kConstructRippleRings,
// kInitRippleRings), the billboard ring's constructor, destructor body and update in
// base/plumbing_api.h (kConstructBillboardRing, kEndBillboardRing, kUpdateTimedFlash).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/rings/rings_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// The id-13 class, the billboard ring (also InitId13Behaviour): form A.
inline constexpr vdk::guest::Entry<0x821993D0, StartFormA> kInitBillboardRing;
inline constexpr auto kInitId13Behaviour = kInitBillboardRing;
// RingColumnBehaviour (id 22; also SetUpQuadStack): form A.
inline constexpr vdk::guest::Entry<0x8219BA80, StartFormA> kInitRingColumn;
// RippleRingsBehaviour (id 23; also SetUpAxisRings): form A.
inline constexpr vdk::guest::Entry<0x8219C0E8, StartFormA> kInitRippleRings;
// RingColumnBehaviour (id 22; also ConstructQuadStack).
inline constexpr vdk::guest::Entry<0x8219B930, BehaviourConstructor> kConstructRingColumn;
// RippleRingsBehaviour (id 23).
inline constexpr vdk::guest::Entry<0x8219C088, BehaviourConstructor> kConstructRippleRings;

// ---- Billboard ring (id 13) ---------------------------------------------------------------------

// Slot 3: finished once the age is above the image's limit, then the age advances.
inline constexpr auto kUpdateBillboardRing = kUpdateTimedFlash;
// Slot 4: the 14 sprites on their cosine/sine pattern around the axis frame; past the age limit
// the ring widens and its alpha and size fall (written to the object).
inline constexpr vdk::guest::Entry<0x821995E8, void(uint32_t object, uint32_t view)>
    kDrawBillboardRing;

// ---- Ring column (id 22; the quad stack) -------------------------------------------------------

inline constexpr auto kConstructQuadStack = kConstructRingColumn;
inline constexpr auto kSetUpQuadStack = kInitRingColumn;
// Slot 2: answers 0, so a trigger does not end the column.
inline constexpr vdk::guest::Entry<0x8219BA68, uint32_t(uint32_t object)> kIgnoreRingColumnTrigger;
// Slot 1: stores the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x8219BA70, uint32_t(uint32_t object)> kDestroyRingColumn;
// Slot 3: blends the ring sizes through the profile, fades, steps the phase; the fade-out
// countdown once the column is no longer fed.
inline constexpr vdk::guest::Entry<0x8219BC88, void(uint32_t object)> kUpdateRingColumn;
inline constexpr auto kUpdateQuadStack = kUpdateRingColumn;
// Slot 4: every ring as a turned plane quad; an inactive column only finishes.
inline constexpr vdk::guest::Entry<0x8219BFB0, void(uint32_t object, uint32_t view)>
    kDrawRingColumn;
inline constexpr auto kDrawQuadStack = kDrawRingColumn;

// ---- Ripple rings (id 23; the axis rings) -------------------------------------------------------

inline constexpr auto kSetUpAxisRings = kInitRippleRings;
// Slot 1: stores the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x8219C0D8, uint32_t(uint32_t object)> kDestroyRippleRings;
// Slot 3: grows and fades the four rings, recycles the oldest every period, finishes three
// periods after a stop.
inline constexpr vdk::guest::Entry<0x8219C218, void(uint32_t object)> kUpdateRippleRings;
inline constexpr auto kUpdateAxisRings = kUpdateRippleRings;
// Slot 4: the four rings on both sides of the position along the main axis.
inline constexpr vdk::guest::Entry<0x8219C528, void(uint32_t object, uint32_t view)>
    kDrawRippleRings;
inline constexpr auto kDrawAxisRings = kDrawRippleRings;

}  // namespace tavo::effects::behaviours
