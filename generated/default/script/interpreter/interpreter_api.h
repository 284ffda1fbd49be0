// The script interpreter core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_records.h"

namespace tavo::script::interpreter {

// ---- Script states and the per-run script parameters.
// Sets both script parameters (0x82B3CB1C, 0x82B3CB20) to the image's zero. Also
// ResetScriptRunFloatsA.
inline constexpr vdk::guest::Entry<0x82263560, void()> kResetScriptParameters;
// Makes the state the instance's current one (the old one kept as previous), clears its
// suspension table and restarts its sequence at the state's first node; returns 1.
inline constexpr vdk::guest::Entry<0x82262CB0, uint32_t(uint32_t instance, uint32_t state)>
    kSwitchScriptState;

// ---- Script errors. Every fault the interpreter detects while running a compiled script is
// reported here: code, then an extra value (0 from every interpreter caller). Recorded under the
// interpreter's module id (byte at 0x82839830) and context 0.
inline constexpr vdk::guest::Entry<0x82262BD0, void(uint16_t code, uint32_t extra)>
    kReportScriptError;
// The module id byte the interpreter records its errors under (255 until it registers).
inline constexpr vdk::GuestPtr<vdk::be_u8> kInterpreterErrorModule{0x82839830};

}  // namespace tavo::script::interpreter

// ---- Object variables. A variable is read and written through its variable type's handlers
// (the image's table of 35 types at 0x8283C280); the holder is the record whose word +12
// addresses the object's variable block. Reads answer 1 when the variable holds a usable value.
// A variable number the object's model does not describe, a type past the table or storage past
// the object's block is reported as a script error (kErrorBadVariable) and reads or writes
// nothing (result 0).
namespace tavo::script::interpreter {

inline constexpr vdk::guest::Entry<0x82267E58, uint32_t(uint32_t type, uint32_t count)>
    kGetVariableTypeSize;
inline constexpr vdk::guest::Entry<0x822689E0, uint32_t(uint32_t type)> kGetVariableLoadHandler;
inline constexpr vdk::guest::Entry<0x82268A00, uint32_t(uint32_t type)> kGetVariableStoreHandler;
inline constexpr vdk::guest::Entry<0x822689D8, uint32_t()> kVariableTypeCount;
// Also called ReadObjectVariable.
inline constexpr vdk::guest::Entry<0x822682C8, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t holder, uint32_t value)>
    kLoadObjectVariable;
inline constexpr vdk::guest::Entry<0x82268288, uint32_t(uint32_t storage, uint32_t element,
                                                        uint32_t type, uint32_t value)>
    kReadVariableStorage;
// Also called SetObjectVariable, WriteObjectVariable.
inline constexpr vdk::guest::Entry<0x822687A0, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t holder, uint32_t value)>
    kStoreObjectVariable;
// The same through an object handle (the owner of a running script).
inline constexpr vdk::guest::Entry<0x82266D98, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t handle, uint32_t value)>
    kLoadHandleVariable;
inline constexpr vdk::guest::Entry<0x82266DA8, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t handle, uint32_t value)>
    kStoreHandleVariable;

// ---- The sound built-ins' global: the mode byte is 1 or 2 while a sound event procedure plays on
// an object entry or in the second mode, 0 otherwise (the sound layer reads it). The categories
// they play under are interpreter_sound.h's.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundPlayMode{0x82B3CB24};

// ---- Suspension table of a script instance (the table at the instance's word +16). Rules and
// indexes use their low byte; a find that finds nothing answers the capacity. An index at or past
// the capacity writes nothing (the resume then answers node 0).
inline constexpr vdk::guest::Entry<0x822678A0, uint32_t(uint32_t instance, uint32_t rule)>
    kFindSuspension;
inline constexpr vdk::guest::Entry<0x82267918,
                                   uint32_t(uint32_t instance, uint32_t rule, uint32_t node)>
    kFindSuspensionOfNode;
inline constexpr vdk::guest::Entry<0x82267998, uint32_t(uint32_t instance)> kFindFreeSuspension;
inline constexpr vdk::guest::Entry<0x82267A00, void(uint32_t instance, uint32_t index,
                                                    uint32_t rule, uint32_t node, uint32_t in_use)>
    kWriteSuspensionEntry;
