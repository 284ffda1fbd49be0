// The level's objects as the family's routines and built-ins see them: up to four flagged objects
// of the level object list (collected, and stored into object variables), the script reset of the
// objects under the level's two roots, the state word of the main object's volume, the text hook
// of a variable, and the empty handler.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "engine/game/game_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/scene_walks.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::script::queries {
namespace {

using engine::objects::DescriptorComponent;
using engine::objects::DistinguishedRecord;
using engine::objects::GameObject;
using engine::scene::NodePtr;
using vdk::guest::At;

inline constexpr vdk::guest::Entry<0x82261918, interpreter::FunctionFn>
    kFnFillFlaggedObjectVariables;
inline constexpr vdk::guest::Entry<0x82261A28, interpreter::FunctionFn> kFnMainObjectFlagWord;
inline constexpr vdk::guest::Entry<0x82261A88, interpreter::FunctionFn> kFnVariableTextHook;
inline constexpr vdk::guest::Entry<0x82261D68, vdk::guest::RawSignature> kEmptyBuiltinHandler;

inline constexpr uint32_t kFlaggedSlots = 4;
inline constexpr uint32_t kFillIndex = 110;
inline constexpr uint32_t kGameObjectNode = 2;
// Entries of the level object list one walk visits (a level holds a few thousand objects; the
// list comes from level data and may loop).
inline constexpr uint32_t kMaxLevelObjectWalk = 1u << 20;

// The game object of a node that stands for one, else 0.
uint32_t NodeObject(NodePtr node) {
  return node && node->owner_kind == kGameObjectNode ? uint32_t{node->owner} : 0;
}

bool IsFlagged(NodePtr node) {
  const vdk::GuestPtr<GameObject> object(NodeObject(node));
  if (!object || object->descriptor == 0) return false;
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  return engine::objects::kStatePlaced.Get(descriptor->flags);
}

// Resets the scripts of a game-object node that has a script slot; true for every game-object
// node (the walk does not enter its children).
bool ResetObjectNode(NodePtr node) {
  if (node->owner_kind != kGameObjectNode) return false;
  const vdk::GuestPtr<GameObject> object(node->owner);
  if (object && object->script_slot != 0) {
    const vdk::GuestPtr<engine::objects::ScriptSlot> record(object->script_slot);
    typed_values::kReinitialiseScriptRecordForLevel(record->model, 0);
  }
  return true;
}

NodePtr NextSibling(NodePtr node) {
  return node ? engine::scene::kGetNextSiblingNode(node) : NodePtr();
}

}  // namespace

uint32_t CollectFlaggedObjects(uint32_t out) {
  vdk::guest::Enter(kCollectFlaggedObjects);
  const vdk::GuestPtr<vdk::be_u32> slots(out);
  for (uint32_t k = 0; k < kFlaggedSlots; ++k)
    slots[k] = 0;
  uint32_t count = 0;
  uint32_t entry = *engine::objects::kDistinguishedRecords;
  for (uint32_t walked = 0; entry != 0 && count < kFlaggedSlots && walked < kMaxLevelObjectWalk;
       ++walked) {
    const vdk::GuestPtr<DistinguishedRecord> e(entry);
    const NodePtr node(e->node);
    if (IsFlagged(node)) slots[count++] = node.address();
    entry = e->next;
  }
  return count;
}
VDK_GUEST_FUNCTION(kCollectFlaggedObjects, CollectFlaggedObjects);

