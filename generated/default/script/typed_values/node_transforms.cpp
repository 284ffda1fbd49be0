// The node transform procedure: places, moves, orients, rotates and scales the target's scene
// node or one of its model's sub-elements, then re-derives the local transform, marks the
// children out of date and keeps the object's motion record in step.

#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/camera_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/node_transform_records.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using builtins::ArgumentReader;
using engine::objects::AnimationComponent;
using engine::objects::GameObject;
using engine::scene::SceneNode;
using engine::transform::Transform;
using engine::transform::Vector3;
namespace ix = node_index;

using NodePtr = vdk::GuestPtr<SceneNode>;
using VecPtr = vdk::GuestPtr<Vector3>;
using TransformPtr = vdk::GuestPtr<Transform>;

// The operation an index performs, after its arguments are read.
enum class Op { kNone, kPlace, kMove, kAttach, kOrient, kRotateOwnAxis, kRotateAxis, kScale };

struct Call {
  Op op = Op::kNone;
  bool element_form = false;  // 240..254: P and the angle belong to a sub-element
  bool has_pivot = false;
  bool has_up = false;
  uint32_t axis = 0;          // 0, 1, 2 for the own-axis rotations
};

// What each served index does (an index outside these is not served).
bool Describe(uint32_t index, Call* call) {
  auto own_axis = [&](uint32_t first, bool pivot) {
    call->op = Op::kRotateOwnAxis;
    call->axis = index - first;
    call->has_pivot = pivot;
  };
  switch (index) {
    case ix::kPlace: call->op = Op::kPlace; return true;
    case ix::kAttach: call->op = Op::kAttach; return true;
    case ix::kMove: call->op = Op::kMove; return true;
    case ix::kOrient: call->op = Op::kOrient; return true;
    case ix::kOrientUp: call->op = Op::kOrient; call->has_up = true; return true;
    case ix::kRotateAxis: call->op = Op::kRotateAxis; return true;
    case ix::kRotateAxisPivot: call->op = Op::kRotateAxis; call->has_pivot = true; return true;
    case ix::kScale: call->op = Op::kScale; return true;
    case ix::kElementOrient: call->op = Op::kOrient; break;
    case ix::kElementPlace: call->op = Op::kPlace; break;
    case ix::kElementMove: call->op = Op::kMove; break;
    case ix::kElementOrientUp: call->op = Op::kOrient; call->has_up = true; break;
    case ix::kElementRotateAxis: call->op = Op::kRotateAxis; break;
    case ix::kElementRotateAxisPivot: call->op = Op::kRotateAxis; call->has_pivot = true; break;
    case ix::kElementScale: call->op = Op::kScale; break;
    default:
      if (index >= ix::kRotateX && index <= ix::kRotateZ) {
        own_axis(ix::kRotateX, false);
        return true;
      }
      if (index >= ix::kRotateXPivot && index <= ix::kRotateZPivot) {
        own_axis(ix::kRotateXPivot, true);
        return true;
      }
      if (index >= ix::kElementRotateX && index <= ix::kElementRotateZ) {
        own_axis(ix::kElementRotateX, false);
        break;
      }
      if (index >= ix::kElementRotateXPivot && index <= ix::kElementRotateZPivot) {
        own_axis(ix::kElementRotateXPivot, true);
        break;
      }
      return false;
  }
  call->element_form = true;
  return true;
}

void CopyWords(VecPtr to, const interpreter::ScriptValue& value) {
  auto words = to.As<vdk::be_u32>();
  for (int i = 0; i < 3; ++i) words[i] = uint32_t{value.word[i]};
}

void Set(VecPtr v, float x, float y, float z) {
  v->x = x;
  v->y = y;
  v->z = z;
}

// Each component times one over the length (a sum of squares fused x, y, z).
void Normalise(VecPtr v) {
  const float x = v->x, y = v->y, z = v->z;
  const float sum = vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x));
  const float scale = *image::kOne / std::sqrt(sum);
  Set(v, x * scale, y * scale, z * scale);
}

void Cross(VecPtr out, VecPtr a, VecPtr b) {
  const float ax = a->x, ay = a->y, az = a->z, bx = b->x, by = b->y, bz = b->z;
  Set(out, vdk::ppc::MultiplySubtractSingle(ay, bz, az * by),
      vdk::ppc::MultiplySubtractSingle(az, bx, ax * bz),
      vdk::ppc::MultiplySubtractSingle(ax, by, ay * bx));
}

