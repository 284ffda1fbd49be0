// The list cursor component (kind 6): one script list bound to the object with a position and a
// wrap-around mode, its stepping and item reads (index count-1 is the list's first node), the
// kind functions, and the list holder the script slot is made as.
// The script built-ins' route services (the route slot, its cursor, points and link values) are
// these same entries: the second built-in family reaches them by address under its own names
// (ClearRouteSlot, InstallRoute, GetRouteCount, StepRouteCursor, GetRoutePoint ...), so they live
// here once, under the object layer's names.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/integer.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/objects_component_api.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::engine::objects {

using component::CursorRef;
using component::HolderRef;
using component::ObjectRef;
using ListRef = script::typed_values::GraphRef;
using script::typed_values::GraphNode;

namespace {

inline constexpr uint32_t kCursorSize = 12;
inline constexpr uint32_t kHolderSize = 12;
inline constexpr uint32_t kUnsetWord = 0xCDCDCDCD;

// The remainder with the sign of value, made non-negative: value modulo count (count not 0).
int32_t WrapIndex(int32_t value, int32_t count) {
  const int32_t quotient = vdk::ppc::DivideWord(value, count);
  const int32_t remainder =
      static_cast<int32_t>(static_cast<uint32_t>(value) -
                           static_cast<uint32_t>(count) * static_cast<uint32_t>(quotient));
  return remainder < 0 ? remainder + count : remainder;
}

// A wrapped index over an empty list: the divide by zero's trap; the caller gives up.
void TrapEmptyWrap() {
  vdk::guest::Trap(vdk::trap::kRegisterForm);
}

// The kind's destroy handler, also at the object's list reference reset.
inline constexpr vdk::guest::EntrySet<kDestroyListCursorComponent, 0x82121878>
    kDestroyListCursorComponents;

ListRef BoundList(CursorRef cursor) {
  if (cursor.address() == 0) return {};
  return ListRef(cursor->list);
}

// With the wrap mode the index modulo the count, made non-negative (an empty list traps and
// leaves the index as it is); without it the index unchanged.
int32_t NormaliseIndex(CursorRef cursor, int32_t index, int32_t count) {
  if (cursor->wrap == 0) return index;
  if (count == 0) {
    TrapEmptyWrap();
    return index;
  }
  return WrapIndex(index, count);
}

}  // namespace

uint32_t GetCursorItem(CursorRef cursor, int32_t index);

namespace {

// The items of index and index + 1 (wrapped past the end with the wrap mode), when the cursor has
// a list, the index lies in it and both items exist.
struct ItemPair {
  ListRef list;
  uint32_t a = 0;
  uint32_t b = 0;
};
bool LinkedItems(CursorRef cursor, int32_t index, ItemPair& pair) {
  pair.list = BoundList(cursor);
  if (pair.list.address() == 0) return false;
  const int32_t count = pair.list->count;
  index = NormaliseIndex(cursor, index, count);
  if (cursor->wrap == 0 && index < 0) return false;
  if (index >= count) return false;
  pair.a = GetCursorItem(cursor, index);
  pair.b = GetCursorItem(cursor, index + 1);
  return pair.b != 0;
}

}  // namespace

uint32_t GetListCursorSize() {
  vdk::guest::Enter(kGetListCursorSize);
  return kCursorSize;
}
VDK_GUEST_FUNCTION(kGetListCursorSize, GetListCursorSize);

void ClearListCursorEntry(CursorRef cursor) {
  vdk::guest::Enter(kClearListCursorEntry);
  kClearListCursor(cursor);
}
VDK_GUEST_FUNCTION(kClearListCursorEntry, ClearListCursorEntry);

CursorRef NewListCursor() {
  vdk::guest::Enter(kNewListCursor);
  const CursorRef cursor(memory::kEngineAlloc(GetListCursorSize(), 0));
  ClearListCursorEntry(cursor);
  return cursor;
}
VDK_GUEST_FUNCTION(kNewListCursor, NewListCursor);

void BindListCursor(CursorRef cursor, uint32_t list, uint8_t wrap) {
  vdk::guest::Enter(kBindListCursor);
  if (cursor.address() == 0 || list == 0) return;
  if (cursor->list != 0 && cursor->list != list)
    script::typed_values::kDestroyNodeGraph(ListRef(cursor->list));
  cursor->list = list;
  cursor->wrap = wrap;
  cursor->position = 0;
}
VDK_GUEST_FUNCTION(kBindListCursor, BindListCursor);

int32_t GetCursorListCount(CursorRef cursor) {
  vdk::guest::Enter(kGetCursorListCount);
  const ListRef list = BoundList(cursor);
  return list.address() == 0 ? -1 : static_cast<int32_t>(list->count);
}
VDK_GUEST_FUNCTION(kGetCursorListCount, GetCursorListCount);