inline constexpr vdk::guest::Entry<0x82267AA8,
                                   void(uint32_t instance, uint32_t rule, uint32_t node)>
    kOpenSuspension;
inline constexpr vdk::guest::Entry<0x82267B18, void(uint32_t instance)> kCloseSuspension;
inline constexpr vdk::guest::Entry<0x82267B88, void(uint32_t instance, uint32_t rule)>
    kReleaseSuspensionsAfter;
inline constexpr vdk::guest::Entry<0x82267C30, void(uint32_t instance)> kReleaseRule0Suspensions;
inline constexpr vdk::guest::Entry<0x82267CD8, uint32_t(uint32_t instance)>
    kReleaseRule0SuspensionsEarliest;
inline constexpr vdk::guest::Entry<0x82267DA0, void(uint32_t instance)> kClearSuspensionTable;
inline constexpr vdk::guest::Entry<0x82267E08, uint32_t(uint32_t instance, uint32_t index)>
    kResumeSuspension;

}  // namespace tavo::script::interpreter

// ---- Evaluation, node walks, built-in calls and the script run. Node and value arguments are
// guest addresses of ScriptNode and ScriptValue records (interpreter_records.h).
namespace tavo::script::interpreter {

// Evaluates a node through the image's node-handler table: (owner, node, result) -> next node.
// A node outside every node array, or a type the table does not serve, is a script error: the
// result is then status 16 and the node itself is answered, so the list it is in ends.
inline constexpr vdk::guest::Entry<0x82264FB0,
                                   uint32_t(uint32_t owner, uint32_t node, uint32_t result)>
    kEvaluateScriptNode;
// The same evaluation at a second entry the image's handler tables hold.
inline constexpr vdk::guest::Entry<0x82264B38,
                                   uint32_t(uint32_t owner, uint32_t node, uint32_t result)>
    kEvaluateFirstOperand;
// The node after the node's subtree (or an end-of-list node inside it).
inline constexpr vdk::guest::Entry<0x82264D68, uint32_t(uint32_t node)> kSkipSubtree;
// The node that closes the node's list of siblings.
inline constexpr vdk::guest::Entry<0x82264D00, uint32_t(uint32_t node)> kSkipToBlockEnd;
// Given a call's first argument node: the node after the call's whole subtree.
inline constexpr vdk::guest::Entry<0x82264D38, uint32_t(uint32_t first)> kSkipCallArguments;
// 1 when the node's depth byte equals the depth.
inline constexpr vdk::guest::Entry<0x82264FD0, uint32_t(uint32_t node, uint8_t depth)>
    kIsNodeAtDepth;

// Procedure status (the byte at 0x82B3CB2A): set (low byte) and answered; read back.
inline constexpr vdk::guest::Entry<0x82264C78, uint32_t(uint32_t status)> kSetProcedureStatus;
inline constexpr vdk::guest::Entry<0x82264C88, uint32_t()> kGetProcedureStatus;
// The pending target: 0 when the target is the owner itself.
inline constexpr vdk::guest::Entry<0x82266778, void(uint32_t owner, uint32_t target)>
    kSetPendingTarget;
// Stores the pending target (consuming it) at target_word when the flag is non-zero, the default
// object when there is none; leaves both alone for flag 0 with a pending target.
inline constexpr vdk::guest::Entry<0x82266798, void(uint32_t flag, uint32_t default_object,
                                                    uint32_t target_word)>
    kResolveBuiltinTarget;
// Flag bytes and handler words of the procedure and function tables; an index past the table
// answers 0.
inline constexpr vdk::guest::Entry<0x82267830, uint32_t(uint32_t index)> kGetProcedureFlags;
inline constexpr vdk::guest::Entry<0x82267868, uint32_t(uint32_t index)> kGetFunctionFlags;
inline constexpr vdk::guest::Entry<0x82267848, uint32_t(uint32_t index)> kGetProcedureHandler;
inline constexpr vdk::guest::Entry<0x82267880, uint32_t(uint32_t index)> kGetFunctionHandler;

// Runs a statement list from its first node: the node after the last statement evaluated; the
// result holds the list's status (type 20).
inline constexpr vdk::guest::Entry<0x82265090,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kRunStatementList;
// Runs an instance's rules and sequence for one frame: 1 when a multi-frame action ran. Also
// RunScriptList, RunScriptRunner.
inline constexpr vdk::guest::Entry<0x82265420, uint32_t(uint32_t owner, uint32_t instance)>
    kRunScriptInstance;

// Runs the step of action index (owner, index): its status byte.
inline constexpr vdk::guest::Entry<0x82264DA0, uint32_t(uint32_t owner, uint32_t index)>
    kStepAction;
// Evaluates an action's arguments by its signature into the parameter slots of the running
// instance's current suspension entry: the node after the last argument.
inline constexpr vdk::guest::Entry<0x82268860, uint32_t(uint32_t owner, uint32_t first)>
    kBindActionArguments;

// Writes a status value (word 0 = status, type 20) into a result value.
void StoreStatus(uint32_t result, uint32_t status);

// The word at a guest address a script supplied, when that memory can be read.
bool TryReadScriptWord(uint32_t address, uint32_t& word);

// The instance the owner's variable holder marks as running (owner +4 -> +12 -> +0 -> +16 picks
// +4 or +8), or 0 when a link on the way is 0.
uint32_t RunningInstanceOf(uint32_t owner);

// ---- Node arrays. Every node array a script runs from is registered (first node, node count) or
// lies in a loaded block of the level data; walks read nodes only inside the array (or block) that
// holds their start (interpreter_records.h).

struct NodeView {
  uint32_t payload = 0;
  uint16_t span = 0;
  uint8_t depth = 0;
  uint8_t type = kEndOfListNode;
};

// The extent of one registered node array, or an empty one.
class NodeArrayExtent {
 public:
  constexpr NodeArrayExtent() = default;
  constexpr NodeArrayExtent(uint32_t first, uint32_t count) : first_(first), count_(count) {}

