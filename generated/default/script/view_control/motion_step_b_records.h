// Image data only motion step B and its obstacle probe read: tuning floats and doubles of the
// pitch, heading, recentre, aim marker and probe workers, and the flag-word bits they mark.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::view_control::step_b {

using F32 = vdk::GuestPtr<vdk::be_f32>;
using F64 = vdk::GuestPtr<vdk::be_f64>;

// ---- Pitch and distance
inline constexpr F64 kSnapThreshold{0x82015248};  // |offset| below it snaps to rest
inline constexpr F64 kLimitAtLowestPitch{0x82015208};
inline constexpr F32 kSwingAxisAngle{0x82015200};  // quarter turn about the reference axis

// ---- Heading
inline constexpr F64 kLookChangeThreshold{0x82015230};
inline constexpr F64 kTurnRate{0x82015250};
inline constexpr F32 kTurnStateValue581{0x82009C04};

// ---- Subject states, facing offset, recentre and publishing
inline constexpr F64 kMotionHeightBound{0x82015240};
inline constexpr F64 kMotionSpeedFactor{0x82015238};
inline constexpr F32 kLinkedTurnThreshold{0x82015258};
inline constexpr F64 kDistanceChangeThreshold{0x82015220};
inline constexpr F32 kDistanceChangeValue{0x82009C94};
inline constexpr F32 kFacingBandLow{0x82015270};
inline constexpr F32 kFacingBandHigh{0x8201526C};
inline constexpr F32 kFacingFarBase{0x8200FF98};
inline constexpr F32 kFacingScale{0x82015268};
inline constexpr F64 kFacingScaleB{0x82015260};

// ---- Aim marker
inline constexpr F32 kAimScreenLow{0x8201528C};
inline constexpr F32 kAimScreenHigh{0x82015288};
inline constexpr F32 kAimOffScreen{0x82015284};
inline constexpr F32 kMarkerSizeFree{0x82015280};

// ---- Obstacle probe and hit surface
inline constexpr F64 kProbeHeightOffset{0x82009B98};
inline constexpr F64 kHeadingThreshold{0x82015278};
inline constexpr F32 kAngleToIndex{0x82015228};
inline constexpr F32 kSideAngleOffset{0x82015274};
inline constexpr F32 kSlopeFactor{0x8283CC38};

// The effect the aim step spawns, the dead bands of the axes and the input above which the
// probe always adjusts.
inline constexpr int32_t kAimEffect = 50;
inline constexpr int32_t kStickDeadBand = 25;
inline constexpr int32_t kTurnDeadBand = 12;

// State variable ids the workers write.
inline constexpr uint32_t kVarFacingOffset = 571;
inline constexpr uint32_t kVarDistanceMin = 573;
inline constexpr uint32_t kVarDistanceMax = 574;
inline constexpr uint32_t kVarYawRange = 578;
inline constexpr uint32_t kVarPitch = 579;
inline constexpr uint32_t kVar581 = 581;
inline constexpr uint32_t kVarDistanceShown = 584;
inline constexpr uint32_t kVar587 = 587;

// Write scopes and the one operation the workers use.
inline constexpr uint32_t kPermanent = 0;
inline constexpr uint32_t kSnapshotOnly = 1;
inline constexpr uint32_t kOpSet = 1;

// Flag word bits the workers mark (flag word A at block +112, B at +114).
inline constexpr uint16_t kMarkB80 = 0x0080;
inline constexpr uint16_t kMarkA02 = 0x0002;
inline constexpr uint16_t kMarkA04 = 0x0004;
inline constexpr uint16_t kMarkA08 = 0x0008;
inline constexpr uint16_t kMarkA20 = 0x0020;

// The handle flag that pre-fills the third axis with (0, 0, 1).
inline constexpr uint32_t kUprightHandleBit = 0x08;

}  // namespace tavo::script::view_control::step_b
