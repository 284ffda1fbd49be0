// Turning object nodes about their third axis, resetting their axes, and setting the point of a
// position record.

#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_position_records.h"
#include "script/typed_values/node_transform_records.h"

namespace tavo::script::typed_values {

namespace {

using builtins::ArgumentReader;
using engine::objects::GameObject;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
using NodePtr = vdk::GuestPtr<SceneNode>;
using VecPtr = vdk::GuestPtr<Vector3>;
namespace ix = node_index;

// An entry pairs a guest address with the signature of a script procedure. Each procedure passes
// its entry to Enter first, and takes the index of its first argument, handing back the index
// where reading goes on.
inline constexpr vdk::guest::Entry<0x8224CD00, uint32_t(uint32_t owner, uint32_t first)>
    kProcSetPositionRecord;
inline constexpr vdk::guest::Entry<0x8224CE40, uint32_t(uint32_t owner, uint32_t first)>
    kProcTurnTargetTowardPoint;
inline constexpr vdk::guest::Entry<0x8224C1B8, uint32_t(uint32_t owner, uint32_t first)>
    kProcTurnTargetToDirection;
inline constexpr vdk::guest::Entry<0x8224E028, uint32_t(uint32_t owner, uint32_t first)>
    kProcResetNodeAxes;

// Only a node with owner_kind 2 has a game object as owner, so motion_link is read for that kind
// alone. The cell is handed out separately because it can exist while the word in it is 0, and
// ProcTurnTargetToDirection tests both.
uint32_t MotionOf(NodePtr node, uint32_t* cell_out) {
  const uint32_t object = node->owner_kind == 2 ? uint32_t{node->owner} : 0;
  const uint32_t cell = object == 0 ? 0 : uint32_t{vdk::GuestPtr<GameObject>(object)->motion_link};
  *cell_out = cell;
  return cell == 0 ? 0 : engine::objects::kReadCellWord(cell);
}

NodePtr ScriptNode(uint32_t word) {
  return NodePtr(builtins::CheckedNode(word));
}

void Set(VecPtr v, float x, float y, float z) {
  v->x = x;
  v->y = y;
  v->z = z;
}


}  // namespace

// Both arguments are read before the record is tested, so the returned index lies behind them even
// when nothing is stored.
uint32_t ProcSetPositionRecord(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcSetPositionRecord);
  ArgumentReader args(owner, first);
  const uint32_t record = args.Record(engine::objects::LiveKind::kRecord,
                                      sizeof(interpreter::PositionRecord));
  vdk::guest::StackLocal<Vector3> point;
  args.Vector(point.ptr());
  const uint32_t index = args.own_index();
  if (record == 0) return args.next();
  // A record without a reference node takes the point unchanged, whatever the index. The index
  // matters only when there is a reference.
  if (interpreter::kHasReferenceNode(record) == 0) {
    interpreter::kSetPositionVector(record, point.address());
    return args.next();
  }
  // The point is given in world space, but the record holds it relative to its reference node, so
  // it goes through the inverse of the node's global transform. With a reference moved only by
  // (10, 0, 0), the point (12, 0, 0) is stored as (2, 0, 0). A reference without a global
  // transform leaves the record unchanged.
  if (index == ix::kPositionIntoReference) {
    const NodePtr reference(vdk::GuestPtr<interpreter::PositionRecord>(record)->node);
    if (vdk::GuestPtr<Transform>(reference->global).address() == 0) return args.next();
    vdk::guest::StackLocal<Transform> inverse;
    engine::transform::kInvertTransform(inverse.ptr(), reference->global);
    engine::transform::kTransformPoint(point.ptr(), inverse.ptr(), point.ptr());
    // The three coordinates are copied as words, which keeps their exact bits, and only the first
    // 12 bytes of the record change.
    auto to = vdk::GuestPtr<vdk::be_u32>(record);
    auto from = point.ptr().As<vdk::be_u32>();
    for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
  } else if (index == ix::kPositionAsGiven) {
    interpreter::kSetPositionVector(record, point.address());
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetPositionRecord, ProcSetPositionRecord);

// Turns the target in its own XY plane so that its negative Y axis comes to face the point, by at
// most the given angle per call. It writes no transform itself: the signed angle goes to
// kApplyMotionFloat.
uint32_t ProcTurnTargetTowardPoint(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcTurnTargetTowardPoint);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const NodePtr target(builtins::ResolveProcedureTarget(owner, index));
  vdk::guest::StackLocal<Vector3> world;
  args.Vector(world.ptr());
  // The sign of the angle argument is dropped, as it is only a limit; the side the point lies on
  // picks the direction of the turn.
  float limit = std::fabs(args.Float()) * *image::kAngleArgumentScale;
  if (target.address() == 0 || vdk::GuestPtr<Transform>(target->global).address() == 0) return args.next();
  vdk::guest::StackLocal<Transform> inverse;
  engine::transform::kInvertTransform(inverse.ptr(), target->global);
  // In the target's own space the point's x and y alone tell how far to turn. A point at the
  // target's origin gives no direction and ends the procedure.
  engine::transform::kTransformPoint(world.ptr(), inverse.ptr(), world.ptr());
  const float px = world->x, py = world->y, pz = world->z;
  if (px == 0.0f && py == 0.0f && pz == 0.0f) return args.next();
  const float zero = *image::kZero;
  const float k1 = *image::kMinusOne;
  // This is the cosine of the angle between the negative Y axis and the point. A local point (0,
  // -5, 0) gives 5 / 5 = 1 and so angle 0; (3, 0, 0) gives 0 / 3 = 0 and so a quarter turn.
  const float numerator = vdk::ppc::MultiplyAddSingle(k1, py, zero * px);
  const float length = std::sqrt(vdk::ppc::MultiplyAddSingle(py, py, px * px));
  float angle = static_cast<float>(std::acos(static_cast<double>(numerator / length)));
  // For this index the limit grows with the frame time count, making it a rate over time instead
  // of a fixed step per call.
  if (index == ix::kTurnTowardScaled) {
    limit = limit * (static_cast<float>(uint32_t{*engine::game::kFrameTimeCount}) *
                     *image::kImageFloat5DA0);
  }
  // The negated test also takes the limit when angle is not a number. That happens for a point
  // straight along the Z axis, where numerator and length are both 0.
  if (!(limit > angle)) angle = limit;
  // acos gives no sign, so the point's local x supplies it: (3, 0, 0) turns by a positive angle
  // and (-3, 0, 0) by a negative one.
  const float side = vdk::ppc::MultiplyAddSingle(-k1, px, zero * py);
  if (side < zero) angle = -angle;
  if (interpreter::kApplyMotionFloat(target.address(), angle) == 0)
    interpreter::kSetProcedureStatus(1);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcTurnTargetTowardPoint, ProcTurnTargetTowardPoint);