  constexpr bool Contains(uint32_t node) const {
    const uint32_t offset = node - first_;
    return (offset & 7) == 0 && (offset >> 3) < count_;
  }
  // True for a cached skip of span nodes from a node of the extent that ends inside it or just
  // past its last node; a cache that leaves the extent is not trusted and is computed again.
  constexpr bool HoldsSkip(uint32_t node, uint16_t span) const {
    return span != 0 && Contains(node) && ((node - first_) >> 3) + span <= count_;
  }
  constexpr uint32_t first() const { return first_; }
  constexpr uint32_t count() const { return count_; }
  constexpr uint32_t end() const { return first_ + 8 * count_; }
  // The node, or an end-of-list node of depth 0 outside the extent.
  NodeView Read(uint32_t node) const;
  // Writes the 16-bit span cache of a node inside the extent; nothing outside it.
  void WriteSpan(uint32_t node, uint16_t span) const;

 private:
  uint32_t first_ = 0;
  uint32_t count_ = 0;
};

// The most work one script run does, in nodes evaluated plus nodes walked (a run that would go on
// for ever is stopped there with a script error); 0 restores the default.
inline constexpr uint32_t kDefaultMaxRunWork = 2'000'000;
void SetMaxRunWork(uint32_t units);

namespace detail {
// The work count of the running run (run_work.cpp) and the array the last node-array lookup found
// (node_arrays.cpp): read inline by every evaluation and node read.
struct RunWork {
  uint32_t scopes = 0;
  uint64_t used = 0;
  uint64_t limit = kDefaultMaxRunWork;
  bool exhausted = false;
  // What the outermost scope found when the run began: the exceptions already unwinding and the
  // two loop depths it puts back when the run is stopped or unwound.
  int unwinding_at_start = 0;
  int32_t while_depth = 0;
  int32_t counted_loop_depth = 0;
};
extern RunWork run_work;
// Marks the run's bound used up and reports it; false.
bool ExhaustRunWork();
extern NodeArrayExtent last_found_array;
// The registered array holding the node, searched in the sorted list (remembered when found),
// else the loaded level-data block holding it (never remembered).
NodeArrayExtent SearchNodeArrays(uint32_t node);
}  // namespace detail

// Charges units of work to the running run: false once its bound is used up (reported the first
// time). Always true outside a run.
inline bool ChargeRunWork(uint32_t units) {
  detail::RunWork& work = detail::run_work;
  if (work.scopes == 0) return true;  // outside a run, walks are bounded by their array
  if (work.exhausted) return false;
  work.used += units;
  if (work.used <= work.limit) return true;
  return detail::ExhaustRunWork();
}

inline NodeView NodeArrayExtent::Read(uint32_t node) const {
  if (!Contains(node) || !ChargeRunWork(1)) return NodeView{};
  const ScriptNode& record = vdk::guest::At<ScriptNode>(node);
  return NodeView{record.payload, record.span, record.depth, record.type};
}

// Adds a node array (count at most 0x100000 nodes); replaces one that starts at the same node.
void RegisterNodeArray(uint32_t first, uint32_t count);
void UnregisterNodeArray(uint32_t first);
void ClearNodeArrays();
// The registered array holding the node, else the loaded level-data block holding it, or an empty
// extent.
inline NodeArrayExtent FindNodeArray(uint32_t node) {
  if (detail::last_found_array.Contains(node)) return detail::last_found_array;
  return detail::SearchNodeArrays(node);
}
// The node as its array holds it, or an end-of-list node of depth 0 outside every array and
// loaded level-data block.
inline NodeView ReadScriptNode(uint32_t node) {
  return FindNodeArray(node).Read(node);
}

// The node types the image's node-handler table serves with the procedure call node's handler
// (bit t for type t), and whether a node is such a call. A walk that tests many nodes reads the
// mask once.
uint64_t ProcedureCallTypeMask();
bool IsProcedureCallNode(const NodeView& node);

// The skip of a block with its cache in the node (+4): node + 8 x cache when cached, else
// SkipToBlockEnd(start + 8), whose distance from node is cached.
uint32_t CachedSkipToBlockEnd(uint32_t start, uint32_t node);

}  // namespace tavo::script::interpreter

