// The second half of the moving-object update: the choice of at most one movement step, the
// write-back of the result to the node, its subtree and its carried children, the status of the
// frame, and the clearing of the frame's requests. Also the contact snapshot into the status.
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/update/update_api.h"
#include "motion/camera/update/update_internal.h"

namespace tavo::motion::camera {
namespace {

uint32_t SummaryFlags() { return kContactSummary->flags; }
uint32_t SlotAddress(ContactRecord ContactSummary::*slot) {
  return kContactSummary.Field(slot).address();
}
// The first 40 bytes of a summary slot.
const ContactSnapshot& SnapshotOf(ContactRecord ContactSummary::*slot) {
  return vdk::guest::At<ContactSnapshot>(SlotAddress(slot));
}

// One row of the snapshot: the summary bit, the slot and where its first bytes go, in the order
// the rows are taken.
struct SnapshotRow {
  uint32_t bit;
  ContactRecord ContactSummary::*slot;
  ContactSnapshot MotionStatus::*field;
};
// Each bit serves twice: it is tested in the summary flags and then ored into the status, so a bit
// must mean the same contact in both words.
constexpr SnapshotRow kSnapshotRows[] = {
    {kStatusObjectContact, &ContactSummary::object_contact, &MotionStatus::object_contact},
    {kStatusSpecialSurface, &ContactSummary::surface_contact, &MotionStatus::special_contact},
    {kStatusFloor, &ContactSummary::floor_contact, &MotionStatus::floor_contact},
    {kStatusWall, &ContactSummary::wall_contact, &MotionStatus::wall_contact},
    {kStatusCeiling, &ContactSummary::ceiling_contact, &MotionStatus::ceiling_contact},
};

}  // namespace

// Copies this update's contacts into the status. Fields whose bit is clear keep what an earlier
// frame left there, so a reader must test current_status before using a contact field.
void RecordContactSnapshot(uint32_t record) {
  vdk::guest::Enter(kRecordContactSnapshot);
  const auto status = update::StatusOf(update::RecordRef(record));
  if (status.address() == 0) return;
  const uint32_t flags = SummaryFlags();
  if (flags == 0) return;
  // The first contact has no bit of its own: any non-zero summary copies it, even when no row
  // below matches.
  status->first_contact = SnapshotOf(&ContactSummary::first_contact);
  for (const SnapshotRow& row : kSnapshotRows) {
    if ((flags & row.bit) == 0) continue;
    // Ored rather than assigned, so the bit carried over at frame start survives, as does the
    // status a running countdown repeated.
    status->current_status = status->current_status | row.bit;
    (*status).*row.field = SnapshotOf(row.slot);
  }
}
VDK_GUEST_FUNCTION(kRecordContactSnapshot, RecordContactSnapshot);

namespace update {
namespace {

namespace transform = engine::transform;
namespace objects = engine::objects;

constexpr uint32_t kCeilingCling = 0x10;
constexpr uint32_t kCollisionMove = 0x20;
constexpr uint32_t kWallCling = 0x40;
constexpr uint32_t kSubstepSimple = 0x2;
constexpr uint32_t kOriented = 0x20000000;
// Keeps bits 0 to 13 and 0x5C000000. The support lock 0x40000000 therefore survives the frame,
// while the pending offset 0x80000000, the orientation 0x20000000 and the three component groups
// 0xE0000, 0x700000 and 0x3800000 last for one full update.
constexpr uint32_t kKeptBehaviour = 0x5C003FFF;
constexpr uint32_t kStateContactMove = 0x100000;
// Set when the node's global transform was rewritten. The next update drops it on entry, so it
// describes the latest update alone.
constexpr uint32_t kStateNodeWritten = 0x1000000;
constexpr uint32_t kStateFrameRequests = 0x10 | 0x1000;
constexpr uint32_t kStateGroundFactor = 0x20000;

// Moves the constant's bits as an integer word, with no floating-point load or store in between.
void SetZero(vdk::be_f32& field) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&field)) =
      vdk::guest::At<vdk::be_u32>(image::kZero.address());
}
void SetZero(Vector3& v) {
  SetZero(v.x);
  SetZero(v.y);
  SetZero(v.z);
}

