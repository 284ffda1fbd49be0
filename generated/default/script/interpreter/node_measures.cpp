// Node measures: a node's world point, distances and separations along chosen axes (in the
// second node's axes unless all three are taken), the placement of a node at a world position,
// and the accessors of the motion record of a node's object.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "motion/camera/camera_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_position_records.h"

namespace tavo::script::interpreter {

namespace {

using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::TransformPtr;
using engine::transform::Vector3;
using engine::transform::Vector3Ptr;

using NodePtr = vdk::GuestPtr<SceneNode>;

// The block of a motion record the measures hand out.
inline constexpr uint32_t kMotionBlockOffset = 512;

// The translation sits in row 3, so columns 0, 1 and 2 of that row are x, y and z. NodeOrigin
// reads these cells and PlaceNodeAtWorldPosition writes them.
constexpr int Translation(int column) {
  return engine::transform::MatrixIndex(3, column);
}

// The translation row of the node's global transform.
void NodeOrigin(NodePtr node, Vector3Ptr out) {
  // The global transform is followed without a null test, so a node measured by its origin must
  // already have one.
  const TransformPtr global = node->global;
  out->x = global->matrix.m[Translation(0)];
  out->y = global->matrix.m[Translation(1)];
  out->z = global->matrix.m[Translation(2)];
}

// The node's point (bit 7 of flags) or its origin.
void NodePosition(NodePtr node, uint32_t flags, Vector3Ptr out) {
  if ((flags & kMeasurePoints) != 0) {
    GetNodeWorldPoint(node.address(), out.address());
  } else {
    NodeOrigin(node, out);
  }
}

// Each component is read before it is written and none depends on another, so out may be the same
// vector as a or b; both callers pass a as out.
void Subtract(Vector3Ptr a, Vector3Ptr b, Vector3Ptr out) {
  out->x = a->x - b->x;
  out->y = a->y - b->y;
  out->z = a->z - b->z;
}

// The difference d turned into the node's axes, unless the mask takes all three, then measured.
float MeasureInAxesOf(NodePtr node, Vector3Ptr d, uint32_t flags) {
  // Turning a vector does not change its full length, so the inverse is needed only when some axis
  // is left out: (3, 0, 4) measures 5 over all three axes however the node is turned.
  const uint32_t mask = flags & kAxisMaskBits;
  if (mask != kAxisMaskBits) {
    vdk::guest::StackLocal<Transform> inverse;
    engine::transform::kInvertRigidTransform(inverse.ptr(), node->global);
    // Turned in place: the caller's d holds the difference in the node's axes afterwards.
    engine::transform::kTransformDirection(d, inverse.ptr(), d);
  }
  return MeasureVector(d.address(), mask);
}

float Length2(float a, float b) {
  return std::sqrt(a * a + b * b);
}

// The motion cell of a node's object and the motion record it holds (0 for a missing link).
struct MotionLinks {
  // The cell can be set while the record is 0; GetMotionCellAndBlock hands out the cell even then.
  uint32_t cell = 0;
  uint32_t record = 0;
};

// Follows node, owner, motion link and cell word in turn and stops at the first 0, so a record
// other than 0 implies a cell other than 0.
MotionLinks MotionOf(uint32_t node) {
  MotionLinks links;
  if (node == 0) return links;
  const uint32_t object = NodePtr(node)->owner;
  if (object == 0) return links;
  links.cell = vdk::GuestPtr<engine::objects::GameObject>(object)->motion_link;
  if (links.cell != 0) links.record = engine::objects::kReadCellWord(links.cell);
  return links;
}

}  // namespace

void GetNodeWorldPoint(uint32_t node, uint32_t out) {
  vdk::guest::Enter(kGetNodeWorldPoint);
  const NodePtr n(node);
  const uint32_t point = n->collision_volume;  // word +56: the node's point offset, or 0
  // The point is an offset in the node's own space, so it goes through the whole global transform
  // and follows the node's rotation. A node without one answers its origin, so out is filled
  // either way.
  if (point != 0) {
    engine::transform::kTransformPoint(Vector3Ptr(out), n->global, Vector3Ptr(point));
  } else {
    NodeOrigin(n, Vector3Ptr(out));
  }
}
VDK_GUEST_FUNCTION(kGetNodeWorldPoint, GetNodeWorldPoint);

// Measures from the node's origin even when the node has a point offset; the other end is whatever
// world position the record resolves to.
float DistanceToPosition(uint32_t node, uint32_t record) {
  vdk::guest::Enter(kDistanceToPosition);
  vdk::guest::StackLocal<Vector3> a;
  vdk::guest::StackLocal<Vector3> b;
  NodeOrigin(NodePtr(node), a.ptr());
  kResolveWorldPosition(record, b.address());
  const float dx = a->x - b->x;
  const float dy = a->y - b->y;
  const float dz = a->z - b->z;
  // The squares are added in the order x, y, z; another order can round differently in the last
  // bit.
  float sum = dx * dx;
  sum = dy * dy + sum;
  sum = dz * dz + sum;
  return std::sqrt(sum);
}
VDK_GUEST_FUNCTION(kDistanceToPosition, DistanceToPosition);

float MeasureVector(uint32_t vector, uint32_t mask) {
  vdk::guest::Enter(kMeasureVector);
  const Vector3Ptr v(vector);
  const float x = v->x;
  const float y = v->y;
  const float z = v->z;
  // Bit 0 takes x, bit 1 y and bit 2 z. A single axis gives the signed component, two or three
  // give a length that is never negative: for (-3, 4, 0) mask 1 gives -3 and mask 3 gives 5. Only
  // the low byte counts.
  switch (mask & 0xFF) {
    case 1:
      return x;
    case 2:
      return y;
    case 3:
      return Length2(x, y);
    case 4:
      return z;
    case 5:
      return Length2(x, z);
    case 6:
      return Length2(y, z);
    case 7:
      return std::sqrt(x * x + y * y + z * z);
    // Mask 0, or a low byte above 7, selects no measure.
    default:
      return *image::kZero;
  }
}
VDK_GUEST_FUNCTION(kMeasureVector, MeasureVector);

// The difference is a minus b in b's axes, so the order of the nodes matters for a single axis.
// With b unrotated at (10, 0, 0) and a at (12, 0, 0), the x axis gives 2; with the nodes swapped
// and both unrotated it gives -2.
float MeasureNodeSeparation(uint32_t a, uint32_t b, uint32_t flags) {
  vdk::guest::Enter(kMeasureNodeSeparation);
  vdk::guest::StackLocal<Vector3> pa;
  vdk::guest::StackLocal<Vector3> pb;
  NodePosition(NodePtr(a), flags, pa.ptr());
  NodePosition(NodePtr(b), flags, pb.ptr());
  Subtract(pa.ptr(), pb.ptr(), pa.ptr());
  return MeasureInAxesOf(NodePtr(b), pa.ptr(), flags & 0xFF);
}
VDK_GUEST_FUNCTION(kMeasureNodeSeparation, MeasureNodeSeparation);

// The vector comes in as a world position and goes out as the offset from the node, also turned
// into the node's axes when the mask leaves an axis out. A caller that still needs the position
// must keep a copy: (5, 0, 0) against a node at (2, 0, 0) returns 3 over all axes and leaves (3,
// 0, 0).
float MeasurePointFromNode(uint32_t vector, uint32_t node, uint32_t flags) {
  vdk::guest::Enter(kMeasurePointFromNode);
  vdk::guest::StackLocal<Vector3> p;
  NodePosition(NodePtr(node), flags, p.ptr());
  Subtract(Vector3Ptr(vector), p.ptr(), Vector3Ptr(vector));  // written back into the caller's
  return MeasureInAxesOf(NodePtr(node), Vector3Ptr(vector), flags & 0xFF);
}
VDK_GUEST_FUNCTION(kMeasurePointFromNode, MeasurePointFromNode);

uint32_t PlaceNodeAtWorldPosition(uint32_t node, uint32_t vector) {
  vdk::guest::Enter(kPlaceNodeAtWorldPosition);
  // The attach comes before the writes because the same position goes into both the global and the
  // local transform, and the two agree only under a parent that adds no offset.
  engine::game::kAttachObjectNodeToRoot(node);
  const NodePtr n(node);
  const Vector3Ptr v(vector);
  for (const TransformPtr t : {n->global.get(), n->local.get()}) {
    if (t.address() == 0) continue;
    // An identity transform has no translation, so its kind must change once one is stored. Other
    // kinds stay as they are, and so do the rotation cells.
    if (t->kind == engine::transform::kKindIdentity) t->kind = engine::transform::kKindTranslation;
    t->matrix.m[Translation(0)] = v->x;
    t->matrix.m[Translation(1)] = v->y;
    t->matrix.m[Translation(2)] = v->z;
    t->matrix.m[engine::transform::MatrixIndex(3, 3)] = *image::kOne;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kPlaceNodeAtWorldPosition, PlaceNodeAtWorldPosition);

// A result of 0 means either a missing link or a word that is itself 0; the caller cannot tell
// them apart.
uint32_t GetMotionWord328(uint32_t node) {
  vdk::guest::Enter(kGetMotionWord328);
  const MotionLinks m = MotionOf(node);
  if (m.cell == 0 || m.record == 0) return 0;
  return vdk::guest::At<vdk::be_u32>(m.record + 328);
}
VDK_GUEST_FUNCTION(kGetMotionWord328, GetMotionWord328);

// Unlike the other motion accessors here, a missing cell or record is reported as a script error
// as well as answered with 0.
uint32_t GetMotionBlock(uint32_t node) {
  vdk::guest::Enter(kGetMotionBlock);
  const MotionLinks m = MotionOf(node);
  if (m.cell == 0 || m.record == 0) {
    kReportScriptError(kErrorNoMotionRecord, 0);
    return 0;
  }
  // This is an address inside the live record, not a copy: a record at 0x1000 gives 0x1200.
  return m.record + kMotionBlockOffset;
}
VDK_GUEST_FUNCTION(kGetMotionBlock, GetMotionBlock);

uint32_t GetMotionCellAndBlock(uint32_t node, uint32_t cell_out, uint32_t block_out) {
  vdk::guest::Enter(kGetMotionCellAndBlock);
  const MotionLinks m = MotionOf(node);
  // The cell is stored before the test, so cell_out is written on failure too, while block_out
  // keeps its old content unless 1 is returned.
  vdk::guest::At<vdk::be_u32>(cell_out) = m.cell;
  if (m.cell == 0 || m.record == 0) return 0;
  vdk::guest::At<vdk::be_u32>(block_out) = m.record + kMotionBlockOffset;
  return 1;
}
VDK_GUEST_FUNCTION(kGetMotionCellAndBlock, GetMotionCellAndBlock);

// The 1 says only that a record was found and the call made; f is passed on unchecked.
uint32_t ApplyMotionFloat(uint32_t node, float f) {
  vdk::guest::Enter(kApplyMotionFloat);
  const MotionLinks m = MotionOf(node);
  if (m.cell == 0 || m.record == 0) return 0;
  motion::camera::kMotionTurn(m.record, f);
  return 1;
}
VDK_GUEST_FUNCTION(kApplyMotionFloat, ApplyMotionFloat);

}  // namespace tavo::script::interpreter
