// Function built-ins reading single attributes of a game object: its property byte, the centre
// of a collision shape chosen by id, its nearest game-object ancestor, the two-bit flags it
// keeps per collision shape, three state bytes and the upper halves of its two animation words.
// A target that is no game object (or lacks the record read) answers 0, or 1 where the record's
// own default is 1.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"
#include "script/queries/vector_results.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
namespace scene = engine::scene;
namespace objects = engine::objects;
using objects::component::ObjectRef;

// Reported when a built-in is entered under a function index it doesn't serve.
inline constexpr uint16_t kWrongIndexError = 39;
inline constexpr uint32_t kByteValue = 3;
// Lies outside the list numbers 0 to 3 and is passed on when the index is none of 227 to 230.
inline constexpr uint8_t kNoList = 255;
// The scene tree is the game's, but a walk up it is bounded all the same.
inline constexpr uint32_t kMaxAncestors = 4096;

// The game object of the target node, 0 for a node that stands for none.
uint32_t TargetObject(uint32_t owner, uint32_t first) {
  const scene::NodePtr node(builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first)));
  // The owner word counts as a game object only when owner_kind says so. Callers then need a
  // single test against 0 before reading the object's records.
  return node->owner_kind == scene::kOwnerGameObject ? uint32_t{node->owner} : 0;
}

}  // namespace

uint32_t FnObjectPropertyByte(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnObjectPropertyByte);
  const uint32_t object = TargetObject(owner, first);
  uint32_t v = 0;
  // Another index is not reported here: v stays 0 and is still stored as a byte value.
  if (builtins::OwnIndex(first) == 226 && object != 0) {
    const uint32_t descriptor = ObjectRef(object)->descriptor;
    if (descriptor != 0) v = vdk::GuestPtr<objects::DescriptorComponent>(descriptor)->byte_1c;
  }
  StoreResult(result, v, kByteValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnObjectPropertyByte, FnObjectPropertyByte);

// Looks up the shape by the 16-bit id in one of four lists, the list being picked by the function
// index.
uint32_t FnCollisionShapeCentre(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnCollisionShapeCentre);
  const uint32_t index = builtins::OwnIndex(first);
  ArgumentReader args(owner, first);
  // Object and id are read in script order before any test, so args.next() steps past both even
  // when the object has no node.
  const uint32_t node = objects::NodeOfObject(args.Object()).address();
  const uint16_t id = args.Half();
  // Stored before the lookup so that an object without a node still leaves a vector in result.
  StoreZeroVector(result);
  // The list numbers don't follow the index order, so they can't be had by subtraction: 227 gives
  // 2, but 228 gives 1.
  const uint8_t list = index == 227   ? 2
                       : index == 228 ? 1
                       : index == 229 ? 3
                       : index == 230 ? 0
                                      : kNoList;
  if (node != 0) kFindCollisionShapeCentre(node, id, list, 0, result);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCollisionShapeCentre, FnCollisionShapeCentre);

// Each early return here leaves result unwritten, unlike a walk that finds no ancestor, which
// stores object 0.
uint32_t FnParentObject(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnParentObject);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  const scene::NodePtr node(target);
  const uint32_t object = node->owner_kind == scene::kOwnerGameObject ? uint32_t{node->owner} : 0;
  // Only an object with a motion record has a parent to report.
  if (object == 0) return first;
  // motion_link holds the address of a cell, not the record itself, so both the address and the
  // cell's first word must be non-zero.
  const uint32_t cell = ObjectRef(object)->motion_link;
  if (cell == 0 || vdk::guest::At<vdk::be_u32>(cell) == 0) return first;
  // Tested after the motion record, so a wrong index on a target without one returns unreported.
  if (builtins::OwnIndex(first) != 332) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  // Starting at the parent keeps the target from being its own answer. Nodes of other owner kinds
  // are stepped over.
  scene::NodePtr parent = node->parent;
  for (uint32_t i = 0; parent && parent->owner_kind != scene::kOwnerGameObject; ++i) {
    if (i == kMaxAncestors) {
      // Clearing the pointer makes an overlong walk answer 0 instead of the node it stopped at,
      // whose owner is no game object.
      parent = scene::NodePtr();
      break;
    }
    parent = parent->parent;
  }
  StoreResult(result, parent ? uint32_t{parent->owner} : 0, interpreter::kObjectValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnParentObject, FnParentObject);

uint32_t FnCollisionShapeBits(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnCollisionShapeBits);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t object = TargetObject(owner, first);
  const uint32_t set = object != 0 ? uint32_t{ObjectRef(object)->slot_record} : 0;
  ArgumentReader args(owner, first);
  // Read ahead of the index test so that the error return also steps past the argument.
  const uint32_t n = args.RawWord();
  if (index < 333 || index > 336) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return args.next();
  }
  // Indexes 333 to 336 select kinds 0 to 3, and the script counts slots from 1: index 335 with n =
  // 4 asks for kind 2, slot 3. An n of 0 becomes slot -1, and only the low 16 bits of n - 1 are
  // kept.
  const uint32_t v =
      set == 0 ? 0
               : objects::kGetKindSlotState(static_cast<uint8_t>(index - 333),
                                            objects::component::TargetRef(set),
                                            static_cast<int16_t>(n - 1));
  StoreInteger(result, v);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnCollisionShapeBits, FnCollisionShapeBits);

uint32_t FnObjectStateByte(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnObjectStateByte);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t object = TargetObject(owner, first);
  // The answer when there is no object or, for 338 and 339, no animation record.
  uint32_t v = 1;
  switch (index) {
    case 337:
      // The slot record is handed on without a zero test, unlike the animation word below.
      if (object != 0)
        v = objects::kGetModeByteOrOne(objects::component::TargetRef(ObjectRef(object)->slot_record));
      break;
    case 338:
    case 339: {
      const uint32_t head = object != 0 ? uint32_t{ObjectRef(object)->animation} : 0;
      if (head != 0) {
        const auto a = vdk::GuestPtr<objects::AnimationComponent>(head);
        v = index == 338 ? a->script_period : a->walk_step_limit;
      }
      break;
    }
    default:
      interpreter::kReportScriptError(kWrongIndexError, 0);
      return first;
  }
  StoreResult(result, v, kByteValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnObjectStateByte, FnObjectStateByte);

uint32_t FnAnimationWordHigh(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnAnimationWordHigh);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t object = TargetObject(owner, first);
  const uint32_t record = object != 0 ? uint32_t{ObjectRef(object)->sound_source} : 0;
  uint32_t w = 0;
  // The index is looked at only when the record exists. A wrong one is reported, yet 0 is still
  // stored after it.
  if (record != 0) {
    if (index == 359)
      w = motion::animation::kLoadAnimationWord0(record);
    else if (index == 360)
      w = motion::animation::kLoadAnimationWord4(record);
    else
      interpreter::kReportScriptError(kWrongIndexError, 0);
  }
  // The shift is done on a signed value so the upper half keeps its sign: 0xFFFE0001 gives -2, and
  // 0x00031234 gives 3.
  StoreInteger(result, static_cast<uint32_t>(static_cast<int32_t>(w) >> 16));
  return first;
}
VDK_GUEST_FUNCTION(kFnAnimationWordHigh, FnAnimationWordHigh);

}  // namespace tavo::script::queries
