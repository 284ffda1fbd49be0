// Node graphs: the script heap bracket, graphs and their nodes, lookups by key and index, edge
// operations on a node and by the keys of two nodes, the copy of a graph and the saved values.
// A graph's node list and each node's edge list are the same keyed lists (script/vectors/).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/typed_values/node_graph_records.h"
#include "script/typed_values/node_graphs_internal.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::typed_values {

using vdk::guest::Enter;

namespace {

inline constexpr uint32_t kScriptHeapPhase = 2;
inline constexpr uint32_t kSecondChannel = 1;

// kEngineFree is handed the address of a cell that holds the block's address, not the block
// itself, hence the stack cell. The channel must match the one kEngineAlloc was given for graph
// and node blocks.
void FreeGraphBlock(uint32_t block) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  engine::memory::kEngineFree(cell.ptr(), kSecondChannel);
}

// Calls visit(node) for every node of the graph in list order.
template <typename Visit>
void ForEachNode(uint32_t graph, Visit&& visit) {
  if (graph == 0) return;
  uint32_t node = GraphRef(graph)->first;
  // The count limit ends the walk on a list linked into a loop; nodes beyond 2^20 are not visited.
  for (uint32_t n = 0; node != 0 && n < kMaxGraphWalk; ++n) {
    // Read before the visit, because the visitor may free the node, as DestroyAllNodes does.
    const uint32_t next = NodeRef(node)->next;
    visit(NodeRef(node));
    node = next;
  }
}

// Calls visit(edge) for each edge of a keyed list in list order, with the same rules as
// ForEachNode: a list of 0 is empty, the next link is read before the visit, and the walk is
// bounded.
template <typename Visit>
void ForEachEdge(uint32_t list, Visit&& visit) {
  if (list == 0) return;
  uint32_t edge = EdgeListRef(list)->first;
  for (uint32_t n = 0; edge != 0 && n < vectors::kMaxKeyedListWalk; ++n) {
    const uint32_t next = EdgeRef(edge)->next;
    visit(EdgeRef(edge));
    edge = next;
  }
}

// Unlinks and destroys every node of the graph; the header stays.
void DestroyAllNodes(uint32_t graph) {
  // A graph node goes through the keyed-list unlink routine, as the graph's node list is itself a
  // keyed list. Unlinking comes first because destroying frees the memory that holds the links.
  // Edges between the graph's nodes need no sweep here, since the edge lists are destroyed too.
  ForEachNode(graph, [](NodeRef node) {
    vectors::UnlinkKeyedNode(node.address());
    DestroyGraphNode(node.address());
  });
}

}  // namespace

// Returns the node's address, or 0. The walk is linear and stops at the first match, so when
// AppendGraphNode has added a key twice, the later node stays hidden until the earlier one is
// removed.
uint32_t FindGraphNode(uint32_t graph, uint32_t key) {
  if (graph == 0) return 0;
  uint32_t node = GraphRef(graph)->first;
  for (uint32_t n = 0; node != 0 && n < kMaxGraphWalk; ++n) {
    const NodeRef p(node);
    if (p->key == key) return node;
    node = p->next;
  }
  return 0;
}

// Edges are keyed by the address of the target node, not by that node's own key.
uint32_t FindNodeEdge(uint32_t node, uint32_t target) {
  if (node == 0) return 0;
  return vectors::FindKeyedNode(NodeRef(node)->edges, target);
}

// ---- The script heap ---------------------------------------------------------------------------

void PushScriptHeap() {
  Enter(kPushScriptHeap);
  engine::game::kPushMemoryPhase(kScriptHeapPhase);
}
VDK_GUEST_FUNCTION(kPushScriptHeap, PushScriptHeap);

void PopScriptHeap() {
  Enter(kPopScriptHeap);
  engine::game::kPopMemoryPhase();
}
VDK_GUEST_FUNCTION(kPopScriptHeap, PopScriptHeap);

// ---- Graphs and nodes --------------------------------------------------------------------------

uint32_t CreateNodeGraph() {
  Enter(kCreateNodeGraph);
  // Each push needs its pop on every path; a failed allocation therefore falls through to
  // PopScriptHeap and returns 0 from there.
  PushScriptHeap();
  const uint32_t graph = engine::memory::kEngineAlloc(sizeof(NodeGraph), kSecondChannel);
  if (graph != 0) {
    const GraphRef g(graph);
    g->first = 0;
    g->last = 0;
    g->count = 0;
    // Scripts name graphs by address: only one made here is used through a script's word.
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kList, graph, sizeof(NodeGraph));
  }
  PopScriptHeap();
  return graph;
}
VDK_GUEST_FUNCTION(kCreateNodeGraph, CreateNodeGraph);

