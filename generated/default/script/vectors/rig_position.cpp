// The spot (the rig's new position): on a sphere about the lead point, at a distance clamped to
// the saved block's range, in a direction clamped to a yaw and a pitch window about the look
// direction; and the pitch correction that tilts the base pitch with the source's look vector.
//
// A context without its state record or saved block computes nothing. Zero-length vectors are
// never divided by: a zero stored up vector gives the vertical, and a pitch correction without a
// direction to measure changes nothing.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;

namespace {

using vdk::guest::StackLocal;
using Local3 = StackLocal<engine::transform::Vector3>;

uint32_t Word(vdk::GuestPtr<vdk::be_f32> constant) {
  return vdk::guest::At<vdk::be_u32>(constant.address());
}

// The up vector of the fixed cases: the stored up, unit length, while the orientation is fixed,
// else the vertical.
void StoreFixedUp(const ObjectMotionContext& c, const ObjectStateRecord& record) {
  const uint32_t up = Address(c.words_b8[0]);
  const HostVec3 stored = Load(Address(record.vector_4c));
  if (*kConeLockFlag != 0 && !IsZero(stored)) {
    Store(up, Normalised(stored));
    return;
  }
  StoreZeros(up);
  vdk::guest::At<vdk::be_u32>(up + 8) = Word(image::kOne);
}

// The context's spot has to be final before this is called.
void StoreDisplacement(const ObjectMotionContext& c) {
  Store(Address(c.words_a0[3]), Sub(Load(Address(c.spot)), Load(Address(c.position))));
}

}  // namespace

// The spot comes from one of three cases: the record's fixed position, the present position when
// there is no target node, or a point at a clamped angle and distance from the pivot. Each case
// sets both the spot and its displacement.
void ComputeContextSpot(uint32_t context) {
  vdk::guest::Enter(kComputeContextSpot);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  const ObjectStateRecord& record = StateOf(c);
  if ((saved.half_72 & kFlagsBFixed) != 0) {
    StoreFixedUp(c, record);
    *kSpotHoldFlag = 1;
    CopyWords(Address(c.spot), Address(record.fixed_position));
    StoreDisplacement(c);
    return;
  }
  if (saved.target_node == 0) {
    StoreFixedUp(c, record);
    const Local3 scratch;
    ComputeRigLookDirection(context, scratch.address());
    StoreZeros(Address(c.words_a0[3]));
    CopyWords(Address(c.spot), Address(c.position));
    return;
  }
  const HostVec3 pivot = Load(Address(c.reference));
  const HostVec3 old_up = Load(Address(c.words_b8[0]));
  HostVec3 d = Sub(Load(Address(c.position)), pivot);
  // A rig straight above the pivot has no horizontal part to measure a yaw from. With an up of (0,
  // 0, 1) and d = (0, 0, 5), x and y both match, so x is shifted by kHalf.
  if (d.x == old_up.x && d.y == old_up.y) d.x = d.x + *image::kHalf;
  const Local3 dir;
  ComputeRigLookDirection(context, dir.address());
  const Local3 to_follower;
  Store(to_follower.address(), d);
  const StackLocal<vdk::be_f32> yaw;
  const StackLocal<vdk::be_f32> pitch;
  ClampRigAngles(context, dir.address(), to_follower.address(), yaw.address(), pitch.address());
  RotateDirectionTwice(dir.address(), *yaw, *pitch, Address(c.words_b8[0]));
  const float d2 = LengthSquared(d);
  const float min = Param(saved, kDistanceMin);
  const float max = Param(saved, kDistanceMax);
  float distance;
  // Squares are compared, so the root is needed just inside the range. For a range of 2 to 6, d2 =
  // 49 gives 6 and d2 = 25 gives 5. CaptureRigPlacement sets both ends equal, which fixes the
  // distance.
  if (d2 < min * min) {
    distance = min;
  } else if (d2 > max * max) {
    distance = max;
  } else {
    distance = vdk::crt::Sqrtf(d2);
  }
  // The negated compare also catches a non-number, and this floor wins over a smaller maximum.
  if (!(distance > *image::kImageFloat92EC)) distance = *image::kImageFloat92EC;
  const HostVec3 u = Load(dir.address());
  Store(Address(c.spot),
        {vdk::ppc::Fmadd(u.x, distance, pivot.x), vdk::ppc::Fmadd(u.y, distance, pivot.y),
         vdk::ppc::Fmadd(u.z, distance, pivot.z)});
  // The clamp is handed the spot's address, so the displacement is taken after it.
  ClampToStateRange(context, Address(c.spot));
  StoreDisplacement(c);
}
VDK_GUEST_FUNCTION(kComputeContextSpot, ComputeContextSpot);

// On return yaw and pitch hold the fully clamped angles that place the spot, while orbit_angle and
// orbit_direction hold the single yaw step and the remainder that ChaseRigYaw uses. Without
// records the outputs stay unwritten, so callers check first.
void ClampRigAngles(uint32_t context, uint32_t dir, uint32_t to_follower, uint32_t yaw,
                    uint32_t pitch) {
  vdk::guest::Enter<"ClampRigAngles">();
  ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  const ObjectStateRecord& record = StateOf(c);
  typed_values::kComputeAnglePair(c.saved_block, dir, to_follower, yaw, pitch,
                                  Address(c.words_b8[0]));
  float yaw_range = Param(saved, kYawRange);
  float pitch_range = Param(saved, kPitchRange);
  // A zero range pins both angles to their base values.
  if ((record.flags_75 & kFlags117SpotRequested) != 0 || (saved.half_72 & kFlagsBGoToSpot) != 0) {
    yaw_range = *image::kZero;
    pitch_range = *image::kZero;
  }
  c.retarget_allowed = 0;
  ClampAngleToWindow(context, yaw, Address(c.orbit_angle), Address(c.orbit_direction),
                     Param(saved, kBaseYaw), yaw_range);
  // Set when one step falls short of the clamped yaw, so that some turning is left.
  if (!(c.orbit_angle == vdk::guest::At<vdk::be_f32>(yaw))) c.retarget_allowed = 1;
  // During a move the pitch base comes from the current block, while the yaw base above stays with
  // the saved one.
  const uint32_t pitch_block = record.state == kStateMoving && c.current_block != 0
                                   ? uint32_t{c.current_block}
                                   : uint32_t{c.saved_block};
  const StackLocal<vdk::be_f32> stepped;
  const StackLocal<vdk::be_f32> remaining;
  ClampAngleToWindow(context, pitch, stepped.address(), remaining.address(),
                     Param(BlockAt(pitch_block), kBasePitch), pitch_range);
}

