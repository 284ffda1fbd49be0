// The collision moves of a moving object: the move cut into sub-steps, the recursive resolver of
// one sub-step, the ground probe with its edge slide-off, the contact filters of the move and the
// swept move.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/camera/camera_records.h"

namespace tavo::motion::camera {

// ---- Sub-steps

// The number of sub-steps of the record's move (object the moving object's node, dt the frame's
// time step, factor the caller's length factor); always within [1, kMaxMoveSubsteps].
inline constexpr vdk::guest::Entry<0x821AC468, int32_t(RecordPtr record, uint32_t node, float dt,
                                                       float factor)>
    kCountMoveSubsteps;
// A fast mover's count grows with the move's length; it is held to this many sub-steps.
inline constexpr int32_t kMaxMoveSubsteps = 64;

// Shortens the move to its first sub-step of n and scales the velocity by 1/n.
inline constexpr vdk::guest::Entry<0x821B37C8, void(RecordPtr record, int32_t n)>
    kBeginMoveSubsteps;
// The next sub-step: the previous translation becomes the current one, which goes on by the
// displacement the last sub-step made.
inline constexpr vdk::guest::Entry<0x821B3958, void(RecordPtr record)> kAdvanceMoveSubstep;
// Restores the frame-wide previous translation and velocity after n sub-steps.
inline constexpr vdk::guest::Entry<0x821B3890, void(RecordPtr record, int32_t n)> kEndMoveSubsteps;
inline constexpr auto kBeginSubsteps = kBeginMoveSubsteps;
inline constexpr auto kAdvanceSubstep = kAdvanceMoveSubstep;
inline constexpr auto kFinishSubsteps = kEndMoveSubsteps;

// The collision move (behaviour bit 0x20): n sub-steps, each resolved by ResolveMoveStep.
inline constexpr vdk::guest::Entry<0x821AC600, void(RecordPtr record, uint32_t node, float dt)>
    kMoveObjectInSubsteps;
// The default move of a collision record: n sub-steps, each a ground probe. Also MoveInSubsteps.
inline constexpr vdk::guest::Entry<0x821AC570, void(RecordPtr record, uint32_t node, float dt)>
    kMoveWithSubstepsSimple;
inline constexpr auto kMoveInSubsteps = kMoveWithSubstepsSimple;

// ---- One resolved sub-step

// Moves the record from its previous towards its current transform through the level's
// contacts: push-out, sweep, step-up, ground probe, slides and pushes, recursing on what is left
// (at most three entries per sub-step). Also MoveAndSlide.
inline constexpr vdk::guest::Entry<0x821B84B8, void(RecordPtr record, uint32_t node, float dt)>
    kResolveMoveStep;
inline constexpr auto kMoveAndSlide = kResolveMoveStep;
// Entries into the resolvers after which a sub-step gives up.
inline constexpr int32_t kMoveNestingLimit = 3;

// The ground probe: queries the contacts from the previous to the current transform, decides an
// edge slide-off and resolves them. Also ProbeGroundContacts.
inline constexpr vdk::guest::Entry<0x821B67F8, void(RecordPtr record, uint32_t node, float dt)>
    kMoveObjectVertically;
inline constexpr auto kProbeGroundContacts = kMoveObjectVertically;

// Sets bit 0x40 of stateFlags when the object standing on an edge contact (kinds 7 and 8) must
// slide off it, and for full records stores the push along the edge. ground may be 0 (then the
// run's first floor contact is taken). Also ApplyEdgeSlideOff.
inline constexpr vdk::guest::Entry<0x821BBA18, void(RecordPtr record, int32_t count, uint32_t first,
                                                    uint32_t ground)>
    kApplyGroundContact;
inline constexpr auto kApplyEdgeSlideOff = kApplyGroundContact;

// ---- Contact filters of the move

// Discards (kind 99) the live contacts whose push-out vector is below the near-zero tolerance.
inline constexpr vdk::guest::Entry<0x821B3228, void(int32_t count, uint32_t first)>
    kDiscardNullCorrectionContacts;
// Discards the walls the horizontal target does not push into and the ceilings below the ground.
inline constexpr vdk::guest::Entry<0x821B4618, void(int32_t count, uint32_t first, RecordPtr record,
                                                    uint32_t target, uint32_t ground)>
    kCullContactsForMove;
// The ground factor +28 for a contact under behaviour bit 0x80, else 0.0. Also GetSlideFactor.
inline constexpr vdk::guest::Entry<0x821B19E8, float(RecordPtr record, uint32_t contact)>
    kGetContactFactor;

// ---- The swept move (reached through a table of the game data)

// Pushes the object out of what it penetrates, then advances the previous transform to the
// earliest contact and bends the current one along its plane, at most kSweepMovePasses times.
void SweepMove(RecordPtr record, uint32_t node, float dt);
inline constexpr int32_t kSweepMovePasses = 8;

}  // namespace tavo::motion::camera
