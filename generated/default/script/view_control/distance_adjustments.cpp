// The distance adjustments and turn following of the motion dispatchers: each lowers the record's
// current distance (+480) below the nominal one when the situation asks for it (a subject turned
// away from the look direction, obstacles beside the driven object, a low pitch), or raises the
// look offset while the distance is short; and the writer of the driven object's position vector.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/queries/segment_trace_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/motion_step_a_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {

namespace {

namespace objects = engine::objects;
using vdk::guest::StackLocal;
using StateRecordRef = vdk::GuestPtr<objects::ObjectStateRecord>;
using StateBlockRef = vdk::GuestPtr<objects::ObjectStateBlock>;

// Passed as the set argument of SetStateFloatById and SetStateVectorById.
inline constexpr uint32_t kSetOp = 1;
// Scope values for the snapshot argument. With 0 the change goes to the current, initial and saved
// blocks, with 1 to the saved block alone.
inline constexpr uint32_t kPermanent = 0;
inline constexpr uint32_t kSnapshotOnly = 1;
// State variables that FollowSubjectTurn sets, in this order, to the one value kTurnStateValue.
inline constexpr uint32_t kTurnVariables[] = {584, 581, 587};
inline constexpr uint32_t kLookOffsetVariable = 572;
// The first float of vector variable 572 among a block's floats.
inline constexpr uint32_t kLookOffsetFloat = 3;

// Selects which of a state block's two 16-bit flag words an update addresses, half_70 for kA and
// half_72 for kB.
enum class FlagWord { kA, kB };

// Only forms an address and tests nothing, so the block must be non-zero; UpdateStateFlags makes
// sure of that before calling.
uint32_t FlagWordAddress(uint32_t block, FlagWord word) {
  const StateBlockRef b(block);
  return word == FlagWord::kA ? b.Field(&objects::ObjectStateBlock::half_70).address()
                              : b.Field(&objects::ObjectStateBlock::half_72).address();
}

// Sets or clears the mask in one flag word of the state record's current, initial and saved
// blocks (snapshot only: the saved block alone, its copy taken first). Nothing without a record.
void UpdateStateFlags(uint32_t record, FlagWord word, uint32_t snapshot, uint32_t set,
                      uint16_t mask) {
  // A zero record is accepted here, so callers can pass the result of CurrentStateRecord on
  // without testing it.
  if (record == 0) return;
  const StateRecordRef r(record);
  if (r->current_block == 0 || r->initial_block == 0 || r->saved_block == 0) return;
  // The addresses in all three blocks are passed whatever the scope is, which is why one absent
  // block cancels even a snapshot-only update.
  typed_values::kUpdateFlagWords(record, FlagWordAddress(r->current_block, word),
                                 FlagWordAddress(r->initial_block, word),
                                 FlagWordAddress(r->saved_block, word), snapshot, set, mask);
}

uint32_t CurrentStateRecord() {
  return kMotionGlobals->current_state_record;
}

bool SubjectInState(MotionRecordRef record, uint32_t id) {
  return vectors::kHasCurrentStateId(record->subject_node, id) != 0;
}

// Tests the bits with the sign removed, so both +0 and -0 count as zero (0x80000000 masks to 0),
// while the smallest denormal and a NaN count as non-zero.
bool NonZeroMagnitude(float value) {
  return (std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu) != 0;
}

// Adds the squares in the order x, y, z through single-precision multiply-adds; another order
// could change the last bits of the result. For (3, 4, 0) the sum goes 9, 25, 25 and the root is
// 5.
float Length(float x, float y, float z) {
  return std::sqrt(vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x)));
}

// The hit's material is the one of the ignored element (a word scripts can set: an element
// outside committed memory ignores nothing).
bool IsIgnoredMaterial(uint32_t element, uint32_t material) {
  // Compares the word at element + 4 with the hit's material. The range test has to come before
  // the read, because the element may be any number.
  if (element == 0) return false;
  const uint32_t word = element + 4;
  if (!vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), word, 4)) return false;
  return vdk::guest::At<vdk::be_u32>(word) == material;
}

