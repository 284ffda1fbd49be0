// Script lists: append, insert, read, search and removal, the set operations, lists filled from
// object queries, and the filter and sort by a per-item expression. Every access stays inside
// the list's item array: the count is bounded by the capacity, an index by the count. A list
// comes from a script value: its header and item array must lie in records the game made.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_list_records.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::interpreter {

namespace {

using Items = vdk::GuestPtr<vdk::be_u32>;

// A list as the services use it: its item array and the number of items that count, never more
// than the array holds. List 0, or one without an item array, is an empty list with no room; so
// is a list outside the game's records, which is reported.
struct ListView {
  ListRef list;
  Items items;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

// Variable storage or a live list record holds the bytes.
bool InListRecords(uint32_t address, uint32_t size) {
  using engine::objects::LiesInLiveRecord;
  using engine::objects::LiveKind;
  return LiesInLiveRecord(LiveKind::kStorageBlock, address, size) ||
         LiesInLiveRecord(LiveKind::kList, address, size);
}

ListView View(uint32_t list) {
  if (list != 0 && !IsLiveScriptList(list)) {
    kReportScriptError(kErrorBadScriptAddress, 0);
    list = 0;
  }
  ListView v{ListRef(list), Items(0)};
  if (list == 0 || v.list->items == 0) return v;
  v.items = Items(v.list->items);
  v.capacity = v.list->capacity;
  v.count = v.list->count;
  if (v.count > v.capacity) {
    kReportScriptError(kErrorListIndex, 0);
    v.count = v.capacity;
  }
  return v;
}

void SetCount(const ListView& v, uint32_t count) {
  if (v.list.address() != 0) v.list->count = static_cast<uint8_t>(count);
}

bool Contains(const ListView& v, uint32_t item, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (v.items[i] == item) return true;
  }
  return false;
}

// Removes item index (below the count): later items move down one.
void RemoveAt(const ListView& v, uint32_t index) {
  for (uint32_t i = index; i + 1 < v.count; ++i)
    v.items[i] = v.items[i + 1];
  SetCount(v, v.count - 1);
}

}  // namespace

bool IsLiveScriptList(uint32_t list) {
  if (!InListRecords(list, sizeof(ScriptList))) return false;
  const ListRef header(list);
  const uint32_t items = header->items;
  const uint32_t capacity = header->capacity;
  return items == 0 || capacity == 0 || InListRecords(items, 4 * capacity);
}

// A list's items are words a script may have written: an item is read as an object only when it
// is a live handle of a live object.
bool ObjectHolderKey(uint32_t handle, uint32_t& key) {
  uint32_t holder = 0;
  if (!FollowVariableHolder(Links::kNamed, handle, holder) || holder == 0) return false;
  if (!CanFollow(Links::kNamed, vdk::GuestPtr<vdk::be_u32>(holder))) return false;
  key = vdk::guest::At<vdk::be_u32>(holder);
  return true;
}

bool ObjectTypeKey(uint32_t handle, uint32_t& key) {
  uint32_t object_address = 0;
  if (!FollowHandleObject(Links::kNamed, handle, object_address)) return false;
  const vdk::GuestPtr<engine::objects::GameObject> object(object_address);
  if (!object || object->animation == 0) return false;
  key = vdk::GuestPtr<engine::objects::AnimationComponent>(object->animation)->animation_set;
  return true;
}

