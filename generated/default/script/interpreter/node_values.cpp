// The node handlers that turn a node's own payload into a value: constants of every value type,
// vectors, the end-of-list and empty statements, and reads of the owner's fields and variables.
#include <bit>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::interpreter {
namespace {

using vdk::guest::At;
using vdk::guest::Entry;

// Stores the payload unchanged as word 0 with a fixed value type; words 1 and 2 stay.
template <uint32_t kAddress, uint32_t kType>
uint32_t PayloadNode(uint32_t, uint32_t node, uint32_t result) {
  vdk::guest::Enter(Entry<kAddress, NodeHandlerFn>{});
  const ValueRef value(result);
  // The bits are copied without conversion or check; only the type word tells later readers how to
  // take them.
  value->word[0] = uint32_t{At<ScriptNode>(node).payload};
  value->type = kType;
  return node + kNodeSize;
}

// The reference gives each instantiation a name without a comma, since the comma between the
// template arguments would split the argument of the registering macro. The address is pasted into
// the name to keep it unique.
#define TAVO_PAYLOAD_NODE(address, type)                               \
  constexpr auto& kPayloadNode_##address = PayloadNode<address, type>; \
  VDK_GUEST_FUNCTION(address, kPayloadNode_##address)

// With this entry, a node holding payload 7 yields word 0 = 7 and type 40, and evaluation goes on
// at the next node.
TAVO_PAYLOAD_NODE(0x822647F0, 40);
TAVO_PAYLOAD_NODE(0x82264808, 41);
TAVO_PAYLOAD_NODE(0x82264870, 6);
TAVO_PAYLOAD_NODE(0x82264888, 25);
TAVO_PAYLOAD_NODE(0x822648A0, 30);
TAVO_PAYLOAD_NODE(0x822648B8, 46);
TAVO_PAYLOAD_NODE(0x822648D0, 29);
TAVO_PAYLOAD_NODE(0x822648E8, 11);
TAVO_PAYLOAD_NODE(0x82264900, 24);
TAVO_PAYLOAD_NODE(0x82264968, 10);
TAVO_PAYLOAD_NODE(0x82264980, 22);
TAVO_PAYLOAD_NODE(0x82264998, 23);
TAVO_PAYLOAD_NODE(0x822649B0, 26);
TAVO_PAYLOAD_NODE(0x822649C8, 9);
TAVO_PAYLOAD_NODE(0x822649E0, 28);
TAVO_PAYLOAD_NODE(0x822649F8, 33);
TAVO_PAYLOAD_NODE(0x82264A10, 32);
TAVO_PAYLOAD_NODE(0x82264A70, 34);
TAVO_PAYLOAD_NODE(0x82264A88, 36);
TAVO_PAYLOAD_NODE(0x82264AA0, 37);
TAVO_PAYLOAD_NODE(0x82264AB8, 38);
TAVO_PAYLOAD_NODE(0x82264AD0, 39);
TAVO_PAYLOAD_NODE(0x82264AE8, 43);
TAVO_PAYLOAD_NODE(0x82264B00, 44);
TAVO_PAYLOAD_NODE(0x82264B18, 45);

#undef TAVO_PAYLOAD_NODE

inline constexpr Entry<0x82264918, NodeHandlerFn> kFloatConstantNode;
inline constexpr Entry<0x82264930, NodeHandlerFn> kLoadVectorConstantNode;
inline constexpr Entry<0x82264A28, NodeHandlerFn> kEndOfListNodeEntry;
// One body serves both addresses of a set, so a change to such a handler affects two table
// targets.
inline constexpr vdk::guest::EntrySet<Entry<0x82264A40, NodeHandlerFn>{}, 0x82264A58>
    kEmptyStatementNodes;
inline constexpr vdk::guest::EntrySet<Entry<0x82264B30, NodeHandlerFn>{}, 0x822654D0>
    kSkipNodeHandlers;
inline constexpr Entry<0x82264820, NodeHandlerFn> kReadOwnFieldNode;
inline constexpr Entry<0x82265670, NodeHandlerFn> kReadOwnVariableNode;
inline constexpr Entry<0x822656C0, NodeHandlerFn> kBuildVectorNode;

}  // namespace

// The word passes through a single-precision load and store: moved as its bits.
uint32_t FloatConstantNode(uint32_t, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kFloatConstantNode);
  const ValueRef value(result);
  // The payload already holds float bits, 0x3F800000 for 1.0, so converting it as an integer would
  // give a different number.
  value->word[0] = uint32_t{At<ScriptNode>(node).payload};
  value->type = kFloatValue;
  return node + kNodeSize;
}
VDK_GUEST_FUNCTION(kFloatConstantNode, FloatConstantNode);

