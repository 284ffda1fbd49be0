// What the vector and position built-ins do with an object motion context once the vector
// family's steps have filled it: the point where the object, travelling along its line, reaches
// a sphere about the context's reference point, and the write-back of the context's results
// into the object's motion record with the saved block's motion flag bits settled.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "motion/camera/camera_records.h"
#include "script/typed_values/motion_links_internal.h"
#include "script/typed_values/motion_procedures_internal.h"
#include "script/typed_values/object_motion_context_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::typed_values {

namespace {

using engine::objects::GameObject;
using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using motion_links::MotionVector;

MotionVector Difference(const MotionVector& a, const MotionVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(const MotionVector& v) {
  return vdk::crt::Sqrtf(motion_links::LengthSquared(v));
}

uint32_t ImageWord(vdk::GuestPtr<vdk::be_f32> constant) {
  return vdk::guest::At<vdk::be_u32>(constant.address());
}

vdk::be_u32& BlockWord(uint32_t block, uint32_t index) {
  return vdk::guest::At<vdk::be_u32>(block + 4 * index);
}

// M's value and pair from the context word and the saved block's pair, whose zero first float
// takes the default first.
void StorePair(vdk::be_f32& value, vdk::be_f32& first_of_pair, vdk::be_f32& second_of_pair,
               uint32_t context_word, uint32_t saved, uint32_t index) {
  Word(value) = context_word;
  vdk::be_f32& first = vdk::guest::At<vdk::be_f32>(saved + 4 * index);
  if (first == *image::kZero) BlockWord(saved, index) = ImageWord(image::kImageFloat5DA0);
  Word(first_of_pair) = uint32_t{BlockWord(saved, index)};
  Word(second_of_pair) = uint32_t{BlockWord(saved, index + 1)};
}

void ZeroReference(MotionRecord& m) {
  const vdk::GuestPtr<MotionWords3> focus = Words(m.focus_point);
  focus->x = ImageWord(image::kZero);
  focus->y = ImageWord(image::kZero);
  focus->z = ImageWord(image::kZero);
}

}  // namespace

// Where the approach point is not defined (the foot of the line too close to the object, or a
// reversed approach that does not turn towards r) the output is the object's own position.
void ComputeSphereApproachPoint(uint32_t context_address, uint32_t out, uint32_t q, uint32_t r,
                                float radius) {
  vdk::guest::Enter(kComputeSphereApproachPoint);
  vectors::kObjectContextStep1(context_address);
  const ObjectMotionContext& context = vdk::guest::At<ObjectMotionContext>(context_address);
  const uint32_t position = vdk::guest::AddressOf(&context.position[0]);
  const MotionVector pos = motion_links::ReadVec(position);
  const MotionVector e =
      Difference(motion_links::ReadVec(vdk::guest::AddressOf(&context.reference[0])), pos);
  uint32_t target = q;
  MotionVector d = Difference(motion_links::ReadVec(q), pos);
  float l2 = motion_links::LengthSquared(d);
  bool reversed = false;
  if (l2 == 0.0f) {
    target = r;
    d = Difference(pos, motion_links::ReadVec(r));
    l2 = motion_links::LengthSquared(d);
    reversed = true;
    if (l2 == 0.0f) {
      motion_links::CopyWords3(out, position);
      return;
    }
  }
  const float t = motion_links::Dot(e, d) / l2;
  const float magnitude = t < 0.0f ? -t : t;
  if (magnitude < *image::kTransformTolerance) {
    motion_links::CopyWords3(out, position);
    return;
  }
  const MotionVector td{t * d.x, t * d.y, t * d.z};
  const MotionVector foot{pos.x + td.x, pos.y + td.y, pos.z + td.z};
  const float hh = motion_links::LengthSquared(Difference(e, td));
  const float a = Length(Difference(foot, pos));
  const float r2 = radius * radius;
  const float zero = *image::kZero;
  float c = 0.0f;
  bool towards_r = false;
  if (hh > r2) {
    c = a;
    towards_r = t < zero;
  } else {
    const float s = vdk::crt::Sqrtf(r2 - hh);
    if (s <= a) {
      c = a - s;
      towards_r = t < zero;
    } else {
      c = s - a;
      towards_r = t > zero;
    }
  }
  if (!towards_r && reversed) {
    motion_links::CopyWords3(out, position);
    return;
  }
  if (towards_r) target = r;
  const MotionVector to_target = Difference(motion_links::ReadVec(target), pos);
  const float distance = Length(to_target);
  if (c > distance) {
    motion_links::CopyWords3(out, target);
    return;
  }
  const float k = *image::kOne / distance;
  motion_links::WriteVec(out, {pos.x + c * (to_target.x * k), pos.y + c * (to_target.y * k),
                               pos.z + c * (to_target.z * k)});
}
VDK_GUEST_FUNCTION(kComputeSphereApproachPoint, ComputeSphereApproachPoint);

// Nothing is stored for an object without a game object, motion record, state record or saved
// block.
void StoreMotionContextResults(uint32_t context_address) {
  vdk::guest::Enter(kStoreMotionContextResults);
  const ObjectMotionContext& context = vdk::guest::At<ObjectMotionContext>(context_address);
  const uint32_t object = interpreter::HandleObject(context.node);
  if (object == 0) return;
  // The cell and the record come from level data: only a whole record with its last part (where
  // the block written lies) takes the results.
  const uint32_t motion = MotionRecordOf(context.node).address();
  if (motion == 0 || !motion::camera::HasFullPart(vdk::guest::At<MotionRecord>(motion).state_flags))
    return;
  const uint32_t saved = context.saved_block;
  const uint32_t state = context.state_record;
  if (saved == 0 || state == 0) return;
  MotionRecord& m = vdk::guest::At<MotionRecord>(motion);
  ObjectStateBlock& s = vdk::guest::At<ObjectStateBlock>(saved);
  const uint32_t unit = ImageWord(image::kOne);
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&m.eye_smoothing)) = ImageWord(kStoredWeightA);
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&m.target_smoothing)) = ImageWord(kStoredWeightB);
  m.rig_state_word = uint32_t{BlockWord(saved, kBlockStateWord)};
  const vdk::GuestPtr<vdk::be_u32> goal_words(vdk::guest::AddressOf(&m.target_goal));
  for (int i = 0; i < 6; ++i)  // the target goal and the eye displacement
    goal_words[i] = uint32_t{context.words_a0[i]};
  StorePair(m.eye_speed, m.eye_ramp, m.eye_slowdown, context.value_c4, saved, kBlockPairA);
  StorePair(m.orbit_speed, m.orbit_ramp, m.orbit_slowdown, context.value_c8, saved, kBlockPairB);
  StorePair(m.target_speed, m.target_ramp, m.target_slowdown, context.value_cc, saved, kBlockPairC);
  const vdk::GuestPtr<MotionWords3> focus = Words(m.focus_point);
  focus->x = uint32_t{context.reference[0]};
  focus->y = uint32_t{context.reference[1]};
  focus->z = uint32_t{context.reference[2]};
  const vdk::GuestPtr<MotionWords3> up = Words(m.up_vector);
  up->x = uint32_t{context.words_b8[0]};
  up->y = uint32_t{context.words_b8[1]};
  up->z = uint32_t{context.words_b8[2]};
  const auto set = [&s](uint16_t bits) { s.half_70 = static_cast<uint16_t>(s.half_70 | bits); };
  const auto has = [&s](uint16_t bits) { return (s.half_70 & bits) != 0; };
  if ((vdk::guest::At<ObjectStateRecord>(state).flags_74 & 0x02) != 0) {
    set(0x0001);
    set(0x0004);
    set(0x0010);
  }
  const uint32_t linked = s.target_node;
  if (linked == 0) ZeroReference(m);
  if ((s.half_72 & kBlockFlagNoReference) != 0) {
    set(0x0004);
    ZeroReference(m);
  }
  if (has(0x0080)) set(0x0010);
  const auto unit_weight = [&](vdk::be_f32& weight) {
    vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&weight)) = unit;
  };
  if (has(0x0001)) {
    set(0x0002);
    unit_weight(m.eye_smoothing);
  }
  if (has(0x0004)) {
    set(0x0008);
    unit_weight(m.eye_smoothing);
  }
  if (has(0x0010)) {
    set(0x0020);
    unit_weight(m.target_smoothing);
  }
  m.rig_options = uint16_t{s.half_70};
  if (linked != 0 && has(0x0040)) {
    const uint32_t linked_object = interpreter::HandleObject(linked);
    const uint32_t from =
        linked_object == 0 ? 0 : uint32_t{vdk::guest::At<GameObject>(linked_object).volume};
    const uint32_t to = vdk::guest::At<GameObject>(object).volume;
    if (from != 0 && to != 0) {
      engine::objects::kSetVolumeRecord(to, engine::objects::kReadRecordWord(from));
    }
  }
  if (context.own_moving == 0) {
    unit_weight(m.target_smoothing);
    unit_weight(m.eye_smoothing);
  }
}
VDK_GUEST_FUNCTION(kStoreMotionContextResults, StoreMotionContextResults);

}  // namespace tavo::script::typed_values