namespace {

// Reads an item's key: false when the item has none.
using KeyReader = bool (*)(uint32_t item, uint32_t& key);

// 1 when a counted item's key (by the key reader) equals key.
uint32_t HasObjectWithKey(uint32_t list, uint32_t key, KeyReader key_of) {
  const ListView v = View(list);
  for (uint32_t i = 0; i < v.count; ++i) {
    uint32_t k = 0;
    if (key_of(v.items[i], k) && k == key) return 1;
  }
  return 0;
}

// Keeps, in order, the items whose key (by the key reader) equals key; with stop_at_zero an item
// of 0 ends the scan.
void KeepObjectsWithKey(uint32_t list, uint32_t key, KeyReader key_of, bool stop_at_zero) {
  const ListView v = View(list);
  if (v.count == 0) return;  // nothing to keep; a work buffer of 0 bytes would be a fatal request
  // The kept items are gathered in a work buffer and appended again; without a buffer they are
  // gathered in the list's own array (a kept item never moves up).
  vdk::guest::StackLocal<vdk::be_u32> buffer_word;
  *buffer_word = engine::memory::kEngineAlloc(4 * v.count, 1);
  const Items kept(*buffer_word != 0 ? uint32_t{*buffer_word} : v.items.address());
  uint32_t n = 0;
  for (uint32_t i = 0; i < v.count; ++i) {
    const uint32_t item = v.items[i];
    if (stop_at_zero && item == 0) break;
    uint32_t k = 0;
    if (key_of(item, k) && k == key) kept[n++] = item;
  }
  if (*buffer_word == 0) {
    SetCount(v, n);
    return;
  }
  SetCount(v, 0);
  for (uint32_t i = 0; i < n; ++i)
    AppendListItem(list, kept[i]);
  engine::memory::kEngineFree(buffer_word.ptr(), 1);
}

// The room a list fills from a query: its capacity, at most the scratch array.
uint16_t QueryRoom(const ListView& v) {
  return static_cast<uint16_t>(v.capacity < kQueryScratchWords ? v.capacity : kQueryScratchWords);
}

// Empties the list, runs the query into the scratch array with the list's room and appends the
// objects it wrote (no more than that room, whatever count it answers).
template <typename Query>
void FillFromQuery(uint32_t list, Query query) {
  const ListView v = View(list);
  SetCount(v, 0);
  vdk::guest::StackLocal<vdk::be_u16> count;
  const uint16_t room = QueryRoom(v);
  *count = room;
  query(kQueryScratch.address(), count.address());
  const uint32_t written = *count < room ? uint32_t{*count} : room;
  for (uint32_t i = 0; i < written; ++i)
    AppendListItem(list, kQueryScratch[i]);
}

}  // namespace

void AppendListItem(uint32_t list, uint32_t item) {
  vdk::guest::Enter(kAppendListItem);
  const ListView v = View(list);
  if (v.count >= v.capacity) {
    kReportScriptError(kErrorListFull, 0);
    return;
  }
  v.items[v.count] = item;
  SetCount(v, v.count + 1);
}
VDK_GUEST_FUNCTION(kAppendListItem, AppendListItem);

void InsertListItem(uint32_t list, uint32_t item, uint8_t position) {
  vdk::guest::Enter(kInsertListItem);
  const ListView v = View(list);
  if (v.count >= v.capacity) {
    kReportScriptError(kErrorListFull, 0);
    return;
  }
  const uint32_t at = position > v.count ? v.count : position;
  for (uint32_t i = v.count; i > at; --i)
    v.items[i] = v.items[i - 1];
  v.items[at] = item;
  SetCount(v, v.count + 1);
}
VDK_GUEST_FUNCTION(kInsertListItem, InsertListItem);

uint32_t GetListItem(uint32_t list, uint8_t index) {
  vdk::guest::Enter(kGetListItem);
  const ListView v = View(list);
  if (v.count == 0) return 0;
  if (index < v.count) return v.items[index];
  if (index == kLastListIndex) return v.items[v.count - 1];
  return 0;
}
VDK_GUEST_FUNCTION(kGetListItem, GetListItem);

uint32_t ListContains(uint32_t list, uint32_t item) {
  vdk::guest::Enter(kListContains);
  const ListView v = View(list);
  return Contains(v, item, v.count) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kListContains, ListContains);