// State carried through both side probes: start stays fixed, while best and best_distance keep the
// nearest accepted hit so far.
struct SideProbe {
  float start[3];
  float best[3];
  float best_distance;
};

// One side probe from the raised subject position along the side offset minus the look arm; a
// nearer hit (not on the ignored element's material) becomes the best one.
void RunSideProbe(MotionRecordRef record, SideProbe& probe, const float side[3],
                  const float arm[3]) {
  // The query takes guest addresses, so the start and the vector are built in guest stack storage
  // instead of being passed as host arrays.
  StackLocal<Vector3> start;
  StackLocal<Vector3> vector;
  start->x = probe.start[0];
  start->y = probe.start[1];
  start->z = probe.start[2];
  vector->x = side[0] - arm[0];
  vector->y = side[1] - arm[1];
  vector->z = side[2] - arm[2];
  RunMotionSegmentQuery(record->driven_node, start.address(), vector.address(), 0);
  // The query leaves its result in the shared trace state, which the second probe uses too, so the
  // point is copied out for this probe's tests.
  const Vector3& h = queries::kTraceState->hit_point;
  const float hit[3] = {h.x, h.y, h.z};
  // A hit point whose three components are all zero is read as no hit.
  if (!NonZeroMagnitude(hit[0]) && !NonZeroMagnitude(hit[1]) && !NonZeroMagnitude(hit[2])) return;
  if (IsIgnoredMaterial(record->ignored_element, queries::kTraceState->hit_material)) return;
  // The distance runs from the start shifted by the side offset, not from the start itself. On one
  // axis, start 10, side 1 and hit 8 give 8 - 1 - 10 = -3, a length of 3.
  const float d = Length(hit[0] - side[0] - probe.start[0], hit[1] - side[1] - probe.start[1],
                         hit[2] - side[2] - probe.start[2]);
  // best_distance begins as the record's current distance, so a hit at or beyond it is dropped,
  // and on a tie the earlier probe's hit stays.
  if (d < probe.best_distance) {
    probe.best_distance = d;
    for (int i = 0; i < 3; ++i)
      probe.best[i] = hit[i];
  }
}

}  // namespace

// Stores the signed angle from the look direction to the subject's negated Y axis.
// FollowSubjectTurn reads facing_angle without computing it again, so this has to run before it.
void ComputeSubjectTurnAngle(uint32_t record_address) {
  vdk::guest::Enter<"ComputeSubjectTurnAngle">();
  const MotionRecordRef record(record_address);
  StackLocal<Vector3> facing;
  NegatedNodeAxisY(facing.address(), record->subject_node);
  record->facing_angle =
      SignedAngleXY(record.Field(&ViewMotionRecord::look_direction).address(), facing.address());
}

void DetectSubjectTurn(uint32_t record_address) {
  vdk::guest::Enter<"DetectSubjectTurn">();
  ComputeSubjectTurnAngle(record_address);
  const MotionRecordRef record(record_address);
  // The negated comparison also returns for a NaN angle, which a plain less-or-equal test would
  // let through.
  if (!(static_cast<double>(std::fabs(float{record->facing_angle})) > double{*kTurnThreshold})) {
    return;
  }
  // A subject in either of these states starts no turn following.
  if (SubjectInState(record, record->second_state)) return;
  if (SubjectInState(record, record->focus_state)) return;
  *record.Field(&ViewMotionRecord::turn_distance).As<vdk::be_u32>() =
      uint32_t{*record.Field(&ViewMotionRecord::distance).As<vdk::be_u32>()};
  // From here FollowSubjectTurn acts on the record, with turn_distance holding the distance
  // captured just above, until the angle falls to the threshold or below.
  record->turn_following = 1;
}

