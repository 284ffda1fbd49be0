// The behaviour context's geometry: the source points and their blend, the aim point, the height
// clamp, the orbit step, the two-angle turn of a direction, the cone limit on a displacement and
// the look direction.
//
// A context without its state record or saved block, a source whose attachment names no node
// (no model, no entries, an index past them) and a node without a global transform are treated
// as no source: nothing is read through them. A zero-length axis or scale is never divided by:
// the step that needs it is left out, so no position takes a NaN from it.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "motion/camera/camera_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;

namespace behaviour {

namespace {

inline constexpr uint32_t kAttachmentEntrySize = 140;

// Returns 0 for a null node as well as for a node without a global transform, so callers need a
// single test.
uint32_t GlobalTransformOf(uint32_t node) {
  return node == 0 ? 0 : vdk::guest::At<engine::scene::SceneNode>(node).global.get().address();
}

// out = in turned by the rotation part of the transform.
HostVec3 Rotated(uint32_t transform, uint32_t in) {
  // The rotation routine writes through a guest pointer, so the result needs a guest stack slot
  // before it can be loaded as a host vector.
  const vdk::guest::StackLocal<engine::transform::Vector3> out;
  engine::transform::kRotateDirection(out.ptr(), engine::transform::TransformPtr(transform),
                                      engine::transform::Vector3Ptr(in));
  return Load(out.address());
}

// Writes zero, zero, one: the third coordinate, at +8, is the height that ClampToStateRange
// limits.
void StoreUp(uint32_t address) {
  StoreZeros(address);
  vdk::guest::At<vdk::be_u32>(address + 8) =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kOne.address())};
}

}  // namespace

// Each link is tested before the next is read, and the index must be below channel_count. Index 2,
// for example, reads the word 280 bytes past channels. The node it returns may itself be 0.
uint32_t AttachmentNode(uint32_t source, uint8_t index) {
  const uint32_t object = interpreter::HandleObject(source);
  if (object == 0) return 0;
  const uint32_t model = vdk::guest::At<engine::objects::GameObject>(object).animation;
  if (model == 0) return 0;
  const auto& parts = vdk::guest::At<engine::objects::AnimationComponent>(model);
  if (parts.channels == 0 || index >= parts.channel_count) return 0;
  return vdk::guest::At<vdk::be_u32>(parts.channels + kAttachmentEntrySize * index);
}

}  // namespace behaviour

// Yields two points for one source: point_out is the node's position, and lead_out is either an
// average of the state record's history or that same position. Both get the same rotated offset,
// so it never changes the gap between them. Without records or a transform both outputs are
// zeroed, not left stale.
void ComputeSourcePoints(uint32_t context, uint32_t source, uint32_t lead_out, uint32_t point_out) {
  vdk::guest::Enter(kComputeSourcePoints);
  const ObjectMotionContext& c = Context(context);
  uint32_t node = source;
  // The attachment byte lives in the saved block, so it is asked for only once the records are
  // known to exist. With kNoAttachment the source node itself is used.
  const uint8_t channel = HasRecords(c) && source != 0
                              ? engine::objects::kGetStateBlockByte78(
                                    engine::objects::component::BlockRef(c.saved_block))
                              : kNoAttachment;
  if (node != 0 && channel != kNoAttachment) node = AttachmentNode(source, channel);
  const uint32_t transform = GlobalTransformOf(node);
  if (!HasRecords(c) || transform == 0) {
    StoreZeros(lead_out);
    StoreZeros(point_out);
    return;
  }
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  const ObjectStateRecord& record = StateOf(c);
  // Elements 12 to 14 of the matrix hold the translation.
  CopyWords(point_out,
            Address(vdk::guest::At<engine::transform::Transform>(transform).matrix.m[12]));
  const uint32_t object = interpreter::HandleObject(node);
  // The averaged lead is used only for an unheld object with one source, no attachment and a
  // motion link on the source's object. In the other cases lead and point coincide.
  const bool follows = (record.flags_74 & kFlags116Held) == 0 &&
                       (saved.half_72 & kFlagsBSecondSource) == 0 && channel == kNoAttachment &&
                       object != 0 &&
                       vdk::guest::At<engine::objects::GameObject>(object).motion_link != 0;
  if (follows) {
    engine::objects::kAverageHistoryB(engine::objects::component::StateRef(c.state_record),
                                      engine::objects::component::VectorRef(lead_out),
                                      *kFollowPointWindow);
  } else {
    CopyWords(lead_out, point_out);
  }
  const HostVec3 offset = Rotated(transform, ParamAddress(saved, kSourceOffset));
  Store(lead_out, Add(Load(lead_out), offset));
  Store(point_out, Add(Load(point_out), offset));
}
VDK_GUEST_FUNCTION(kComputeSourcePoints, ComputeSourcePoints);

