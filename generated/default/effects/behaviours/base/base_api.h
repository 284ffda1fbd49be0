// The behaviour base class and the registry: the five virtual slots as the registry calls them,
// the base class's members, and the four registry passes over the behaviour table (update once
// per engine frame, draw, reap the finished ones, destroy all).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>
#include <vdk/guest/method.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- The virtual slots --------------------------------------------------------------------------

// Slot 0, the deleting destructor: the base table back, then operator delete when bit 0 of flags
// is set; returns the object. Nothing in the effect code calls it through the table.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)>
    kBehaviourDeletingDestructor;
// Slot 1, Release (the destructor of the smaller classes): gives back what the behaviour holds;
// the registry frees its block right after. Returns the object (r3 as it came).
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t object)> kBehaviourRelease;
inline constexpr auto kBehaviourDestructor = kBehaviourRelease;
// Slot 2, the trigger: a non-zero result makes the caller set finished.
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t object)> kBehaviourTrigger;
// Slot 3, the per-frame update.
inline constexpr vdk::guest::Method<3, void(uint32_t object)> kBehaviourUpdate;
// Slot 4, the draw for a view; may change the render alpha (the registry restores it).
inline constexpr vdk::guest::Method<4, void(uint32_t object, uint32_t view)> kBehaviourDraw;

static_assert(kBehaviourDeletingDestructor.kOffset == kSlotDeletingDestructor);
static_assert(kBehaviourRelease.kOffset == kSlotRelease);
static_assert(kBehaviourTrigger.kOffset == kSlotTrigger);
static_assert(kBehaviourUpdate.kOffset == kSlotUpdate);
static_assert(kBehaviourDraw.kOffset == kSlotDraw);

// ---- The registry -------------------------------------------------------------------------------

// Once per engine frame (the frame counter differs from the stamp, which then takes it): Update of
// every behaviour of the table, in slot order.
inline constexpr vdk::guest::Entry<0x82196F38, void()> kUpdateEffectBehaviours;
// Draws the registered behaviours for the view (its camera transform).
inline constexpr vdk::guest::Entry<0x82196FC0, void(uint32_t view)> kDrawEffectBehaviours;
// Unless reaping is blocked, the game paused or the engine held: Release of every finished
// behaviour, its block freed, its slot cleared and the count lowered. Also
// RemoveFinishedEffectBehaviours.
inline constexpr vdk::guest::Entry<0x82197048, void()> kReapFinishedEffectBehaviours;
inline constexpr auto kRemoveFinishedEffectBehaviours = kReapFinishedEffectBehaviours;
// Release of every behaviour whose handle resolves, its block freed, its slot cleared and the
// count lowered; slots whose handle does not resolve stay as they are.
inline constexpr vdk::guest::Entry<0x821970F0, void()> kDestroyAllEffectBehaviours;

// Whether the object's method table holds, at byte offset offset, the address of code a call
// reaches; a table 0, outside committed memory, or a slot naming no function does not, and that
// is logged as the call would have been. The registry passes and the trigger by handle call a
// slot only when this holds.
bool BehaviourSlotDispatches(uint32_t object, uint32_t offset);

// ---- The base class's members -------------------------------------------------------------------

// The base set-up: finished 0, the three floats at position, scale 1.0, the material word, the
// start time the effect clock.
inline constexpr vdk::guest::Entry<0x82196E88,
                                   void(uint32_t object, uint32_t position, uint32_t material)>
    kInitEffectBehaviour;
// Stores the base table 0x8200F9A4 at +0 and returns the object: the constructor, the destructor
// body (EndEffectBehaviour, what abandoned constructions of larger classes call) and the base
// class's slot-1 destructor (DestroyEffectBehaviour) are one routine.
inline constexpr vdk::guest::Entry<0x82196E78, uint32_t(uint32_t object)>
    kConstructEffectBehaviour;
inline constexpr vdk::guest::Entry<0x82196EC8, uint32_t(uint32_t object)> kEndEffectBehaviour;
inline constexpr vdk::guest::Entry<0x82196EF0, uint32_t(uint32_t object)>
    kDestroyEffectBehaviour;
// Returns value unchanged.
inline constexpr vdk::guest::Entry<0x82196ED8, uint32_t(uint32_t object, uint32_t value)>
    kPassArgumentThrough;
// Returns 1 (a member with no caller in the code).
inline constexpr vdk::guest::Entry<0x82196EE8, uint32_t(uint32_t object)>
    kEffectBehaviourReturnOne;
// The base Draw: a camera-facing billboard of the material at the position, 1.0 wide and high.
inline constexpr vdk::guest::Entry<0x82197168, void(uint32_t object, uint32_t view)>
    kDrawEffectBehaviourBillboard;
// The plain Trigger: finished := 1; returns the object (non-zero), so the trigger's caller sets
// finished too. The base class's, SpinningGlow's (also SpinningSprite) and Beam's (also
// TexturedBeam); the first also FinishSparkSpray.
inline constexpr vdk::guest::Entry<0x82197188, uint32_t(uint32_t object)> kTriggerEffectBehaviour;
inline constexpr auto kFinishSparkSpray = kTriggerEffectBehaviour;
inline constexpr vdk::guest::Entry<0x82197D50, uint32_t(uint32_t object)> kTriggerSpinningGlow;
inline constexpr vdk::guest::Entry<0x821984B0, uint32_t(uint32_t object)> kTriggerBeam;
inline constexpr vdk::guest::EntrySet<kTriggerEffectBehaviour, kTriggerSpinningGlow, kTriggerBeam>
    kPlainTriggers;

}  // namespace tavo::effects::behaviours
