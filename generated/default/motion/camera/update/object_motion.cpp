// The moving-object update: the entry with its activity gate, the frame set-up with the reset from
// the node, the integration pass (in coordinates re-centred on the previous position's whole part)
// and the simple velocity-only path.
#include <vdk/guest/frame.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/update/update_api.h"
#include "motion/camera/update/update_internal.h"
#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {
namespace update {
namespace {

namespace transform = engine::transform;
namespace objects = engine::objects;

// stateFlags bits the update reads and writes.
constexpr uint32_t kStatePendingTurn = 0x10;
// Cleared as the full pass begins, so bits from an earlier frame do not carry into it.
constexpr uint32_t kStateGroundBits = 0x60;
constexpr uint32_t kStateResetFromNode = 0x80;
constexpr uint32_t kStateSimplePath = 0x200;
constexpr uint32_t kStateInverseStale = 0x800;  // set at every frame start
// Gets a resting record past the early exit, and makes a reset from the node keep the record's own
// scale.
constexpr uint32_t kStateForceUpdate = 0x1000;
constexpr uint32_t kStateFrameStarted = 0x2000;
constexpr uint32_t kStateNoVertical = 0x8000;
constexpr uint32_t kStateKeptAtEntry = 0xF6FFFFFF;  // drops 0x08000000 and 0x01000000
// The status bit a contact of another object left last frame becomes the object-contact bit.
constexpr uint32_t kStatusCarriedShift = 9;

// behaviourFlags bits of the pass.
constexpr uint32_t kMoveVector = 0x1;
constexpr uint32_t kSubstepSimple = 0x2;
constexpr uint32_t kVertical = 0x4;
constexpr uint32_t kTurnStep = 0x8;
constexpr uint32_t kShapeInStartFrame = 0x200;
constexpr uint32_t kDrift = 0x800;
constexpr uint32_t kScaleMotion = 0x2000;
constexpr uint32_t kOverrideComponents = 0xE0000;
// Like its neighbours, a group of three adjacent bits, one mask per override step. The step runs
// when at least one bit of its group is set.
constexpr uint32_t kSecondRateComponents = 0x700000;
constexpr uint32_t kThirdRateComponents = 0x3800000;
constexpr uint32_t kOriented = 0x20000000;
// The bit RequestObjectMoveTo sets along with pending_offset.
constexpr uint32_t kAddOffset = 0x80000000;

void SetWord(vdk::be_f32& field, uint32_t word) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&field)) = word;
}
void ZeroVector(Vector3& v) {
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  SetWord(v.x, zero);
  SetWord(v.y, zero);
  SetWord(v.z, zero);
}

// The drift selector says when the drift step runs: zero before the rate steps (with the ground
// factor), one after the pass's offsets (without it).
bool DriftRunsAt(RecordRef r, float selector) {
  if ((r->behaviour_flags & kDrift) == 0) return false;
  if (!HasExtendedPart(r->state_flags)) return false;  // the selector lies in the extended part
  // An exact comparison against the image's 0 or 1: a selector of 0.5 matches neither call, so no
  // drift is applied.
  return r->drift_selector == selector;
}

