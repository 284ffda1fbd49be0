// Procedures that reach into one object's model and collision data: the nodes at the points of
// the target's model shown or hidden, the target's small store of script-visible values, and one
// element of an object's collision data moved to a position.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/transform/transform_records.h"
#include "render/collision/collision_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/placement/nodes_internal.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {
namespace {

using engine::transform::Vector3;
using vdk::GuestPtr;
using vdk::guest::Entry;
using vdk::guest::StackLocal;
using Procedure = uint32_t(uint32_t owner, uint32_t first);

// Serves script procedures that change one object's shown parts, stored values or collision
// elements. Each handler wraps its two words in an ArgumentReader, whose own_index selects the
// action, and then reads the arguments in sequence. The result is normally the reader's next
// position, so a handler with nothing to act on still reads its arguments before leaving. Vectors
// go through guest stack storage because the services they are passed to take guest addresses.
inline constexpr Entry<0x8223C218, Procedure> kModelPointVisibilityProcedures;
inline constexpr Entry<0x8223C730, Procedure> kObjectValueSlotProcedures;
inline constexpr Entry<0x8223D5D8, Procedure> kCollisionElementProcedures;
inline constexpr Entry<0x8223D538, Procedure> kEmptyCollisionElementProcedure;

// The three slot indices must stay consecutive, with the vector one last:
// ObjectValueSlotProcedures admits them by a range test and treats whatever is neither float nor
// integer as the vector.
enum ModelIndex : uint32_t {
  kShowModelPoint = 118,
  kHideModelPoint = 119,
  kSetObjectFloatSlot = 192,
  kSetObjectIntegerSlot = 193,
  kSetObjectVectorSlot = 194,
  kMoveElementInList1 = 336,
  kMoveElementInList0 = 337,
  kMoveElementInList2 = 338,
  kEmptyCollisionElementIndex = 339,
};

// The point number that names every point of the model.
inline constexpr uint16_t kEveryModelPoint = 0xFFFF;

// A collision element's word +12 addresses its 16-bit type.
struct CollisionElement {
  vdk::Pad<12> unused_00;
  vdk::be_u32 type;
};
VDK_RECORD_OFFSET(CollisionElement, type, 12);

// The two types MoveElement can move; it leaves an element of another type as it is.
enum ElementType : uint16_t {
  kSingleVertex = 7,
  kSegment = 8,
};

uint32_t ModelPointVisibilityProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kModelPointVisibilityProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  // The target and point are read before the index is tested, so the returned position is past the
  // point even for an index this handler does not serve.
  const uint16_t point = arguments.Half();
  if (index != kShowModelPoint && index != kHideModelPoint) return arguments.next();
  // The object layer writes a single point's flag without testing the index: a point past the
  // model's points is reported and left alone, and a target without a model or points has none.
  bool found = false;
  // The every-point number is probed as point 0, which is found exactly when the model has at
  // least one point. With 5 points, 4 passes, 5 is reported and 0xFFFF passes. The returned node
  // is not needed, only found.
  if (target != 0) ModelPointNode(target, point == kEveryModelPoint ? 0 : point, &found);
  if (!found) {
    // Asking for every point of a model that has none is not a script error; there is simply
    // nothing to change.
    if (point != kEveryModelPoint)
      interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
    return arguments.next();
  }
  // Passes on the number the script gave, not the probed 0, so 0xFFFF reaches the object layer and
  // still names every point.
  engine::objects::kSetPartShown(engine::scene::NodePtr(target), point,
                                 index == kShowModelPoint ? 1 : 0);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kModelPointVisibilityProcedures, ModelPointVisibilityProcedures);

uint32_t ObjectValueSlotProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kObjectValueSlotProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  // A foreign index returns first itself: no argument has been consumed and no target resolved.
  if (index < kSetObjectFloatSlot || index > kSetObjectVectorSlot) return first;
  const engine::objects::component::NodeRef target(ResolveProcedureTarget(owner, index));
  // The slot is sign-extended from 16 bits, so an argument of 0xFFFF becomes -1 rather than 65535.
  const int32_t slot = static_cast<int16_t>(arguments.Half());
  // The value is read inside the case because its kind, and so the reader call it needs, depends
  // on the index.
  switch (index) {
    case kSetObjectFloatSlot:
      engine::objects::kSetNodeDescriptorFloat(target, slot, arguments.RawFloat());
      break;
    case kSetObjectIntegerSlot:
      engine::objects::kSetNodeDescriptorWord(target, slot, arguments.RawWord());
      break;
    default: {
      StackLocal<Vector3> vector;
      arguments.Vector(vector.ptr());
      engine::objects::kSetNodeDescriptorVector(target, slot, vector.ptr());
      break;
    }
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kObjectValueSlotProcedures, ObjectValueSlotProcedures);