int32_t CheckListCursor(CursorRef cursor) {
  vdk::guest::Enter(kCheckListCursor);
  return BoundList(cursor).address() == 0 ? -1 : 0;
}
VDK_GUEST_FUNCTION(kCheckListCursor, CheckListCursor);

int32_t StepListCursor(CursorRef cursor, int32_t delta) {
  vdk::guest::Enter(kStepListCursor);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return -1;
  const int32_t count = list->count;
  const int32_t p = static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<int32_t>(cursor->position)) + static_cast<uint32_t>(delta));
  if (cursor->wrap != 0) {
    if (count == 0) {
      TrapEmptyWrap();
      return -1;
    }
    const int32_t wrapped = WrapIndex(p, count);
    cursor->position = wrapped;
    return wrapped;
  }
  if (p < 0 || p >= count) return -1;
  cursor->position = p;
  return p;
}
VDK_GUEST_FUNCTION(kStepListCursor, StepListCursor);

uint32_t GetCursorItem(CursorRef cursor, int32_t index) {
  vdk::guest::Enter(kGetCursorItem);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return 0;
  const int32_t count = list->count;
  if (cursor->wrap != 0) {
    if (count == 0) return 0;
    index = WrapIndex(index, count);
  } else if (index < 0 || index >= count) {
    return 0;
  }
  // count-1-index steps from the first node; a list shorter than its count names no item.
  vdk::GuestPtr<GraphNode> node(list->first);
  for (int32_t steps = count - 1 - index; steps > 0 && node.address() != 0; --steps)
    node = vdk::GuestPtr<GraphNode>(node->next);
  return node.address() == 0 ? 0 : static_cast<uint32_t>(node->key);
}
VDK_GUEST_FUNCTION(kGetCursorItem, GetCursorItem);

namespace {

// The word the edge read gives for the items of index and index + 1; 0 without them or when the
// read finds no edge.
template <typename Read>
uint32_t LinkWord(CursorRef cursor, int32_t index, Read read) {
  ItemPair pair;
  if (!LinkedItems(cursor, index, pair)) return 0;
  vdk::guest::StackLocal<vdk::be_u32> word;
  if (read(pair.list, pair.a, pair.b, word.ptr()) == -1) return 0;
  return *word;
}

}  // namespace

uint32_t GetCursorLinkValue(CursorRef cursor, int32_t index) {
  vdk::guest::Enter(kGetCursorLinkValue);
  return LinkWord(cursor, index, script::typed_values::kGetEdgeValueByKeys);
}
VDK_GUEST_FUNCTION(kGetCursorLinkValue, GetCursorLinkValue);

uint32_t GetCursorLinkWeight(CursorRef cursor, int32_t index) {
  vdk::guest::Enter(kGetCursorLinkWeight);
  return LinkWord(cursor, index, script::typed_values::kGetEdgeWeightByKeys);
}
VDK_GUEST_FUNCTION(kGetCursorLinkWeight, GetCursorLinkWeight);

int32_t SetCursorLinkWeight(CursorRef cursor, int32_t index, uint32_t weight) {
  vdk::guest::Enter(kSetCursorLinkWeight);
  ItemPair pair;
  if (!LinkedItems(cursor, index, pair)) return -1;
  return script::typed_values::kSetEdgeWeightByKeys(pair.list, pair.a, pair.b, weight);
}
VDK_GUEST_FUNCTION(kSetCursorLinkWeight, SetCursorLinkWeight);

int32_t ChangeCursorLinkFlags(CursorRef cursor, int32_t index, uint32_t mask, uint32_t operation) {
  vdk::guest::Enter(kChangeCursorLinkFlags);
  ItemPair pair;
  if (!LinkedItems(cursor, index, pair)) return -1;
  return script::typed_values::kChangeEdgeFlagsByKeys(pair.list, pair.a, pair.b, mask, operation);
}
VDK_GUEST_FUNCTION(kChangeCursorLinkFlags, ChangeCursorLinkFlags);

// ---- Position and search ----------------------------------------------------------------------

void ClearListCursor(CursorRef cursor) {
  vdk::guest::Enter(kClearListCursor);
  if (cursor.address() == 0) return;
  if (game::kAlwaysTrue() != 0 && cursor->list != 0)
    script::typed_values::kDestroyNodeGraph(ListRef(cursor->list));
  cursor->list = 0;
  cursor->position = -1;
  cursor->wrap = 0;
}
VDK_GUEST_FUNCTION(kClearListCursor, ClearListCursor);