void BlendContextPoints(uint32_t context) {
  vdk::guest::Enter(kBlendContextPoints);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateBlock& saved = BlockAt(c.saved_block);
  // This must precede the calls below: ComputeSourcePoints reads the bit and then takes plain
  // positions instead of the history average.
  if (saved.word_6c != 0) saved.half_72 = saved.half_72 | kFlagsBSecondSource;
  ComputeSourcePoints(context, saved.target_node, Address(c.reference), Address(c.source_point));
  // With one source the second reference and second point keep their earlier contents, so they
  // mean something only while word_6c is set.
  if (saved.word_6c == 0) return;
  ComputeSourcePoints(context, saved.word_6c, Address(c.second_reference), Address(c.second_point));
  const float t = StateOf(c).blend;
  // A blend of 0 keeps the first source and 1 gives the second: from 2 to 6 at 0.25 the result is
  // 3. The factor isn't limited here, so a value outside 0 to 1 lands beyond the two points.
  const auto blend = [t](uint32_t point, uint32_t target) {
    const HostVec3 p = Load(point);
    const HostVec3 q = Load(target);
    Store(point, {vdk::ppc::Fmadd(q.x - p.x, t, p.x), vdk::ppc::Fmadd(q.y - p.y, t, p.y),
                  vdk::ppc::Fmadd(q.z - p.z, t, p.z)});
  };
  blend(Address(c.reference), Address(c.second_reference));
  blend(Address(c.source_point), Address(c.second_point));
}
VDK_GUEST_FUNCTION(kBlendContextPoints, BlendContextPoints);

// An attachment that names no node leaves the aim at the lead point (the offset has no frame).
void ComputeAimPoint(uint32_t context) {
  // The cases are tried in order of priority: a fixed aim from the record, zeros without a target,
  // the blended reference with two sources, and last the reference plus a rotated offset.
  vdk::guest::Enter(kComputeAimPoint);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  const uint32_t aim = Address(c.words_a0[0]);
  if ((saved.half_72 & kFlagsBFixedAim) != 0) {
    CopyWords(aim, Address(StateOf(c).vector_28));
    return;
  }
  if (saved.target_node == 0) {
    StoreZeros(aim);
    return;
  }
  if (saved.word_6c != 0) {
    CopyWords(aim, Address(c.reference));
    return;
  }
  uint32_t node = saved.target_node;
  const uint8_t index =
      engine::objects::kGetStateBlockByte78(engine::objects::component::BlockRef(c.saved_block));
  if (index != kNoAttachment) node = AttachmentNode(node, index);
  const uint32_t transform = GlobalTransformOf(node);
  if (transform == 0) {
    CopyWords(aim, Address(c.reference));
    return;
  }
  const HostVec3 offset = Rotated(transform, ParamAddress(saved, kAimOffset));
  // The reference already contains the source offset, so the aim offset comes on top of it, turned
  // by the same node's rotation.
  Store(aim, Add(Load(Address(c.reference)), offset));
}
VDK_GUEST_FUNCTION(kComputeAimPoint, ComputeAimPoint);

// The first argument is a context or a state record: both hold the saved block at +12. The value
// read first is compared with both limits, so a minimum above the maximum wins over values above
// the maximum.
void ClampToStateRange(uint32_t holder, uint32_t point) {
  vdk::guest::Enter(kClampToStateRange);
  static_assert(offsetof(ObjectMotionContext, saved_block) ==
                offsetof(ObjectStateRecord, saved_block));
  const uint32_t saved_address = Context(holder).saved_block;
  if (saved_address == 0) return;
  const ObjectStateBlock& saved = BlockAt(saved_address);
  vdk::be_f32& z = vdk::guest::At<vdk::be_f32>(point + 8);
  // Both tests use this copy, not the stored result. With a minimum of 5 and a maximum of 3, a
  // height of 4 is first set to 3 and then to 5, while 6 ends at 3. A NaN fails both tests and
  // stays.
  const float v = z;
  if (v > Param(saved, kRangeMax)) {
    vdk::guest::At<vdk::be_u32>(point + 8) =
        uint32_t{vdk::guest::At<vdk::be_u32>(ParamAddress(saved, kRangeMax))};
  }
  if (Param(saved, kRangeMin) > v) {
    vdk::guest::At<vdk::be_u32>(point + 8) =
        uint32_t{vdk::guest::At<vdk::be_u32>(ParamAddress(saved, kRangeMin))};
  }
}
VDK_GUEST_FUNCTION(kClampToStateRange, ClampToStateRange);