uint32_t LoadVectorConstantNode(uint32_t, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kLoadVectorConstantNode);
  // Here the payload is the address of three consecutive words, not the value itself.
  const uint32_t source = At<ScriptNode>(node).payload;
  uint32_t words[3] = {};
  bool readable = true;
  // Stops at the first word that cannot be read. The vector is all or nothing: words read before
  // the failure are dropped too.
  for (uint32_t i = 0; i < 3 && readable; ++i) {
    readable = TryReadScriptWord(source + 4 * i, words[i]);
  }
  if (!readable) kReportScriptError(kErrorBadScriptAddress, 0);  // a zero vector then
  const ValueRef value(result);
  for (uint32_t i = 0; i < 3; ++i)
    value->word[i] = readable ? words[i] : 0;
  // Type and next node are the same after a failed read, so the surrounding expression still gets
  // a vector and stays in step with its nodes.
  value->type = kVectorValue;
  return node + kNodeSize;
}
VDK_GUEST_FUNCTION(kLoadVectorConstantNode, LoadVectorConstantNode);

// Status 16, and the same node: a statement list that reaches it stops there.
uint32_t EndOfListNode(uint32_t, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kEndOfListNodeEntry);
  StoreStatus(result, kStatusEndOfList);
  // As the node does not advance, a caller has to stop on the status; following the returned node
  // alone would come back here forever.
  return node;
}
VDK_GUEST_FUNCTION(kEndOfListNodeEntry, EndOfListNode);

uint32_t EmptyStatementNode(uint32_t, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kEmptyStatementNodes);
  // Clears the status explicitly, so one left in the result by an earlier statement is not taken
  // for this one's.
  StoreStatus(result, 0);
  return node + kNodeSize;
}
VDK_GUEST_FUNCTION(kEmptyStatementNodes, EmptyStatementNode);

// Steps over the node without touching the result, so whatever value or status it held stays,
// unlike after an empty statement.
uint32_t SkipNodeHandler(uint32_t, uint32_t node, uint32_t) {
  vdk::guest::Enter(kSkipNodeHandlers);
  return node + kNodeSize;
}
VDK_GUEST_FUNCTION(kSkipNodeHandlers, SkipNodeHandler);

uint32_t ReadOwnFieldNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kReadOwnFieldNode);
  // The whole payload selects the field. An answer of 0 is reported, but evaluation still moves on
  // to the next node.
  if (vectors::kReadValueOfKind(At<ScriptNode>(node).payload, owner, result) == 0) {
    kReportScriptError(kErrorFieldRead, 0);
  }
  return node + kNodeSize;
}
VDK_GUEST_FUNCTION(kReadOwnFieldNode, ReadOwnFieldNode);

uint32_t ReadOwnVariableNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kReadOwnVariableNode);
  // Only the low byte is the variable number: payload 0x105 reads variable 5. The element index is
  // 0, as this node carries no index expression.
  const uint32_t number = At<ScriptNode>(node).payload & 0xFF;
  kLoadObjectVariable(number, 0, VariableHolderOf(owner), result);
  return node + kNodeSize;
}
VDK_GUEST_FUNCTION(kReadOwnVariableNode, ReadOwnVariableNode);

// Three children evaluated in turn; each component as a float (an integer converted).
uint32_t BuildVectorNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kBuildVectorNode);
  const ValueRef value(result);
  // The children use the result value as their scratch space, so components are collected here and
  // stored only after the third child; written directly, they would be overwritten by the next
  // one.
  uint32_t components[3];
  uint32_t cur = node + kNodeSize;
  for (uint32_t& component : components) {
    // A child may span several nodes, so the next one starts where this evaluation ended, not a
    // fixed step further on.
    cur = EvaluateScriptNode(owner, cur, result);
    const uint32_t word = value->word[0];
    // Any type other than float is taken as a signed integer: 3 becomes 0x40400000 and 0xFFFFFFFF
    // becomes -1.0. Integers beyond 24 bits may be rounded.
    component = value->type == kFloatValue
                    ? word
                    : std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(word)));
  }
  for (uint32_t i = 0; i < 3; ++i)
    value->word[i] = components[i];
  // Set last, because each child leaves its own type in the result.
  value->type = kVectorValue;
  return cur;
}
VDK_GUEST_FUNCTION(kBuildVectorNode, BuildVectorNode);

}  // namespace tavo::script::interpreter
