// The rig's yaw chase (a stepped yaw tried on a copy of the settings, a smaller step after a
// refusal, blocked when neither position is free), the thick-segment sweep test and the two
// relocations to a free spot.
//
// A context without its state record or saved block is left alone; a segment of zero length is
// tested as it is (it blocks nothing), so no ring is built from a non-number.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "motion/camera/camera_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/spot_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;
using namespace spots;

namespace {

using vdk::guest::StackLocal;
using Local3 = StackLocal<engine::transform::Vector3>;

// The chase state lives in the record's byte_76. Up and down give the sign of the turn under way,
// and blocked lasts until the byte is written again, as BeginRigMoveTo does with 0.
inline constexpr uint8_t kChaseIdle = 0;
inline constexpr uint8_t kChaseUp = 1;
inline constexpr uint8_t kChaseDown = 0xFF;
inline constexpr uint8_t kChaseBlocked = 0xFE;
inline constexpr uint16_t kTuneChaseWhileFlagged = 0x0001;  // word_7c
inline constexpr uint32_t kTuneSweepRays = 1;               // counts, +66
inline constexpr uint32_t kTuneWideRadiusA = 2;             // floats_a, +8
inline constexpr uint32_t kTuneWideRadiusB = 3;             // floats_a, +12
// The owner flags: the byte +360 of the context's +0 record.
inline constexpr uint32_t kOwnerFlagsOffset = 360;
inline constexpr uint8_t kOwnerFlagged = 0x01;
inline constexpr uint8_t kOwnerRequests = 0x02;
inline constexpr uint32_t kModeRelocate = 3;
inline constexpr uint32_t kModeRelocateNoSource = 2;

uint8_t OwnerFlags(const ObjectMotionContext& c) {
  const uint32_t sub_record = SubRecordOf(c);
  return sub_record == 0 ? 0 : uint8_t{vdk::guest::At<vdk::be_u8>(sub_record + kOwnerFlagsOffset)};
}
// IsPointRejected takes bit 0 of the mode as the line from the source and bit 1 as the line from
// the position, so 3 tests both and 2 leaves out the source line.
uint32_t RelocateMode(const ObjectStateBlock& saved) {
  return (saved.half_72 & kFlagsBBothSources) != 0 ? kModeRelocateNoSource : kModeRelocate;
}
// Reads both records unchecked, so HasRecords has to be tested first.
bool MayRelocate(const ObjectMotionContext& c) {
  const ObjectStateRecord& record = StateOf(c);
  return (record.state == kStateIdle || record.state == kStateMoving) &&
         (BlockAt(c.saved_block).half_72 & (kFlagsBFixedAim | kFlagsBFixed)) == 0 &&
         (record.flags_74 & kFlags116Held) == 0;
}
// A free spot found: the move toward it (1); none: a reachable spot marked (0).
bool MoveToFreeSpot(uint32_t context) {
  const ObjectMotionContext& c = Context(context);
  vdk::guest::At<vdk::be_u32>(Address(StateOf(c).float_64)) =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kZero.address())};
  const Local3 spot;
  if (kFindReachableCandidate(context, spot.address(), RelocateMode(BlockAt(c.saved_block))) != 0) {
    kBeginMoveToSpot(context, spot.address());
    return true;
  }
  MarkReachableSpot(context);
  return false;
}

}  // namespace

