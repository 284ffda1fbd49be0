// The list cursor component (kind 6): one script list bound to the object with a position and a
// wrap-around mode, its stepping and item reads (index count-1 is the list's first node), the
// kind functions, and the list holder the script slot is made as.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/integer.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_checks.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::engine::objects {

using component::CursorRef;
using component::HolderRef;
using component::ObjectRef;
using ListRef = script::typed_values::GraphRef;
using script::typed_values::GraphNode;

namespace {

// The script list reference's clear: releases the bound list, then list 0, position -1, wrap 0.
namespace list_ref_calls {
// Walks a script list through a small cursor record that an object holds in its list cursor slot.
// BindListCursor hands a list to the cursor, and stepping, item reads and edge reads then go
// through BoundList, which turns a missing cursor or list into a zero reference. The wrap byte
// decides whether an index outside the list is folded back into range or refused. The kind
// functions create, clear and reset the cursor for an object, and a separate holder record carries
// a script record or list word with a flag.
inline constexpr vdk::guest::Entry<0x82121158, void(CursorRef cursor)> kClearListCursor;
}  // namespace list_ref_calls

inline constexpr uint32_t kCursorSize = 12;
inline constexpr uint32_t kHolderSize = 12;
inline constexpr uint32_t kUnsetWord = 0xCDCDCDCD;

// The remainder with the sign of value, made non-negative: value modulo count (count not 0).
int32_t WrapIndex(int32_t value, int32_t count) {
  // Callers rule out a count of 0 first. With count 5, value 7 gives quotient 1 and remainder 2;
  // value -1 gives quotient 0 and remainder -1, which the last line lifts to 4.
  const int32_t quotient = vdk::ppc::DivideWord(value, count);
  // The product and the difference are taken unsigned, so they wrap instead of overflowing a
  // signed type.
  const int32_t remainder =
      static_cast<int32_t>(static_cast<uint32_t>(value) -
                           static_cast<uint32_t>(count) * static_cast<uint32_t>(quotient));
  return remainder < 0 ? remainder + count : remainder;
}

// A wrapped index over an empty list: the divide by zero's trap; the caller gives up.
void TrapEmptyWrap() {
  // Callers return right after this, so no division by the zero count follows if the trap comes
  // back.
  vdk::guest::Trap(vdk::trap::kRegisterForm);
}

// Folds two cases into one, so that callers need a single zero test before they read the list or
// the cursor's fields.
ListRef BoundList(CursorRef cursor) {
  if (cursor.address() == 0) return {};
  return ListRef(cursor->list);
}

}  // namespace

uint32_t GetListCursorSize() {
  vdk::guest::Enter(kGetListCursorSize);
  return kCursorSize;
}
VDK_GUEST_FUNCTION(kGetListCursorSize, GetListCursorSize);

void ClearListCursorEntry(CursorRef cursor) {
  vdk::guest::Enter(kClearListCursorEntry);
  list_ref_calls::kClearListCursor(cursor);
}
VDK_GUEST_FUNCTION(kClearListCursorEntry, ClearListCursorEntry);

// The new cursor has no list yet: until BindListCursor gives it one, steps return -1 and item
// reads return 0.
CursorRef NewListCursor() {
  vdk::guest::Enter(kNewListCursor);
  const CursorRef cursor(memory::kEngineAlloc(GetListCursorSize(), 0));
  ClearListCursorEntry(cursor);
  return cursor;
}
VDK_GUEST_FUNCTION(kNewListCursor, NewListCursor);

void BindListCursor(CursorRef cursor, uint32_t list, uint8_t wrap) {
  vdk::guest::Enter(kBindListCursor);
  // A zero list is ignored, so it does not unbind: the present list, position and mode all stay.
  if (cursor.address() == 0 || list == 0) return;
  // The cursor owns its list and destroys the old one when another takes its place. Binding the
  // same list again must skip this, or the cursor would keep a destroyed list; it still restarts
  // at position 0 with the new mode.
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
  // -1 means that no list is bound, which keeps it apart from the 0 of a bound but empty list.
  return list.address() == 0 ? -1 : static_cast<int32_t>(list->count);
}
VDK_GUEST_FUNCTION(kGetCursorListCount, GetCursorListCount);

int32_t CheckListCursor(CursorRef cursor) {
  vdk::guest::Enter(kCheckListCursor);
  // An empty list still passes, since only the binding is tested.
  return BoundList(cursor).address() == 0 ? -1 : 0;
}
VDK_GUEST_FUNCTION(kCheckListCursor, CheckListCursor);