// Moves a single vertex onto v, or a segment so that its first vertex lands on v keeping its
// direction and length.
void MoveElement(uint32_t element, const Vector3& v, uint32_t v_address) {
  const uint16_t type = vdk::guest::At<vdk::be_u16>(GuestPtr<CollisionElement>(element)->type);
  if (type == kSingleVertex) {
    render::collision::kSetCollisionVertex(element, v_address, 0);
    return;
  }
  if (type != kSegment) return;
  // The call fills two 16-bit vertex indices through guest addresses two bytes apart: the
  // segment's first vertex, then its second.
  StackLocal<vdk::be_u16[2]> pair;
  render::collision::kGetCollisionPartIndexPair(element, 0, 0, pair.address(), pair.address() + 2);
  const uint16_t a = (*pair)[0];
  const uint16_t b = (*pair)[1];
  StackLocal<Vector3> first;
  StackLocal<Vector3> second;
  render::collision::kGetCollisionVertex(element, first.address(), a);
  render::collision::kGetCollisionVertex(element, second.address(), b);
  // The shift is taken before first changes and is then applied to both ends. Ends (1,0,0) and
  // (4,0,0) with v = (10,2,0) give a shift of (9,2,0) and new ends (10,2,0) and (13,2,0).
  const float dx = v.x - first->x;
  const float dy = v.y - first->y;
  const float dz = v.z - first->z;
  // Adding the shift back can differ from v in the last bit through rounding, so storing v
  // directly would not be an exact replacement.
  first->x = first->x + dx;
  first->y = first->y + dy;
  first->z = first->z + dz;
  second->x = second->x + dx;
  second->y = second->y + dy;
  second->z = second->z + dz;
  render::collision::kSetCollisionVertex(element, first.address(), static_cast<int16_t>(a));
  render::collision::kSetCollisionVertex(element, second.address(), static_cast<int16_t>(b));
}

uint32_t CollisionElementProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kCollisionElementProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  // Object, position and vector are read whatever the index, so the returned position is the same
  // on each path, including the error one.
  const uint32_t handle = interpreter::ResolveObjectHandle(arguments.Object());
  const uint32_t position = arguments.RawWord();
  StackLocal<Vector3> v;
  arguments.Vector(v.ptr());
  uint32_t list = 0;
  switch (index) {
    case kMoveElementInList1:
      list = 1;
      break;
    case kMoveElementInList0:
      list = 0;
      break;
    case kMoveElementInList2:
      list = 2;
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedB, 0);
      return arguments.next();
  }
  // No object: no lists to reach.
  if (handle == 0) return arguments.next();
  // Script positions start at 1: position 1 asks for item 0. The result is cut to 16 bits, so
  // position 0 asks for item 65535.
  const uint32_t element =
      engine::objects::kGetListItemValue(list, static_cast<uint16_t>(position - 1), handle);
  // MoveElement gets v twice: as a reference for the arithmetic on a segment, and as a guest
  // address to hand straight to the vertex call.
  if (element != 0) MoveElement(element, *v, v.address());
  return arguments.next();
}
VDK_GUEST_FUNCTION(kCollisionElementProcedures, CollisionElementProcedures);

uint32_t EmptyCollisionElementProcedure(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kEmptyCollisionElementProcedure);
  ArgumentReader arguments(owner, first);
  // The arguments have no effect here, but they must be read so that next() lands behind all three
  // of them.
  for (int i = 0; i < 3; ++i)
    arguments.Any();
  if (arguments.own_index() != kEmptyCollisionElementIndex) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedB, 0);
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kEmptyCollisionElementProcedure, EmptyCollisionElementProcedure);

}  // namespace
}  // namespace tavo::script::builtins
