// The trail behaviours: the ribbon trail (id 12, table 0x8200FA30), the tinted trail (id 14, table
// 0x8200FA54; also the sprite trail) and the motion trail (id 24, table 0x8200FB4C; also the spiral
// trail). Their constructors and start functions are declared here
// (kConstructRibbonTrail, kEmitRibbonTrail, kConstructTintedTrail, kEmitTintedTrail,
// kConstructMotionTrail, kStartMotionTrail), the two-group trails' Releases and destructors in
// base/plumbing_api.h (kReleaseRibbonTrail, kReleaseTintedTrail, kEndRibbonTrail, kEndTintedTrail).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/trails/trails_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// RibbonTrailBehaviour (id 12; also AddRibbonTrailPoint): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x821985E8, StartFormA> kEmitRibbonTrail;
// TintedTrailBehaviour (id 14; also AddSpriteTrailPoint): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x82198D30, StartFormA> kEmitTintedTrail;
// MotionTrailBehaviour (id 24; also SetUpSpiralTrail): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x8219C6A8, StartFormA> kStartMotionTrail;
// RibbonTrailBehaviour (id 12).
inline constexpr vdk::guest::Entry<0x82198550, BehaviourConstructor> kConstructRibbonTrail;
// TintedTrailBehaviour (id 14; also ConstructSpriteTrail).
inline constexpr vdk::guest::Entry<0x82198C98, BehaviourConstructor> kConstructTintedTrail;
// MotionTrailBehaviour (id 24; also ConstructSpiralTrail).
inline constexpr vdk::guest::Entry<0x8219C640, BehaviourConstructor> kConstructMotionTrail;

// ---- The ribbon trail (id 12) --------------------------------------------------------------------

// The singleton word kRibbonTrailInstance: read (also GetRibbonTrailHandle) and store.
inline constexpr vdk::guest::Entry<0x82198530, uint32_t()> kGetRibbonTrailInstance;
inline constexpr auto kGetRibbonTrailHandle = kGetRibbonTrailInstance;
inline constexpr vdk::guest::Entry<0x82198540, void(uint32_t handle)> kSetRibbonTrailInstance;
inline constexpr auto kSetRibbonTrailHandle = kSetRibbonTrailInstance;
// Slot 3: fills the newest point's gap, ages and sizes the points; finishes when both groups are
// empty.
inline constexpr vdk::guest::Entry<0x821987D8, void(uint32_t object)> kUpdateRibbonTrail;
// Slot 4: every point and in-between point as a quad across the point's axes in the group's
// colour; retires the points whose life has run out.
inline constexpr vdk::guest::Entry<0x82198A48, void(uint32_t object, uint32_t view)>
    kDrawRibbonTrail;
// AddRibbonTrailPoint is the start function kEmitRibbonTrail.
inline constexpr auto kAddRibbonTrailPoint = kEmitRibbonTrail;

// ---- The tinted trail (id 14; the sprite trail) -------------------------------------------------

inline constexpr vdk::guest::Entry<0x82198C78, uint32_t()> kGetSpriteTrailHandle;
inline constexpr auto kGetTintedTrailInstance = kGetSpriteTrailHandle;
inline constexpr vdk::guest::Entry<0x82198C88, void(uint32_t handle)> kSetSpriteTrailHandle;
inline constexpr auto kSetTintedTrailInstance = kSetSpriteTrailHandle;
// Slot 3 (also UpdateSpriteTrail).
inline constexpr vdk::guest::Entry<0x82198F08, void(uint32_t object)> kUpdateTintedTrail;
inline constexpr auto kUpdateSpriteTrail = kUpdateTintedTrail;
// Slot 4 (also DrawSpriteTrail): camera-facing sprites in the group's colour; retires points.
inline constexpr vdk::guest::Entry<0x82199190, void(uint32_t object, uint32_t view)>
    kDrawTintedTrail;
inline constexpr auto kDrawSpriteTrail = kDrawTintedTrail;
inline constexpr auto kConstructSpriteTrail = kConstructTintedTrail;
inline constexpr auto kAddSpriteTrailPoint = kEmitTintedTrail;

// ---- The motion trail (id 24; the spiral trail) ------------------------------------------------

// The singleton word kMotionTrailHandle: read and store.
inline constexpr vdk::guest::Entry<0x8219C620, uint32_t()> kGetMotionTrail;
inline constexpr vdk::guest::Entry<0x8219C630, void(uint32_t handle)> kSetMotionTrail;
// Slot 1 (Release): the singleton word := 0, finished := 1; returns the object.
inline constexpr vdk::guest::Entry<0x8219C680, uint32_t(uint32_t object)> kFinishMotionTrail;
// The destructor body: the base table back at +0; returns the object.
inline constexpr vdk::guest::Entry<0x8219C698, uint32_t(uint32_t object)> kDestructMotionTrail;
// Slot 3 (also UpdateSpiralTrail): lays particle pairs along the way travelled since the last
// update, winding around the axis, then ages and moves them.
inline constexpr vdk::guest::Entry<0x8219C730, void(uint32_t object)> kUpdateMotionTrail;
inline constexpr auto kUpdateSpiralTrail = kUpdateMotionTrail;
// Slot 4 (also DrawSpiralTrail): one billboard per live particle.
inline constexpr vdk::guest::Entry<0x8219CC80, void(uint32_t object, uint32_t view)>
    kDrawMotionTrail;
inline constexpr auto kDrawSpiralTrail = kDrawMotionTrail;
inline constexpr auto kConstructSpiralTrail = kConstructMotionTrail;
inline constexpr auto kSetUpSpiralTrail = kStartMotionTrail;

// Passes the motion trail makes per update at most, each laying two particles. The ring room step
// reserves four slots per pass, so the most passes' reserves (4 x 128) fill the 512-particle
// ring; it drops at most the live particles.
inline constexpr uint32_t kMotionTrailMaxPasses = 128;

}  // namespace tavo::effects::behaviours