// The result can go straight to the graph functions, which treat 0 as no graph. A destroyed
// graph's word is refused as well, since DestroyNodeGraph removes its live record.
uint32_t ScriptGraph(uint32_t word) {
  if (word == 0 ||
      engine::objects::IsLiveRecord(engine::objects::LiveKind::kList, word, sizeof(NodeGraph)))
    return word;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

uint32_t CreateGraphNode(uint32_t key, uint32_t value) {
  Enter(kCreateGraphNode);
  // Refused before the push, so this return owes no pop. With no node keyed 0, a returned key of 0
  // can mean that there is no node.
  if (key == 0) return 0;
  PushScriptHeap();
  const uint32_t node = engine::memory::kEngineAlloc(kGraphNodeAllocation, kSecondChannel);
  if (node != 0) {
    const NodeRef n(node);
    n->next = 0;
    n->previous = 0;
    n->graph = 0;
    n->key = key;
    n->value = value;
    // Both copies start equal, so a restore before the first save gives back the creation value.
    n->saved_value = value;
    // Created while the script heap is still current, like the node that owns it.
    n->edges = vectors::kCreateKeyedList();
    // Clears the extra word after the record: offset 28, the last four of the 32 bytes allocated.
    vdk::guest::At<vdk::be_u32>(node + sizeof(GraphNode)) = 0;
  }
  PopScriptHeap();
  return node;
}
VDK_GUEST_FUNCTION(kCreateGraphNode, CreateGraphNode);

// Does not touch the neighbours' links or the graph's header, so a linked node must be unlinked
// first. The edge list goes before the node, whose record holds its address.
void DestroyGraphNode(uint32_t node) {
  Enter(kDestroyGraphNode);
  PushScriptHeap();
  if (node != 0) {
    vectors::kDestroyKeyedList(NodeRef(node)->edges);
    FreeGraphBlock(node);
  }
  PopScriptHeap();
}
VDK_GUEST_FUNCTION(kDestroyGraphNode, DestroyGraphNode);

// Accepts a key that is already present; AddGraphNodeOnce is the form that checks. A failed
// allocation leaves the graph unchanged.
int32_t AppendGraphNode(uint32_t graph, uint32_t key, uint32_t value) {
  Enter(kAppendGraphNode);
  if (graph == 0 || key == 0) return -1;
  const uint32_t node = CreateGraphNode(key, value);
  if (node == 0) return -1;
  const GraphRef g(graph);
  const NodeRef n(node);
  // The old last node is needed twice before g->last moves on: as the new node's previous and as
  // the node whose next is set. Appending B to a graph holding just A gives B.previous = A, A.next
  // = B, last = B and count 2. In an empty graph previous becomes 0.
  n->previous = g->last;
  n->graph = graph;
  if (g->first != 0)
    NodeRef(g->last)->next = node;
  else
    g->first = node;
  g->last = node;
  g->count = g->count + 1;
  return 0;
}
VDK_GUEST_FUNCTION(kAppendGraphNode, AppendGraphNode);

int32_t AddGraphNodeOnce(uint32_t graph, uint32_t key, uint32_t value) {
  Enter(kAddGraphNodeOnce);
  // A node already there keeps its value, and the result 0 does not tell this from a fresh append.
  // For graph 0 the lookup finds nothing and AppendGraphNode answers -1.
  if (FindGraphNode(graph, key) != 0) return 0;
  return AppendGraphNode(graph, key, value);
}
VDK_GUEST_FUNCTION(kAddGraphNodeOnce, AddGraphNodeOnce);

int32_t RemoveGraphNode(uint32_t graph, uint32_t key) {
  Enter(kRemoveGraphNode);
  const uint32_t node = FindGraphNode(graph, key);
  if (node == 0) return -1;
  // Unlinked before the sweep, so the walk below covers only the other nodes. The node's own
  // outgoing edges go later with its edge list.
  vectors::UnlinkKeyedNode(node);
  // The edges that lead to it go with it: a later node allocated at its address must not
  // inherit them.
  ForEachNode(graph, [node](NodeRef other) {
    // Searches again from the start of the list after each removal, so repeated edges to the same
    // node all go, up to the walk limit.
    for (uint32_t n = 0; n < vectors::kMaxKeyedListWalk; ++n) {
      const uint32_t edge = vectors::FindKeyedNode(other->edges, node);
      if (edge == 0) break;
      vectors::UnlinkKeyedNode(edge);
      vectors::kFreeScriptBlock(edge);
    }
  });
  DestroyGraphNode(node);
  return 0;
}
VDK_GUEST_FUNCTION(kRemoveGraphNode, RemoveGraphNode);

void DestroyNodeGraph(GraphRef graph) {
  Enter(kDestroyNodeGraph);
  PushScriptHeap();
  if (graph.address() != 0) {
    // The nodes go while the header is still there to lead to them. Each DestroyGraphNode makes
    // its own push and pop inside this one.
    DestroyAllNodes(graph.address());
    // From here on ScriptGraph refuses this address, before the block is given back.
    engine::objects::RemoveLiveRecord(engine::objects::LiveKind::kList, graph.address());
    FreeGraphBlock(graph.address());
  }
  PopScriptHeap();
}
VDK_GUEST_FUNCTION(kDestroyNodeGraph, DestroyNodeGraph);

void CopyNodeGraph(uint32_t destination, uint32_t source) {
  Enter(kCopyNodeGraph);
  // Copying a graph onto itself would empty it first.
  if (destination == 0 || source == 0 || destination == source) return;
  DestroyAllNodes(destination);
  // All nodes are made before any edge, because an edge may lead to a node later in the list and
  // SetEdgeByKeys sets nothing when either end is missing. The new nodes' saved values equal the
  // source's current values, not its saved ones.
  ForEachNode(source, [destination](NodeRef node) {
    AppendGraphNode(destination, node->key, node->value);
  });
  ForEachNode(source, [destination](NodeRef node) {
    const uint32_t key = node->key;
    ForEachEdge(node->edges, [destination, key](EdgeRef edge) {
      const uint32_t target = edge->key;
      if (target == 0) return;
      // An edge's key is the address of a node in the source, which means nothing in the copy, so
      // it is translated through that node's key. For an edge from key 100 to key 200, edge->key
      // is the address of the source's node 200; the copy's own nodes 100 and 200 are then looked
      // up and joined. The extra word is the weight and the flags word is the value.
      SetEdgeByKeys(GraphRef(destination), key, NodeRef(target)->key,
                    vectors::kGetEntryExtra(edge.address()),
                    vectors::kGetKeyedNodeFlags(edge.address()));
    });
  });
}
VDK_GUEST_FUNCTION(kCopyNodeGraph, CopyNodeGraph);

// ---- Lookups -----------------------------------------------------------------------------------

uint32_t GetFirstNodeKey(uint32_t graph) {
  Enter(kGetFirstNodeKey);
  if (graph == 0 || GraphRef(graph)->first == 0) return 0;
  return NodeRef(GraphRef(graph)->first)->key;
}
VDK_GUEST_FUNCTION(kGetFirstNodeKey, GetFirstNodeKey);

uint32_t GetLastNodeKey(uint32_t graph) {
  Enter(kGetLastNodeKey);
  if (graph == 0 || GraphRef(graph)->last == 0) return 0;
  return NodeRef(GraphRef(graph)->last)->key;
}
VDK_GUEST_FUNCTION(kGetLastNodeKey, GetLastNodeKey);

uint32_t GetNodeCount(uint32_t graph) {
  Enter(kGetNodeCount);
  // Reads the header's count without walking the list.
  return graph == 0 ? 0 : static_cast<uint32_t>(int32_t{GraphRef(graph)->count});
}
VDK_GUEST_FUNCTION(kGetNodeCount, GetNodeCount);

// Walks from the first node on each call, so a loop over all indices takes quadratic time. In a
// list A, B, C, index 2 takes two steps and returns C's key; index 3 runs off the end and returns
// 0.
uint32_t GetNodeByIndex(uint32_t graph, int32_t index, vdk::GuestPtr<vdk::be_u32> value_out) {
  Enter(kGetNodeByIndex);
  if (graph == 0 || index < 0) return 0;
  uint32_t node = GraphRef(graph)->first;
  for (int32_t steps = 0; steps < index && node != 0; ++steps) {
    if (static_cast<uint32_t>(steps) >= kMaxGraphWalk) return 0;
    node = NodeRef(node)->next;
  }
  if (node == 0) return 0;
  // An address of 0 means the caller wants just the key.
  if (value_out.address() != 0) *value_out = uint32_t{NodeRef(node)->value};
  return NodeRef(node)->key;
}
VDK_GUEST_FUNCTION(kGetNodeByIndex, GetNodeByIndex);

int32_t SetNodeValueByKey(uint32_t graph, uint32_t key, uint32_t value) {
  Enter(kSetNodeValueByKey);
  const uint32_t node = FindGraphNode(graph, key);
  if (node == 0) return -1;
  // With the saved copy written too, RestoreGraphValues does not undo this change.
  NodeRef(node)->value = value;
  NodeRef(node)->saved_value = value;
  return 0;
}
VDK_GUEST_FUNCTION(kSetNodeValueByKey, SetNodeValueByKey);

uint32_t GetNodeEdgeList(uint32_t node) {
  Enter(kGetNodeEdgeList);
  return node == 0 ? 0 : uint32_t{NodeRef(node)->edges};
}
VDK_GUEST_FUNCTION(kGetNodeEdgeList, GetNodeEdgeList);

// Does nothing beyond entering; it exists as a callable guest entry.
void EmptyGraphHook() {
  Enter(kEmptyGraphHook);
}
VDK_GUEST_FUNCTION(kEmptyGraphHook, EmptyGraphHook);

// ---- Edges of a node ---------------------------------------------------------------------------

int32_t GetNodeEdgeValue(uint32_t node, uint32_t target, vdk::GuestPtr<vdk::be_u32> out) {
  Enter(kGetNodeEdgeValue);
  if (node == 0 || target == 0) return -1;
  // In the keyed-list names, KeyedValue is the edge's value, while KeyedNodeValue, used by the two
  // weight functions below, is its weight.
  return vectors::kGetKeyedValue(NodeRef(node)->edges, target, out);
}
VDK_GUEST_FUNCTION(kGetNodeEdgeValue, GetNodeEdgeValue);

int32_t SetNodeEdgeWeight(uint32_t node, uint32_t target, uint32_t weight) {
  Enter(kSetNodeEdgeWeight);
  if (node == 0 || target == 0) return -1;
  return vectors::kSetKeyedNodeValue(NodeRef(node)->edges, target, weight);
}
VDK_GUEST_FUNCTION(kSetNodeEdgeWeight, SetNodeEdgeWeight);

int32_t GetNodeEdgeWeight(uint32_t node, uint32_t target, vdk::GuestPtr<vdk::be_u32> out) {
  Enter(kGetNodeEdgeWeight);
  if (node == 0 || target == 0) return -1;
  return vectors::kGetKeyedNodeValue(NodeRef(node)->edges, target, out);
}
VDK_GUEST_FUNCTION(kGetNodeEdgeWeight, GetNodeEdgeWeight);

void SetNodeEdge(uint32_t node, uint32_t target, uint32_t value, uint32_t weight) {
  Enter(kSetNodeEdge);
  if (node == 0 || target == 0) return;
  // The keyed-list call takes the weight before the value, the reverse of this function's
  // parameters.
  vectors::kSetKeyedValue(NodeRef(node)->edges, target, weight, value);
}
VDK_GUEST_FUNCTION(kSetNodeEdge, SetNodeEdge);

void RemoveNodeEdge(uint32_t node, uint32_t target) {
  Enter(kRemoveNodeEdge);
  if (node == 0 || target == 0) return;
  vectors::kRemoveKeyedValue(NodeRef(node)->edges, target);
}
VDK_GUEST_FUNCTION(kRemoveNodeEdge, RemoveNodeEdge);

int32_t ChangeNodeEdgeFlags(uint32_t node, uint32_t target, uint32_t mask, uint32_t operation) {
  Enter(kChangeNodeEdgeFlags);
  if (node == 0 || target == 0) return -1;
  return vectors::kModifyKeyedValue(NodeRef(node)->edges, target, mask, operation);
}
VDK_GUEST_FUNCTION(kChangeNodeEdgeFlags, ChangeNodeEdgeFlags);

// ---- Edges by the keys of their nodes ----------------------------------------------------------

namespace {

// The from and to nodes of keys a and b (the to node looked up first); false when either is
// missing or a key is 0.
bool NodesOfKeys(uint32_t graph, uint32_t a, uint32_t b, uint32_t& from, uint32_t& to) {
  // A graph of 0 also ends in false, through FindGraphNode. Equal keys give the same node for both
  // ends.
  if (a == 0 || b == 0) return false;
  to = FindGraphNode(graph, b);
  if (to == 0) return false;
  from = FindGraphNode(graph, a);
  return from != 0;
}

}  // namespace

int32_t SetEdgeByKeys(GraphRef graph, uint32_t a, uint32_t b, uint32_t weight, uint32_t value) {
  Enter(kSetEdgeByKeys);
  uint32_t from = 0, to = 0;
  if (!NodesOfKeys(graph.address(), a, b, from, to)) return -1;
  // SetEdgeByKeys takes weight then value, SetNodeEdge value then weight; both are plain words, so
  // a mix-up would compile.
  SetNodeEdge(from, to, value, weight);
  return 0;
}
VDK_GUEST_FUNCTION(kSetEdgeByKeys, SetEdgeByKeys);

int32_t RemoveEdgeByKeys(GraphRef graph, uint32_t a, uint32_t b) {
  Enter(kRemoveEdgeByKeys);
  uint32_t from = 0, to = 0;
  if (!NodesOfKeys(graph.address(), a, b, from, to)) return -1;
  RemoveNodeEdge(from, to);
  // 0 says that both nodes were found, not that there was an edge between them, since
  // RemoveNodeEdge reports nothing.
  return 0;
}
VDK_GUEST_FUNCTION(kRemoveEdgeByKeys, RemoveEdgeByKeys);

int32_t ChangeEdgeFlagsByKeys(GraphRef graph, uint32_t a, uint32_t b, uint32_t mask,
                              uint32_t operation) {
  Enter(kChangeEdgeFlagsByKeys);
  uint32_t from = 0, to = 0;
  if (!NodesOfKeys(graph.address(), a, b, from, to)) return -1;
  return ChangeNodeEdgeFlags(from, to, mask, operation);
}
VDK_GUEST_FUNCTION(kChangeEdgeFlagsByKeys, ChangeEdgeFlagsByKeys);

int32_t GetEdgeValueByKeys(GraphRef graph, uint32_t a, uint32_t b,
                           vdk::GuestPtr<vdk::be_u32> out) {
  Enter(kGetEdgeValueByKeys);
  uint32_t from = 0, to = 0;
  if (!NodesOfKeys(graph.address(), a, b, from, to)) return -1;
  return GetNodeEdgeValue(from, to, out);
}
VDK_GUEST_FUNCTION(kGetEdgeValueByKeys, GetEdgeValueByKeys);

int32_t SetEdgeWeightByKeys(GraphRef graph, uint32_t a, uint32_t b, uint32_t weight) {
  Enter(kSetEdgeWeightByKeys);
  uint32_t from = 0, to = 0;
  if (!NodesOfKeys(graph.address(), a, b, from, to)) return -1;
  return SetNodeEdgeWeight(from, to, weight);
}
VDK_GUEST_FUNCTION(kSetEdgeWeightByKeys, SetEdgeWeightByKeys);

int32_t GetEdgeWeightByKeys(GraphRef graph, uint32_t a, uint32_t b,
                            vdk::GuestPtr<vdk::be_u32> out) {
  Enter(kGetEdgeWeightByKeys);
  uint32_t from = 0, to = 0;
  if (!NodesOfKeys(graph.address(), a, b, from, to)) return -1;
  return GetNodeEdgeWeight(from, to, out);
}
VDK_GUEST_FUNCTION(kGetEdgeWeightByKeys, GetEdgeWeightByKeys);

// ---- Saved values ------------------------------------------------------------------------------

void SaveGraphValues(uint32_t graph) {
  // There is one saved copy per value, so each save replaces the one before.
  Enter(kSaveGraphValues);
  ForEachNode(graph, [](NodeRef node) {
    node->saved_value = node->value;
    ForEachEdge(node->edges, [](EdgeRef edge) {
      edge->saved_value = edge->value;
      edge->saved_extra = edge->extra;
    });
  });
}
VDK_GUEST_FUNCTION(kSaveGraphValues, SaveGraphValues);

void RestoreGraphValues(uint32_t graph) {
  // Only values and weights come back: nodes or edges added or removed since the save stay as they
  // are. The saved copies are kept, so a restore can be repeated.
  Enter(kRestoreGraphValues);
  ForEachNode(graph, [](NodeRef node) {
    node->value = node->saved_value;
    ForEachEdge(node->edges, [](EdgeRef edge) {
      edge->value = edge->saved_value;
      edge->extra = edge->saved_extra;
    });
  });
}
VDK_GUEST_FUNCTION(kRestoreGraphValues, RestoreGraphValues);

void RestoreAllGraphValues() {
  Enter(kRestoreAllGraphValues);
  uint32_t cell = *kGraphRegistryHead;
  for (uint32_t n = 0; cell != 0 && n < kMaxGraphWalk; ++n) {
    const vdk::GuestPtr<GraphRegistryCell> c(cell);
    // A cell whose graph word is 0 is passed over, as ForEachNode returns at once for it.
    RestoreGraphValues(c->graph);
    cell = c->next;
  }
}
VDK_GUEST_FUNCTION(kRestoreAllGraphValues, RestoreAllGraphValues);

}  // namespace tavo::script::typed_values