uint32_t GetSourceLinkWord(uint32_t context) {
  vdk::guest::Enter(kGetSourceLinkWord);
  const ObjectMotionContext& c = Context(context);
  if (c.saved_block == 0) return 0;
  return typed_values::kGetObjectLinkWord(BlockAt(c.saved_block).target_node);
}
VDK_GUEST_FUNCTION(kGetSourceLinkWord, GetSourceLinkWord);

// The step is twice the tuning value, subtracted for a positive direction and added for zero or a
// negative one. With a tuning value of 0.1 and an angle of 1.0, direction 1 gives 0.8 and
// direction 0 gives 1.2, before wrapping. The context isn't changed; storing the angle is up to
// the caller.
float ComputeOrbitAngle(uint32_t context) {
  vdk::guest::Enter(kComputeOrbitAngle);
  const ObjectMotionContext& c = Context(context);
  float step = TuneB(kTuneAngleStep) * *image::kTwo;
  if (c.orbit_direction > *image::kZero) step = -step;
  return typed_values::kWrapAngle(c.orbit_angle + step);
}
VDK_GUEST_FUNCTION(kComputeOrbitAngle, ComputeOrbitAngle);

// A direction parallel to the axis has no second axis: it keeps the first turn only.
void RotateDirectionTwice(uint32_t direction, float first, float second, uint32_t axis) {
  // Turns the direction in place, first about the given axis and then about the perpendicular to
  // both the turned direction and that axis.
  vdk::guest::Enter(kRotateDirectionTwice);
  const vdk::guest::StackLocal<motion::camera::AngleAxis> turn;
  turn->angle = first;
  CopyWords(Address(turn->axis[0]), axis);
  motion::camera::kRotateVectorAboutAxis(turn.address(), direction, direction);
  // Loaded after the first turn, since the second axis depends on the turned direction. For (1, 0,
  // 0) and axis (0, 0, 1) the cross product is (0, -1, 0); swapping its operands would reverse the
  // second turn.
  const HostVec3 d = Load(direction);
  const HostVec3 a = Load(axis);
  const HostVec3 cross{vdk::ppc::Fmsub(d.y, a.z, d.z * a.y), vdk::ppc::Fmsub(d.z, a.x, d.x * a.z),
                       vdk::ppc::Fmsub(d.x, a.y, d.y * a.x)};
  const float length = Length(cross);
  if (length == 0.0f) return;
  const HostVec3 unit = Scale(cross, *image::kOne / length);
  turn->angle = second;
  Store(Address(turn->axis[0]), unit);
  motion::camera::kRotateVectorAboutAxis(turn.address(), direction, direction);
}
VDK_GUEST_FUNCTION(kRotateDirectionTwice, RotateDirectionTwice);