// ---- Script errors (checkpoints), value conversions, lists, object and vector operands, script
// data, positions and spatial measures. Values are ScriptValue addresses, lists ScriptList
// addresses (interpreter_list_records.h), positions PositionRecord addresses
// (interpreter_position_records.h), vectors three floats.
namespace tavo::script::interpreter {

// A pending error of the core module turned into script error 12 (or notice 68), cleared first.
inline constexpr vdk::guest::Entry<0x82262BF8, void()> kCheckCoreErrorAsScriptError;
inline constexpr vdk::guest::Entry<0x82262C48, void()> kCheckCoreErrorAsScriptNotice;

// Type 9: word 0; type 36: its localized text; else 0.
inline constexpr vdk::guest::Entry<0x822621C8, uint32_t(uint32_t value)> kGetValueText;
// A float value made an integer value (saturated); 1 when converted. Also ClampedFloatToInteger.
inline constexpr vdk::guest::Entry<0x82262288, uint32_t(uint32_t value)> kConvertValueToInteger;
// 1 when either is a float: the other's word 0 is then made a float (its type word unchanged).
inline constexpr vdk::guest::Entry<0x82262328, uint32_t(uint32_t a, uint32_t b)>
    kPromoteNumericOperands;
inline constexpr vdk::guest::Entry<0x822623A8, void(uint32_t bytes, uint32_t floats)>
    kColorBytesToFloats;
// Four floats into a colour value (type 40, bytes 0 to 3 of word 0, wrapping).
inline constexpr vdk::guest::Entry<0x822624C0, void(uint32_t floats, uint32_t value)>
    kColorFloatsToValue;
// x brought into [start, start + length). Also WrapAngleFrom.
inline constexpr vdk::guest::Entry<0x822621F8, float(float start, float length, float x)>
    kWrapToRange;
inline constexpr vdk::guest::Entry<0x82262238, void(float start, float length, uint32_t vector)>
    kWrapVectorToRange;
// Also AngleBetweenHeadings.
inline constexpr vdk::guest::Entry<0x82262938, float(float from, float to)> kAngleDifference;
// Also VectorHeadingAngle.
inline constexpr vdk::guest::Entry<0x82262870, float(uint32_t vector)> kVectorHeading;

// Lists: items are 32-bit words (object handles for the object forms); an index past the count
// reads 0 (255: the last item). A full list or a bad index is a script error; nothing changes.
inline constexpr vdk::guest::Entry<0x822657C8, void(uint32_t list, uint32_t item)> kAppendListItem;
// Whether a list's header and item array lie in records the game made: variable storage or a
// live list record (engine/objects/live_records.h).
bool IsLiveScriptList(uint32_t list);
inline constexpr vdk::guest::Entry<0x82265800, void(uint32_t list, uint32_t item, uint8_t position)>
    kInsertListItem;
inline constexpr vdk::guest::Entry<0x82265F80, uint32_t(uint32_t list, uint8_t index)> kGetListItem;
inline constexpr vdk::guest::Entry<0x82265888, uint32_t(uint32_t list, uint32_t item)>
    kListContains;
inline constexpr vdk::guest::Entry<0x822658F0, uint32_t(uint32_t list, uint32_t item)>
    kRemoveListValue;
inline constexpr vdk::guest::Entry<0x822659A8, void(uint32_t list, uint8_t index)>
    kRemoveListItemAt;
inline constexpr vdk::guest::Entry<0x822662F8, uint32_t(uint32_t list, uint32_t key)>
    kListHasObjectWithHolderKey;
inline constexpr vdk::guest::Entry<0x82266370, uint32_t(uint32_t list, uint32_t key)>
    kListHasObjectWithTypeKey;
inline constexpr vdk::guest::Entry<0x822663E0, void(uint32_t list, uint32_t key)>
    kKeepListObjectsWithTypeKey;
inline constexpr vdk::guest::Entry<0x822664D0, void(uint32_t list, uint32_t key)>
    kKeepListObjectsWithHolderKey;
inline constexpr vdk::guest::Entry<0x82265A48, void(uint32_t destination, uint32_t a, uint32_t b)>
    kUniteLists;
inline constexpr vdk::guest::Entry<0x82265B40, void(uint32_t destination, uint32_t a, uint32_t b)>
    kIntersectLists;
inline constexpr vdk::guest::Entry<0x82265BE0, void(uint32_t destination, uint32_t a, uint32_t b)>
    kSubtractLists;
inline constexpr vdk::guest::Entry<0x82265C98, void(uint32_t destination, uint32_t a)>
    kMergeListInto;
inline constexpr vdk::guest::Entry<0x82265D50, void(uint32_t list, uint32_t owner, uint32_t mode,
                                                    uint32_t selector)>
    kFillListFromQueryA;
inline constexpr vdk::guest::Entry<0x82265DD8, void(uint32_t list, uint32_t owner, uint32_t mode,
                                                    uint32_t selector, uint32_t second)>
    kFillListFromQueryB;
inline constexpr vdk::guest::Entry<0x82265E68,
                                   void(uint32_t list, uint32_t owner, uint32_t a, uint32_t b)>
    kFillListFromQueryC;
inline constexpr vdk::guest::Entry<0x82265EF0,
                                   uint32_t(uint32_t owner, uint32_t mode, uint32_t selector)>
    kAnyObjectFromQueryA;
inline constexpr vdk::guest::Entry<0x82265F38, uint32_t(uint32_t owner, uint32_t mode,
                                                        uint32_t selector, uint32_t second)>
    kAnyObjectFromQueryB;
// Keeps the items for which the test node, evaluated with the item as owner, gives a low byte
// other than expected; returns the node after the test. An item that is no live handle is
// reported and its test runs without an owner (as does the key expression of the sort).
inline constexpr vdk::guest::Entry<0x82265FD8,
                                   uint32_t(uint32_t list, uint8_t expected, uint32_t test)>
    kFilterListByTest;
// Keeps the keep items of largest (order 0) or smallest key, in that order; returns the node
// after the key expression.
inline constexpr vdk::guest::Entry<0x82266088, uint32_t(uint32_t list, uint8_t keep, uint8_t order,
                                                        uint32_t key)>
    kSortListByKey;
// The object keys of a list item (an object handle), false when a link on the way is 0 or the
// item is no live handle of a live object: the holder key is the word +0 of the object's
// variable holder, the type key the word +20 of the record the game object's +0 addresses.
bool ObjectHolderKey(uint32_t handle, uint32_t& key);
bool ObjectTypeKey(uint32_t handle, uint32_t& key);

// Object and vector operands.
// The game object of an object handle: its word +4 (0 for a handle of 0).
uint32_t HandleObject(uint32_t handle);
// The game object a handle names when the handle is a game object's (its owner kind), else 0
// (also 0 for no handle).
uint32_t GameObjectOfHandle(uint32_t handle);
// The variable holder of an object handle (handle +4 the game object, its +12 the script slot,
// the slot's +0 the holder), 0 when a link on the way is 0.
uint32_t VariableHolderOf(uint32_t handle);
// The storage of the holder's array variable n (the holder's own links), the whole array checked
// against its model as a read is: false, reported as a script error, when the model describes no
// array there inside the object's storage. The array may be empty.
bool LocateOwnArrayVariable(uint32_t number, uint32_t holder, uint32_t& storage);
// The storage of variable n of the holder, of any type, checked against its model as a read is,
// and the bytes from it to the end of the object's storage block; false, reported as a script
// error, when the model describes no such variable inside the object's storage (a named object's
// holder as LocateVariableText checks one).
bool LocateVariable(uint32_t number, uint32_t handle, bool named, uint32_t& storage,
                    uint32_t& room);
// The text a text variable holds, 8 bytes into its storage, of the object a handle names (checked
// as a named object's records are when named) and the bytes from it to the end of the object's
// storage block; false, reported as a script error, when the variable cannot be reached or leaves
// no byte for its text.
inline constexpr uint32_t kVariableTextOffset = 8;
bool LocateVariableText(uint32_t number, uint32_t handle, bool named, uint32_t& text,
                        uint32_t& room);
// The object handle of a game object (its descriptor's node), 0 for no object or no descriptor;
// also 0, reported as a script error, when the object's records cannot be read or the handle does
// not name the object again at +4.
uint32_t ResolveObjectHandle(uint32_t object);
// Runs the routine whose storage is given (its first-node cell and its position cell) for the
// owner from the call node; the node at which interpretation continues. The result receives the
// routine's status. Also CallScriptRoutine, RunSubScript.
inline constexpr vdk::guest::Entry<0x822654E0, uint32_t(uint32_t owner, uint32_t call,
                                                        uint32_t result, uint32_t routine)>
    kCallScriptRoutine;
// A routine value (type 34) of the word at the routine's storage: 1 when the word is set. The
// element is not read. Also MakeRoutineValue.
inline constexpr vdk::guest::Entry<0x822680B0,
                                   uint32_t(uint32_t routine, uint32_t element, uint32_t value)>
    kMakeRoutineValue;
// Evaluates the operand and stores the named object's handle (0 for none) at the word.
inline constexpr vdk::guest::Entry<0x822665C8,
                                   uint32_t(uint32_t owner, uint32_t node, uint32_t handle_word)>
    kEvaluateObjectOperand;
// The object field read and write, a failure reported as a script error. Also ValueKindReadNode,
// ValueKindWriteNode.
inline constexpr vdk::guest::Entry<0x82266618,
                                   void(uint32_t field, uint32_t handle, uint32_t value)>
    kReadObjectFieldChecked;
inline constexpr vdk::guest::Entry<0x82266650,
                                   void(uint32_t field, uint32_t handle, uint32_t value)>
    kWriteObjectFieldChecked;
inline constexpr vdk::guest::Entry<0x82266688,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kSelectVectorComponent;
// Component 1, 2 or 3 (x, y, z) of the value set to the float; any other number changes nothing.
inline constexpr vdk::guest::Entry<0x82266700, void(uint8_t component, uint32_t value, float f)>
    kSetVectorComponent;
// The image's zero in all three, then the component set; type 21.
inline constexpr vdk::guest::Entry<0x82266738, void(uint8_t component, uint32_t value, float f)>
    kMakeAxisVector;

}  // namespace tavo::script::interpreter

