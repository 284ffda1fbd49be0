// Function built-ins on node graphs: an edge named by the keys of its two nodes (its value, a
// flag change, its weight read and set), the neighbour of a node chosen by edge weight and bits
// or the value bits of its neighbours changed, the registry's nearest graph; and the motion
// record's zero. A graph a script names is used only when it is a live graph.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/typed_values/node_graph_records.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/node_graphs_internal.h"

namespace tavo::script::typed_values {

using interpreter::ScriptValue;
using interpreter::ValueRef;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {

using BuiltinFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr Entry<0x82254920, BuiltinFunction> kFuncMotionRecordZero;
inline constexpr Entry<0x82254E90, BuiltinFunction> kFuncGraphEdgeByKeys;
inline constexpr Entry<0x82255070, BuiltinFunction> kFuncNearestGraph;
inline constexpr Entry<0x822550E8, BuiltinFunction> kFuncGraphNeighbourQuery;

// Result types: a graph node's key, an edge's value, the nearest graph.
inline constexpr uint32_t kNodeKeyValue = 10;
inline constexpr uint32_t kEdgeValue = 44;
inline constexpr uint32_t kNearestGraphValue = 45;

// Starting value of the least-weight search. The comparison is strict, so an edge of exactly this
// weight is never chosen.
inline constexpr int32_t kNoWeight = 2147483647;

using builtins::OwnIndex;

// Evaluates the arguments one after the other into the caller's result record.
class Arguments {
 public:
  Arguments(uint32_t owner, uint32_t first, uint32_t result)
      : owner_(owner), next_(first), result_(result) {}
  // Each call moves next_ past one argument and overwrites the shared result record. Calls must
  // therefore follow the script's argument order, and a word needed later must be copied out
  // before the next call.
  uint32_t Word() {
    next_ = interpreter::kEvaluateScriptNode(owner_, next_, result_.address());
    return result_->word[0];
  }
  uint32_t next() const { return next_; }
  ValueRef result() const { return result_; }
  // Belongs after the last Word() call, since a further evaluation would overwrite the answer.
  void Set(uint32_t word, uint32_t type) {
    result_->word[0] = word;
    result_->type = type;
  }

 private:
  uint32_t owner_;
  uint32_t next_;
  ValueRef result_;
};

void ReportUnservedIndex() {
  interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
}

// The value bits v changed by the mode: 0 and 2 set, 1 and 3 store, 4 clear, 5 zero.
uint32_t ApplyMode(uint32_t value, uint32_t bits, uint8_t mode) {
  // With value 6 and bits 3, modes 0 and 2 give 7, modes 1 and 3 give 3, and mode 4 gives 4. Modes
  // 2 and 3 differ from 0 and 1 only in the graph-wide sweep the caller makes beforehand.
  switch (mode) {
    case 0:
    case 2:
      return value | bits;
    case 1:
    case 3:
      return bits;
    case 4:
      return value & ~bits;
    case 5:
      return 0;
    default:
      return value;
  }
}

// Works for edges and nodes alike because both keep the next address in their first word. That
// word is read before the visit, and the limit ends the walk on a list that loops back. A return
// inside the visitor only moves on to the next entry.
template <typename Visit>
void ForEachListed(uint32_t first, uint32_t limit, Visit&& visit) {
  uint32_t at = first;
  for (uint32_t n = 0; at != 0 && n < limit; ++n) {
    const uint32_t next = vdk::guest::At<vdk::be_u32>(at);
    visit(at);
    at = next;
  }
}

}  // namespace

uint32_t FuncMotionRecordZero(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncMotionRecordZero);
  const uint32_t index = OwnIndex(first);
  vdk::guest::StackLocal<vdk::be_u32> target;
  // A pending target that the flag byte refuses leaves the slot as it starts: the owner.
  *target = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(index), owner,
                                     target.address());
  // A target whose motion word is 0 leaves the result record untouched.
  if (interpreter::kGetMotionWord328(*target) == 0) return first;
  if (index == 242 || index == 243) {
    const ValueRef value(result);
    // The zero is copied as its raw word, with no float conversion.
    value->word[0] = vdk::guest::At<vdk::be_u32>(image::kZero.address());
    value->type = interpreter::kFloatValue;
  } else {
    ReportUnservedIndex();
  }
  return first;
}
VDK_GUEST_FUNCTION(kFuncMotionRecordZero, FuncMotionRecordZero);

uint32_t FuncGraphEdgeByKeys(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncGraphEdgeByKeys);
  const uint32_t index = OwnIndex(first);
  Arguments args(owner, first, result);
  const uint32_t graph = ScriptGraph(args.Word());
  const uint32_t a = args.Word();
  const uint32_t b = args.Word();
  const GraphRef g(graph);
  // Without a live graph the answer is 0 for index 209 and -1 as an integer otherwise.
  if (graph == 0) {
    if (index == 209)
      args.Set(0, kEdgeValue);
    else
      args.Set(0xFFFFFFFFu, interpreter::kIntegerValue);
    return args.next();
  }
  vdk::guest::StackLocal<vdk::be_u32> word;
  switch (index) {
    case 209: {
      const int32_t r = GetEdgeValueByKeys(g, a, b, word.ptr());
      // The local word counts only when the lookup did not answer -1. A missing edge reads as 0,
      // the same as an edge whose value is 0.
      args.Set(r != -1 ? uint32_t{*word} : 0, kEdgeValue);
      break;
    }
    case 210: {
      const uint32_t mask = args.Word();
      const uint32_t operation = args.Word();
      args.Set(static_cast<uint32_t>(ChangeEdgeFlagsByKeys(g, a, b, mask, operation)),
               interpreter::kIntegerValue);
      break;
    }
    case 211: {
      const int32_t r = GetEdgeWeightByKeys(g, a, b, word.ptr());
      // A missing edge gives all ones, which a script sees as -1.
      args.Set(r != -1 ? uint32_t{*word} : 0xFFFFFFFFu, interpreter::kIntegerValue);
      break;
    }
    case 212: {
      const uint32_t weight = args.Word();
      args.Set(static_cast<uint32_t>(SetEdgeWeightByKeys(g, a, b, weight)),
               interpreter::kIntegerValue);
      break;
    }
    default:
      ReportUnservedIndex();
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncGraphEdgeByKeys, FuncGraphEdgeByKeys);