uint32_t RemoveListValue(uint32_t list, uint32_t item) {
  vdk::guest::Enter(kRemoveListValue);
  const ListView v = View(list);
  for (uint32_t i = 0; i < v.count; ++i) {
    if (v.items[i] != item) continue;
    RemoveAt(v, i);
    return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRemoveListValue, RemoveListValue);

void RemoveListItemAt(uint32_t list, uint8_t index) {
  vdk::guest::Enter(kRemoveListItemAt);
  const ListView v = View(list);
  const uint32_t at = index == kLastListIndex ? v.count - 1 : index;
  if (v.count == 0 || at > v.count - 1) {
    kReportScriptError(kErrorListIndex, 0);
    return;
  }
  RemoveAt(v, at);
}
VDK_GUEST_FUNCTION(kRemoveListItemAt, RemoveListItemAt);

uint32_t ListHasObjectWithHolderKey(uint32_t list, uint32_t key) {
  vdk::guest::Enter(kListHasObjectWithHolderKey);
  return HasObjectWithKey(list, key, ObjectHolderKey);
}
VDK_GUEST_FUNCTION(kListHasObjectWithHolderKey, ListHasObjectWithHolderKey);

uint32_t ListHasObjectWithTypeKey(uint32_t list, uint32_t key) {
  vdk::guest::Enter(kListHasObjectWithTypeKey);
  return HasObjectWithKey(list, key, ObjectTypeKey);
}
VDK_GUEST_FUNCTION(kListHasObjectWithTypeKey, ListHasObjectWithTypeKey);

void KeepListObjectsWithTypeKey(uint32_t list, uint32_t key) {
  vdk::guest::Enter(kKeepListObjectsWithTypeKey);
  KeepObjectsWithKey(list, key, ObjectTypeKey, false);
}
VDK_GUEST_FUNCTION(kKeepListObjectsWithTypeKey, KeepListObjectsWithTypeKey);

void KeepListObjectsWithHolderKey(uint32_t list, uint32_t key) {
  vdk::guest::Enter(kKeepListObjectsWithHolderKey);
  KeepObjectsWithKey(list, key, ObjectHolderKey, true);
}
VDK_GUEST_FUNCTION(kKeepListObjectsWithHolderKey, KeepListObjectsWithHolderKey);

void UniteLists(uint32_t destination, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kUniteLists);
  const ListView va = View(a);
  const ListView vb = View(b);
  for (uint32_t i = 0; i < va.count; ++i)
    AppendListItem(destination, va.items[i]);
  for (uint32_t i = 0; i < vb.count; ++i) {
    if (!Contains(va, vb.items[i], va.count)) AppendListItem(destination, vb.items[i]);
  }
}
VDK_GUEST_FUNCTION(kUniteLists, UniteLists);

void IntersectLists(uint32_t destination, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kIntersectLists);
  const ListView va = View(a);
  const ListView vb = View(b);
  for (uint32_t i = 0; i < va.count; ++i) {
    if (Contains(vb, va.items[i], vb.count)) AppendListItem(destination, va.items[i]);
  }
}
VDK_GUEST_FUNCTION(kIntersectLists, IntersectLists);

void SubtractLists(uint32_t destination, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kSubtractLists);
  const ListView va = View(a);
  const ListView vb = View(b);
  for (uint32_t i = 0; i < va.count; ++i) {
    if (!Contains(vb, va.items[i], vb.count)) AppendListItem(destination, va.items[i]);
  }
}
VDK_GUEST_FUNCTION(kSubtractLists, SubtractLists);

void MergeListInto(uint32_t destination, uint32_t a) {
  vdk::guest::Enter(kMergeListInto);
  const ListView vd = View(destination);
  const ListView va = View(a);
  const uint32_t counted = vd.count;  // the destination's items at the start of the call
  for (uint32_t i = 0; i < va.count; ++i) {
    if (!Contains(vd, va.items[i], counted)) AppendListItem(destination, va.items[i]);
  }
}
VDK_GUEST_FUNCTION(kMergeListInto, MergeListInto);

void FillListFromQueryA(uint32_t list, uint32_t owner, uint32_t mode, uint32_t selector) {
  vdk::guest::Enter(kFillListFromQueryA);
  FillFromQuery(list, [&](uint32_t array, uint32_t count_word) {
    engine::objects::kQueryObjectsA(owner, mode, static_cast<uint8_t>(selector), array, count_word);
  });
}
VDK_GUEST_FUNCTION(kFillListFromQueryA, FillListFromQueryA);

void FillListFromQueryB(uint32_t list, uint32_t owner, uint32_t mode, uint32_t selector,
                        uint32_t second) {
  vdk::guest::Enter(kFillListFromQueryB);
  FillFromQuery(list, [&](uint32_t array, uint32_t count_word) {
    engine::objects::kQueryObjectsB(owner, mode, static_cast<uint8_t>(selector), array, count_word,
                                    second);
  });
}
VDK_GUEST_FUNCTION(kFillListFromQueryB, FillListFromQueryB);

void FillListFromQueryC(uint32_t list, uint32_t owner, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kFillListFromQueryC);
  FillFromQuery(list, [&](uint32_t array, uint32_t count_word) {
    engine::objects::kQueryObjectsC(owner, a, b, array, count_word);
  });
}
VDK_GUEST_FUNCTION(kFillListFromQueryC, FillListFromQueryC);