// ---- Script data: construction of node arrays, states, instances, suspension and pair tables and
// variable models (each block zero-filled from the engine allocator, 0 when it gives none); the
// state switch's reset, the call-argument and list-node counts, the two script parameters.
namespace tavo::script::interpreter {

inline constexpr vdk::guest::Entry<0x82262DF8, void(uint32_t node, uint32_t payload, uint8_t type,
                                                    uint8_t depth)>
    kInitScriptNode;
inline constexpr vdk::guest::Entry<0x82262FC8, uint32_t(uint16_t count)> kCreateNodeArray;
inline constexpr vdk::guest::Entry<0x82262F58, uint32_t(uint8_t count)> kCreatePointerArray;
inline constexpr vdk::guest::Entry<0x82262DE8, void(uint32_t slot)> kInitPointerSlot;
inline constexpr vdk::guest::Entry<0x82263048, uint32_t(uint32_t node_count)> kCreateNodeListCell;
inline constexpr vdk::guest::Entry<0x82263418, uint32_t(uint32_t out, uint32_t node_count)>
    kCreateNodeListPair;
inline constexpr vdk::guest::Entry<0x822632F8, void(uint32_t node, uint32_t text)> kMakeTextNode;
inline constexpr vdk::guest::Entry<0x82263380, void(uint32_t node)> kMakeZeroVectorNode;
inline constexpr vdk::guest::Entry<0x82262DD0, void(uint32_t state)> kInitScriptState;
inline constexpr vdk::guest::Entry<0x82262EF0, uint32_t(uint32_t count)> kCreateScriptStates;
inline constexpr vdk::guest::Entry<0x82263098, uint32_t(uint8_t count)> kAllocateSuspensionEntries;
inline constexpr vdk::guest::Entry<0x822630A8, uint32_t(uint8_t capacity)> kCreateSuspensionTable;
inline constexpr vdk::guest::Entry<0x822631C8, uint32_t(uint32_t script_cell, uint8_t capacity)>
    kCreateScriptInstance;
inline constexpr vdk::guest::Entry<0x82262DB0, void(uint32_t pair)> kInitPair;
inline constexpr vdk::guest::Entry<0x82262DC0, uint8_t(uint32_t header, uint8_t count)>
    kInitPairTableHeader;
inline constexpr vdk::guest::Entry<0x82262E28, uint32_t(uint8_t count)> kCreatePairTable;
inline constexpr vdk::guest::Entry<0x82262EB8, uint32_t(uint32_t cell, uint8_t count)>
    kCreateModelPairTable;
inline constexpr vdk::guest::Entry<0x822632A8, uint32_t(uint32_t size)> kAllocateStorage;
inline constexpr vdk::guest::Entry<0x82263228, uint32_t(uint8_t count)> kCreateVariableDescriptors;
inline constexpr vdk::guest::Entry<0x82263488, uint32_t(uint32_t size, uint8_t count)>
    kCreateVariableModel;
inline constexpr vdk::guest::Entry<0x822632B0, uint32_t(uint32_t model_cell, uint32_t size)>
    kCreateVariableBlock;
inline constexpr vdk::guest::Entry<0x822634D8, void(uint32_t holder, uint32_t size, uint8_t count)>
    kCreateObjectVariables;
inline constexpr vdk::guest::Entry<0x82263140, uint32_t()> kCreateBlankRecord20;
inline constexpr vdk::guest::Entry<0x82263180, uint32_t(uint8_t byte)> kCreateBlankRecord16;

// kSwitchScriptState to the initial state, then previous = current. Also ResetScriptRunner.
inline constexpr vdk::guest::Entry<0x822633E0, void(uint32_t instance)> kResetScriptInstance;
// The direct arguments of the call whose first argument node is given.
inline constexpr vdk::guest::Entry<0x82262D18, uint8_t(uint32_t first)> kCountCallArguments;
// The nodes of the cell's list up to and including its end node. Also CountScriptNodes.
inline constexpr vdk::guest::Entry<0x82262D68, uint16_t(uint32_t cell)> kCountListNodes;

// Also SetNodeSearchMinDistance, SetNodeSearchMaxDistance, GetNodeSearch...Distance.
inline constexpr vdk::guest::Entry<0x82263580, void(float value)> kSetScriptParameterA;
inline constexpr vdk::guest::Entry<0x82263590, void(float value)> kSetScriptParameterB;
inline constexpr vdk::guest::Entry<0x822635A0, float()> kGetScriptParameterA;
inline constexpr vdk::guest::Entry<0x822635B0, float()> kGetScriptParameterB;

}  // namespace tavo::script::interpreter

