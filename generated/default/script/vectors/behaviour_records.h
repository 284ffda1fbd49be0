// The behaviour (rig) routines' view of the records they share with the object motion context:
// the state block's fields by index, the tuning values by index, their flag bits, globals and
// image constants only these routines read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/typed_values/object_motion_context_records.h"

namespace tavo::script::vectors::behaviour {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using typed_values::ObjectMotionContext;

// ---- State block floats (ObjectStateBlock::parameters by index)
inline constexpr uint32_t kAimOffset = 0;             // +0: three floats
inline constexpr uint32_t kSourceOffset = 3;          // +12: three floats, in the source's frame
inline constexpr uint32_t kDistanceMin = 6;           // +24: also the lead reach
inline constexpr uint32_t kDistanceMax = 7;           // +28
inline constexpr uint32_t kBaseYaw = 10;              // +40
inline constexpr uint32_t kYawRange = 11;             // +44
inline constexpr uint32_t kBasePitch = 12;            // +48
inline constexpr uint32_t kPitchRange = 13;           // +52
inline constexpr uint32_t kDefaultSpotDistance = 14;  // +56
inline constexpr uint32_t kDefaultLeadDistance = 17;  // +68
inline constexpr uint32_t kDefaultAimDistance = 20;   // +80
inline constexpr uint32_t kApproachB = 21;            // +84
inline constexpr uint32_t kApproachA = 22;            // +88
inline constexpr uint32_t kConeAngle = 23;            // +92
inline constexpr uint32_t kRangeMin = 24;             // +96: lowest height
inline constexpr uint32_t kRangeMax = 25;             // +100: highest height

// Flag word A (+112, ObjectStateBlock::half_70).
inline constexpr uint16_t kFlagsANoSpotDistance = 0x0001;
inline constexpr uint16_t kFlagsALeadFollowsSpot = 0x0004;
inline constexpr uint16_t kFlagsANoAimOffset = 0x0010;
inline constexpr uint16_t kFlagsAReset = 0x0055;
// Flag word B (+114, ObjectStateBlock::half_72).
inline constexpr uint16_t kFlagsBNoCone = 0x0001;
inline constexpr uint16_t kFlagsBSecondSource = 0x0002;
inline constexpr uint16_t kFlagsBBothSources = 0x0008;
inline constexpr uint16_t kFlagsBReset = 0x000A;
inline constexpr uint16_t kFlagsBHoldAim = 0x0020;
inline constexpr uint16_t kFlagsBGoToSpot = 0x0040;  // also: yaw and pitch pinned to their bases
inline constexpr uint16_t kFlagsBFixedDistances = 0x0080;
inline constexpr uint16_t kFlagsBFixedAim = 0x1000;
inline constexpr uint16_t kFlagsBFixed = 0x2000;  // fixed position, no spot computation
inline constexpr uint16_t kFlagsBFixedOrientation = 0x4000;
inline constexpr uint8_t kNoAttachment = 0xFF;

// State record flags (+116 ObjectStateRecord::flags_74, +117 flags_75).
inline constexpr uint8_t kFlags116Restart = 0x01;
inline constexpr uint8_t kFlags116Held = 0x02;
inline constexpr uint8_t kFlags116StandingStill = 0x04;
inline constexpr uint8_t kFlags117RestoreInitial = 0x02;
inline constexpr uint8_t kFlags117SpotRequested = 0x04;  // also: yaw and pitch pinned
inline constexpr uint8_t kFlags117MarkPending = 0x08;

// Behaviour states (ObjectStateRecord::state).
inline constexpr uint32_t kStateIdle = 0;
inline constexpr uint32_t kStateMoving = 1;
inline constexpr uint32_t kStateMarked = 2;
inline constexpr uint32_t kStateReset = 4;
inline constexpr uint32_t kStateBothSources = 5;

// ---- Tuning (engine::objects::kMotionParameters): floats_a from +0, counts from +0x40,
// floats_b from +0x4C.
inline constexpr uint32_t kTuneStandStillSpeed = 8;       // floats_a, +32
inline constexpr uint32_t kTuneConeMargin = 12;           // floats_a, +48
inline constexpr uint32_t kTuneArrivalRadius = 13;        // floats_a, +52
inline constexpr uint32_t kTuneStandStillLimit = 4;       // counts (int16), +72
inline constexpr uint32_t kTuneSpotFactor = 0;            // floats_b, +76
inline constexpr uint32_t kTuneSpotLimit = 1;             // +80
inline constexpr uint32_t kTuneSpotMotion = 2;            // +84
inline constexpr uint32_t kTuneLeadAngle = 3;             // +88
inline constexpr uint32_t kTuneLeadLimit = 4;             // +92
inline constexpr uint32_t kTuneHeightFactor = 5;          // +96
inline constexpr uint32_t kTuneAimFactor = 6;             // +100
inline constexpr uint32_t kTuneAimLimit = 7;              // +104
inline constexpr uint32_t kTuneAimMotion = 8;             // +108
inline constexpr uint32_t kTuneAngleStep = 9;             // +112: the orbit and yaw step
inline constexpr uint16_t kTuneArrivalEndsMark = 0x0010;  // word_7c (+124)

// The follow point's weight window (a global the game sets).
inline constexpr vdk::GuestPtr<vdk::be_f32> kFollowPointWindow{0x82BD6CF8};

// ---- Globals
// Set by the spot recheck, cleared at every exit of the behaviour update.
inline constexpr vdk::GuestPtr<vdk::be_u8> kRecheckMovedFlag{0x82B3CB34};
// Bits 0x0020 and 0x4000 of the saved block's flags B, as 0 or 1 (also gRigHoldAim and
// gRigFixedOrientation).
inline constexpr auto kSpotHoldFlag = typed_values::kMotionStepFlagB;
inline constexpr auto kConeLockFlag = typed_values::kMotionStepFlagA;
// Set to 1 by the behaviour update: the zones' own geometry is tested.
inline constexpr auto kSegmentGeometryTestEnabled = typed_values::kMotionStepsRan;
// Non-zero: every behaviour restarts from its current block.
inline constexpr auto kBehaviourResetFlag = engine::objects::kCollisionHoldByte;

}  // namespace tavo::script::vectors::behaviour
