// The script interpreter's records: compiled script nodes, script values, statement statuses, the
// script instance and state as the run uses them, and the interpreter's global slots in guest
// memory.
//
// Node arrays and their extent: a compiled script is an array of 8-byte nodes. Every walk, skip
// and evaluation of the interpreter and of the built-ins reads nodes through the extent of the
// array that holds its start (FindNodeArray, then NodeArrayExtent::Read; ReadScriptNode for one
// node), known from the interpreter's list of node arrays (RegisterNodeArray: the routine that
// creates a node array registers it, tests and loaders register the arrays they plant). A node in
// no registered array but inside a loaded block of the level data (resource/level's
// FindLoadedPlacedBlock: a placed block slot's file or a level memory channel's pool) has that
// whole block as its extent, nodes 8 bytes apart from the node's own 4-byte boundary, until the
// block is released: compiled scripts that arrive with the level data run where they lie. An address
// outside the extent, or not on a node boundary of it, reads as an end-of-list node of depth 0, so
// any walk stops there, and the evaluator reports such a node as a script error instead of
// dispatching it. Cache writes into a node (the 16-bit at +4) go through
// NodeArrayExtent::WriteSpan, which writes only inside the extent, and a cached skip is trusted
// only when it stays inside it (NodeArrayExtent::HoldsSkip). Inside a script run every node read
// and every evaluation also counts toward the run's work bound (SetMaxRunWork).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::interpreter {

// Held here as guest addresses only: interpreter_suspension_records.h and
// interpreter_variable_records.h define them.
struct SuspensionTable;
struct VariableBlock;

// ---- Nodes

struct ScriptNode {
  vdk::be_u32 payload;  // constant, address of a constant, built-in index, field or variable number
  vdk::be_u16 span;     // argument span / skip cache in nodes; 0 until first computed
  vdk::be_u8 depth;     // nesting level
  vdk::be_u8 type;      // index into the node-handler table
};
VDK_RECORD_SIZE(ScriptNode, 8);
VDK_RECORD_OFFSET(ScriptNode, span, 4);
VDK_RECORD_OFFSET(ScriptNode, depth, 6);
VDK_RECORD_OFFSET(ScriptNode, type, 7);

using NodeRef = vdk::GuestPtr<ScriptNode>;

inline constexpr uint32_t kNodeSize = 8;
// The node-handler table has this many entries; a larger type byte is a malformed script.
inline constexpr uint32_t kNodeTypeCount = 44;
// The longest walk or skip: the widest distance the 16-bit span cache holds.
inline constexpr uint32_t kMaxWalkNodes = 0xFFFF;

// Node types the code itself tests. Which handler serves the others (and so which type a
// procedure call has) is decided by the image's node-handler table: see IsProcedureCallNode.
enum NodeType : uint8_t {
  kOperatorNode = 2,   // payload: operator number
  kEndOfListNode = 8,  // ends a list of statements or arguments
  kFieldNode = 9,      // payload: field id of the owner
  kVariableNode = 11,  // payload low byte: variable number
  kActionNode = 41,    // multi-frame action; payload: action index
};

// ---- Values

struct ScriptValue {
  vdk::be_u32 word[3];  // word 0 for every type; words 1 and 2 for vectors (y, z)
  vdk::be_u32 type;     // ValueType
};
VDK_RECORD_SIZE(ScriptValue, 16);
VDK_RECORD_OFFSET(ScriptValue, type, 12);

using ValueRef = vdk::GuestPtr<ScriptValue>;

enum ValueType : uint32_t {
  kIntegerValue = 6,   // signed 32-bit; truth values 1 and 0
  kFloatValue = 8,     // IEEE single in word 0
  kTextValue = 9,      // address of a zero-terminated string
  kObjectValue = 11,   // address of the game object
  kListValue = 12,     // address of a script list
  kStatusValue = 20,   // statement status byte, zero-extended
  kVectorValue = 21,   // x, y, z singles in words 0 to 2
  kTextIdValue = 36,   // localized text id
  kPointerValue = 38,  // address; set when neither 0 nor 0xCDCDCDCD
  // 10, 22 to 26, 28 to 30, 32 to 34, 37, 39 to 41, 43 to 46: typed references, word 0 only.
};

// ---- Statement statuses (word 0 of a status value; low byte only)

inline constexpr uint8_t kStatusStopRules = 0x01;   // list ends, later rules' suspensions released
inline constexpr uint8_t kStatusStop = 0x02;        // list ends; sequence does not advance
inline constexpr uint8_t kStatusActionDone = 0x04;  // current action finished: entry closed
inline constexpr uint8_t kStatusRestart = 0x08;     // rules start again from the first
inline constexpr uint8_t kStatusEndOfList = 0x10;   // list ended normally
inline constexpr uint8_t kStatusNoneDeferred = 0x20;  // deferred-status byte only

// ---- Script states and instances