// The yaw is tried on a stack copy of the saved block, in a second context for the same node.
// Success hands the spot and its displacement to the live context; a refusal writes nothing there,
// so ChaseRigYaw can try another yaw from the same start.
uint32_t TryRigYaw(uint32_t context, float yaw) {
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 0;
  const StackLocal<ObjectStateBlock> block;
  vdk::crt::Memcpy(block.address(), c.saved_block, sizeof(ObjectStateBlock));
  block->parameters[kBaseYaw] = yaw;
  const StackLocal<ObjectMotionContext> second;
  typed_values::kBuildBehaviourContext(c.node, second.address());
  // The copy has to be in place before the blend and the spot update, or the tried yaw would not
  // count.
  second->saved_block = block.address();
  kBlendContextPoints(second.address());
  kUpdateContextSpot(second.address());
  const HostVec3 candidate = Load(Address(second->spot));
  const ObjectStateRecord& record = StateOf(c);
  // With the flag set, a candidate nearer the move's start than the present position is refused:
  // from 5 away, a candidate at 4 fails while 5 or 6 goes on.
  if (*kRecheckMovedFlag != 0) {
    const HostVec3 start = Load(Address(record.move_start));
    if (Length(Sub(start, Load(Address(c.position)))) > Length(Sub(start, candidate))) return 0;
  }
  // Mode 0 leaves IsPointRejected with its distance test alone; a requested move that is running
  // adds the line tests.
  uint32_t mode = 0;
  if ((record.flags_75 & kFlags117SpotRequested) != 0 && record.state == kStateMoving)
    mode = RelocateMode(BlockAt(c.saved_block));
  if (kIsPointRejected(second.address(), Address(second->spot), mode) != 0) return 0;
  Store(Address(Context(context).spot), candidate);
  CopyWords(Address(Context(context).words_a0[3]), Address(second->words_a0[3]));
  return 1;
}

// Relies on ClampRigAngles having left the yaw one step on in orbit_angle and the signed remainder
// in orbit_direction. The turn's direction is remembered in byte_76, so later calls keep to it.
void ChaseRigYaw(uint32_t context) {
  vdk::guest::Enter(kOrbitRetarget);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  vdk::be_u8& state = record.byte_76;
  if (state == kChaseBlocked) return;
  if ((OwnerFlags(c) & kOwnerFlagged) != 0 &&
      (engine::objects::kMotionParameters->word_7c & kTuneChaseWhileFlagged) == 0) {
    state = kChaseBlocked;
    return;
  }
  const float zero = *image::kZero;
  const float d = c.orbit_direction;
  const float step = TuneB(kTuneAngleStep);
  const float half = *image::kHalfAnglePeriod;
  // A change of sign ends the old turn, except near the half turn, where the wrapped remainder
  // flips by itself. Taking a period of 360 and a step of 5, 10 to -3 resets to idle, but 178 to
  // -179 does not, as 179 is not below 175.
  if (d * record.idle_yaw_difference < zero && std::fabs(d) < half - step) state = kChaseIdle;
  if (state == kChaseIdle) record.idle_yaw_difference = d;
  float yaw = c.orbit_angle;
  // The remembered direction can disagree with the remainder after the fallback below, or when the
  // sign flips near the half turn. The stepped orbit_angle would then turn the rig back.
  if ((state == kChaseDown && d > zero) || (state == kChaseUp && d < zero))
    yaw = kComputeOrbitAngle(context);
  if (TryRigYaw(context, yaw) != 0) {
    if (state == kChaseIdle) state = d > zero ? kChaseUp : kChaseDown;
    return;
  }
  // The second yaw is tried just for an idle chase with about a half turn left, where both ways
  // round are nearly equal; otherwise the refusal blocks the chase.
  if (state != kChaseIdle || half - step > std::fabs(d)) {
    state = kChaseBlocked;
    return;
  }
  if (TryRigYaw(context, kComputeOrbitAngle(context)) == 0) {
    state = kChaseBlocked;
    return;
  }
  // The signs are the reverse of those after a first success, so the next call finds direction and
  // remainder in disagreement and asks kComputeOrbitAngle again.
  state = d > zero ? kChaseDown : kChaseUp;
}
VDK_GUEST_FUNCTION(kOrbitRetarget, ChaseRigYaw);