// The integration pass of the full path. Ends with moved and supported set.
void RunFullPass(MotionFrame& frame) {
  const RecordRef r = frame.record;
  const uint32_t record = r.address();
  const float dt = frame.dt;
  const auto locals = frame.locals;
  const uint32_t start = locals.Field(&FrameLocals::start).address();
  const uint32_t start_inverse = locals.Field(&FrameLocals::start_inverse).address();

  CopyTranslation(locals->start_position, PreviousOf(r));
  // Recentring below shifts the record's transforms. The untouched copies let the pass put the old
  // ones back exactly, without rounding from a subtraction and an addition.
  locals->kept_previous = r->previous;
  if (HasFullPart(r->state_flags)) locals->kept_last_previous = r->last_previous;
  r->state_flags = r->state_flags & ~kStateGroundBits;
  if ((r->behaviour_flags & kScaleMotion) != 0 && kIsScaled(record) == 1) {
    kApplyScaleToMotion(record, start, start_inverse);
  }
  // The vector is first scaled to one tick and later by dt / tick, which together give vector *
  // dt. With a tick of 0.02 and a dt of 0.04, 5 becomes 0.1 and then 0.2, the same as 5 * 0.04.
  const float tick = *engine::game::kFrameTickLength;
  r->move_vector.x = r->move_vector.x * tick;
  r->move_vector.y = r->move_vector.y * tick;
  r->move_vector.z = r->move_vector.z * tick;
  const auto move = r.Field(&MotionRecord::move_vector);
  // Rotated in place by the current transform, whether or not kMoveVector is set. The field
  // therefore no longer holds the requested value after this line.
  transform::kRotateDirection(move, CurrentOf(r), move);
  // Small coordinates keep small steps: near 100000 a float can only change by 1/128, far too
  // coarse for slow motion, while near 1 it resolves about a ten-millionth. From here until the
  // shift is undone, positions are relative.
  RecentreTransforms(record, locals.Field(&FrameLocals::recentre).address());

  if ((r->behaviour_flags & kMoveVector) != 0) {
    const float f = dt / *engine::game::kFrameTickLength;
    r->move_vector.x = r->move_vector.x * f;
    r->move_vector.y = r->move_vector.y * f;
    r->move_vector.z = r->move_vector.z * f;
    TranslateCurrentTransform(record, move.address());
  }
  if ((r->behaviour_flags & kSecondRateComponents) != 0) {
    kOverrideDisplacementComponentsB(record, dt, start, start_inverse);
  }
  // Drift with selector 0 comes before the rate steps and passes 1 for the ground factor; selector
  // 1 waits until the offsets are in and passes 0.
  if (DriftRunsAt(r, *image::kZero)) kApplyDriftOffset(record, dt, 1);
  kApplyRateSteps(record, dt, start, start_inverse);
  if ((r->behaviour_flags & kVertical) != 0) {
    // A zero mode word integrates gravity here. Otherwise height advances linearly now, and
    // gravity follows below once the velocity has been recomputed from the displacement so far.
    if (*kVerticalModeWord == 0) {
      kIntegrateHeightWithGravity(record, dt);
    } else {
      kIntegrateHeightLinear(record, dt);
    }
  }
  if ((r->behaviour_flags & kOverrideComponents) != 0) {
    kOverrideDisplacementComponents(record, dt, start, start_inverse);
  }
  // This recomputation does not depend on kVertical; only the gravity step after it does.
  if (*kVerticalModeWord != 0) {
    kComputeVelocityFromDisplacement(record, dt);
    if ((r->behaviour_flags & kVertical) != 0) kIntegrateHeightWithGravity(record, dt);
  }
  if ((r->behaviour_flags & kThirdRateComponents) != 0 && HasExtendedPart(r->state_flags)) {
    kOverrideDisplacementComponentsC(record, dt, start, start_inverse);
  }
  // The oriented branch adds the position offset itself, so a record with both bits set gets the
  // offset once, not twice.
  if ((r->behaviour_flags & kOriented) != 0) {
    ApplyOrientationMatrix(record);
    kAddPositionOffset(record);
  } else if ((r->behaviour_flags & kAddOffset) != 0) {
    kAddPositionOffset(record);
  }
  if (DriftRunsAt(r, *image::kOne)) kApplyDriftOffset(record, dt, 0);
  if ((r->behaviour_flags & kShapeInStartFrame) != 0) {
    kShapeDisplacementInStartFrame(record, dt, start, start_inverse);
  }
  // Both ends of the displacement must still be recentred here. Restoring previous first would add
  // the whole shift to the displacement, and so to the velocity.
  kComputeVelocityFromDisplacement(record, dt);
  if ((r->state_flags & kMotionExtended) != 0) kRecordFrameOffset(record, dt);

  if (HasFullPart(r->state_flags)) r->last_previous = locals->kept_last_previous;
  // Previous returns from its copy, but current holds the new result and must be shifted back by
  // adding the recentre vector. The clamp below needs both in the same coordinates.
  r->previous = locals->kept_previous;
  TranslateCurrentTransform(record, locals.Field(&FrameLocals::recentre).address());
  kClampDisplacementToVelocity(record, dt);
  if ((r->behaviour_flags & kTurnStep) != 0) kApplyTurnStep(record, dt);
  // Taken after the clamp and the turn step, so the flag reflects the final transform;
  // ChooseMovement uses it to decide whether to step.
  frame.moved = HasTransformChanged(record) != 0;
  if (HasFullPart(r->state_flags)) frame.supported = r->support_node != 0;
  r->state_flags = r->state_flags & ~kStateNoVertical;
}