// 268 bytes: the rules and the sequence of one state of a script.
struct ScriptState {
  vdk::Pad<256> unused_00;
  vdk::be_u32 rules;          // array of rule start-node addresses, one word per rule
  vdk::be_u32 sequence_cell;  // cell holding the sequence's first node
  vdk::be_u8 rule_count;      // at most kMaxRules
  vdk::Pad<3> unused_109;
};
VDK_RECORD_SIZE(ScriptState, 268);
VDK_RECORD_OFFSET(ScriptState, rules, 256);
VDK_RECORD_OFFSET(ScriptState, sequence_cell, 260);
VDK_RECORD_OFFSET(ScriptState, rule_count, 264);

inline constexpr uint32_t kMaxRules = 128;

// 24 bytes: one running copy of a script. Also called the script context.
struct ScriptInstance {
  vdk::be_u32 script_cell;    // the word holding the script record
  vdk::be_u32 sequence_node;  // where the sequence continues; 0: no sequence
  vdk::be_ptr<ScriptState> state;
  vdk::be_ptr<ScriptState> previous_state;
  vdk::be_ptr<SuspensionTable> suspensions;
  vdk::be_ptr<ScriptState> initial_state;
};
VDK_RECORD_SIZE(ScriptInstance, 24);
VDK_RECORD_OFFSET(ScriptInstance, sequence_node, 4);
VDK_RECORD_OFFSET(ScriptInstance, state, 8);
VDK_RECORD_OFFSET(ScriptInstance, suspensions, 16);
VDK_RECORD_OFFSET(ScriptInstance, initial_state, 20);

using InstanceRef = vdk::GuestPtr<ScriptInstance>;

// The reference of a sub-script call node (its payload).
struct SubScriptRef {
  vdk::be_u32 first_cell;     // cell holding the sub-script's first node
  vdk::be_u32 position_cell;  // cell holding its current node across frames
};
VDK_RECORD_SIZE(SubScriptRef, 8);

// The object's variable holder as the run and the action slots reach it (the word at +0 of the
// record addressed by the game object's +12; the owner's +4 is the game object).
struct ScriptHolder {
  vdk::Pad<4> unused_00;
  vdk::be_ptr<ScriptInstance> second_instance;  // runs when running_second is 1
  vdk::be_ptr<ScriptInstance> first_instance;   // runs when running_second is 0
  vdk::be_ptr<VariableBlock> variables;  // the object variables (interpreter_variable_records.h)
  vdk::be_u8 running_second;
};
VDK_RECORD_OFFSET(ScriptHolder, second_instance, 4);
VDK_RECORD_OFFSET(ScriptHolder, first_instance, 8);
VDK_RECORD_OFFSET(ScriptHolder, running_second, 16);

// ---- Global slots of the interpreter

// Procedure status: cleared by the procedure call node, set by the procedure.
inline constexpr vdk::GuestPtr<vdk::be_u8> kProcedureStatus{0x82B3CB2A};
// The object a naming construct left for the next built-in that takes a target, or 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingTarget{0x82B3CB30};
// The instance being run. Also CurrentScriptContext.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentInstance{0x82C7F724};
// 1 to 128 while rule n - 1 runs; 0 while the sequence runs. Also CurrentScriptSlot.
inline constexpr vdk::GuestPtr<vdk::be_u8> kCurrentRule{0x82C7F721};
// Set by a multi-frame action node; cleared at each pass and before a restart of the rules.
inline constexpr vdk::GuestPtr<vdk::be_u8> kActionRan{0x82C7F720};
// 1 while the sequence runs, 0 while rules run.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSequenceMode{0x82B3CB28};
// Status bits waiting to be merged after the next statement, or kStatusNoneDeferred.
inline constexpr vdk::GuestPtr<vdk::be_u8> kDeferredStatus{0x82C7F303};
// 1: the next merge point consumes the delay instead of merging.
inline constexpr vdk::GuestPtr<vdk::be_u8> kDeferredDelay{0x82C7F302};
// How many sub-script calls are running.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSubScriptDepth{0x82B3CB29};
// The innermost running sub-script call node.
inline constexpr vdk::GuestPtr<vdk::be_u32> kInnermostSubScript{0x82B3CB2C};

// While loops: the number of open frames and the frames (12 bytes each: body node, while node,
// condition node).
struct LoopFrame {
  vdk::be_u32 body;
  vdk::be_u32 while_node;
  vdk::be_u32 condition;
};
VDK_RECORD_SIZE(LoopFrame, 12);
inline constexpr vdk::GuestPtr<vdk::be_s32> kLoopDepth{0x82B3CB6C};
inline constexpr vdk::GuestPtr<LoopFrame> kLoopFrames{0x82C6C160};
// The frames the while loops may open: the frame stack's room before the next data at 0x82C6C3B8.
inline constexpr int32_t kMaxLoopFrames = 50;
// Non-zero: the block procedures 14 and 15 pass over their blocks.
inline constexpr vdk::GuestPtr<vdk::be_u8> kBlockSkipFlagA{0x8283CD6C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kBlockSkipFlagB{0x82B3CB68};

}  // namespace tavo::script::interpreter