// A non-zero result lets a record that did not move still take its movement step. The same query
// keeps UpdateObjectMotion from leaving early for a resting record.
bool ActiveByte(const MotionFrame& frame) {
  return objects::kGetNodeTargetFlag10(frame.node) != 0;
}

// Below the rest threshold after a wall cling, the record goes back to its previous translation
// and stops.
void SnapWallClingToRest(RecordRef r) {
  const float x = r->velocity.x;
  const float y = r->velocity.y;
  const float z = r->velocity.z;
  // The order x, y, z is fixed: regrouping the terms may round differently and flip the comparison
  // for a speed close to the threshold.
  float sum = x * x;
  sum = vdk::ppc::MultiplyAddSingle(y, y, sum);
  sum = vdk::ppc::MultiplyAddSingle(z, z, sum);
  // Written as a negated less-than, so a speed equal to the threshold, or one that is not a
  // number, leaves the record as it is.
  if (!(std::sqrt(sum) < *kMotionSharedFloat)) return;
  const auto previous = TranslationOf(PreviousOf(r));
  PlaceTransform(*CurrentOf(r), previous->x, previous->y, previous->z);
  SetZero(r->velocity);
}

// At most one movement step, the first whose bit the record has.
void DispatchMovement(const MotionFrame& frame) {
  const RecordRef r = frame.record;
  const uint32_t record = r.address();
  const uint32_t node = frame.node.address();
  const uint32_t behaviour = r->behaviour_flags;
  // The order of the tests is the priority: behaviour bits 0x70 run the ceiling step alone, and
  // 0x62 run the wall step alone.
  if ((behaviour & kCeilingCling) != 0) {
    kResolveCeilingClingStep(record, node, frame.dt);
  } else if ((behaviour & kWallCling) != 0) {
    kResolveWallClingStep(record, node, frame.dt);
    SnapWallClingToRest(r);
  } else if ((behaviour & kCollisionMove) != 0) {
    kMoveObjectInSubsteps(RecordPtr(record), node, frame.dt);
  } else if ((r->state_flags & kStateContactMove) != 0) {
    kBehaviourRoutine100000(record, node, frame.dt);
  } else if ((behaviour & kSubstepSimple) != 0) {
    kMoveWithSubstepsSimple(RecordPtr(record), node, frame.dt);
  }
}

// The countdown of an extended record holds the movement steps back; while it runs the status
// repeats the last frame's.
void ChooseMovement(const MotionFrame& frame) {
  const RecordRef r = frame.record;
  if ((r->state_flags & kMotionExtended) == 0) {
    // Without the extended part there is no countdown, and riding on a support is not by itself a
    // reason to step.
    if (frame.moved || ActiveByte(frame)) DispatchMovement(frame);
    return;
  }
  // Only a result of exactly 0 releases the step. With a mode byte of 3, the countdown gives 2 and
  // 1 on two held frames, then 0 on the third, which moves; the next update reloads it.
  r->countdown = static_cast<int8_t>(r->countdown - 1);
  if (r->countdown != 0) {
    if ((r->behaviour_flags & kCollisionMove) != 0) kCountdownBehaviour20(r.address(), frame.dt);
    if (const auto status = StatusOf(r); status.address() != 0) {
      // Replaces the bits set at frame start. The write-back later copies this word into
      // previous_status again, so a status can be repeated over several held frames.
      status->current_status = status->previous_status;
    }
    return;
  }
  // Unlike the basic case, a supported record steps even if its own transform did not change.
  if (frame.moved || frame.supported || ActiveByte(frame)) DispatchMovement(frame);
  if (objects::kGetNodeModeByte(frame.node) >= 2) CopyTranslation(r->saved_position, CurrentOf(r));
}