void ClampAngleToWindow(uint32_t /*context*/, uint32_t angle, uint32_t stepped, uint32_t remaining,
                        float base, float range) {
  vdk::guest::Enter<"ClampAngleToWindow">();
  vdk::be_f32& angle_cell = vdk::guest::At<vdk::be_f32>(angle);
  vdk::be_f32& stepped_cell = vdk::guest::At<vdk::be_f32>(stepped);
  const float j = angle_cell;
  // A range of half a period or more allows every angle. The remainder is not written in this case
  // and keeps its old value.
  if (!(range < *image::kHalfAnglePeriod)) {
    vdk::guest::At<vdk::be_u32>(stepped) = uint32_t{vdk::guest::At<vdk::be_u32>(angle)};
    return;
  }
  const float zero = *image::kZero;
  const float period = *image::kAnglePeriod;
  float target;
  if (range > zero) {
    const float e = range + *image::kTransformTolerance;
    // Both ends are wrapped into one period. With a period of 360, a base of 350 and a range of
    // 20, leaving out the tolerance, lo is 330 and hi is 370, wrapped to 10. As hi is then below
    // lo, 340 and 5 count as inside and 100 does not.
    float lo = base - e;
    if (lo < zero) lo = lo + period;
    float hi = base + e;
    if (hi > period) hi = hi - period;
    bool inside = false;
    if (hi > lo) {
      inside = lo <= j && j <= hi;
    } else if (hi <= lo) {
      inside = j <= hi || j >= lo;
    }
    if (inside) {
      target = j;
    } else {
      // The side of the base decides the end taken: in the same window, 100 lies 110 past the base
      // and goes to hi, 10.
      target = typed_values::kWrapAngleSigned(j - base) > zero ? hi : lo;
    }
  } else {
    target = base;
  }
  const float d = typed_values::kWrapAngleSigned(target - j);
  vdk::guest::At<vdk::be_f32>(remaining) = d;
  const float step = TuneB(kTuneAngleStep);
  // A remainder shorter than one step lands on the target, so the stepped angle does not swing
  // around it.
  if (step > std::fabs(d)) {
    stepped_cell = target;
  } else {
    stepped_cell =
        d > zero ? typed_values::kWrapAngle(j + step) : typed_values::kWrapAngle(j - step);
  }
  // The angle gets the whole target, not the step; it is written last, after the old value has
  // served.
  angle_cell = target;
}

// 1 when the saved block's base pitch was rewritten.
uint32_t TestSpotChange(uint32_t context, uint32_t position) {
  vdk::guest::Enter(kTestSpotChange);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 0;
  ObjectStateBlock& saved = BlockAt(c.saved_block);
  if (saved.target_node == 0) return 0;
  const Local3 look;
  if (typed_values::kGetMotionLinkPoint(saved.target_node, look.address()) == 0) return 0;
  const Local3 dir;
  ComputeRigLookDirection(context, dir.address());
  const Local3 n;
  typed_values::kRemoveNormalComponent(n.address(), dir.address(), look.address());
  const HostVec3 normal = Load(n.address());
  const HostVec3 to_pivot = Sub(Load(Address(c.reference)), Load(position));
  if (IsZero(normal) || IsZero(to_pivot)) return 0;
  Store(n.address(), Normalised(normal));
  const Local3 vertical;
  StoreZeros(vertical.address());
  vdk::guest::At<vdk::be_u32>(vertical.address() + 8) = Word(image::kOne);
  const float a = typed_values::kAngleBetween(vertical.address(), n.address(), 0);
  // The dot product of two unit vectors scales the correction: it fades to zero at right angles
  // and changes sign when they oppose.
  const float correction =
      Dot(Normalised(to_pivot), Load(n.address())) * (a - *image::kImageFloat5DC8);
  const ObjectStateRecord& record = StateOf(c);
  // Starting from the initial block keeps repeated calls from adding up; starting from the saved
  // block builds on the last result.
  const uint32_t source_block =
      (record.flags_75 & kFlags117RestoreInitial) != 0 && c.initial_block != 0
          ? uint32_t{c.initial_block}
          : uint32_t{c.saved_block};
  const float p = Param(BlockAt(source_block), kBasePitch);
  // Opposite signs are summed: a pitch of 10 and a correction of -4 give 6.
  if (p * correction < *image::kZero) {
    saved.parameters[kBasePitch] = p + correction;
    return 1;
  }
  // With equal signs the larger one stands: 10 and 15 give 15, while 10 and 4 leave the block
  // unchanged. A zero pitch takes the correction as it is.
  if (!(std::fabs(correction) < std::fabs(p))) {
    saved.parameters[kBasePitch] = p + (correction - p);
    return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kTestSpotChange, TestSpotChange);

}  // namespace tavo::script::vectors
