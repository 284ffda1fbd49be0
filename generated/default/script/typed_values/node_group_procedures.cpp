// The node-group procedures: a group (named by its object node, or given itself) moved so that
// its node stands at a point, at its saved position plus an offset, by an offset, back at its
// saved position, or restored with all its items; and items added to a group by a script, or the
// items a script added removed again.
//
// A group address a script gives is used only when it is a registered group; an item a script
// adds must be a live record of its kind (the group moves it later): otherwise script error 76
// and nothing changes.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/node_groups/node_groups_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;

namespace {

namespace animation = motion::animation;
namespace objects = engine::objects;
using engine::transform::Transform;
using engine::transform::Vector3;
using animation::NodeGroup;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

inline constexpr vdk::guest::Entry<0x8224E9D0, interpreter::ProcedureFn> kProcMoveObjectNodeGroup;
inline constexpr vdk::guest::Entry<0x8224EA30, interpreter::ProcedureFn> kProcMoveNodeGroup;
inline constexpr vdk::guest::Entry<0x8224E7F0, void(uint32_t group, uint32_t vector, uint32_t index)>
    kMoveNodeGroup;
inline constexpr vdk::guest::Entry<0x8224EA88, interpreter::ProcedureFn> kProcEditNodeGroupItems;

inline constexpr uint32_t kFirstMoveIndex = 478;
inline constexpr uint32_t kMoveCases = 10;
inline constexpr uint32_t kMoveOperations = 5;
enum MoveOperation : uint32_t {
  kMoveTo = 0,
  kMoveToSavedPlus = 1,
  kMoveBy = 2,
  kMoveToSaved = 3,
  kRestore = 4,
};

enum ItemIndex : uint32_t {
  kAddObject = 488,
  kAddPosition = 489,
  kAddSceneNode = 490,
  kRemoveObject = 491,
  kRemoveItem = 492,
  kRemoveItemB = 493,
};

void Refuse() {
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
}

// A registered group the script named, else 0 (a non-zero word that is none is reported).
uint32_t CheckedGroup(uint32_t group) {
  if (group == 0) return 0;
  if (animation::IsRegisteredNodeGroup(group)) return group;
  Refuse();
  return 0;
}

bool IsLiveSceneNode(uint32_t node) {
  return objects::IsLiveRecord(objects::LiveKind::kHandle, node,
                               sizeof(engine::scene::SceneNode));
}

// The three floats of a position record are moved by the group later: a live record only.
bool IsLivePosition(uint32_t record) {
  constexpr uint32_t kPointSize = 12;
  return objects::IsLiveRecord(objects::LiveKind::kRecord, record, kPointSize) ||
         objects::LiesInLiveRecord(objects::LiveKind::kStorageBlock, record, kPointSize);
}

// A snapshot of a node's local transform (the identity for a node without one).
void SnapshotLocal(uint32_t node, vdk::GuestPtr<Transform> into) {
  const vdk::GuestPtr<Transform> local = NodePtr(node)->local.get();
  if (local.address() == 0) {
    engine::transform::kSetTransformIdentity(into);
  } else {
    *into = *local;
  }
}

void AddItem(uint32_t group, uint32_t index, uint32_t w) {
  vdk::guest::StackLocal<Transform> snapshot;
  switch (index) {
    case kAddObject: {
      const uint32_t node = objects::NodeOfObject(w).address();
      if (node == 0) return;
      SnapshotLocal(node, snapshot.ptr());
      animation::kAddNodeGroupItem(group, NodePtr(node)->owner, animation::kGroupObject,
                                   snapshot.address(), animation::kGroupItemAddedByScript);
      return;
    }
    case kAddPosition: {
      if (!IsLivePosition(w)) {
        Refuse();
        return;
      }
      engine::transform::kSetTransformIdentity(snapshot.ptr());
      // Translation only: the identity's kind becomes the translation kind.
      if (snapshot->kind == engine::transform::kKindIdentity) {
        snapshot->kind = engine::transform::kKindTranslation;
      }
      const auto& point = vdk::guest::At<Vector3>(w);
      auto& row = snapshot->matrix.m;
      row[12] = point.x;
      row[13] = point.y;
      row[14] = point.z;
      row[15] = *image::kOne;
      animation::kAddNodeGroupItem(group, w, animation::kGroupPositionRecord, snapshot.address(),
                                   animation::kGroupItemAddedByScript);
      return;
    }
    default: {  // a scene node
      if (!IsLiveSceneNode(w)) {
        Refuse();
        return;
      }
      SnapshotLocal(w, snapshot.ptr());
      animation::kAddNodeGroupItem(group, w, animation::kGroupSceneNode, snapshot.address(),
                                   animation::kGroupItemAddedByScript);
      return;
    }
  }
}

// Only an item a script added (mode word 2) is removed.
void RemoveItem(uint32_t group, uint32_t item) {
  const uint32_t position = animation::kFindNodeGroupItem(group, item);
  const NodeGroup& g = vdk::guest::At<NodeGroup>(group);
  if (position == 0 || position > g.count || g.modes == 0) return;
  const uint32_t mode = vdk::guest::At<vdk::be_u32>(g.modes + 4 * (position - 1));
  if (mode == animation::kGroupItemAddedByScript) animation::kRemoveNodeGroupItem(group, position);
}

}  // namespace