void WriteFrameStatus(RecordRef r, float dt, vdk::GuestPtr<MotionStatus> status) {
  // Needs a non-zero dt. A record going from x = 10 to x = 10.5 in 0.25 gets a frame velocity of
  // 0.5 * 4 = 2.
  const float inv = *image::kOne / dt;
  const auto now = TranslationOf(CurrentOf(r));
  // last_current belongs to the full part, so the caller must check for it. It is read before
  // CommitMotionTransforms runs.
  const auto last = TranslationOf(r.Field(&MotionRecord::last_current));
  status->frame_velocity.x = (now->x - last->x) * inv;
  status->frame_velocity.y = (now->y - last->y) * inv;
  status->frame_velocity.z = (now->z - last->z) * inv;
  vdk::guest::At<vdk::be_u32>(status.Field(&MotionStatus::one).address()) =
      vdk::guest::At<vdk::be_u32>(image::kOne.address());
  // ConvertFacingToTurn uses the same two fields: it reads y_axis as the wanted facing, then
  // stores the angle in one and the turn axis in y_axis.
  transform::kGetTransformAxisY(r.Field(&MotionRecord::last_current),
                                status.Field(&MotionStatus::y_axis));
}

}  // namespace

void DispatchAndWriteBack(MotionFrame& frame) {
  const RecordRef r = frame.record;
  const uint32_t record = r.address();
  ChooseMovement(frame);

  // The barrier planes lie in the extended part: a basic record has none.
  if (HasExtendedPart(r->state_flags)) {
    kStopAtAxisPlanes(record, frame.locals.Field(&FrameLocals::start_position).address());
  }
  const bool full = HasFullPart(r->state_flags);
  // Comes after the movement step because it judges the object contact that the move left in the
  // summary. The test of full comes first, so smaller records skip the call.
  const bool support_changed = full && kUpdateSupportNode(record, frame.node.address()) != 0;
  NormaliseCurrentTransform(record, CurrentOf(r).address());
  const auto status = StatusOf(r);
  if (full && status.address() != 0) WriteFrameStatus(r, frame.dt, status);
  const TransformRef global = GlobalOf(frame.node);
  // A changed support forces the write even when the transforms are equal: under another parent,
  // the same global transform needs a new local one.
  if (global.address() != 0 &&
      (transform::kTransformsEqual(global, CurrentOf(r)) == 0 || support_changed)) {
    *global = r->current;
    engine::scene::kDeriveLocalTransform(frame.node);
    r->state_flags = r->state_flags | kStateNodeWritten;
  }
  // Compares previous with current, so it must run before CommitMotionTransforms.
  UpdateNodeSubtree(frame, (r->behaviour_flags & kOriented) != 0);
  CommitMotionTransforms(record);
  if (full && status.address() != 0) {
    CopyTranslation(status->end_position, CurrentOf(r));
    SetZero(status->cleared_344);
    SetZero(status->cleared_348);
  }
  RecordContactSnapshot(record);
  // Taken after the snapshot so that it includes this frame's contacts; a countdown that holds the
  // next step restores from it.
  if (status.address() != 0) status->previous_status = status->current_status;

  r->state_flags = r->state_flags & ~kStateFrameRequests;
  SetZero(r->velocity_override);
  SetZero(r->second_velocity_override);
  SetZero(r->move_vector);
  SetZero(r->pending_offset);
  r->updated = 1;
  r->behaviour_flags = r->behaviour_flags & kKeptBehaviour;
  const bool extended = (r->state_flags & kMotionExtended) != 0;
  if (extended) {
    if (SummaryFlags() != 0) {
      r->last_ground_factor = kGetContactFactor(RecordPtr(record), SlotAddress(&ContactSummary::first_contact));
    } else {
      SetZero(r->last_ground_factor);
    }
  }
  // Needs both a floor contact and a non-zero factor. The bit stays in the record between updates,
  // so the else branch must clear it.
  if ((SummaryFlags() & kStatusFloor) != 0 && kGetContactFactor(RecordPtr(record), SlotAddress(&ContactSummary::floor_contact)) !=
                                                 *image::kZero) {
    r->state_flags = r->state_flags | kStateGroundFactor;
  } else {
    r->state_flags = r->state_flags & ~kStateGroundFactor;
  }
  // Both vectors lie in the extended part, so smaller records must not be written here.
  if (extended) {
    SetZero(r->drift_direction);
    SetZero(r->third_velocity_override);
  }
}

}  // namespace update
}  // namespace tavo::motion::camera
