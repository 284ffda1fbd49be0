// Motion step B's state work: the reaction to the subject's current state, the facing offset
// vector (state vector 571), the mark of large turns while linked, the recentre of the heading
// after idle time, and the publishing of pitch, heading and distance to the state variables.
//
// The recentre is a small machine on the request (+556), the target mode (+552) and its cause
// (+560): idle time past the delay or the recentre byte starts it, the first step fixes the
// heading to the subject's second axis, and it ends once the driven object's second axis is
// within the end angle (or at once while the heading is kept).
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

using namespace step_b;

namespace {

bool InFocusState(MotionRecordRef r) {
  return vectors::kHasCurrentStateId(r->subject_node, r->focus_state) != 0;
}

float SubjectMotionLength(MotionRecordRef r) {
  return Length(Load(vdk::GuestPtr<Vector3>(r->subject_motion)));
}

void SetFacingOffset(float x, float y, float z) {
  vdk::guest::StackLocal<Vector3> v;
  Store(vdk::GuestPtr<Vector3>(v.address()), {x, y, z});
  SetStateVectorById(kMotionGlobals->current_state_record, kVarFacingOffset, kSnapshotOnly, kOpSet,
                     v.address());
}

}  // namespace

// A null node or a missing linked object counts as not linked, so callers can pass second_node
// unchecked. Otherwise the result is the lowest bit of the word at +4: 5 gives 1, 6 gives 0.
uint32_t TestNodeLinkedFlag(uint32_t node) {
  vdk::guest::Enter(kTestNodeLinkedFlag);
  if (node == 0) return 0;
  const uint32_t linked = interpreter::kGetMotionWord328(node);
  if (linked == 0) return 0;
  return uint32_t{vdk::guest::At<vdk::be_u32>(linked + 4)} & 1u;
}
VDK_GUEST_FUNCTION(kTestNodeLinkedFlag, TestNodeLinkedFlag);

// Handles three exclusive cases in order: the focus state, the forced branch, then ordinary
// motion. Each earlier case returns, so its settings are not overlaid by the later ones.
void UpdateSubjectStateFlags(uint32_t address) {
  vdk::guest::Enter<"UpdateSubjectStateFlags">();
  const MotionRecordRef r(address);
  if (InFocusState(r)) {
    r->nominal_distance = kMotionParamBlock->focus_distance;
    r->distance = kMotionParamBlock->focus_distance;
    // in_focus makes this fire once per entry into the state. Setting stop_marker on every call
    // would keep restarting the turn that UpdateRecentre runs from it.
    if (r->in_focus == 0) {
      r->in_focus = 1;
      r->stop_marker = 1;
    }
    return;
  }
  r->in_focus = 0;
  if (r->force_branch != 0) {
    MarkFlagB(kMarkB80);
    r->base_pitch = *image::kImageFloat56A4;
    // This clears the shared input flag, not a copy. An UpdatePitch that runs afterwards relaxes
    // the offset instead of applying axis D, and UpdateRecentre no longer counts D as activity.
    kMotionGlobals->input_d_active = 0;
    return;
  }
  const float z = vdk::GuestPtr<Vector3>(r->subject_motion)->z;
  // The negated comparison sends a height equal to the bound, or one that is not a number, down
  // this path as well. Only unlinked motion below the bound goes on to mark flags and write the
  // speed-based values.
  if (TestNodeLinkedFlag(r->second_node) != 0 || !(static_cast<double>(z) < *kMotionHeightBound) ||
      InFocusState(r)) {
    r->word_258 = 0;
    return;
  }
  MarkFlagB(kMarkB80);
  MarkFlagA(kMarkA20);
  MarkFlagA(kMarkA02);
  const float v =
      static_cast<float>(static_cast<double>(SubjectMotionLength(r)) * *kMotionSpeedFactor);
  SetStateFloat(kVar581, kSnapshotOnly, v);
  SetStateFloat(kVar587, kSnapshotOnly, v);
}

// Writes the offset only inside certain angle bands and scales its y part by the length of the
// subject's motion, so a motionless subject gets a y of zero. Outside the bands nothing is written
// at all, which differs from writing a zero vector.
void UpdateFacingOffsetVector(uint32_t address) {
  vdk::guest::Enter<"UpdateFacingOffsetVector">();
  const MotionRecordRef r(address);
  const float n = SubjectMotionLength(r);
  const float c = *image::kZero;
  const float band_low = *image::kImageFloat93A8;
  if (*kMotionAimLock != 0) {
    vdk::guest::StackLocal<Vector3> u;
    vdk::guest::StackLocal<Vector3> d;
    NegatedNodeAxisY(u.address(), r->subject_node);
    Store(vdk::GuestPtr<Vector3>(d.address()),
          Sub(Load(vdk::GuestPtr<Vector3>(r->driven_position)),
              Load(vdk::GuestPtr<Vector3>(r->subject_position))));
    const float a = std::fabs(SignedAngleXY(u.address(), d.address()));
    if (*kFacingBandLow <= a && a <= *kFacingBandHigh) {
      // The factor climbs with the angle up to the switch point and falls after it. With band_low
      // 10, a switch at 90 and kFacingFarBase 170, angles of 50 and 130 both give 40.
      const float e = a < *image::kImageFloat5DC8 ? a - band_low : *kFacingFarBase - a;
      const float y = (e * n) * *kFacingScale;
      SetFacingOffset(c, y, *image::kImageFloatF3F4);
    } else if (a < band_low) {
      SetFacingOffset(c, c, *image::kImageFloatF4FC);
    }
    return;
  }
  const float e = std::fabs(float{r->facing_angle});
  if (band_low < e && e < *image::kImageFloatFB24) {
    const float g = std::fabs(e - *image::kImageFloat5DC8);
    // g is the distance from the middle angle, so h is largest there and changes sign once g
    // exceeds band_low. With band_low 40 and a middle of 90, an angle of 70 gives g = 20 and h =
    // 20 * n.
    const float h = (band_low - g) * n;
    const float y = static_cast<float>(*kFacingScaleB * static_cast<double>(FlipSign(h)));
    SetFacingOffset(c, y, c);
  }
}