// The simple path: the velocity alone moves the record, and the path finishes the update.
void RunSimplePath(MotionFrame& frame) {
  const RecordRef r = frame.record;
  const uint32_t record = r.address();
  const float dt = frame.dt;
  const auto locals = frame.locals;
  // Kept in a local because the bit is cleared further down, while UpdateNodeSubtree still needs
  // the answer.
  const bool oriented = (r->behaviour_flags & kOriented) != 0;
  // A velocity of 3 with a dt of 0.5 moves the record by 1.5 before overrides and substeps.
  locals->move.x = r->velocity.x * dt;
  locals->move.y = r->velocity.y * dt;
  locals->move.z = r->velocity.z * dt;
  TranslateCurrentTransform(record, locals.Field(&FrameLocals::move).address());
  // UpdateNodeSubtree uses this copy as the carrier's starting transform for its children.
  locals->kept_previous = r->previous;
  if ((r->behaviour_flags & kOverrideComponents) != 0) {
    kOverrideDisplacementComponents(record, dt, locals.Field(&FrameLocals::start).address(),
                                    locals.Field(&FrameLocals::start_inverse).address());
    // This path returns without reaching DispatchAndWriteBack, so it drops the request bits it has
    // consumed itself; left set, they would act again next frame.
    r->behaviour_flags = r->behaviour_flags & ~kOverrideComponents;
  }
  if (oriented) {
    ApplyOrientationMatrix(record);
    r->behaviour_flags = r->behaviour_flags & ~kOriented;
  }
  if ((r->behaviour_flags & kSubstepSimple) != 0) {
    if ((r->state_flags & kMotionExtended) == 0) {
      kMoveWithSubstepsSimple(RecordPtr(record), frame.node.address(), dt);
    } else {
      // Only the substep move waits for the countdown; the translation by velocity above is
      // applied on each update.
      r->countdown = static_cast<int8_t>(r->countdown - 1);
      if (r->countdown == 0) {
        kMoveWithSubstepsSimple(RecordPtr(record), frame.node.address(), dt);
        if (objects::kGetNodeModeByte(frame.node) >= 2) {
          CopyTranslation(r->saved_position, CurrentOf(r));
        }
      }
    }
  }
  // Recomputed after the overrides and the substeps, so the stored velocity matches the
  // displacement actually made rather than the one asked for.
  kComputeVelocityFromDisplacement(record, dt);
  NormaliseCurrentTransform(record, CurrentOf(r).address());
  const TransformRef global = GlobalOf(frame.node);
  if (global.address() != 0 && transform::kTransformsEqual(global, CurrentOf(r)) == 0) {
    *global = r->current;
    engine::scene::kDeriveLocalTransform(frame.node);
  }
  // Runs before the commit because it detects movement by comparing previous with current.
  UpdateNodeSubtree(frame, oriented);
  CommitMotionTransforms(record);
  RecordContactSnapshot(record);
}

}  // namespace

// Gets the inverse of the frame's start transform when a step or the carrying needs it. The stale
// bit is set at frame start, before a call can arrive here.
TransformRef EnsureStartInverse(const MotionFrame& frame) {
  const TransformRef inverse = frame.locals.Field(&FrameLocals::start_inverse);
  kEnsureStartInverse(frame.record.address(), inverse.address(),
                      frame.locals.Field(&FrameLocals::start).address());
  return inverse;
}

void UpdateNodeSubtree(const MotionFrame& frame, bool oriented) {
  const RecordRef r = frame.record;
  const bool changed = transform::kTransformsEqual(PreviousOf(r), CurrentOf(r)) == 0;
  // Only kind-1 nodes carry children; they do so only when the transform changed, since an unmoved
  // carrier has no motion to pass on.
  if (objects::kNodeAttachesFirst(frame.node) == 1) {
    if (!changed) return;
    engine::scene::kUpdateSubtreeTransforms(frame.node);
    const TransformRef kept = frame.locals.Field(&FrameLocals::kept_previous);
    TransformRef inverse = frame.locals.Field(&FrameLocals::fresh_inverse);
    // For an oriented record the start transform had its rotation replaced, so its inverse would
    // not undo kept_previous. The inverse is then built from kept_previous itself.
    if (oriented) {
      transform::kInvertTransform(inverse, kept);
    } else {
      inverse = EnsureStartInverse(frame);
    }
    kCarryChildObjects(r.address(), frame.node.address(), kept.address(), inverse.address());
  } else if ((objects::kGetNodeBehaviourFlags(frame.node) & 0x2) != 0 && changed) {
    // Other nodes refresh their subtree only when their behaviour flag 0x2 is set and they moved;
    // no child records are carried.
    engine::scene::kUpdateSubtreeTransforms(frame.node);
  }
}

}  // namespace update

