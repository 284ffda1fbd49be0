// The workers of motion step B and its obstacle probe, each on a view motion record's address,
// and the small vector helpers they share. Only this folder includes it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/view_control/motion_step_b_records.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {

// ---- Pitch, distance limit and target point
void UpdatePitch(uint32_t record);
float ComputePitchDistanceLimit(uint32_t record);
void ApplyPitchDistanceLimit(uint32_t record);
void UpdateDerivedPitch(uint32_t record);
// Selector 0: the saved block's offset vector; any other value: the current block's.
void ComputeOrbitTargetPoint(uint32_t out, uint32_t record, uint32_t selector);

// ---- Stick steering vectors and heading
void ComputeStickMoveVectors(uint32_t record);
void ComputeNodeAxisZ(uint32_t out, uint32_t node);
void UpdateHeadingFromInput(uint32_t record);

// ---- Recentre, subject states and publishing
void UpdateSubjectStateFlags(uint32_t record);
void UpdateFacingOffsetVector(uint32_t record);
void FlagTurnWhileLinked(uint32_t record);
void UpdateRecentre(uint32_t record);
void PublishMotionState(uint32_t record);

// ---- Aim step
void UpdateAimMarker(uint32_t record);

// ---- Obstacle probe and hit-surface response
void UpdateObstacleProbe(uint32_t record);
// The probe delta for the direction: lengthened by the nominal distance (the side vector is not
// read).
void BuildProbeDelta(uint32_t record, uint32_t out, uint32_t direction, uint32_t side);
uint32_t IsNewHitNormal(uint32_t record);
uint32_t CompareHitNormals(uint32_t record);
void AdjustForHitSurface(uint32_t record, uint32_t point, float dist);
// Selector 0: the current block's offset vector; any other value: the saved block's.
void ComputeOffsetPoint(uint32_t out, uint32_t record, uint32_t selector);

namespace step_b {

using engine::transform::Vector3;

// A vector on the host, for arithmetic between loads and stores.
struct LocalVector {
  float x, y, z;
};
inline LocalVector Load(vdk::GuestPtr<Vector3> v) {
  return {v->x, v->y, v->z};
}
inline void Store(vdk::GuestPtr<Vector3> v, const LocalVector& a) {
  v->x = a.x;
  v->y = a.y;
  v->z = a.z;
}
// The three words moved unchanged.
inline void CopyWords(vdk::GuestPtr<Vector3> to, vdk::GuestPtr<Vector3> from) {
  const auto d = to.As<vdk::be_u32>();
  const auto s = from.As<vdk::be_u32>();
  d[0] = uint32_t{s[0]};
  d[1] = uint32_t{s[1]};
  d[2] = uint32_t{s[2]};
}
inline bool IsZeroBits(float f) {
  return (std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu) == 0;
}
inline bool IsAllZero(const LocalVector& v) {
  return IsZeroBits(v.x) && IsZeroBits(v.y) && IsZeroBits(v.z);
}
inline float FlipSign(float f) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(f) ^ 0x80000000u);
}
// sqrt((x*x fused with y*y) fused with z*z): the square of x rounded first.
inline float Length(const LocalVector& v) {
  using vdk::ppc::Fmadd;
  return std::sqrt(Fmadd(v.z, v.z, Fmadd(v.y, v.y, v.x * v.x)));
}
inline LocalVector Sub(const LocalVector& a, const LocalVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline LocalVector Add(const LocalVector& a, const LocalVector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline LocalVector Scale(const LocalVector& a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}

// The motion globals' current state record and its blocks.
inline vdk::GuestPtr<engine::objects::ObjectStateRecord> StateRecord() {
  return vdk::GuestPtr<engine::objects::ObjectStateRecord>(kMotionGlobals->current_state_record);
}
inline vdk::GuestPtr<engine::objects::ObjectStateBlock> CurrentBlock() {
  return vdk::GuestPtr<engine::objects::ObjectStateBlock>(StateRecord()->current_block);
}
inline vdk::GuestPtr<engine::objects::ObjectStateBlock> SavedBlock() {
  return vdk::GuestPtr<engine::objects::ObjectStateBlock>(StateRecord()->saved_block);
}
// Vector variable 572 (block +12) of a block.
inline LocalVector OffsetVectorOf(vdk::GuestPtr<engine::objects::ObjectStateBlock> block) {
  return {block->parameters[3], block->parameters[4], block->parameters[5]};
}

// Sets or clears the mask in flag word A (+112) or B (+114) of the current, initial and saved
// blocks, snapshot only (the saved block alone, after the snapshot).
void MarkFlagA(uint16_t mask, bool set = true);
void MarkFlagB(uint16_t mask);
void SetStateFloat(uint32_t id, uint32_t scope, float value);

// The byte a record pointer addresses, 0 for a pointer of 0.
inline uint8_t PointedByte(uint32_t address) {
  return address == 0 ? 0 : uint8_t{vdk::guest::At<vdk::be_u8>(address)};
}

// The frame step (the engine state block's signed step word) the workers scale rates by.
int32_t FrameTicks();
inline float FrameStep() {
  return static_cast<float>(FrameTicks());
}

// The last segment query's outputs.
LocalVector HitPoint();
LocalVector HitNormal();
uint32_t HitObject();

}  // namespace step_b
}  // namespace tavo::script::view_control
