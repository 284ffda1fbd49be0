// The procedures that turn the target object at once: aiming an axis of its node (or of one of
// its model points) along a direction, optionally about a pivot; facing a horizontal direction;
// and handing a turning angle to its motion record.

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/placement/nodes_internal.h"
#include "script/builtins/placement/orient_internal.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;
namespace scene = engine::scene;
namespace transform = engine::transform;
using transform::Transform;
using transform::Vector3;
using NodePtr = vdk::GuestPtr<scene::SceneNode>;
using TransformPtr = vdk::GuestPtr<Transform>;

// Turns a script's target node immediately, without a queued request. The aiming and facing
// procedures rewrite the node's global transform first, then bring what depends on it into line:
// the local transform, the children and the object's motion record. The turning procedure leaves
// the node alone and hands an angle to the motion record. A missing target or motion record is not
// reported; the arguments are read and the call ends.
inline constexpr vdk::guest::Entry<0x82246590, interpreter::ProcedureFn> kAimNode;
inline constexpr vdk::guest::Entry<0x82246520, void(uint32_t node, uint32_t transform,
                                                    uint32_t unused, uint32_t notify)>
    kSettleAimedNode;
inline constexpr vdk::guest::Entry<0x82246910, interpreter::ProcedureFn> kFaceHorizontalDirection;
inline constexpr vdk::guest::Entry<0x822458E0, interpreter::ProcedureFn> kTurnMotion;

namespace {

// Stands for the target's own node while no point has been read, and calls the procedure off when
// a script passes it as the point.
constexpr uint8_t kNoPoint = 255;

// The motion cell pointer of the node's game object (0: none).
uint32_t MotionCell(uint32_t node) {
  // The cell is an address whose first word is the motion record, so a non-zero cell may still
  // hold none. FaceHorizontalDirection needs the two cases apart.
  const uint32_t object = interpreter::HandleObject(node);
  return object == 0 ? 0u : uint32_t{vdk::GuestPtr<objects::GameObject>(object)->motion_link};
}

}  // namespace

// Without a parent the local transform is left as it is. AimNode passes notify as 1 when it turned
// the target's own node and as 0 for a model point, so a turned point does not move the motion
// record.
void SettleAimedNode(uint32_t node, uint32_t transform, uint32_t /*unused*/, uint32_t notify) {
  vdk::guest::Enter(kSettleAimedNode);
  const NodePtr n(node);
  if (NodePtr(n->parent)) scene::kDeriveLocalTransform(n);
  if (notify == 0 || transform == 0) return;
  const uint32_t motion = ObjectMotionRecord(node);
  if (motion != 0) motion::camera::kSyncMotionToTransform(motion, transform);
}
VDK_GUEST_FUNCTION(kSettleAimedNode, SettleAimedNode);

uint32_t AimNode(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kAimNode);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  // Admits 186, 187, 252 and 253. For other indices first comes back unchanged, with nothing
  // consumed.
  if (index < 186 || index > 253 || (index > 187 && index < 252)) return first;

  uint8_t point = kNoPoint;
  uint32_t point_node = 0;
  uint32_t frame = 1;
  // 187 and 253 carry a pivot, 252 and 253 a point and a frame word. So 186 reads A, B, mode,
  // while 253 reads point, frame, A, B, mode, pivot.
  const bool pivot = index == 187 || index == 253;
  if (index >= 252) {
    point = args.RawByte();
    if (point == kNoPoint) return args.SkipRest();
    bool found = false;
    point_node = target == 0 ? 0u : ModelPointNode(target, point, &found);
    frame = args.RawWord();
  }
  vdk::guest::StackLocal<AxisRows> vectors;  // x: A, y: B, z: the pivot
  const auto a = vectors.ptr().Field(&AxisRows::x);
  const auto b = vectors.ptr().Field(&AxisRows::y);
  const auto c = vectors.ptr().Field(&AxisRows::z);
  args.Vector(a);
  args.Vector(b);
  const uint32_t mode = args.RawWord();
  if (pivot) args.Vector(c);
  // Tested only after the last argument has been read, so the script continues at the right place
  // without a target.
  if (target == 0) return args.next();

  const NodePtr t(target);
  // The global transform must be current here: its matrix may turn the directions below and is
  // itself the one rewritten when no point is named.
  scene::kComputeNodeGlobalTransform(t);
  NodePtr node = t;
  if (point != kNoPoint) {
    // Frame 0 means A and B are given in the target's own axes, even though a point's node is
    // turned; they are converted in place. Another value leaves them as global directions.
    if (frame == 0) {
      const TransformPtr own(t->global);
      transform::kTransformDirection(a, own, a);
      transform::kTransformDirection(b, own, b);
    }
    if (point_node != 0) node = NodePtr(point_node);
  }
  const TransformPtr global(node->global);
  vdk::guest::StackLocal<AxisRows> turned;  // x: the pivot before, y: after
  const auto before = turned.ptr().Field(&AxisRows::x);
  const auto after = turned.ptr().Field(&AxisRows::y);
  // The pivot is in the node's own coordinates. Where it lies under the old axes must be saved
  // now, because OrientTransformByVectors overwrites them.
  if (pivot) transform::kTransformDirection(before, global, c);
  const PackedVector pa = PackVector(a);
  const PackedVector pb = PackVector(b);
  OrientTransformByVectors(global, pa.xy, pa.z, pb.xy, pb.z, mode);
  if (pivot) {
    transform::kTransformDirection(after, global, c);
    auto& m = global->matrix.m;
    // Shifts the translation by before minus after, which keeps the pivot in place. If the turn
    // carries it from (1,0,0) to (0,1,0), the translation gains (1,-1,0).
    m[12] = float{m[12]} + (float{before->x} - float{after->x});
    m[13] = float{m[13]} + (float{before->y} - float{after->y});
    m[14] = float{m[14]} + (float{before->z} - float{after->z});
    // An identity kind no longer describes a matrix that has been given an offset, so it is raised
    // to translation; other kinds are kept.
    if (global->kind == transform::kKindIdentity) global->kind = transform::kKindTranslation;
    m[15] = *image::kOne;
  }
  SettleAimedNode(node.address(), global.address(), 0, point == kNoPoint ? 1 : 0);
  // The children's global transforms were built on the old axes and have to be worked out again.
  MarkChildrenOutOfDate(node);
  if (point != kNoPoint) {
    const uint32_t object = interpreter::HandleObject(target);
    const uint32_t model =
        object == 0 ? 0u : uint32_t{vdk::GuestPtr<objects::GameObject>(object)->animation};
    if (model != 0) vdk::GuestPtr<objects::AnimationComponent>(model)->byte_154 = 1;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kAimNode, AimNode);

