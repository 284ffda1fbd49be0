// The three distances a behaviour update leaves in its context (spot, lead and aim), each a
// measured length or angle times a tuning factor, limited by a tuning value and raised to a
// floor that grows with the object's own motion; and the approach adjustment of the saved block.
//
// An object without the records the aim anchor is read through (game object, motion link, its
// record) measures its aim from no offset; one without its motion part makes no approach
// adjustment.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;

namespace {

using Local3 = vdk::guest::StackLocal<engine::transform::Vector3>;

void CopyParam(vdk::be_u32& destination, const ObjectStateBlock& block, uint32_t index) {
  destination = uint32_t{vdk::guest::At<vdk::be_u32>(ParamAddress(block, index))};
}

float MotionLength(uint32_t context) {
  const Local3 motion;
  typed_values::kGetMotionVector(context, motion.address());
  return Length(Load(motion.address()));
}

// The anchor the aim is measured from: the three floats at +16 of the record the node's motion
// link names; false when there is none.
bool AimAnchor(uint32_t node, HostVec3& anchor) {
  const uint32_t object = interpreter::HandleObject(node);
  if (object == 0) return false;
  const uint32_t link = vdk::guest::At<engine::objects::GameObject>(object).motion_link;
  if (link == 0) return false;
  const uint32_t record =
      engine::objects::kGetLinkModeArgument(engine::objects::component::LinkRef(link));
  if (record == 0) return false;
  anchor = Load(record + 16);
  return true;
}

}  // namespace

void ComputeBehaviourDistances(uint32_t context) {
  vdk::guest::Enter(kComputeBehaviourDistances);
  ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateBlock& saved = BlockAt(c.saved_block);
  const uint16_t flags_b = saved.half_72;
  const uint16_t flags_a = saved.half_70;
  if ((flags_b & kFlagsBFixedDistances) != 0) {
    CopyParam(c.value_c4, saved, kDefaultSpotDistance);
    CopyParam(c.value_c8, saved, kDefaultLeadDistance);
    CopyParam(c.value_cc, saved, kDefaultAimDistance);
    return;
  }
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const HostVec3 p = Load(Address(c.position));
  const HostVec3 spot = Load(Address(c.spot));
  const HostVec3 lead = Load(Address(c.reference));
  if ((flags_b & kFlagsBFixed) != 0 || saved.target_node == 0) {
    CopyParam(c.value_c4, saved, kDefaultSpotDistance);
    CopyParam(c.value_c8, saved, kDefaultLeadDistance);
  } else {
    float d1;
    if ((flags_a & kFlagsANoSpotDistance) != 0) {
      d1 = zero;
    } else {
      d1 = Length(Sub(spot, p)) * TuneB(kTuneSpotFactor);
      if (d1 > TuneB(kTuneSpotLimit)) d1 = TuneB(kTuneSpotLimit);
    }
    const float moving = MotionLength(context) * TuneB(kTuneSpotMotion);
    if (moving > d1) d1 = moving;
    vdk::guest::At<vdk::be_f32>(Address(c.value_c4)) = d1;
    float d2;
    if ((flags_a & kFlagsALeadFollowsSpot) != 0) {
      d2 = d1;
    } else {
      float angle = zero;
      const HostVec3 w = Sub(lead, p);
      if (!IsZero(w)) {
        const Local3 a;
        const Local3 b;
        Store(a.address(), Normalised(w));
        const HostVec3 u = Sub(lead, spot);
        Store(b.address(), IsZero(u) ? u : Normalised(u));
        angle = typed_values::kAngleBetween(a.address(), b.address(), 0);
      }
      d2 = angle * TuneB(kTuneLeadAngle);
      if (d2 > TuneB(kTuneLeadLimit)) d2 = TuneB(kTuneLeadLimit);
      const vdk::guest::StackLocal<vdk::be_f32> bonus;
      typed_values::kGetObjectHeightBonus(saved.target_node, bonus.address());
      const float h = *bonus;
      if (h * TuneB(kTuneHeightFactor) > d2) d2 = h;
      const float r = Param(saved, kDistanceMin) - Length(Sub(lead, p));
      if (r > one) {
        d2 = d2 / r;
      } else if (r < -one) {
        d2 = d2 * std::fabs(r);
      }
    }
    vdk::guest::At<vdk::be_f32>(Address(c.value_c8)) = d2;
  }
  if (saved.target_node == 0) {
    CopyParam(c.value_cc, saved, kDefaultAimDistance);
    return;
  }
  HostVec3 a{0.0f, 0.0f, 0.0f};
  float length = zero;
  HostVec3 anchor;
  if ((flags_a & kFlagsANoAimOffset) == 0 && AimAnchor(c.node, anchor)) {
    a = Sub(Load(Address(c.words_a0[0])), anchor);
    length = Length(a);
  }
  float d3 = length * TuneB(kTuneAimFactor);
  if (d3 > TuneB(kTuneAimLimit)) d3 = TuneB(kTuneAimLimit);
  const float moving = MotionLength(context) * TuneB(kTuneAimMotion);
  if (moving > d3) d3 = moving;
  vdk::guest::At<vdk::be_f32>(Address(c.value_cc)) = d3;
  const uint32_t sub_record = SubRecordOf(c);
  if (IsZero(a) || sub_record == 0) return;
  const HostVec3 velocity =
      Load(Address(vdk::guest::At<typed_values::MotionSubRecord>(sub_record).part_velocity));
  if (IsZero(velocity)) return;
  if (Dot(velocity, a) < *image::kImageFloatFED4) {
    const uint32_t value = vdk::guest::At<vdk::be_u32>(image::kImageFloat9BD0.address());
    vdk::guest::At<vdk::be_u32>(ParamAddress(saved, kApproachA)) = value;
    vdk::guest::At<vdk::be_u32>(ParamAddress(saved, kApproachB)) = value;
  }
}
VDK_GUEST_FUNCTION(kComputeBehaviourDistances, ComputeBehaviourDistances);

}  // namespace tavo::script::vectors