uint32_t FuncNearestGraph(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncNearestGraph);
  const uint32_t index = OwnIndex(first);
  Arguments args(owner, first, result);
  args.Word();
  vdk::guest::StackLocal<engine::transform::Vector3> position;
  const auto words = position.ptr().As<vdk::be_u32>();
  // The position fills three words of the result record, so it is copied out before Set overwrites
  // the first one.
  for (int i = 0; i < 3; ++i) words[i] = uint32_t{args.result()->word[i]};
  if (index == 171)
    args.Set(FindNearestGraph(position.address()), kNearestGraphValue);
  else
    ReportUnservedIndex();
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncNearestGraph, FuncNearestGraph);

// Indices 181 to 185 answer the key of one neighbour; 186 and 187 change the neighbours' value
// bits and answer a count. Both kinds walk the edge list of the node named by the key.
uint32_t FuncGraphNeighbourQuery(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncGraphNeighbourQuery);
  const uint32_t index = OwnIndex(first);
  const bool changes = index == 186 || index == 187;
  Arguments args(owner, first, result);
  // A graph of 0 (or one that is no live graph) has no nodes: no node is found.
  const uint32_t graph = ScriptGraph(args.Word());
  // The reads below follow the argument order: graph, bits (186 and 187), key, limit (183), mask
  // (all but 186), mode (186 and 187). Moving one would shift every later argument.
  const uint32_t bits = changes ? args.Word() : 0;
  const uint32_t key = args.Word();
  if (index < 181 || index > 187) {
    ReportUnservedIndex();
    return args.next();
  }
  uint32_t limit = 0, mask = 0;
  uint8_t mode = 0;
  if (index == 183) limit = args.Word();
  if (index != 186) mask = args.Word();
  if (changes) mode = static_cast<uint8_t>(args.Word());

  uint32_t list = 0;
  if (graph != 0) {
    const uint32_t node = FindGraphNode(graph, key);
    // Key 0 never selects a node, even if the lookup finds one.
    if (node != 0 && key != 0) list = GetNodeEdgeList(node);
  }
  const uint32_t first_edge = list == 0 ? 0 : uint32_t{EdgeListRef(list)->first};

  if (!changes) {
    // Stays 0, and so becomes the answer, when no edge qualifies.
    uint32_t best = 0;
    int32_t least = kNoWeight;
    int32_t most = 0;
    ForEachListed(first_edge, vectors::kMaxKeyedListWalk, [&](uint32_t edge) {
      const EdgeRef e(edge);
      const uint32_t target = e->key;
      if (target == 0) return;
      // Indices 184 and 185 test the neighbour node's value, the others the value of the edge
      // leading to it.
      const uint32_t value = index == 184 || index == 185 ? uint32_t{NodeRef(target)->value}
                                                          : uint32_t{e->value};
      const int32_t weight = static_cast<int32_t>(uint32_t{e->extra});
      if (index == 183) {
        // Index 183 takes the heaviest edge not above the limit, and the later one on a tie: with
        // limit 10 and weights 4, 9, 12, 9 the second 9 wins. Negative weights never qualify, as
        // most starts at 0.
        if ((value & mask) == mask && weight <= static_cast<int32_t>(limit) && weight >= most) {
          most = weight;
          best = NodeRef(target)->key;
        }
        return;
      }
      // Indices 182 and 185 need an exact match, the others only all the mask's bits: value 7 with
      // mask 3 passes the second test but not the first. A mask of 0 passes every value there.
      const bool holds = index == 182 || index == 185 ? value == mask : (value & mask) == mask;
      // Strictly less, so the first of several equally light edges is kept.
      if (holds && weight < least) {
        least = weight;
        best = NodeRef(target)->key;
      }
    });
    args.Set(best, kNodeKeyValue);
    return args.next();
  }

  // Modes 2 and 3 first clear the bits, or the whole value, on the graph's nodes, so that
  // afterwards the neighbours alone carry the new bits. Run after the neighbour walk, this sweep
  // would erase its work. It also runs when the key names no node.
  if (graph != 0 && (mode == 2 || mode == 3)) {
    ForEachListed(GraphRef(graph)->first, kMaxGraphWalk, [&](uint32_t node) {
      const NodeRef n(node);
      n->value = mode == 2 ? (n->value & ~bits) : 0u;
    });
  }
  uint32_t count = 0;
  ForEachListed(first_edge, vectors::kMaxKeyedListWalk, [&](uint32_t edge) {
    const EdgeRef e(edge);
    // Only index 187 filters edges by mask; 186 reads no mask and takes them all.
    if (index == 187 && (e->value & mask) != mask) return;
    // Counts edges, not distinct neighbours: two edges to one node count twice, and an edge
    // without a target counts too.
    ++count;
    const uint32_t target = e->key;
    if (target != 0) NodeRef(target)->value = ApplyMode(NodeRef(target)->value, bits, mode);
  });
  args.Set(count, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncGraphNeighbourQuery, FuncGraphNeighbourQuery);

}  // namespace tavo::script::typed_values