// Blends the target's facing, its negative Y axis, toward a direction in the XY plane and rebuilds
// all three axes from the result. The argument t is the share of the way covered in one tick: 1
// turns at once, 0 keeps the old facing.
uint32_t ProcTurnTargetToDirection(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcTurnTargetToDirection);
  ArgumentReader args(owner, first);
  const NodePtr target(builtins::ResolveProcedureTarget(owner, args.own_index()));
  args.Any();
  // The direction is taken out of the reader's value before the next argument is read. Only its
  // first two words count.
  const float ax = std::bit_cast<float>(uint32_t{args.value().word[0]});
  const float ay = std::bit_cast<float>(uint32_t{args.value().word[1]});
  const float t = args.RawFloat();
  if (target.address() == 0 || vdk::GuestPtr<Transform>(target->global).address() == 0) return args.next();
  const vdk::GuestPtr<Transform> g = target->global;
  vdk::guest::StackLocal<Vector3> rows[3];
  engine::transform::kGetTransformAxisY(g, rows[0].ptr());
  const float one = *image::kOne, zero = *image::kZero;
  const float d = one - t;
  float k = 0.0f;
  // k is the share of the old facing that remains: d to the power of the ticks passed, so a long
  // frame turns further than a short one. With t = 0.25 and two ticks it is 0.75 * 0.75 = 0.5625.
  // When d is 0 it stays 0 and the new direction is taken whole.
  if (d != 0.0f) {
    const float frames = static_cast<float>(uint32_t{*engine::game::kFrameTimeCount}) /
                             (*engine::game::kFrameTickLength * *image::kImageFloat5DA8) +
                         *image::kHalf;
    // Adding a half before truncating rounds to the nearest tick. Counts from 1 to 5 serve as the
    // power; any other count gives 6.
    const int32_t n = vdk::ppc::ConvertToInt32TowardZero(static_cast<double>(frames));
    const int32_t power = n >= 1 && n <= 5 ? n : 6;
    k = d;
    for (int32_t i = 1; i < power; ++i) k = k * d;
  }
  // rows[0] still holds the current Y axis here and is overwritten with the new X axis below, so
  // the old facing must be read first.
  const float bx = -rows[0]->x, by = -rows[0]->y;
  const float vx = ax + k * (bx - ax);
  const float vy = ay + k * (by - ay);
  const float q = one / std::sqrt(vdk::ppc::MultiplyAddSingle(vy, vy, vx * vx));
  const float nx = vx * q, ny = vy * q;
  // The Y axis is the negated facing, the Z axis points straight up and X completes the
  // right-handed set, so any earlier tilt is lost. The facing (0, -1) gives X = (1, 0, 0) and Y =
  // (0, 1, 0), the axes ProcResetNodeAxes sets.
  Set(rows[0].ptr(), -ny, nx, zero);
  Set(rows[1].ptr(), -nx, -ny, zero);
  Set(rows[2].ptr(), zero, zero, one);
  engine::transform::kSetTransformAxes(g, rows[0].ptr(), rows[1].ptr(), rows[2].ptr());
  engine::scene::StampAndDeriveLocal(target);
  uint32_t cell = 0;
  const uint32_t motion = MotionOf(target, &cell);
  // A node without a game object has its subtree updated at once. For an object's node that
  // happens only with behaviour flag 2 set, and, if it has a motion cell, flag 0x8000 as well.
  if (target->owner_kind != 2) {
    engine::scene::kUpdateSubtreeTransforms(target);
  } else {
    const uint32_t flags = engine::objects::kGetNodeBehaviourFlags(target);
    if ((flags & 2) != 0 && (cell == 0 || (flags & 0x8000) != 0))
      engine::scene::kUpdateSubtreeTransforms(target);
  }
  // The motion record is synced last, from the finished global transform.
  if (motion != 0) motion::camera::kSyncMotionToTransform(motion, g.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kProcTurnTargetToDirection, ProcTurnTargetToDirection);

// Gives the node the world's axes in its global transform, then derives the local one from it.
// Unlike ProcTurnTargetToDirection, it neither updates the subtree nor syncs a motion record.
uint32_t ProcResetNodeAxes(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcResetNodeAxes);
  ArgumentReader args(owner, first);
  const NodePtr node = ScriptNode(args.RawWord());
  if (node.address() == 0 || vdk::GuestPtr<Transform>(node->global).address() == 0) return args.next();
  const float one = *image::kOne, zero = *image::kZero;
  vdk::guest::StackLocal<Vector3> rows[3];
  Set(rows[0].ptr(), one, zero, zero);
  Set(rows[1].ptr(), zero, one, zero);
  Set(rows[2].ptr(), zero, zero, one);
  engine::transform::kSetTransformAxes(node->global, rows[0].ptr(), rows[1].ptr(),
                                       rows[2].ptr());
  engine::scene::StampAndDeriveLocal(node);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcResetNodeAxes, ProcResetNodeAxes);

}  // namespace tavo::script::typed_values