// ---- Positions (absolute or relative to a scene node), node measures and placement, and the
// motion-record accessors of a node's object.
namespace tavo::script::interpreter {

inline constexpr vdk::guest::Entry<0x822635C0, uint32_t()> kAllocatePositionRecord;
// The second argument is not used.
inline constexpr vdk::guest::Entry<0x82263690, uint32_t(uint32_t vector, uint32_t unused,
                                                        uint32_t node, float f)>
    kCreatePositionRecord;
inline constexpr vdk::guest::Entry<0x82263708, uint32_t(uint32_t record)> kClonePositionRecord;
inline constexpr vdk::guest::Entry<0x82263650, void(uint32_t record)> kFreePositionRecord;
inline constexpr vdk::guest::Entry<0x82263750, void(uint32_t destination, uint32_t source)>
    kCopyPositionValue;
inline constexpr vdk::guest::Entry<0x82263780, void(uint32_t source, uint32_t destination)>
    kCopyVector3;
// Also SetPositionRecordPoint.
inline constexpr vdk::guest::Entry<0x822637A0, void(uint32_t record, uint32_t vector)>
    kSetPositionVector;
// Also GetPointRadius, ReadRecordFloat12.
inline constexpr vdk::guest::Entry<0x822637C0, float(uint32_t record)> kGetPositionFloat;
inline constexpr vdk::guest::Entry<0x822637C8, void(uint32_t record, float f)> kSetPositionFloat;
inline constexpr vdk::guest::Entry<0x822637D0, uint32_t(uint32_t record)> kGetPositionNode;
inline constexpr vdk::guest::Entry<0x822637D8, void(uint32_t record, uint32_t node)>
    kSetPositionNode;
// Also PositionRecordHasNode.
inline constexpr vdk::guest::Entry<0x82263810, uint32_t(uint32_t record)> kHasReferenceNode;
inline constexpr vdk::guest::Entry<0x82263820, uint32_t(uint32_t record)> kIsWorldPosition;
inline constexpr vdk::guest::Entry<0x822637E0, void(uint32_t address)> kClearFirstWord;
inline constexpr vdk::guest::Entry<0x822637F0, uint32_t(uint32_t word)> kIsNonZero;
inline constexpr vdk::guest::Entry<0x82263800, uint32_t(uint32_t word)> kIsZero;
inline constexpr vdk::guest::Entry<0x82263778, uint32_t()> kReturnStatusType;
// The position in world coordinates (the node's frame applied); out may be the record.
inline constexpr vdk::guest::Entry<0x82263860, void(uint32_t record, uint32_t out)>
    kResolveWorldPosition;

inline constexpr vdk::guest::Entry<0x82262558, void(uint32_t node, uint32_t out)>
    kGetNodeWorldPoint;
// Also DistanceToPositionRecord.
inline constexpr vdk::guest::Entry<0x82262598, float(uint32_t node, uint32_t record)>
    kDistanceToPosition;
// Axis mask: bit 0 x, bit 1 y, bit 2 z. Flags: the mask, bit 7 the nodes' points for origins.
inline constexpr vdk::guest::Entry<0x82262618, float(uint32_t vector, uint32_t mask)>
    kMeasureVector;
// Also MeasureNodeOffset.
inline constexpr vdk::guest::Entry<0x822626B8, float(uint32_t a, uint32_t b, uint32_t flags)>
    kMeasureNodeSeparation;
inline constexpr vdk::guest::Entry<0x822627B0,
                                   float(uint32_t vector, uint32_t node, uint32_t flags)>
    kMeasurePointFromNode;
inline constexpr vdk::guest::Entry<0x82262A50, uint32_t(uint32_t node, uint32_t vector)>
    kPlaceNodeAtWorldPosition;

// Also GetContactRecord, GetMotionLinkedRecord.
inline constexpr vdk::guest::Entry<0x82262A00, uint32_t(uint32_t node)> kGetMotionWord328;
inline constexpr vdk::guest::Entry<0x822629A0, uint32_t(uint32_t node)> kGetMotionBlock;
inline constexpr vdk::guest::Entry<0x82262AF8,
                                   uint32_t(uint32_t node, uint32_t cell_out, uint32_t block_out)>
    kGetMotionCellAndBlock;
// Also TurnObjectMotion.
inline constexpr vdk::guest::Entry<0x82262B68, uint32_t(uint32_t node, float f)> kApplyMotionFloat;

}  // namespace tavo::script::interpreter