void FollowSubjectTurn(uint32_t record_address) {
  vdk::guest::Enter<"FollowSubjectTurn">();
  const MotionRecordRef record(record_address);
  if (record->turn_following == 0) return;
  GetNodeAxisY(record.Field(&ViewMotionRecord::subject_axis).address(), record->subject_node);
  const float a = std::fabs(float{record->facing_angle});

  const uint32_t state = CurrentStateRecord();
  for (const uint32_t id : kTurnVariables)
    SetStateFloatById(state, id, kSnapshotOnly, kSetOp, *kTurnStateValue);
  // These flags and the variables above are written before the angle is tested, so the pass that
  // ends the following writes them as well.
  UpdateStateFlags(state, FlagWord::kB, kSnapshotOnly, 1, 0x80);
  UpdateStateFlags(state, FlagWord::kA, kPermanent, 1, 0x08);

  // Three bands of the angle choose the base: above far the captured distance, between the
  // threshold and far the nominal distance, and at or below the threshold the following ends with
  // the distance untouched.
  const float far = *image::kImageFloat5DC8;
  float base;
  if (a > far) {
    base = record->turn_distance;
  } else if (static_cast<double>(a) > double{*kTurnThreshold}) {
    base = record->nominal_distance;
  } else {
    record->turn_following = 0;
    return;
  }
  const float k0 = *image::kImageFloat93C0;
  // The blend starts at k0 when the angle equals far and reaches base when slope is 1. With slope
  // 0.25, base 10 and k0 2 it gives 0.25 * 8 + 2 = 4.
  const float slope = *kTurnBlendSlope * (a - far);
  const float v = vdk::ppc::MultiplyAddSingle(slope, base - k0, k0);
  // The blend may only lower the distance, so a shorter one set by another adjustment survives.
  if (v < record->distance) record->distance = v;
}

// Probes once on each side of the driven object and shortens the distance by one fixed step if
// either probe finds a near enough hit.
void ShortenForSideObstacles(uint32_t record_address) {
  vdk::guest::Enter<"ShortenForSideObstacles">();
  const MotionRecordRef record(record_address);
  const float r = record->distance;
  const Vector3& look = record->look_direction;
  const float arm[3] = {look.x * r, look.y * r, look.z * r};

  // Zeroed so that the start is the origin when the record has no subject position.
  SideProbe probe{};
  const uint32_t position = record->subject_position;
  if (position != 0) {
    const Vector3& p = *vdk::GuestPtr<Vector3>(position);
    probe.start[0] = p.x;
    probe.start[1] = p.y;
    probe.start[2] =
        static_cast<float>(static_cast<double>(float{p.z}) + double{*kSideProbeLift});
  }
  // A best point left at zero means that no probe accepted a hit; the test after both probes
  // relies on it.
  const float zero = *image::kZero;
  probe.best[0] = probe.best[1] = probe.best[2] = zero;
  probe.best_distance = r;

  StackLocal<Vector3> axis;
  ComputeNodeAxisX(axis.address(), record->driven_node);
  const float side_offset = *image::kImageFloat56A0;
  float side[3] = {axis->x * side_offset, axis->y * side_offset, axis->z * side_offset};
  RunSideProbe(record, probe, side, arm);
  // Flips the sign bits to mirror the offset for the opposite side. The second probe then has to
  // beat the first one's best distance.
  for (float& s : side)
    s = std::bit_cast<float>(std::bit_cast<uint32_t>(s) ^ 0x80000000u);
  RunSideProbe(record, probe, side, arm);

  if (!NonZeroMagnitude(probe.best[0]) && !NonZeroMagnitude(probe.best[1]) &&
      !NonZeroMagnitude(probe.best[2])) {
    return;
  }
  // The step does not depend on how near the hit was, and the floor bounds the result. With a step
  // of 0.5 and a floor of 1, a distance of 1.2 becomes 1.
  float shortened = record->distance - *image::kImageFloat9D84;
  if (shortened < *image::kImageFloatF400) shortened = *image::kImageFloatF400;
  record->distance = shortened;
  if (shortened < *image::kTwo) {
    const uint32_t state = CurrentStateRecord();
    UpdateStateFlags(state, FlagWord::kA, kSnapshotOnly, 1, 0x04);
    UpdateStateFlags(state, FlagWord::kA, kSnapshotOnly, 1, 0x20);
  }
}

