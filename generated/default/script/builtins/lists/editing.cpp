// The list editing procedures: append, insert and remove objects, filter and sort by expressions,
// keep or remove the objects of one type key or holder key, and fill a list with the objects of
// the object tree that have a key (the two collectors walk the tree in pre-order).

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_list_records.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;
using interpreter::ListRef;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

inline constexpr vdk::guest::Entry<0x82244AE8, interpreter::ProcedureFn> kListProcedures;
inline constexpr vdk::guest::Entry<0x822449E0, void(uint32_t list, uint32_t node, uint32_t key)>
    kCollectNodesByTypeKey;
inline constexpr vdk::guest::Entry<0x82244A60, void(uint32_t list, uint32_t node, uint32_t key)>
    kCollectNodesByHolderKey;

namespace {

// How deep the collectors descend and how many nodes one collection visits: a tree past either is
// malformed (a link cycle), and the nodes past the bound are not visited.
constexpr int kMaxTreeDepth = 1024;
constexpr uint32_t kMaxTreeNodes = 0x40000;
// The removal scans stop after position 254: a list of 255 items none of which matches would
// otherwise wrap to position 0 and scan for ever.
constexpr uint32_t kLastScanPosition = 254;

// A node's object key (by the list layer's key reader, which reads only a live handle), only
// for a node a game object owns.
template <bool (*Key)(uint32_t, uint32_t&)>
bool GameObjectNodeKey(uint32_t node, uint32_t& key) {
  return Key(node, key) && interpreter::GameObjectOfHandle(node) != 0;
}
constexpr auto NodeTypeKey = GameObjectNodeKey<interpreter::ObjectTypeKey>;
constexpr auto NodeHolderKey = GameObjectNodeKey<interpreter::ObjectHolderKey>;

bool ListIsFull(uint32_t list) {
  const ListRef l(list);
  return l->count >= l->capacity;
}

template <bool (*Key)(uint32_t, uint32_t&)>
void Collect(uint32_t list, uint32_t node, uint32_t key, int depth, uint32_t& budget) {
  // Every visit counts against the budget, also one that goes no further, so that a sibling
  // cycle ends however deep or full the walk is.
  if (node == 0 || budget == 0) return;
  --budget;
  if (ListIsFull(list) || depth > kMaxTreeDepth) return;
  uint32_t k = 0;
  if (Key(node, k) && k == key) interpreter::kAppendListItem(list, node);
  for (NodePtr child = NodePtr(node)->first_child; child && budget != 0;
       child = child->next_sibling)
    Collect<Key>(list, child.address(), key, depth + 1, budget);
}

template <bool (*Key)(uint32_t, uint32_t&)>
void RemoveItemsWithKey(uint32_t list, uint32_t key) {
  uint32_t position = 0;
  // Each step either removes an item (the count falls) or moves on: at most 255 of each.
  for (int step = 0; step < 2 * 256 && position <= kLastScanPosition; ++step) {
    const uint32_t item = interpreter::kGetListItem(list, static_cast<uint8_t>(position));
    if (item == 0) return;
    uint32_t k = 0;
    if (Key(item, k) && k == key) {
      interpreter::kRemoveListItemAt(list, static_cast<uint8_t>(position));
    } else {
      ++position;
    }
  }
}

}  // namespace

void CollectNodesByTypeKey(uint32_t list, uint32_t node, uint32_t key) {
  vdk::guest::Enter(kCollectNodesByTypeKey);
  uint32_t budget = kMaxTreeNodes;
  Collect<NodeTypeKey>(list, node, key, 0, budget);
}
VDK_GUEST_FUNCTION(kCollectNodesByTypeKey, CollectNodesByTypeKey);

void CollectNodesByHolderKey(uint32_t list, uint32_t node, uint32_t key) {
  vdk::guest::Enter(kCollectNodesByHolderKey);
  uint32_t budget = kMaxTreeNodes;
  Collect<NodeHolderKey>(list, node, key, 0, budget);
}
VDK_GUEST_FUNCTION(kCollectNodesByHolderKey, CollectNodesByHolderKey);

uint32_t ListProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kListProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  if (index < 27 || index > 39) {
    args.Any();
    return args.next();
  }
  // A list argument that names no list the game made changes nothing (a forged one is reported
  // as a bad address); its further arguments are skipped.
  const uint32_t list = args.List();
  if (list == 0) {
    if (uint32_t{args.value().word[0]} == 0) {
      interpreter::kReportScriptError(interpreter::kErrorListIndex, 0);
    }
    return args.SkipRest();
  }
  switch (index) {
    case 27:
      interpreter::kAppendListItem(list, interpreter::ResolveObjectHandle(args.Object()));
      break;
    case 28: {
      const uint32_t item = interpreter::ResolveObjectHandle(args.Object());
      interpreter::kInsertListItem(list, item, args.RawByte());
      break;
    }
    case 29:
      interpreter::kRemoveListItemAt(list, args.RawByte());
      break;
    case 30:
      interpreter::kRemoveListValue(list, interpreter::ResolveObjectHandle(args.Object()));
      break;
    case 31:
    case 32:
      return interpreter::kFilterListByTest(list, index == 31 ? 0 : 1, args.next());
    case 33: {
      const uint8_t keep = args.RawByte();
      const uint8_t order = args.RawByte();
      return interpreter::kSortListByKey(list, keep, order, args.next());
    }
    case 34:
      interpreter::kKeepListObjectsWithTypeKey(list, args.RawWord());
      break;
    case 35:
      interpreter::kKeepListObjectsWithHolderKey(list, args.RawWord());
      break;
    case 36:
    case 37: {
      ListRef(list)->count = 0;  // before the key is evaluated
      const uint32_t key = args.RawWord();
      if (index == 36) {
        CollectNodesByTypeKey(list, *objects::kWorldRootNode, key);
      } else {
        CollectNodesByHolderKey(list, *objects::kWorldRootNode, key);
      }
      break;
    }
    case 38:
      RemoveItemsWithKey<NodeTypeKey>(list, args.RawWord());
      break;
    default:  // 39
      RemoveItemsWithKey<NodeHolderKey>(list, args.RawWord());
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kListProcedures, ListProcedures);

}  // namespace tavo::script::builtins