uint32_t AnyObjectFromQueryA(uint32_t owner, uint32_t mode, uint32_t selector) {
  vdk::guest::Enter(kAnyObjectFromQueryA);
  vdk::guest::StackLocal<vdk::be_u16> count;
  *count = 1;
  engine::objects::kQueryObjectsA(owner, mode, static_cast<uint8_t>(selector),
                                  kQueryScratch.address(), count.address());
  return *count != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kAnyObjectFromQueryA, AnyObjectFromQueryA);

uint32_t AnyObjectFromQueryB(uint32_t owner, uint32_t mode, uint32_t selector, uint32_t second) {
  vdk::guest::Enter(kAnyObjectFromQueryB);
  vdk::guest::StackLocal<vdk::be_u16> count;
  *count = 1;
  engine::objects::kQueryObjectsB(owner, mode, static_cast<uint8_t>(selector),
                                  kQueryScratch.address(), count.address(), second);
  return *count != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kAnyObjectFromQueryB, AnyObjectFromQueryB);

namespace {

// The owner a test or key expression runs with for a list item: the item when it is a live
// handle (of a live object), else, reported, none, so that no word a script wrote into a list
// is walked as the running object's own records.
uint32_t ItemOwner(uint32_t item) {
  uint32_t object = 0;
  if (item == 0 || FollowHandleObject(Links::kNamed, item, object)) return item;
  kReportScriptError(kErrorBadScriptAddress, 0);
  return 0;
}

}  // namespace

uint32_t FilterListByTest(uint32_t list, uint8_t expected, uint32_t test) {
  vdk::guest::Enter(kFilterListByTest);
  const ListView v = View(list);
  if (v.count == 0) return SkipSubtree(test);
  vdk::guest::StackLocal<ScriptValue> value;
  uint32_t next = test;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < v.count; ++i) {
    const uint32_t item = v.items[i];
    next = EvaluateScriptNode(ItemOwner(item), test, value.address());
    if ((uint32_t{value->word[0]} & 0xFF) != expected) v.items[kept++] = item;
  }
  SetCount(v, kept);
  return next;
}
VDK_GUEST_FUNCTION(kFilterListByTest, FilterListByTest);

uint32_t SortListByKey(uint32_t list, uint8_t keep, uint8_t order, uint32_t key) {
  vdk::guest::Enter(kSortListByKey);
  const ListView v = View(list);
  if (v.count == 0) {
    SetCount(v, 0);
    return SkipSubtree(key);
  }
  vdk::guest::StackLocal<vdk::be_u32> buffer_word;
  *buffer_word = engine::memory::kEngineAlloc(4 * v.count, 1);
  if (*buffer_word == 0) return SkipSubtree(key);  // no room for the keys: the list stays
  const vdk::GuestPtr<vdk::be_f32> keys(*buffer_word);
  vdk::guest::StackLocal<ScriptValue> value;
  uint32_t next = key;
  for (uint32_t i = 0; i < v.count; ++i) {
    next = EvaluateScriptNode(ItemOwner(v.items[i]), key, value.address());
    const uint32_t word = value->word[0];
    keys[i] = value->type == kFloatValue ? std::bit_cast<float>(word)
                                         : static_cast<float>(static_cast<int32_t>(word));
  }
  if (v.count >= 2 && keep != 0) {
    for (uint32_t p = 0; p < keep && p < v.count - 1; ++p) {
      uint32_t best = p;
      float best_key = order == 0 ? *image::kImageFloat93B8 : *image::kFarDistance;
      for (uint32_t j = p; j < v.count; ++j) {
        const float k = keys[j];
        if (order == 0 ? k > best_key : k < best_key) {
          best = j;
          best_key = k;
        }
      }
      keys[best] = keys[p];
      const uint32_t item = v.items[p];
      v.items[p] = v.items[best];
      v.items[best] = item;
    }
  }
  SetCount(v, keep < v.count ? keep : v.count);
  engine::memory::kEngineFree(buffer_word.ptr(), 1);
  return next;
}
VDK_GUEST_FUNCTION(kSortListByKey, SortListByKey);

}  // namespace tavo::script::interpreter