// Returns the new position, or -1 on failure. With count 3 and position 2, a delta of 1 gives 0 in
// wrap mode; without wrap it gives -1 and the position stays 2. A delta of 0 reads the current
// position if it is valid.
int32_t StepListCursor(CursorRef cursor, int32_t delta) {
  vdk::guest::Enter(kStepListCursor);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return -1;
  const int32_t count = list->count;
  // Added as unsigned words, so an extreme delta wraps round instead of being signed overflow.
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

// Reads by the given index alone; the cursor's position is neither used nor moved.
uint32_t GetCursorItem(CursorRef cursor, int32_t index) {
  vdk::guest::Enter(kGetCursorItem);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return 0;
  const int32_t count = list->count;
  if (cursor->wrap != 0) {
    // An empty list quietly gives 0 here, whereas StepListCursor and GetCursorLinkValue trap in
    // wrap mode.
    if (count == 0) return 0;
    index = WrapIndex(index, count);
  } else if (index < 0 || index >= count) {
    return 0;
  }
  // count-1-index steps from the first node; a list shorter than its count names no item.
  vdk::GuestPtr<GraphNode> node(list->first);
  // The list runs from the highest index down. With count 4, index 3 takes no steps and index 0
  // takes three.
  for (int32_t steps = count - 1 - index; steps > 0 && node.address() != 0; --steps)
    node = vdk::GuestPtr<GraphNode>(node->next);
  // A key of 0 looks the same to the caller as no item.
  return node.address() == 0 ? 0 : static_cast<uint32_t>(node->key);
}
VDK_GUEST_FUNCTION(kGetCursorItem, GetCursorItem);

// Looks up the value on the edge from the item at index to the one after it, using the two items'
// keys.
uint32_t GetCursorLinkValue(CursorRef cursor, int32_t index) {
  vdk::guest::Enter(kGetCursorLinkValue);
  const ListRef list = BoundList(cursor);
  if (list.address() == 0) return 0;
  const int32_t count = list->count;
  if (cursor->wrap != 0) {
    if (count == 0) {
      TrapEmptyWrap();
      return 0;
    }
    index = WrapIndex(index, count);
  } else if (index < 0) {
    return 0;
  }
  // Stops an index past the end in the mode without wrap; a wrapped index is already below count.
  if (index >= count) return 0;
  const uint32_t a = GetCursorItem(cursor, index);
  // At the last item the mode decides: with count 3 and index 2, wrap folds 3 to 0 and pairs the
  // last item with the first, while without wrap the read gives 0 and the function returns 0.
  const uint32_t b = GetCursorItem(cursor, index + 1);
  if (b == 0) return 0;
  vdk::guest::StackLocal<vdk::be_u32> value;
  // The value is read only when the lookup does not return -1, because the local is not set
  // beforehand.
  if (script::typed_values::kGetEdgeValueByKeys(list, a, b,
                                                vdk::GuestPtr<vdk::be_u32>(value.address())) == -1)
    return 0;
  return *value;
}
VDK_GUEST_FUNCTION(kGetCursorLinkValue, GetCursorLinkValue);

// ---- Kind functions ----------------------------------------------------------------------------

void CreateListCursorComponent(ObjectRef object) {
  vdk::guest::Enter(kCreateListCursorComponent);
  // An occupied slot keeps its cursor, so a second create cannot replace one that holds a list.
  if (!ComponentSlotFree(object, kKindListCursor)) return;
  object->list_cursor = NewListCursor().address();
}
VDK_GUEST_FUNCTION(kCreateListCursorComponent, CreateListCursorComponent);

void DestroyListCursorComponent(ObjectRef object) {
  vdk::guest::Enter(kDestroyListCursorComponent);
  if (!ComponentPresent(object, kKindListCursor)) return;
  // Clears the cursor's contents; the slot word in the object is not changed here.
  list_ref_calls::kClearListCursor(CursorRef(object->list_cursor));
}
VDK_GUEST_FUNCTION(kDestroyListCursorComponent, DestroyListCursorComponent);

// Nothing is taken from the source: the object's cursor ends up cleared, so a list must be bound
// to it separately.
void LinkListCursorFromTemplate(ObjectRef object, ObjectRef /*source*/) {
  vdk::guest::Enter(kLinkListCursorFromTemplate);
  list_ref_calls::kClearListCursor(CursorRef(object->list_cursor));
}
VDK_GUEST_FUNCTION(kLinkListCursorFromTemplate, LinkListCursorFromTemplate);

void ResetListCursorComponent(ObjectRef object, uint32_t /*mode*/) {
  vdk::guest::Enter(kResetListCursorComponent);
  // The phase pushed here must be popped on every path, so a missing component skips the clear
  // without returning early.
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
  // The holder starts with a script record of its own, which GetListHolderList returns until
  // SetListHolderList stores another word.
  holder->model = script::typed_values::kCreateScriptRecord();
  holder->state_word = kUnsetWord;
  holder->state_byte = 0;
}
VDK_GUEST_FUNCTION(kInitListHolder, InitListHolder);

// Overwrites the word without releasing what it named, so a caller that still needs the earlier
// record must read it first.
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
