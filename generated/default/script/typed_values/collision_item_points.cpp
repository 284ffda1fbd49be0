// Points of an object's listed collision items: the n-th item's point and centre for scripts,
// and one item's point for the listed-item search. An item of kind 7 carries a point, one of
// kind 8 is a small mesh whose first element joins two vertices.
//
// The item number comes from the script: a number outside 1 to the list's length names no item.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_zones_api.h"
#include "render/collision/collision_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/typed_values/motion_links_internal.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using interpreter::ScriptValue;
using motion_links::MotionVector;

inline constexpr vdk::guest::Entry<0x822547D0,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFuncListedItemPoint;
inline constexpr vdk::guest::Entry<0x822545A8,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFuncListedItemCentre;

inline constexpr uint16_t kPointItem = 7;
inline constexpr uint16_t kMeshItem = 8;

// A collision item as these queries read it.
struct CollisionItem {
  vdk::Pad<8> unused_00;
  vdk::be_u32 vertices;     // 3 floats each
  vdk::be_u32 kind_record;  // its first u16 is the kind
};
VDK_RECORD_OFFSET(CollisionItem, vertices, 8);

uint16_t KindOf(uint32_t item) {
  if (item == 0) return 0;
  const uint32_t record = vdk::guest::At<CollisionItem>(item).kind_record;
  return record == 0 ? 0 : uint16_t{vdk::guest::At<vdk::be_u16>(record)};
}

// The item's first vertex (kind 7), as words.
uint32_t FirstVertex(uint32_t item) {
  return vdk::guest::At<CollisionItem>(item).vertices;
}

// The two vertex indices of element 0 of part 0 (kind 8).
void FirstElement(uint32_t item, uint16_t& a, uint16_t& b) {
  const vdk::guest::StackLocal<vdk::be_u16> first;
  const vdk::guest::StackLocal<vdk::be_u16> second;
  render::collision::kGetCollisionPartIndexPair(item, 0, 0, first.address(), second.address());
  a = *first;
  b = *second;
}

MotionVector Vertex(uint32_t item, uint16_t index) {
  const vdk::guest::StackLocal<Vector3> point;
  render::collision::kGetCollisionVertex(item, point.address(), index);
  return motion_links::ReadVec(point.address());
}

// (q + p) times the midpoint factor, for the two vertices of the first element.
MotionVector Midpoint(uint32_t item) {
  uint16_t a = 0;
  uint16_t b = 0;
  FirstElement(item, a, b);
  const MotionVector p = Vertex(item, a);
  const MotionVector q = Vertex(item, b);
  const float m = *image::kHalf;
  return {(q.x + p.x) * m, (q.y + p.y) * m, (q.z + p.z) * m};
}

void SetVector(uint32_t result, const MotionVector& v) {
  motion_links::WriteVec(result, v);
  vdk::guest::At<ScriptValue>(result).type = interpreter::kVectorValue;
}
void CopyVector(uint32_t result, uint32_t words) {
  motion_links::CopyWords3(result, words);
  vdk::guest::At<ScriptValue>(result).type = interpreter::kVectorValue;
}

// The handler frame shared by both: the target, the item number, the list kind of the index
// (first of the trio: kind 1, second: kind 2, third: kind 0) and the item (0 for none).
struct ListedItem {
  uint32_t next = 0;
  bool served = false;
  uint32_t item = 0;
};

ListedItem FindListedItem(uint32_t owner, uint32_t first, uint32_t first_index) {
  ListedItem found;
  const uint32_t index = vdk::guest::At<vdk::be_u32>(first - 8);
  const vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(index), owner,
                                     target.address());
  const vdk::guest::StackLocal<ScriptValue> value;
  found.next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  const int32_t n = static_cast<int32_t>(uint32_t{value->word[0]});
  static constexpr uint8_t kKinds[3] = {1, 2, 0};
  if (index - first_index >= 3) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return found;
  }
  found.served = true;
  const uint8_t kind = kKinds[index - first_index];
  const int32_t count = engine::objects::kGetSlotListCount(kind, *target);
  if (n < 1 || n > count) return found;
  found.item = engine::objects::kGetListItemValue(kind, static_cast<uint16_t>(n - 1), *target);
  return found;
}

}  // namespace

// Indices 248, 249, 250: the result is left as it was for no item or an item of another kind.
uint32_t FuncListedItemPoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncListedItemPoint);
  const ListedItem found = FindListedItem(owner, first, 248);
  if (found.item == 0) return found.next;
  const uint16_t kind = KindOf(found.item);
  if (kind == kPointItem) {
    const uint32_t vertex = FirstVertex(found.item);
    if (vertex != 0) CopyVector(result, vertex);
  } else if (kind == kMeshItem) {
    uint16_t a = 0;
    uint16_t b = 0;
    FirstElement(found.item, a, b);
    SetVector(result, Vertex(found.item, a));
  }
  return found.next;
}
VDK_GUEST_FUNCTION(kFuncListedItemPoint, FuncListedItemPoint);

// Indices 251, 252, 253: zero for no item or an item of another kind.
uint32_t FuncListedItemCentre(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncListedItemCentre);
  const ListedItem found = FindListedItem(owner, first, 251);
  if (!found.served) return found.next;
  const float zero = *image::kZero;
  const uint16_t kind = found.item == 0 ? 0 : KindOf(found.item);
  const uint32_t vertex = kind == kPointItem ? FirstVertex(found.item) : 0;
  if (vertex != 0) {
    CopyVector(result, vertex);
  } else if (kind == kMeshItem) {
    SetVector(result, Midpoint(found.item));
  } else {
    SetVector(result, {zero, zero, zero});
  }
  return found.next;
}
VDK_GUEST_FUNCTION(kFuncListedItemCentre, FuncListedItemCentre);

uint32_t GetCollisionItemPoint(uint32_t item, uint32_t out) {
  vdk::guest::Enter(kGetCollisionItemPoint);
  const uint16_t kind = KindOf(item);
  if (kind == kPointItem) {
    const vdk::guest::StackLocal<vdk::be_u32> scratch;
    render::collision::kGetMeshSphere(out, scratch.address(), item);
    return 1;
  }
  if (kind != kMeshItem) return 0;
  motion_links::WriteVec(out, Midpoint(item));
  return 1;
}
VDK_GUEST_FUNCTION(kGetCollisionItemPoint, GetCollisionItemPoint);

}  // namespace tavo::script::typed_values