float LengthSquared(VecPtr v) {
  const float x = v->x, y = v->y, z = v->z;
  return vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x));
}

// Scratch vectors of one call, on the guest stack (the transform routines take addresses).
struct Scratch {
  Vector3 p;      // P
  Vector3 q;      // Q
  Vector3 d;      // the pivot's direction before the turn
  Vector3 rows[3];
  Vector3 turned[3];
  Vector3 cross;
  Transform saved;
};

// The sub-element entry's node of the object's model, or 0 (no model, no table, an element past
// the model's count, an empty entry).
uint32_t SubElementNode(uint32_t object, uint32_t element) {
  if (object == 0) return 0;
  const vdk::GuestPtr<AnimationComponent> model(vdk::GuestPtr<GameObject>(object)->animation);
  if (model.address() == 0 || model->channels == 0) return 0;
  if (element >= model->channel_count) return 0;
  return vdk::guest::At<vdk::be_u32>(model->channels + element * kSubElementEntrySize);
}

// The game object a node heads (0 for a node that heads none).
uint32_t ObjectOf(NodePtr node) {
  if (node.address() == 0 || node->owner_kind != 2) return 0;
  return node->owner;
}

// Moves X's translation to P (the identity becomes a translation).
void PlaceAt(TransformPtr x, VecPtr p) {
  if (x->kind == 1) x->kind = 2;
  auto words = vdk::GuestPtr<vdk::be_u32>(x.address() + 4 + 48);
  auto from = p.As<vdk::be_u32>();
  for (int i = 0; i < 3; ++i) words[i] = uint32_t{from[i]};
  x->matrix.m[15] = *image::kOne;
}

// The new frame of an orient: row 1 along the direction, rows 0 and 2 from a reference row that
// is not parallel to it (the up vector first, then the current third and first rows). A reference
// is taken when the sine of its angle with row 1 passes the tolerance, so its length (a short up
// vector, a scaled node's up vector in world coordinates) does not decide.
void Orient(TransformPtr x, vdk::GuestPtr<Scratch> s, VecPtr direction, bool up) {
  const VecPtr rows(s.address() + offsetof(Scratch, rows));
  engine::transform::kGetTransformAxes(x, rows, rows + 1, rows + 2);
  if (!(direction->x == 0.0f && direction->y == 0.0f && direction->z == 0.0f)) {
    Normalise(direction);
    rows[1] = *direction;
  }
  const VecPtr y = rows + 1;
  const VecPtr cross(s.address() + offsetof(Scratch, cross));
  const VecPtr q(s.address() + offsetof(Scratch, q));
  const float threshold = *image::kImageFloat5DA0;
  const VecPtr candidates[3] = {q, rows + 2, rows};
  bool found = false;
  for (int i = up ? 0 : 1; i < 3 && !found; ++i) {
    Cross(cross, y, candidates[i]);
    found = LengthSquared(cross) > threshold * threshold * LengthSquared(candidates[i]);
  }
  if (!found) return;  // a direction that is no direction (NaN) keeps the frame
  Normalise(cross);
  rows[0] = *cross;
  Cross(rows + 2, rows, y);
  Normalise(rows + 2);
  engine::transform::kSetTransformAxes(x, rows, rows + 1, rows + 2);
}

// The rows of a turn by the angle about the first, second or third axis.
void OwnAxisRows(VecPtr rows, uint32_t axis, float c, float s) {
  const float one = *image::kOne, zero = *image::kZero;
  switch (axis) {
    case 0:
      Set(rows, one, zero, zero), Set(rows + 1, zero, c, s), Set(rows + 2, zero, -s, c);
      break;
    case 1:
      Set(rows, c, zero, s), Set(rows + 1, zero, one, zero), Set(rows + 2, -s, zero, c);
      break;
    default:
      Set(rows, c, s, zero), Set(rows + 1, -s, c, zero), Set(rows + 2, zero, zero, one);
      break;
  }
}

// InvalidateSubtreeStamps on each child, along the sibling links (bounded).
void MarkChildrenOutOfDate(NodePtr node) {
  NodePtr child = node->first_child;
  for (uint32_t n = 0; child.address() != 0 && n < kMaxChildWalk; ++n) {
    engine::scene::kInvalidateSubtreeStamps(child);
    child = child->next_sibling;
  }
}

}  // namespace