// A zero W (the displacement back to the source point) leaves v unchanged.
void LimitPointDeviation(uint32_t context, uint32_t displacement) {
  // Adds the displacement to the lead point and measures, from the context's position, the angle
  // between that point and the source point. Within half the cone angle less a margin, the
  // displacement stays; otherwise it is replaced.
  vdk::guest::Enter(kLimitPointDeviation);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  float limit = *image::kHalf * Param(saved, kConeAngle);
  if ((saved.half_72 & kFlagsBNoCone) != 0 || (StateOf(c).flags_74 & kFlags116Held) != 0) return;
  const HostVec3 p = Load(Address(c.position));
  const HostVec3 lead = Load(Address(c.reference));
  const HostVec3 source = Load(Address(c.source_point));
  const HostVec3 v = Load(displacement);
  const vdk::guest::StackLocal<engine::transform::Vector3> to_lead;
  const vdk::guest::StackLocal<engine::transform::Vector3> to_source;
  const HostVec3 cv = Add(v, Sub(lead, p));
  Store(to_lead.address(), cv);
  Store(to_source.address(), Sub(source, p));
  const float angle = typed_values::kAngleBetween(to_lead.address(), to_source.address(), 0);
  limit = limit - TuneA(kTuneConeMargin);
  // The comparison is strict, so an angle exactly at the limit is still treated as outside.
  if (limit > angle) return;
  // This is the distance times the tangent of the limit, the cone's radius that far out. A cone of
  // 1.2 and a margin of 0.1 give a limit of 0.5, and a distance of 10 then gives about 5.46.
  const float r = Length(cv) / vdk::crt::Cosf(limit) * vdk::crt::Sinf(limit);
  const HostVec3 w = Add(v, Sub(source, lead));
  const float length = Length(w);
  if (length == 0.0f) return;
  const float inverse = *image::kOne / length;
  Store(displacement, {w.x * inverse * r, w.y * inverse * r, w.z * inverse * r});
}
VDK_GUEST_FUNCTION(kLimitPointDeviation, LimitPointDeviation);

// Coincident pivot and look-at points give the stored direction's fallback (zero, the image's
// -1, zero).
void ComputeRigLookDirection(uint32_t context, uint32_t out) {
  // Writes the look direction to out and, on most paths, an up vector into the context. A locked
  // orientation comes from the record; otherwise one source uses the linked node's axes and two
  // sources use the line between their references.
  vdk::guest::Enter<"ComputeRigLookDirection">();
  const ObjectMotionContext& c = Context(context);
  const uint32_t up = Address(c.words_b8[0]);
  const uint32_t one = vdk::guest::At<vdk::be_u32>(image::kOne.address());
  const uint32_t fallback_y = vdk::guest::At<vdk::be_u32>(image::kMinusOne.address());
  const auto store_fallback = [&](uint32_t address) {
    StoreZeros(address);
    vdk::guest::At<vdk::be_u32>(address + 4) = fallback_y;
  };
  // The lock flag is shared by all contexts; UpdateObjectBehaviour sets it on each pass from the
  // saved block it is working on.
  if (*kConeLockFlag != 0 && c.state_record != 0) {
    ObjectStateRecord& record = StateOf(c);
    const vdk::guest::StackLocal<engine::transform::Vector3> origin;
    StoreZeros(origin.address());
    const float tolerance = *image::kTransformTolerance;
    const uint32_t stored = Address(record.vector_40);
    // A stored vector within the tolerance of the origin counts as unset, which keeps Normalised
    // from dividing by a length at or near zero.
    if (typed_values::kIsWithinDistance(stored, origin.address(), tolerance) == 0) {
      Store(out, Normalised(Load(stored)));
    } else {
      // The fallback goes into the record first and is copied from there, so later calls find a
      // usable stored direction.
      store_fallback(stored);
      CopyWords(out, stored);
    }
    const uint32_t stored_up = Address(record.vector_4c);
    if (typed_values::kIsWithinDistance(stored_up, origin.address(), tolerance) == 0) {
      Store(up, Normalised(Load(stored_up)));
    } else {
      StoreZeros(stored_up);
      vdk::guest::At<vdk::be_u32>(stored_up + 8) = one;
    }
    return;
  }
  if (c.saved_block == 0 || BlockAt(c.saved_block).word_6c == 0) {
    // Gives out a defined value should the axes call leave it unwritten.
    StoreZeros(out);
    typed_values::kGetLinkedNodeAxes(context, out, up);
    for (uint32_t i = 0; i < 12; i += 4) {
      vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(out + i);
      // Flips only the sign bit, reversing the direction without arithmetic: 0x3F800000 (1.0)
      // becomes 0xBF800000 (-1.0), and zero becomes negative zero.
      word = uint32_t{word} ^ 0x80000000u;
    }
  } else {
    // After BlendContextPoints the reference is already the blended point, so a blend of 1 can
    // bring the two together and lead to the fallback.
    const HostVec3 d = Sub(Load(Address(c.second_reference)), Load(Address(c.reference)));
    if (IsZero(d)) {
      store_fallback(out);
    } else {
      Store(out, Normalised(d));
    }
  }
  // Replaces whatever the axes call put in up, so only its first output survives.
  StoreUp(up);
}

}  // namespace tavo::script::vectors