int32_t GetCursorPosition(CursorRef cursor) {
  vdk::guest::Enter(kGetCursorPosition);
  return BoundList(cursor).address() == 0 ? -1 : static_cast<int32_t>(cursor->position);
}
VDK_GUEST_FUNCTION(kGetCursorPosition, GetCursorPosition);

int32_t GetCursorLastIndex(CursorRef cursor) {
  vdk::guest::Enter(kGetCursorLastIndex);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(list->count)) - 1u);
}
VDK_GUEST_FUNCTION(kGetCursorLastIndex, GetCursorLastIndex);

// Clamped to 0 .. count - 1 after the wrap (an empty list gives 0).
int32_t SetCursorPosition(CursorRef cursor, int32_t index) {
  vdk::guest::Enter(kSetCursorPosition);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return -1;
  const int32_t count = list->count;
  index = NormaliseIndex(cursor, index, count);
  if (index >= count) index = static_cast<int32_t>(static_cast<uint32_t>(count) - 1u);
  if (index < 0) index = 0;
  cursor->position = index;
  return index;
}
VDK_GUEST_FUNCTION(kSetCursorPosition, SetCursorPosition);

// The walk from the first node goes no further than the list's count.
int32_t FindCursorItem(CursorRef cursor, uint32_t value) {
  vdk::guest::Enter(kFindCursorItem);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return -1;
  const int32_t count = list->count;
  vdk::GuestPtr<GraphNode> node(list->first);
  for (int32_t j = 0; j < count && node.address() != 0; ++j) {
    if (node->key == value) return count - j - 1;
    node = vdk::GuestPtr<GraphNode>(node->next);
  }
  return -1;
}
VDK_GUEST_FUNCTION(kFindCursorItem, FindCursorItem);

// ---- Kind functions ----------------------------------------------------------------------------

void CreateListCursorComponent(ObjectRef object) {
  vdk::guest::Enter(kCreateListCursorComponent);
  if (!ComponentSlotFree(object, kKindListCursor)) return;
  object->list_cursor = NewListCursor().address();
}
VDK_GUEST_FUNCTION(kCreateListCursorComponent, CreateListCursorComponent);

void DestroyListCursorComponent(ObjectRef object) {
  vdk::guest::Enter(kDestroyListCursorComponents);
  if (!ComponentPresent(object, kKindListCursor)) return;
  kClearListCursor(CursorRef(object->list_cursor));
}
VDK_GUEST_FUNCTION(kDestroyListCursorComponents, DestroyListCursorComponent);

void LinkListCursorFromTemplate(ObjectRef object, ObjectRef /*source*/) {
  vdk::guest::Enter(kLinkListCursorFromTemplate);
  kClearListCursor(CursorRef(object->list_cursor));
}
VDK_GUEST_FUNCTION(kLinkListCursorFromTemplate, LinkListCursorFromTemplate);

void ResetListCursorComponent(ObjectRef object, uint32_t /*mode*/) {
  vdk::guest::Enter(kResetListCursorComponent);
  game::kPushPhaseForObject(object.address());
  if (ComponentPresent(object, kKindListCursor))
    ClearListCursorEntry(CursorRef(object->list_cursor));
  game::kPopMemoryPhase();
}
VDK_GUEST_FUNCTION(kResetListCursorComponent, ResetListCursorComponent);

// ---- The list holder ---------------------------------------------------------------------------

uint32_t GetListHolderSize() {
  vdk::guest::Enter(kGetListHolderSize);
  return kHolderSize;
}
VDK_GUEST_FUNCTION(kGetListHolderSize, GetListHolderSize);

void InitListHolder(HolderRef holder) {
  vdk::guest::Enter(kInitListHolder);
  holder->model = script::typed_values::kCreateScriptRecord();
  holder->state_word = kUnsetWord;
  holder->state_byte = 0;
}
VDK_GUEST_FUNCTION(kInitListHolder, InitListHolder);

void SetListHolderList(HolderRef holder, uint32_t list) {
  vdk::guest::Enter(kSetListHolderList);
  holder->model = list;
}
VDK_GUEST_FUNCTION(kSetListHolderList, SetListHolderList);

void SetListHolderFlag(HolderRef holder, uint8_t flag) {
  vdk::guest::Enter(kSetListHolderFlag);
  holder->state_byte = flag;
}
VDK_GUEST_FUNCTION(kSetListHolderFlag, SetListHolderFlag);

uint32_t GetListHolderList(HolderRef holder) {
  vdk::guest::Enter(kGetListHolderList);
  return holder->model;
}
VDK_GUEST_FUNCTION(kGetListHolderList, GetListHolderList);

void ListHolderNoOp() {
  vdk::guest::Enter(kListHolderNoOp);
}
VDK_GUEST_FUNCTION(kListHolderNoOp, ListHolderNoOp);

}  // namespace tavo::engine::objects