void ShortenForLowPitch(uint32_t record_address) {
  vdk::guest::Enter<"ShortenForLowPitch">();
  const MotionRecordRef record(record_address);
  if (SubjectInState(record, record->focus_state)) return;
  if (SubjectInState(record, record->second_state)) return;
  const float pitch = record->published_pitch;
  const float base = record->base_pitch;
  if (pitch >= base) return;
  const float lowest = record->lowest_pitch;
  // t is 1 at the base pitch and 0 at the lowest, so the distance runs from nominal down to near.
  // With base 10, lowest -10 and pitch 0, t is 0.5; nominal 6 and near 2 then give 4.
  const float t = (pitch - lowest) / (base - lowest);
  const float near = *image::kImageFloat9398;
  const float v = vdk::ppc::MultiplyAddSingle(t, record->nominal_distance - near, near);
  if (v < record->distance) record->distance = v;
}

void RaiseLookOffsetWhenClose(uint32_t record_address) {
  vdk::guest::Enter<"RaiseLookOffsetWhenClose">();
  const MotionRecordRef record(record_address);
  const float close = *image::kImageFloat9390;
  if (record->distance >= close) return;
  // Only a hit surface whose normal points upwards in z raises the offset.
  if (record->hit_normal.z <= *image::kZero) return;
  const uint32_t state = CurrentStateRecord();
  if (state == 0) return;
  const uint32_t current = StateRecordRef(state)->current_block;
  if (current == 0) return;
  // The block's look offset (vector variable 572) with its height raised in proportion to how
  // far the distance is below the threshold.
  const auto offset = StateBlockRef(current).Field(&objects::ObjectStateBlock::parameters);
  const auto words = offset.As<vdk::be_u32>();
  StackLocal<Vector3> v;
  // x and y are copied as raw words, which keeps their bits exact; only z is computed.
  v.ptr().As<vdk::be_u32>()[0] = uint32_t{words[kLookOffsetFloat]};
  v.ptr().As<vdk::be_u32>()[1] = uint32_t{words[kLookOffsetFloat + 1]};
  // With close 3, distance 1, a factor of 0.5 and a stored height of 1, z becomes 2 * 0.5 + 1 = 2.
  v->z = vdk::ppc::MultiplyAddSingle(close - record->distance, *image::kImageFloatFBD0,
                                     std::bit_cast<float>(uint32_t{words[kLookOffsetFloat + 2]}));
  SetStateVectorById(state, kLookOffsetVariable, kSnapshotOnly, kSetOp, v.address());
}

void SetStatePositionVector(uint32_t record_address, uint32_t scope, uint32_t set,
                            uint32_t vector) {
  vdk::guest::Enter<"SetStatePositionVector">();
  const MotionRecordRef record(record_address);
  // This is the record's own state record, not the one CurrentStateRecord returns.
  const uint32_t state = record->state_record;
  if (state == 0) return;
  // The position is stored before its flag is set. A null vector, or a set value other than 1,
  // leaves the stored position as it is and still updates the flag.
  if (set == 1 && vector != 0) {
    const auto to = StateRecordRef(state).Field(&objects::ObjectStateRecord::fixed_position);
    const auto from = vdk::GuestPtr<Vector3>(vector).As<vdk::be_u32>();
    for (uint32_t i = 0; i < 3; ++i)
      to.As<vdk::be_u32>()[i] = uint32_t{from[i]};
  }
  UpdateStateFlags(state, FlagWord::kB, scope, set, 0x2000);
}

}  // namespace tavo::script::view_control