void MoveNodeGroup(uint32_t group, uint32_t vector, uint32_t index) {
  vdk::guest::Enter(kMoveNodeGroup);
  const NodeGroup& g = vdk::guest::At<NodeGroup>(group);
  const uint32_t node = g.node;
  const vdk::GuestPtr<Transform> global =
      node == 0 ? vdk::GuestPtr<Transform>(0) : NodePtr(node)->global.get();
  const uint32_t k = index - kFirstMoveIndex;
  if (k >= kMoveCases || global.address() == 0) return;
  const auto& p = global->matrix.m;
  const float px = p[12], py = p[13], pz = p[14];
  const auto& q = g.saved.matrix.m;
  const auto& v = vdk::guest::At<Vector3>(vector);
  vdk::guest::StackLocal<Vector3> delta;
  switch (k % kMoveOperations) {
    case kMoveTo:
      delta->x = v.x - px;
      delta->y = v.y - py;
      delta->z = v.z - pz;
      break;
    case kMoveToSavedPlus:
      delta->x = (v.x + q[12]) - px;
      delta->y = (v.y + q[13]) - py;
      delta->z = (v.z + q[14]) - pz;
      break;
    case kMoveBy:
      *delta = v;
      break;
    case kMoveToSaved:
      delta->x = q[12] - px;
      delta->y = q[13] - py;
      delta->z = q[14] - pz;
      break;
    default:
      animation::kRestoreNodeGroup(group);
      return;
  }
  animation::kTranslateNodeGroup(group, delta.address());
}
VDK_GUEST_FUNCTION(kMoveNodeGroup, MoveNodeGroup);

uint32_t ProcMoveObjectNodeGroup(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcMoveObjectNodeGroup);
  const uint32_t index = OwnIndex(first);
  ArgumentReader args(owner, first);
  const uint32_t node = args.RawWord();
  args.Any();
  const uint32_t group = animation::kFindNodeGroup(node);
  if (group != 0) MoveNodeGroup(group, args.value_address(), index);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcMoveObjectNodeGroup, ProcMoveObjectNodeGroup);

uint32_t ProcMoveNodeGroup(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcMoveNodeGroup);
  const uint32_t index = OwnIndex(first);
  ArgumentReader args(owner, first);
  const uint32_t group = CheckedGroup(args.RawWord());
  args.Any();
  if (group != 0) MoveNodeGroup(group, args.value_address(), index);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcMoveNodeGroup, ProcMoveNodeGroup);

uint32_t ProcEditNodeGroupItems(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcEditNodeGroupItems);
  const uint32_t index = OwnIndex(first);
  ArgumentReader args(owner, first);
  const uint32_t named = args.RawWord();
  if (index - kAddObject > kRemoveItemB - kAddObject) return args.next();
  const uint32_t group = CheckedGroup(named);
  uint32_t w = 0;
  if (index == kAddObject || index == kRemoveObject) {
    w = args.Object();
  } else {
    w = args.RawWord();
  }
  if (group == 0) return args.next();
  if (index <= kAddSceneNode) {
    AddItem(group, index, w);
  } else if (index == kRemoveObject) {
    const uint32_t node = objects::NodeOfObject(w).address();
    if (node != 0) RemoveItem(group, NodePtr(node)->owner);
  } else {
    RemoveItem(group, w);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcEditNodeGroupItems, ProcEditNodeGroupItems);

}  // namespace tavo::script::typed_values