void ResetSubtreeScripts(uint32_t node) {
  vdk::guest::Enter(kResetSubtreeScripts);
  namespace scene = engine::scene;
  if (node == 0) return;
  const NodePtr root(node);
  if (ResetObjectNode(root)) return;
  // Each level's next sibling is taken before its node is visited. The levels entered wait on a
  // path in host memory, not the host stack: links from level data that loop or run deeper than
  // any real tree end the walk at kMaxWalkDepth levels or kMaxWalkVisits nodes, logged once.
  scene::WalkPath held;
  std::vector<scene::WalkFrame>& path = *held;
  scene::WalkCut cut = scene::WalkCut::kNone;
  uint32_t visits = 1;
  NodePtr child = root->first_child;
  NodePtr next = NextSibling(child);
  for (;;) {
    if (!child) {
      if (path.empty()) break;
      child = path.back().sibling;
      path.pop_back();
      next = NextSibling(child);
      continue;
    }
    if (visits >= scene::kMaxWalkVisits) {
      cut = scene::WalkCut::kVisits;
      break;
    }
    ++visits;
    // The child's level: the root is level 1, its children level 2.
    if (!ResetObjectNode(child) && child->first_child) {
      if (path.size() + 2 < scene::kMaxWalkDepth) {
        path.push_back(scene::WalkFrame{child, false, true, next});
        child = child->first_child;
        next = NextSibling(child);
        continue;
      }
      cut = scene::WalkCut::kDepth;
    }
    child = next;
    next = NextSibling(child);
  }
  if (cut != scene::WalkCut::kNone) scene::LogWalkCut("ResetSubtreeScripts", root, cut);
}
VDK_GUEST_FUNCTION(kResetSubtreeScripts, ResetSubtreeScripts);

void ReinitialiseLevelObjectScripts() {
  vdk::guest::Enter(kReinitialiseLevelObjectScripts);
  ResetSubtreeScripts(*engine::objects::kWorldRootNode);
  ResetSubtreeScripts(*engine::objects::kInactiveRootNode);
}
VDK_GUEST_FUNCTION(kReinitialiseLevelObjectScripts, ReinitialiseLevelObjectScripts);

uint32_t FnFillFlaggedObjectVariables(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFillFlaggedObjectVariables);
  if (builtins::OwnIndex(first) != kFillIndex) return first;
  vdk::guest::StackLocal<vdk::be_u32[kFlaggedSlots]> found;
  const uint32_t count = CollectFlaggedObjects(found.address());
  vdk::guest::StackLocal<interpreter::ScriptValue> local;
  uint32_t node = first;
  for (uint32_t k = 0; k < kFlaggedSlots; ++k) {
    const builtins::VariableReference ref = builtins::ReadVariableReference(owner, node);
    node = ref.next;
    if (ref.holder == 0) continue;
    if (interpreter::kLoadObjectVariable(ref.number, 0, ref.holder, local.address()) != 1) continue;
    local->word[0] = NodeObject(NodePtr((*found)[k]));
    interpreter::kStoreObjectVariable(ref.number, 0, ref.holder, local.address());
  }
  StoreInteger(result, count);
  return node;
}
VDK_GUEST_FUNCTION(kFnFillFlaggedObjectVariables, FnFillFlaggedObjectVariables);

uint32_t FnMainObjectFlagWord(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnMainObjectFlagWord);
  // An object without a volume, or a volume without a descriptor, answers 0.
  const uint32_t node = *engine::game::kFocusRecord;
  const uint32_t volume = node != 0 ? engine::objects::kGetObjectCurrentVolume(node) : 0;
  const uint32_t descriptor =
      volume != 0 ? uint32_t{vdk::GuestPtr<engine::objects::LevelVolume>(volume)->descriptor} : 0;
  StoreInteger(result,
               descriptor != 0
                   ? uint32_t{vdk::GuestPtr<engine::objects::VolumeDescriptor>(descriptor)->state_word}
                   : 0);
  return first;
}
VDK_GUEST_FUNCTION(kFnMainObjectFlagWord, FnMainObjectFlagWord);

uint32_t FnVariableTextHook(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnVariableTextHook);
  builtins::ArgumentReader args(owner, first);
  args.Any();
  args.TextOfValue();
  const builtins::VariableReference ref = builtins::ReadVariableReference(owner, args.next());
  // The object layer's text routine ignores what it is given (the variable's address, 4, the text
  // and 1) and answers -1, so the variable's address is not looked up.
  const uint32_t answer = engine::objects::kAnswerMinusOne();
  StoreInteger(result, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(answer))));
  return ref.next;
}
VDK_GUEST_FUNCTION(kFnVariableTextHook, FnVariableTextHook);

void EmptyBuiltinHandler(vdk::PPCContext& ctx, uint8_t*) {
  vdk::guest::Enter(kEmptyBuiltinHandler, ctx);
}
VDK_GUEST_FUNCTION(kEmptyBuiltinHandler, EmptyBuiltinHandler);

}  // namespace tavo::script::queries
