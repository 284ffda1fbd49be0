// The rig tuning block as the rig procedures address it, the rig's switches, and the records of a
// pivot object's motion that a rig restart samples.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"
#include "script/typed_values/motion_procedure_records.h"
#include "script/typed_values/object_motion_context_records.h"

namespace tavo::script::view_control {

// The rig tuning block (128 bytes) and its backup, as the object layer declares them.
inline constexpr auto kRigTuning = engine::objects::kMotionParameters;
inline constexpr auto kRigTuningBackup = engine::objects::kMotionParametersBackup;

// Selectors of the tuning setter: 1 to 16 the first floats (+0), 17 to 22 the six halfwords
// (+0x40), 30 to 38 nine floats (+0x4C), 39 sets (or, with bit 0x0002, clears) option flag bits,
// 40 clears them, 41 to 43 the three floats from +0x70, 44 the target's pending rig state.
inline constexpr int32_t kRigSelectorFlags = 39;
inline constexpr int32_t kRigSelectorClearFlags = 40;
inline constexpr int32_t kRigSelectorPending = 44;
inline constexpr uint32_t kRigTuningTailFloats = 0x70;
inline constexpr uint16_t kRigFlagClearsSnapshot = 0x0002;

// The procedure indices of the tuning save and restore.
inline constexpr uint32_t kProcSaveRigParams = 618;
inline constexpr uint32_t kProcRestoreRigParams = 619;

// The rig's switches, set from the saved block's flags B before a rig run (bits 0x4000 and
// 0x0020), and the marker of a rig run outside the per-frame scripts.
inline constexpr auto kRigFixedOrientation = typed_values::kMotionStepFlagA;
inline constexpr auto kRigHoldAim = typed_values::kMotionStepFlagB;
inline constexpr auto kRigRunOutsideScripts = typed_values::kMotionStepsRan;

// Flag word B: the fixed follower position; flag word A bits set after a rig move.
inline constexpr uint16_t kRigFlagFixedPosition = 0x2000;
inline constexpr uint16_t kRigFlagsAfterMove = 0x0005;
// Flag word B bits a frame-point probe sets and clears around its run.
inline constexpr uint16_t kRigProbeSetFlag = 0x0001;
inline constexpr uint16_t kRigProbeClearFlag = 0x1000;

// A pivot object's motion record and its sub-record, as the rig restart reads them: bit 24 of
// the record's flags2 word (the top byte's bit 0) asks for a pending rig state.
using RigPivotMotion = typed_values::MotionRecord;
using RigPivotSamples = typed_values::MotionSubRecord;
inline constexpr uint32_t kPivotAsksPendingBit = 24;
// The weight of a pushed sample per frame time unit.
inline constexpr auto kRigSampleWeightScale = image::kImageFloat5DA0;

// The move mode of a state record after a free spot was chosen as the goal.
inline constexpr uint32_t kRigMoveModeGoal = 2;

// The state record of a target's object (the target's +4, the object's +16); 0 for a target, an
// object or a record of 0, and for a record not whole in memory.
uint32_t TargetStateRecord(uint32_t target);
// The same for the rig's runs: 0 too when one of the record's four blocks is not whole in memory.
uint32_t TargetRigStateRecord(uint32_t target);

}  // namespace tavo::script::view_control