void UpdateObjectMotion(uint32_t record, uint32_t node, uint32_t pose, uint32_t descriptor,
                        float dt) {
  vdk::guest::Enter(kUpdateObjectMotion);
  static_cast<void>(pose);
  static_cast<void>(descriptor);
  using namespace update;
  const RecordRef r(record);
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  // A record word that names no record of its size in guest memory moves nothing.
  if (!MotionRecordInMemory(record)) return;

  if (const auto status = StatusOf(r); status.address() != 0) {
    // The shift by 9 takes 0x80 to 0x10000, the object-contact bit, and the mask drops the rest.
    // It happens before the rest test, so a resting record also sheds its old status.
    status->current_status = (status->current_status & kStatusMarkedByContact)
                             << kStatusCarriedShift;
  }
  r->state_flags = (r->state_flags & kStateKeptAtEntry) | kStateFrameStarted;
  // A record whose node is not active leaves here when it is at rest, unless a reset or a forced
  // update is pending. The frame-started bit is already set by then.
  if (engine::objects::kGetNodeTargetFlag10(n) == 0) {
    const uint32_t state = r->state_flags;
    if (IsMotionAtRest(record) == 1 && (state & kStateResetFromNode) == 0 &&
        (state & kStateForceUpdate) == 0) {
      return;
    }
  }

  // The locals live on the guest stack because the steps receive them as guest addresses.
  vdk::guest::StackLocal<FrameLocals> locals;
  MotionFrame frame{r, n, dt, locals.ptr()};
  engine::transform::kSetTransformIdentity(locals.ptr().Field(&FrameLocals::kept_previous));
  engine::transform::kSetTransformIdentity(locals.ptr().Field(&FrameLocals::kept_last_previous));
  engine::transform::kSetTransformIdentity(locals.ptr().Field(&FrameLocals::start));
  const TransformRef global = GlobalOf(n);

  r->state_flags = r->state_flags | kStateInverseStale;
  // Cleared before any step of this update, so that a non-zero summary in the write-back stands
  // for contacts recorded since this point.
  kContactSummary->flags = 0;
  *kMoveNestingCounter = 0;
  *kMoveActiveFlag = 0;
  // Counts up to the limit and stays there: with a limit of 8, a value of 7 becomes 8 and 8 is
  // left alone.
  if (*kMotionObjectCounter <= kMotionObjectCounterLimit - 1) {
    *kMotionObjectCounter = *kMotionObjectCounter + 1;
  }

  // Copying the node's transform into current and previous alike leaves no displacement, so the
  // jump does not turn into velocity. Without a global transform the record keeps its own, yet the
  // velocity is still zeroed and the request still cleared.
  if ((r->state_flags & kStateResetFromNode) != 0) {
    if (global.address() != 0) {
      r->current = *global;
      r->previous = *global;
      if (HasFullPart(r->state_flags)) {
        r->last_previous = *global;
        r->last_current = *global;
      }
    }
    if ((r->state_flags & kMotionExtended) != 0) {
      CopyTranslation(r->saved_position, CurrentOf(r));
    }
    if ((r->state_flags & kStateForceUpdate) == 0 && global.address() != 0) {
      engine::transform::kGetTransformScale(global, r.Field(&MotionRecord::scale));
    }
    ZeroVector(r->velocity);
    r->state_flags = r->state_flags & ~kStateResetFromNode;
  }
  if ((r->state_flags & kStatePendingTurn) != 0 && HasFullPart(r->state_flags)) {
    kApplyPendingTurn(record);
  }
  // Copied after the reset and the pending turn, so both are part of the frame's start rather than
  // of its motion.
  locals->start = r->previous;
  if ((r->behaviour_flags & kOriented) != 0) {
    // Changes only the frame's local start transform; the record's previous transform keeps its
    // rotation.
    engine::transform::kSetTransformRotation(locals.ptr().Field(&FrameLocals::start),
                                             r.Field(&MotionRecord::orientation));
  }
  // Reloads a finished countdown from the node's mode byte before either path decrements it, so a
  // mode byte of 1 reaches 0, and may step, on each update.
  if ((r->state_flags & kMotionExtended) != 0 && r->countdown <= 0) {
    r->countdown = static_cast<int8_t>(engine::objects::kGetNodeModeByte(n));
  }

  if ((r->state_flags & kStateSimplePath) != 0) {
    // Writes the node and commits on its own. Going on to DispatchAndWriteBack would decrement an
    // extended record's countdown a second time in the same frame.
    RunSimplePath(frame);
    return;
  }
  // Must come first: it fills in frame.moved and frame.supported, which the choice of movement
  // step reads.
  RunFullPass(frame);
  DispatchAndWriteBack(frame);
}
VDK_GUEST_FUNCTION(kUpdateObjectMotion, UpdateObjectMotion);

}  // namespace tavo::motion::camera