// Tests segments spread evenly around the line from a to b and stops at the first blocked one. One
// ray is the line itself, and a count of zero or less blocks nothing.
uint32_t SweepTestAroundSegment(uint32_t context, uint32_t a, uint32_t b, float radius_a,
                                float radius_b, int32_t rays, uint32_t subject) {
  vdk::guest::Enter(kIsSweepBlocked);
  if (rays == 1) return kIsSegmentBlocked(context, a, b, subject);
  const HostVec3 from = Load(a);
  const HostVec3 span = Sub(Load(b), from);
  if (IsZero(span)) return rays > 0 ? kIsSegmentBlocked(context, a, b, subject) : 0;
  const HostVec3 d = Scale(span, *image::kOne / Length(span));
  const float z = *image::kZero;
  // This is d x (0, 0, 1), at right angles to the segment: d = (1, 0, 0) gives (0, -1, 0). A
  // vertical d = (0, 0, 1) gives zero, and the next line then supplies (-1, 0, 0), so the length
  // divided by is not zero.
  HostVec3 p{d.y - d.z * z, d.z * z - d.x, d.x * z - d.y * z};
  if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) p = {-d.z, d.x * z, d.x};  // d x (0, 1, 0)
  p = Scale(Scale(p, *image::kOne / Length(p)), radius_a);
  if (rays <= 0) return 0;
  struct AxisAngle {
    vdk::be_f32 angle;
    vdk::be_f32 axis[3];
  };
  const StackLocal<AxisAngle> turn;
  turn->angle = *image::kAnglePeriod / static_cast<float>(rays);
  Store(Address(turn->axis[0]), d);
  const Local3 offset;
  Store(offset.address(), p);
  const Local3 ring_a;
  const Local3 ring_b;
  const HostVec3 to = Load(b);
  for (int32_t i = 0; i < rays; ++i) {
    const HostVec3 q = Load(offset.address());
    Store(ring_a.address(), Add(from, Scale(q, radius_a)));
    Store(ring_b.address(), Add(to, Scale(q, radius_b)));
    if (kIsSegmentBlocked(context, ring_a.address(), ring_b.address(), subject) != 0) return 1;
    // Turned in place, so each ray continues from the one before it and the first uses the offset
    // unturned.
    motion::camera::kRotateVectorAboutAxis(turn.address(), offset.address(), offset.address());
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsSweepBlocked, SweepTestAroundSegment);

uint32_t TestRigClearance(uint32_t context, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kIsLineBlockedWide);
  const ObjectMotionContext& c = Context(context);
  // While the motion steps run outside the scripts (the zones' own geometry is tested then), the
  // follower's faded nodes start fading back in first. The state record comes from level data.
  const uint32_t state = c.state_record;
  if (*typed_values::kMotionStepsRan != 0 &&
      vdk::guest::Holds<engine::objects::ObjectStateRecord>(state))
    engine::objects::kReleaseFadeEntries(engine::objects::component::StateRef{state});
  // The count is read as signed: 0xFFFF becomes -1 and tests no rays instead of 65535.
  const auto rays =
      static_cast<int16_t>(uint16_t{engine::objects::kMotionParameters->counts[kTuneSweepRays]});
  return kIsSweepBlocked(context, a, b, TuneA(kTuneWideRadiusA), TuneA(kTuneWideRadiusB), rays,
                         c.state_record);
}
VDK_GUEST_FUNCTION(kIsLineBlockedWide, TestRigClearance);

void RelocateRigOnRequest(uint32_t context) {
  vdk::guest::Enter(kSpotSearchStepB);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c) || !MayRelocate(c)) return;
  // Unlike RelocateRigIfBlocked, this path does not test the present spot first and does not set
  // kFlags117MarkPending.
  if ((OwnerFlags(c) & (kOwnerFlagged | kOwnerRequests)) != (kOwnerFlagged | kOwnerRequests))
    return;
  MoveToFreeSpot(context);
}
VDK_GUEST_FUNCTION(kSpotSearchStepB, RelocateRigOnRequest);

void RelocateRigIfBlocked(uint32_t context) {
  vdk::guest::Enter(kSpotSearchStepA);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c) || !MayRelocate(c)) return;
  const ObjectStateRecord& record = StateOf(c);
  if (Length(Sub(Load(Address(c.position)), Load(Address(c.source_point)))) >
      Param(BlockAt(c.saved_block), 8)) {
    return;
  }
  if ((OwnerFlags(c) & kOwnerFlagged) == 0 && (record.flags_74 & kFlags116StandingStill) == 0)
    return;
  // A spot that still passes the distance test and both line tests ends the call here, before the
  // costly candidate search.
  if (kIsPointRejected(context, Address(c.spot), kModeRelocate) == 0) return;
  // CheckRigMoveLimit applies its reach limit while this bit is set, so it is set once a move has
  // begun; CancelRigMove clears it.
  if (MoveToFreeSpot(context)) StateOf(c).flags_75 = StateOf(c).flags_75 | kFlags117MarkPending;
}
VDK_GUEST_FUNCTION(kSpotSearchStepA, RelocateRigIfBlocked);

}  // namespace tavo::script::vectors
