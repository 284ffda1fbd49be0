// Queries on an object's motion data (its motion vector and speed against thresholds, a linked
// point and a linked node) and two vector operations (removing the component along a normal,
// the angle between two vectors with their rotation axis).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/objects/objects_component_api.h"
#include "script/typed_values/motion_links_internal.h"
#include "script/typed_values/object_motion_context_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using motion_links::MotionVector;

// Answers script questions about an object's motion and does two pieces of vector arithmetic, all
// on guest addresses. The motion queries follow links from a node or context to a record and
// return 0 when a link is missing or the condition fails. The functions share no state and need no
// call order, but they treat their output differently on failure: some write zero, others leave it
// untouched.
void WriteZero(uint32_t out) {
  const float zero = *image::kZero;
  motion_links::WriteVec(out, {zero, zero, zero});
}

}  // namespace

// A context without a state record has no motion: 0.
uint32_t MeasureObjectMotion(uint32_t context, uint32_t out) {
  vdk::guest::Enter(kMeasureObjectMotion);
  const uint32_t record = vdk::guest::At<ObjectMotionContext>(context).state_record;
  if (record != 0) {
    const vdk::guest::StackLocal<Vector3> m;
    engine::objects::kAverageHistoryA(engine::objects::component::StateRef(record), m.ptr(),
                                      *kMotionWindow);
    const MotionVector v = motion_links::ReadVec(m.address());
    const float length = vdk::crt::Sqrtf(motion_links::LengthSquared(v));
    // Strictly greater, so a length equal to the threshold, or a NaN, counts as no motion.
    if (length > *kMotionLengthThreshold) {
      if (out != 0) motion_links::CopyWords3(out, m.address());
      return 1;
    }
  }
  // Reached both without a state record and with too little motion, so a nonzero out is written on
  // every path.
  if (out != 0) WriteZero(out);
  return 0;
}
VDK_GUEST_FUNCTION(kMeasureObjectMotion, MeasureObjectMotion);

uint32_t GetSpeedAboveThreshold(uint32_t node, uint32_t out) {
  vdk::guest::Enter(kGetSpeedAboveThreshold);
  // Cleared first so that both early returns below leave 0 in out.
  if (out != 0) vdk::guest::At<vdk::be_f32>(out) = *image::kZero;
  const uint32_t sub = motion_links::SubRecordOf(node);
  if (sub == 0) return 0;
  const float speed = vdk::guest::At<MotionSubRecord>(sub).speed;
  // The negated comparison also sends a NaN speed to the 0 result.
  if (!(speed > *kSpeedThreshold)) return 0;
  if (out != 0) {
    vdk::guest::At<vdk::be_u32>(out) =
        uint32_t{vdk::guest::At<vdk::be_u32>(sub + offsetof(MotionSubRecord, speed))};
  }
  return 1;
}
VDK_GUEST_FUNCTION(kGetSpeedAboveThreshold, GetSpeedAboveThreshold);

// Unlike the two queries above, out must be a real address, and it keeps its old contents when the
// answer is 0.
uint32_t GetMotionLinkPoint(uint32_t node, uint32_t out) {
  vdk::guest::Enter(kGetMotionLinkPoint);
  const uint32_t sub = motion_links::SubRecordOf(node);
  if (sub == 0) return 0;
  if ((vdk::guest::At<MotionSubRecord>(sub).flags & kSubRecordHasLinkPoint) == 0) return 0;
  motion_links::CopyWords3(out, sub + offsetof(MotionSubRecord, link_point));
  return 1;
}
VDK_GUEST_FUNCTION(kGetMotionLinkPoint, GetMotionLinkPoint);

uint32_t GetMotionLinkNode(uint32_t node) {
  vdk::guest::Enter(kGetMotionLinkNode);
  const uint32_t motion = MotionRecordOf(node).address();
  if (motion == 0) return 0;
  const MotionRecord& record = vdk::guest::At<MotionRecord>(motion);
  // The flag marks records large enough to have support_node, so it is tested before the field is
  // read.
  return (record.state_flags & kMotionHasLinkedNode) != 0 ? uint32_t{record.support_node} : 0;
}
VDK_GUEST_FUNCTION(kGetMotionLinkNode, GetMotionLinkNode);

// Computes v - (n·v)n, which removes the whole component only for a unit n: v = (3, 4, 0) and n =
// (0, 1, 0) give (3, 0, 0). Both inputs are read before the write, so out may be either of them.
void RemoveNormalComponent(uint32_t out, uint32_t v_address, uint32_t n_address) {
  vdk::guest::Enter(kRemoveNormalComponent);
  const MotionVector v = motion_links::ReadVec(v_address);
  const MotionVector n = motion_links::ReadVec(n_address);
  // The y product is rounded first here, whereas Dot starts with x, so swapping in Dot could
  // change the last bit.
  const float d = vdk::ppc::Fmadd(n.z, v.z, vdk::ppc::Fmadd(n.x, v.x, n.y * v.y));
  if (d == 0.0f) {
    if (out != v_address) motion_links::CopyWords3(out, v_address);
    return;
  }
  motion_links::WriteVec(out, {v.x - d * n.x, v.y - d * n.y, v.z - d * n.z});
}
VDK_GUEST_FUNCTION(kRemoveNormalComponent, RemoveNormalComponent);

float AngleBetweenVectors(uint32_t a_address, uint32_t b_address, uint32_t axis) {
  vdk::guest::Enter(kAngleBetweenVectors);
  const MotionVector a = motion_links::ReadVec(a_address);
  const MotionVector b = motion_links::ReadVec(b_address);
  // A zero vector has no direction: the angle is 0 and axis is not written.
  if (motion_links::IsZero(a) || motion_links::IsZero(b)) return *image::kZero;
  const float one = *image::kOne;
  float cosine = motion_links::Dot(a, b) /
                 vdk::crt::Sqrtf(motion_links::LengthSquared(a) * motion_links::LengthSquared(b));
  // The axis is a × b scaled to unit length: (1, 0, 0) and (0, 2, 0) give (0, 0, 1) and an angle
  // of π/2. Parallel vectors have a zero cross product, which is stored unscaled to avoid dividing
  // by zero.
  if (axis != 0) {
    MotionVector cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    if (!motion_links::IsZero(cross)) {
      const float k = one / vdk::crt::Sqrtf(motion_links::LengthSquared(cross));
      cross = {cross.x * k, cross.y * k, cross.z * k};
    }
    motion_links::WriteVec(axis, cross);
  }
  const float lowest = *image::kMinusOne;
  // Rounding can carry the quotient just past ±1, where the arccosine is undefined.
  if (cosine < lowest) cosine = lowest;
  if (cosine > one) cosine = one;
  return vdk::crt::Acosf(cosine);
}
VDK_GUEST_FUNCTION(kAngleBetweenVectors, AngleBetweenVectors);

}  // namespace tavo::script::typed_values
