// Motion step B's steering vectors: the primary heading from axes C and D along the driven
// object's first and third axes, the fallback heading (from the look direction's change, or the
// first axis in target mode; refreshed only while the primary heading is not zero), the third
// axis of a node, and the heading turned by axis C or re-derived from the driven object while C
// is idle.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

using namespace step_b;
using vdk::ppc::Fmadd;

// Blends the driven node's X and Z axes by the two inputs into heading, then picks
// fallback_heading by mode. Target mode uses the X axis; otherwise the change in look direction
// decides.
void ComputeStickMoveVectors(uint32_t address) {
  vdk::guest::Enter<"ComputeStickMoveVectors">();
  const MotionRecordRef r(address);
  const auto g = kMotionGlobals;
  float sx = *image::kZero;
  if (g->input_c_active != 0) {
    const int32_t i = g->input_c;
    // Removes the dead band towards zero: an input of 40 gives 15 and -40 gives -15.
    sx = static_cast<float>(i >= 0 ? i - kStickDeadBand : i + kStickDeadBand);
  }
  float sy = *image::kZero;
  if (g->input_d_active != 0) {
    const int32_t i = g->input_d;
    sy = static_cast<float>((i >= 0 ? -kStickDeadBand : kStickDeadBand) - i);
  }
  vdk::guest::StackLocal<Vector3> x_axis;
  vdk::guest::StackLocal<Vector3> z_axis;
  ComputeNodeAxisX(x_axis.address(), r->driven_node);
  ComputeNodeAxisZ(z_axis.address(), r->driven_node);
  const LocalVector x = Scale(Load(vdk::GuestPtr<Vector3>(x_axis.address())), sx);
  const LocalVector z = Scale(Load(vdk::GuestPtr<Vector3>(z_axis.address())), sy);
  const LocalVector m = Add(x, z);
  const auto heading = r.Field(&ViewMotionRecord::heading);
  Store(heading, m);
  // Idle sticks end the step here: the heading stays zero and the fallback keeps its value.
  if (IsAllZero(m)) return;
  // Only the direction survives: weights of 15 and 20 on perpendicular unit axes become 0.6 and
  // 0.8. The return above keeps a zero length out of this division.
  Store(heading, Scale(m, *image::kOne / Length(m)));

  const auto fallback = r.Field(&ViewMotionRecord::fallback_heading);
  if (r->target_mode != 0) {
    ComputeNodeAxisX(fallback.address(), r->driven_node);
    // Chooses the side by the sign of facing_angle; an angle of exactly zero keeps the axis
    // unflipped.
    if (r->facing_angle > *image::kZero) {
      Store(fallback, {FlipSign(fallback->x), FlipSign(fallback->y), FlipSign(fallback->z)});
    }
    return;
  }
  // Last minus current, so the vector points against the way the look direction has just moved.
  const LocalVector d = Sub(Load(r.Field(&ViewMotionRecord::last_look_direction)),
                            Load(r.Field(&ViewMotionRecord::look_direction)));
  Store(fallback, d);
  const float length = Length(d);
  // A nearly unchanged look direction would be scaled up from rounding noise, so at or below the
  // threshold the fallback becomes zero instead of a unit vector.
  if (static_cast<double>(length) > *kLookChangeThreshold) {
    Store(fallback, Scale(d, *image::kOne / length));
  } else {
    const float c = *image::kZero;
    Store(fallback, {c, c, c});
  }
}

// Leaves early when NoNodeAxis reports true, before the node is read. Otherwise the global
// transform is computed first, since the axes are taken from n->global at the end.
void ComputeNodeAxisZ(uint32_t out, uint32_t node) {
  vdk::guest::Enter<"ComputeNodeAxisZ">();
  if (NoNodeAxis(out, node)) return;
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  engine::scene::kComputeNodeGlobalTransform(n);
  const uint32_t object = n->owner;
  const uint32_t handle =
      object == 0 ? 0 : uint32_t{vdk::GuestPtr<engine::objects::GameObject>(object)->motion_link};
  if (handle != 0) {
    // The handle is the address of a word holding the link, and that word may itself be zero,
    // hence the second test before +8 is read.
    const uint32_t link = vdk::guest::At<vdk::be_u32>(handle);
    const float c = *image::kZero;
    const bool upright =
        link != 0 && (uint32_t{vdk::guest::At<vdk::be_u32>(link + 8)} & kUprightHandleBit) != 0;
    Store(vdk::GuestPtr<Vector3>(out), {c, c, upright ? *image::kOne : c});
  }
  // Receive the two axes that this caller does not need; only the third goes to out.
  vdk::guest::StackLocal<Vector3> first;
  vdk::guest::StackLocal<Vector3> second;
  engine::transform::kGetTransformAxes(n->global, vdk::GuestPtr<Vector3>(first.address()),
                                       vdk::GuestPtr<Vector3>(second.address()),
                                       vdk::GuestPtr<Vector3>(out));
}

// Maintains subject_axis, the heading that ComputeOrbitTargetPoint and PublishMotionState also
// read. Active input turns the stored heading; idle input takes it afresh from the driven node
// unless keep_heading is set.
void UpdateHeadingFromInput(uint32_t address) {
  vdk::guest::Enter<"UpdateHeadingFromInput">();
  const MotionRecordRef r(address);
  const auto heading = r.Field(&ViewMotionRecord::subject_axis);
  if (kMotionGlobals->input_c_active != 0) {
    MarkFlagB(kMarkB80);
    MarkFlagA(kMarkA04, false);
    SetStateFloat(kVarDistanceShown, kSnapshotOnly, *image::kImageFloat93C0);
    SetStateFloat(kVar581, kSnapshotOnly, *kTurnStateValue581);
    // UpdateRecentre replaces this with the clock while C is active. A zero left in place would
    // make the whole clock value count as idle time.
    r->input_stamp = 0;
    const int32_t c = kMotionGlobals->input_c;
    const int32_t i = c > 0 ? c - kTurnDeadBand : c + kTurnDeadBand;
    // The turn is linear in deflection and in elapsed ticks, unlike the squared response in
    // UpdatePitch. An input of 30 counts as 18 and -30 as -18.
    const double angle = static_cast<double>(i) * static_cast<double>(FrameTicks()) * *kTurnRate;
    RotateVectorAboutAxis(heading.address(), 0, kReferenceAxis.address(),
                          static_cast<float>(angle));
    return;
  }
  if (r->keep_heading != 0) return;
  GetNodeAxisY(heading.address(), r->driven_node);
  heading->z = *image::kZero;
  const float x = heading->x;
  const float y = heading->y;
  // With z already flattened, a vertical axis leaves nothing to normalise and the division below
  // would be by zero. The subject's axis is taken instead, exactly as GetNodeAxisY delivers it.
  if (IsZeroBits(x) && IsZeroBits(y) && IsZeroBits(*image::kZero)) {
    GetNodeAxisY(heading.address(), r->subject_node);
    return;
  }
  // Restores unit length after flattening: (0.6, 0, 0.8) loses its z, f becomes 1 / 0.6, and the
  // heading ends as (1, 0, 0).
  const float f = *image::kOne / std::sqrt(Fmadd(y, y, x * x));
  heading->x = x * f;
  heading->y = y * f;
  heading->z = f * *image::kZero;
}

}  // namespace tavo::script::view_control