uint32_t FaceHorizontalDirection(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kFaceHorizontalDirection);
  ArgumentReader args(owner, first);
  const uint32_t target = ResolveProcedureTarget(owner, args.own_index());
  vdk::guest::StackLocal<AxisRows> rows;
  const auto r0 = rows.ptr().Field(&AxisRows::x);
  const auto r1 = rows.ptr().Field(&AxisRows::y);
  const auto r2 = rows.ptr().Field(&AxisRows::z);
  args.Vector(r0);
  if (target == 0) return args.next();
  const NodePtr t(target);
  const TransformPtr global(t->global);
  const float zero = *image::kZero;
  // The z component is dropped, so only the horizontal part counts: (0,0,5) is treated as no
  // direction at all.
  HostVector d{float{r0->x}, float{r0->y}, zero};
  if (IsZeroVector(d)) {
    transform::kGetTransformAxisY(global, r0);
    // The Y row is written below as the negated direction, so negating the current Y axis recovers
    // the present facing, flattened to the horizontal.
    d = {-float{r0->x}, -float{r0->y}, zero};
    // The Y axis is vertical and has no horizontal part. In a frame of perpendicular axes the Z
    // axis is then horizontal and can serve as the direction.
    if (IsZeroVector(d)) {
      transform::kGetTransformAxisZ(global, r0);
      d = ReadVector(r0);
    }
  }
  d = NormalisedVector(d);
  // For d = (1,0,0) the rows are X (0,1,0), Y (-1,0,0) and Z (0,0,1): a right-handed frame,
  // upright, with its negative Y axis along d.
  WriteVector(r0, {-d.y, d.x, zero});
  WriteVector(r1, {-d.x, -d.y, d.z});
  WriteVector(r2, {zero, zero, *image::kOne});
  transform::kSetTransformAxes(global, r0, r1, r2);
  t->stamp = int32_t{*scene::kGlobalUpdateStamp};

  const NodePtr parent = t->parent;
  // Under a parent with this bit the local axes depend on the parent and must be derived.
  // Otherwise local and global axes are the same, and the rows are stored directly.
  if (parent && (parent->owner_kind & 0x2) != 0) {
    scene::kDeriveLocalTransform(t);
  } else if (const TransformPtr local = t->local; local) {
    transform::kSetTransformAxes(local, r0, r1, r2);
  }
  const uint32_t flags = objects::kGetNodeBehaviourFlags(t);
  const uint32_t cell = MotionCell(target);
  // Flag 0x2 is needed in either case; a node whose object has a motion cell needs 0x8000 as well.
  if ((flags & 0x2) != 0 && (cell == 0 || (flags & 0x8000) != 0))
    scene::kUpdateSubtreeTransforms(t);
  const uint32_t motion = cell == 0 ? 0u : uint32_t{vdk::guest::At<vdk::be_u32>(cell)};
  if (motion != 0) {
    effects::classes::kSetMotionAxes(motion, r0.address(), r1.address(), r2.address());
    if ((flags & 0x8000) != 0)
      motion::animation::kSetMotionRecordAxes(motion, target, r0.address(), r1.address(),
                                              r2.address());
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFaceHorizontalDirection, FaceHorizontalDirection);

uint32_t TurnMotion(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kTurnMotion);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  // Read before the motion test, so the reader is past the angle even when there is no record to
  // turn.
  const float angle = args.Float();
  const uint32_t motion = ObjectMotionRecord(target);
  if (motion == 0) return args.next();
  const float scale = *image::kAngleArgumentScale;
  // 146 treats the angle as a rate and multiplies it by the frame time, so twice the count turns
  // twice as far. 147 applies the whole scaled angle in one call.
  if (index == 146) {
    const float frames =
        static_cast<float>(uint32_t{*engine::game::kFrameTimeCount}) * *image::kImageFloat5DA0;
    motion::camera::kMotionTurn(motion, frames * (angle * scale));
  } else if (index == 147) {
    motion::camera::kMotionTurn(motion, scale * angle);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kTurnMotion, TurnMotion);

}  // namespace tavo::script::builtins