uint32_t ProcTransformNode(uint32_t owner, uint32_t first) {
  vdk::guest::Enter<"ProcTransformNode">();
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const NodePtr target(builtins::ResolveProcedureTarget(owner, index));
  const uint32_t object = ObjectOf(target);
  const uint32_t cell = object == 0 ? 0 : uint32_t{vdk::GuestPtr<GameObject>(object)->motion_link};

  // Not cleared: each field is written before it is read (q only by the forms that read Q).
  const vdk::guest::StackFrame frame(sizeof(Scratch));
  const vdk::GuestPtr<Scratch> scratch(frame.locals());
  const VecPtr p(scratch.address() + offsetof(Scratch, p));
  const VecPtr q(scratch.address() + offsetof(Scratch, q));
  const VecPtr d(scratch.address() + offsetof(Scratch, d));
  const float zero = *image::kZero;
  Set(p, zero, zero, zero);
  float angle = 0.0f;
  float script_angle = 0.0f;
  uint32_t element = kNoSubElement;
  uint32_t element_node = 0;
  bool local = true;

  args.Any();
  Call call;
  if (index - ix::kPlace > ix::kLast - ix::kPlace || !Describe(index, &call)) return args.next();

  auto read_angle = [&](bool first_argument) {
    script_angle = first_argument ? builtins::FloatForm(args.value()) : args.Float();
    angle = script_angle * *image::kAngleArgumentScale;
    if (call.op == Op::kRotateAxis) angle = -angle;
  };
  auto read_vector = [&](VecPtr into, bool first_argument) {
    if (first_argument) {
      CopyWords(into, args.value());
    } else {
      args.Vector(into);
    }
  };
  // Element forms: the element number, then that element's node (255: stop, skipping the rest).
  auto read_element = [&](bool first_argument) -> bool {
    element = first_argument ? static_cast<uint8_t>(uint32_t{args.value().word[0]})
                             : args.RawByte();
    if (element == kNoSubElement) return false;
    element_node = SubElementNode(object, element);
    return true;
  };

  if (index == ix::kAttach) {
    const uint32_t other = builtins::CheckedObject(args.value().word[0]);
    const uint32_t other_node = engine::objects::NodeOfObject(other).address();
    element = args.RawByte();
    const uint32_t node_of_element =
        (other_node == target.address() || element == kNoSubElement)
            ? 0
            : SubElementNode(ObjectOf(NodePtr(other_node)), element);
    // A sub-element node without a global transform has nothing to copy: none either.
    if (other_node == 0 || node_of_element == 0 ||
        vdk::GuestPtr<Transform>(NodePtr(node_of_element)->global).address() == 0) {
      return args.SkipRest();
    }
    element_node = node_of_element;
    element = kNoSubElement;  // the target itself is written
  } else if (!call.element_form) {
    switch (call.op) {
      case Op::kRotateOwnAxis:
        read_angle(true);
        if (call.has_pivot) read_vector(p, false);
        break;
      case Op::kRotateAxis:
        read_vector(p, true);
        read_angle(false);
        if (call.has_pivot) read_vector(q, false);
        break;
      default:
        read_vector(p, true);
        if (call.op == Op::kMove) local = args.RawByte() != 0;
        if (call.has_up) read_vector(q, false);
        break;
    }
  } else {
    switch (call.op) {
      case Op::kOrient:
      case Op::kPlace:
      case Op::kMove:
        read_vector(p, true);
        if (!read_element(false)) return args.SkipRest();
        local = args.RawByte() != 0;
        if (call.has_up) read_vector(q, false);
        break;
      case Op::kRotateOwnAxis:
        if (!read_element(true)) return args.SkipRest();
        read_angle(false);
        if (call.has_pivot) read_vector(p, false);
        if (!call.has_pivot && std::fabs(script_angle) < *image::kOne) return args.next();
        break;
      case Op::kRotateAxis:
        if (!read_element(true)) return args.SkipRest();
        read_vector(p, false);
        read_angle(false);
        if (call.has_pivot) read_vector(q, false);
        break;
      default:  // scale
        if (!read_element(true)) return args.SkipRest();
        read_vector(p, false);
        break;
    }
  }
  const uint32_t after = args.next();

  NodePtr node = target;
  if (element != kNoSubElement) {
    if (element_node == 0) return after;
    node = NodePtr(element_node);
  }
  if (node.address() == 0 || vdk::GuestPtr<Transform>(node->global).address() == 0) return after;
  engine::scene::kComputeNodeGlobalTransform(node);
  const TransformPtr x = node->global;
  const TransformPtr saved(scratch.address() + offsetof(Scratch, saved));
  if (!local) vdk::guest::At<Transform>(saved.address()) = vdk::guest::At<Transform>(x.address());

  // A link or record word (the object's, from level data) naming no whole link or record in guest
  // memory leaves the object without a motion record to keep in step.
  uint32_t motion =
      !vdk::guest::Holds<vdk::be_u32>(cell) ? 0 : engine::objects::kReadCellWord(cell);
  if (!motion::camera::MotionRecordInMemory(motion)) motion = 0;
  bool move_motion = index == ix::kPlace || index == ix::kMove;
  auto place = [&]() {
    PlaceAt(x, p);
    if (move_motion && motion != 0) motion::camera::kMoveMotionRecord(motion, p.address());
  };
  auto move = [&](bool by_own_axes) {
    if (by_own_axes) engine::transform::kTransformDirection(p, saved, p);
    Set(p, x->matrix.m[12] + p->x, x->matrix.m[13] + p->y, x->matrix.m[14] + p->z);
    place();
  };

  switch (call.op) {
    case Op::kPlace:
      if (index == ix::kElementPlace && !local) engine::transform::kTransformPoint(p, saved, p);
      place();
      break;
    case Op::kMove:
      move(!local);
      break;
    case Op::kAttach:
      vdk::guest::At<Transform>(x.address()) =
          vdk::guest::At<Transform>(vdk::GuestPtr<Transform>(NodePtr(element_node)->global).address());
      break;
    case Op::kRotateOwnAxis: {
      const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
      const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
      if (call.has_pivot) engine::transform::kTransformDirection(d, x, p);
      const VecPtr rows(scratch.address() + offsetof(Scratch, rows));
      const VecPtr turned(scratch.address() + offsetof(Scratch, turned));
      OwnAxisRows(rows, call.axis, c, s);
      for (int i = 0; i < 3; ++i) engine::transform::kRotateDirection(turned + i, x, rows + i);
      engine::transform::kSetTransformAxes(x, turned, turned + 1, turned + 2);
      if (call.has_pivot) {
        engine::transform::kTransformDirection(p, x, p);
        Set(p, d->x - p->x, d->y - p->y, d->z - p->z);
        move(false);
      }
      break;
    }
    case Op::kRotateAxis:
      Normalise(p);
      if (call.has_pivot) engine::transform::kTransformDirection(d, x, q);
      engine::transform::kRotateTransformAxisAngle(x, p, angle);
      if (call.has_pivot) {
        engine::transform::kTransformDirection(p, x, q);
        Set(p, d->x - p->x, d->y - p->y, d->z - p->z);
        move(false);
      }
      break;
    case Op::kOrient:
      if (call.has_up) engine::transform::kTransformDirection(q, x, q);
      Set(d, -p->x, -p->y, -p->z);
      if (!local) engine::transform::kTransformDirection(d, saved, d);
      Orient(x, scratch, d, call.has_up);
      break;
    case Op::kScale: {
      const uint32_t flags = node->flags;
      if ((flags & kNodeNoScaling) != 0) return after;
      if ((flags & kNodeUniformScaling) != 0) {
        const uint32_t word = p.As<vdk::be_u32>()[0];
        p.As<vdk::be_u32>()[1] = word;
        p.As<vdk::be_u32>()[2] = word;
      }
      if (!(index == ix::kScale && cell != 0)) engine::transform::kSetTransformScale(x, p);
      break;
    }
    case Op::kNone:
      break;
  }

  engine::scene::kDeriveLocalTransform(node);
  MarkChildrenOutOfDate(node);
  if (element != kNoSubElement) {
    vdk::GuestPtr<AnimationComponent>(vdk::GuestPtr<GameObject>(object)->animation)->byte_154 = 1;
  } else if (motion != 0) {
    if (index == ix::kScale) {
      const vdk::GuestPtr<motion::camera::MotionRecord> r(motion);
      auto from = p.As<vdk::be_u32>();
      auto to = r.Field(&motion::camera::MotionRecord::scale).As<vdk::be_u32>();
      for (int i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
      r->state_flags = r->state_flags | kMotionScaleStored;
    }
    motion::camera::kSyncMotionToTransform(motion, x.address());
  }
  return after;
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, ix::kPlace, ProcTransformNode);

}  // namespace tavo::script::typed_values