void FlagTurnWhileLinked(uint32_t address) {
  vdk::guest::Enter<"FlagTurnWhileLinked">();
  const MotionRecordRef r(address);
  if (TestNodeLinkedFlag(r->second_node) != 0 &&
      std::fabs(float{r->facing_angle}) > *kLinkedTurnThreshold) {
    MarkFlagB(kMarkB80);
  }
}

// Input only refreshes the idle stamp; it does not cancel a turn already requested, because the
// stop_marker block below runs either way.
void UpdateRecentre(uint32_t address) {
  vdk::guest::Enter<"UpdateRecentre">();
  const MotionRecordRef r(address);
  const auto g = kMotionGlobals;
  const uint32_t clock = *engine::objects::kEngineClock;
  const auto heading = r.Field(&ViewMotionRecord::subject_axis);
  if (g->input_a_active != 0 || g->input_b_active != 0 || g->input_c_active != 0 ||
      g->input_d_active != 0) {
    r->input_stamp = clock;
  } else {
    // The subtraction is unsigned, so it stays right across a clock wrap: clock 5 with stamp
    // 0xFFFFFFFB gives 10.
    const float idle = static_cast<float>(clock - uint32_t{r->input_stamp});
    if (idle > *kMotionRecentreDelay || PointedByte(r->variable_slots[kSlotRecentre]) != 0) {
      r->recentre_started = 1;
      r->stop_marker = 1;
      // Restarts the idle count, otherwise the same idle stretch would request a new turn on each
      // following call. A recentre byte that stays set still does so.
      r->input_stamp = clock;
    } else if (InFocusState(r)) {
      GetNodeAxisY(heading.address(), r->subject_node);
    }
  }
  // Despite its name, stop_marker is the request that keeps the turn running;
  // UpdateSubjectStateFlags raises it too, on entering the focus state.
  if (r->stop_marker != 0) {
    // Takes the target heading once per request, so this block does not chase a subject that keeps
    // turning. Only the focus branch above can refresh it meanwhile.
    if (r->target_mode == 0) {
      r->target_mode = 1;
      GetNodeAxisY(heading.address(), r->subject_node);
    }
    vdk::guest::StackLocal<Vector3> v;
    GetNodeAxisY(v.address(), r->driven_node);
    const float a = std::fabs(SignedAngleXY(v.address(), heading.address()));
    if (static_cast<double>(a) > *image::kImageDouble5DB0 && r->keep_heading == 0) {
      MarkFlagB(kMarkB80);
      MarkFlagA(kMarkA08);
    } else {
      // The three fields are cleared together. If target_mode stayed set, the next request would
      // skip taking a new heading.
      r->recentre_started = 0;
      r->target_mode = 0;
      r->stop_marker = 0;
    }
    return;
  }
  if (g->input_c_active == 0 && r->target_mode == 0 && r->turn_following == 0) {
    SetStateFloat(kVarYawRange, kSnapshotOnly, *image::kImageFloatF508);
  }
}

// Reads published_pitch, subject_axis and distance as they stand, so the steps that settle them
// must run first. Minimum and maximum receive the same value, which leaves no range between them.
void PublishMotionState(uint32_t address) {
  vdk::guest::Enter<"PublishMotionState">();
  const MotionRecordRef r(address);
  const uint32_t s = kMotionGlobals->current_state_record;
  SetStateFloat(kVarPitch, kPermanent, r->published_pitch);
  vectors::kSetFollowStateVectors(s, kPermanent, 1,
                                  r.Field(&ViewMotionRecord::subject_axis).address(),
                                  kReferenceAxis.address());
  SetStateFloat(kVarDistanceMin, kPermanent, r->distance);
  SetStateFloat(kVarDistanceMax, kPermanent, r->distance);
  const float change = std::fabs(r->distance - r->last_distance);
  if (static_cast<double>(change) > *kDistanceChangeThreshold || r->blocked != 0) {
    MarkFlagB(kMarkB80);
    SetStateFloat(kVar581, kSnapshotOnly, *kDistanceChangeValue);
    SetStateFloat(kVar587, kSnapshotOnly, *kDistanceChangeValue);
  }
  // Updated on every call, so the test above sees the change since the last publish, not a total.
  // With a threshold of 0.5, steps of 0.3 never trigger it, however many follow each other.
  r->last_distance = r->distance;
}

}  // namespace tavo::script::view_control
