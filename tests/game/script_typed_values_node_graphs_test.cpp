// Node graphs: nodes by key (first key wins, key 0 refused), the 32-byte node allocation, edges
// by the keys of two nodes, the copy, the saved values and their restore over the registry, the
// edges of a removed node removed with it, and random operation sequences against a host model
// (a node removed and another allocated at its address included).
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "node_graphs_fixture.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::test::script {
namespace {

namespace graphs = ::tavo::script::typed_values;
using graphs::GraphRef;

// Guest word that the reading calls write their answer to; tests read it back with ReadU32 or
// plant a marker there first.
inline constexpr uint32_t kOut = 0x82941000;
// Guest word holding the address of the first registry cell; the restore test plants it.
inline constexpr uint32_t kRegistryHead = 0x82C07D70;
// Room for the two planted registry cells of 8 bytes each, the second starting at +8.
inline constexpr uint32_t kCells = 0x82942000;

// The helpers walk the lists in guest memory instead of asking the graph calls, so a test compares
// the stored words with the answers. Offsets used below: a node has its key at +12, its value at
// +16 and its saved value at +20; an edge has its target node's address at +12, value at +16,
// saved value at +20, weight at +24 and saved weight at +28.
class NodeGraphTest : public NodeGraphsTest {
 protected:
  // Gives each node the value key * 16, so key 1 starts with 16; the restore test relies on that
  // number. Keys must not be 0, since appending key 0 answers -1 and would fail the expectation.
  uint32_t NewGraph(std::initializer_list<uint32_t> keys = {}) {
    const uint32_t graph = graphs::kCreateNodeGraph();
    EXPECT_NE(graph, 0u);
    for (uint32_t key : keys) EXPECT_EQ(graphs::kAppendGraphNode(graph, key, key * 16), 0);
    return graph;
  }
  vdk::GuestPtr<vdk::be_u32> Out() { return vdk::GuestPtr<vdk::be_u32>(kOut); }
  // Keys in list order, duplicates included, so a comparison checks order as well as membership.
  std::vector<uint32_t> Keys(uint32_t graph) {
    std::vector<uint32_t> keys;
    for (uint32_t n : Nodes(graph)) keys.push_back(Key(n));
    return keys;
  }
  // Returns the first node with the key, or 0 if there is none. Appending allows duplicate keys,
  // so the first match matters: the calls by key resolve to that node too.
  uint32_t NodeOf(uint32_t graph, uint32_t key) {
    for (uint32_t n : Nodes(graph))
      if (Key(n) == key) return n;
    return 0;
  }
  // The edges of the node: (target key, value, weight), in list order.
  std::vector<std::vector<uint32_t>> Edges(uint32_t node) {
    std::vector<std::vector<uint32_t>> edges;
    // An edge's key is the address of its target node, so Key is applied twice: once to reach the
    // target, once to read the target's own key.
    for (uint32_t e : Nodes(EdgesOf(node)))
      edges.push_back({Key(Key(e)), Word(e, 16), Word(e, 24)});
    return edges;
  }
};

TEST_F(NodeGraphTest, NodesAreKeyedAppendedInOrderAndAllocated32Bytes) {
  const uint32_t graph = NewGraph();
  // The graph header is the only allocation so far, which makes it entry 0 of sizes_ and leaves
  // entries 1 and 2 to the first append below.
  EXPECT_EQ(sizes_.back(), (std::pair<uint32_t, uint32_t>{12, 1}));
  EXPECT_EQ(graphs::kAppendGraphNode(graph, 7, 70), 0);
  // The node (32 bytes), then its edge list (12).
  EXPECT_EQ(sizes_[1], (std::pair<uint32_t, uint32_t>{32, 1}));
  EXPECT_EQ(sizes_[2], (std::pair<uint32_t, uint32_t>{12, 1}));
  // The three refusals: key 0 in a valid graph, a valid key in graph 0, and creating a lone node
  // with key 0, which answers address 0 instead of -1.
  EXPECT_EQ(graphs::kAppendGraphNode(graph, 0, 1), -1);
  EXPECT_EQ(graphs::kAppendGraphNode(0, 3, 1), -1);
  EXPECT_EQ(graphs::kCreateGraphNode(0, 1), 0u);
  // Key 7 is already present, so the call answers 0 but adds nothing and drops the 99; the value
  // 70 read below shows that the first node was kept.
  EXPECT_EQ(graphs::kAddGraphNodeOnce(graph, 7, 99), 0);
  EXPECT_EQ(graphs::kAddGraphNodeOnce(graph, 8, 80), 0);
  EXPECT_EQ(graphs::kAppendGraphNode(graph, 9, 90), 0);
  EXPECT_EQ(Keys(graph), (std::vector<uint32_t>{7, 8, 9}));
  const uint32_t seven = NodeOf(graph, 7);
  EXPECT_EQ(Word(seven, 16), 70u);
  // A new node's saved value equals its value, so restoring before any save leaves it as it was.
  EXPECT_EQ(Word(seven, 20), 70u);
  // The last word of the 32-byte node must read 0.
  EXPECT_EQ(Word(seven + 28, 0), 0u);
  EXPECT_EQ(phase_depth_, 0);
  EXPECT_EQ(off_heap_allocations_, 0);

  EXPECT_EQ(graphs::kGetNodeCount(graph), 3u);
  EXPECT_EQ(graphs::kGetFirstNodeKey(graph), 7u);
  EXPECT_EQ(graphs::kGetLastNodeKey(graph), 9u);
  struct Case {
    int32_t index;
    uint32_t key, value;
  };
  // Index 3 is one past the last node and -1 is below the first. Both answer key 0 and leave the
  // output word alone, which the planted 0xDEAD shows.
  const Case cases[] = {{0, 7, 70}, {1, 8, 80}, {2, 9, 90}, {3, 0, 0xDEAD}, {-1, 0, 0xDEAD}};
  for (const Case& c : cases) {
    PlantU32(kOut, 0xDEAD);
    EXPECT_EQ(graphs::kGetNodeByIndex(graph, c.index, Out()), c.key) << c.index;
    EXPECT_EQ(ReadU32(kOut), c.value) << c.index;
  }
  // Setting by key writes the current and the saved value together (80 becomes 5 in both), so a
  // later restore can't bring the 80 back.
  EXPECT_EQ(graphs::kSetNodeValueByKey(graph, 8, 5), 0);
  EXPECT_EQ(Word(NodeOf(graph, 8), 16), 5u);
  EXPECT_EQ(Word(NodeOf(graph, 8), 20), 5u);
  EXPECT_EQ(graphs::kSetNodeValueByKey(graph, 4, 5), -1);
  // The edge list is a separate block reached through the node; node 0 answers list 0.
  EXPECT_EQ(graphs::kGetNodeEdgeList(seven), EdgesOf(seven));
  EXPECT_EQ(graphs::kGetNodeEdgeList(0), 0u);
  graphs::kDestroyNodeGraph(GraphRef(graph));
  // Destroying the graph must release the header, the three nodes and their three edge lists; a
  // block left over would be counted here.
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(bad_frees_, 0);
}

TEST_F(NodeGraphTest, EdgesByKeysFindTheToNodeFirstAndAnswerMinusOneWithoutBoth) {
  const uint32_t graph = NewGraph({1, 2, 3});
  // The arguments after the graph are from key, to key, weight and value, while Edges lists value
  // before weight. Weight 40 and value 0x0F therefore appear as {2, 0x0F, 40}.
  EXPECT_EQ(graphs::kSetEdgeByKeys(GraphRef(graph), 1, 2, 40, 0x0F), 0);
  // Key 4 is not in the graph, so it fails both as target and as source; key 0 can't belong to a
  // node. The list check below shows that the refused calls left no edge behind.
  EXPECT_EQ(graphs::kSetEdgeByKeys(GraphRef(graph), 1, 4, 40, 0x0F), -1);
  EXPECT_EQ(graphs::kSetEdgeByKeys(GraphRef(graph), 4, 1, 40, 0x0F), -1);
  EXPECT_EQ(graphs::kSetEdgeByKeys(GraphRef(graph), 0, 1, 40, 0x0F), -1);
  EXPECT_EQ(Edges(NodeOf(graph, 1)), (std::vector<std::vector<uint32_t>>{{2, 0x0F, 40}}));
  EXPECT_EQ(graphs::kGetEdgeValueByKeys(GraphRef(graph), 1, 2, Out()), 0);
  EXPECT_EQ(ReadU32(kOut), 0x0Fu);
  EXPECT_EQ(graphs::kGetEdgeWeightByKeys(GraphRef(graph), 1, 2, Out()), 0);
  EXPECT_EQ(ReadU32(kOut), 40u);
  // Edges have a direction: nodes 2 and 1 both exist, but only 1 to 2 was set, so the reverse
  // lookup answers -1.
  EXPECT_EQ(graphs::kGetEdgeValueByKeys(GraphRef(graph), 2, 1, Out()), -1);
  // Operation 0 sets bits: 0x0F | 0x30 = 0x3F. Operation 4 on the next line clears bits: 0x3F &
  // ~0x01 = 0x3E, the value checked below.
  EXPECT_EQ(graphs::kChangeEdgeFlagsByKeys(GraphRef(graph), 1, 2, 0x30, 0), 0);
  EXPECT_EQ(graphs::kChangeEdgeFlagsByKeys(GraphRef(graph), 1, 2, 0x01, 4), 0);
  EXPECT_EQ(graphs::kChangeEdgeFlagsByKeys(GraphRef(graph), 2, 3, 0x01, 4), -1);
  // The weight is kept as a full 32-bit word, so 0xFFFFFFF0 must come back unchanged.
  EXPECT_EQ(graphs::kSetEdgeWeightByKeys(GraphRef(graph), 1, 2, 0xFFFFFFF0), 0);
  EXPECT_EQ(graphs::kSetEdgeWeightByKeys(GraphRef(graph), 1, 3, 1), -1);
  const uint32_t edge = First(EdgesOf(NodeOf(graph, 1)));
  EXPECT_EQ(Word(edge, 12), NodeOf(graph, 2));
  EXPECT_EQ(Word(edge, 16), 0x3Eu);
  // Flag and weight changes touch only the current words; the saved value 0x0F and the saved
  // weight 40 still date from the call that set the edge.
  EXPECT_EQ(Word(edge, 20), 0x0Fu);
  EXPECT_EQ(Word(edge, 24), 0xFFFFFFF0u);
  EXPECT_EQ(Word(edge, 28), 40u);
  EXPECT_EQ(graphs::kRemoveEdgeByKeys(GraphRef(graph), 1, 2), 0);
  // This -1 comes from the missing node 5. With both nodes present but no edge between them the
  // removal answers 0, as the random test expects.
  EXPECT_EQ(graphs::kRemoveEdgeByKeys(GraphRef(graph), 1, 5), -1);
  EXPECT_TRUE(Edges(NodeOf(graph, 1)).empty());
  // Node operations refuse a node or target 0.
  EXPECT_EQ(graphs::kGetNodeEdgeValue(0, NodeOf(graph, 2), Out()), -1);
  EXPECT_EQ(graphs::kGetNodeEdgeWeight(NodeOf(graph, 1), 0, Out()), -1);
  EXPECT_EQ(graphs::kSetNodeEdgeWeight(0, 1, 1), -1);
  EXPECT_EQ(graphs::kChangeNodeEdgeFlags(NodeOf(graph, 1), 0, 1, 1), -1);
  // This call has no checked answer, so the refusal of target 0 is seen from the edge list staying
  // empty.
  graphs::kSetNodeEdge(NodeOf(graph, 1), 0, 1, 1);
  EXPECT_TRUE(Edges(NodeOf(graph, 1)).empty());
}

TEST_F(NodeGraphTest, SavedValuesAreRestoredForOneGraphAndForTheRegistry) {
  const uint32_t a = NewGraph({1, 2});
  const uint32_t b = NewGraph({3});
  // The edge starts with weight 10 and value 0x100, then moves to weight 11 and value 0x101 before
  // the save. Restoring must therefore give back the state at the save, not the first one.
  graphs::kSetEdgeByKeys(GraphRef(a), 1, 2, 10, 0x100);
  graphs::kSetEdgeByKeys(GraphRef(b), 3, 3, 30, 0x300);
  graphs::kSetEdgeWeightByKeys(GraphRef(a), 1, 2, 11);
  graphs::kChangeEdgeFlagsByKeys(GraphRef(a), 1, 2, 0x1, 0);
  graphs::kSaveGraphValues(a);
  graphs::kSetEdgeWeightByKeys(GraphRef(a), 1, 2, 12);
  // Operation 1 replaces the whole value, so 0x101 becomes 0x2 and the restore has a real
  // difference to undo.
  graphs::kChangeEdgeFlagsByKeys(GraphRef(a), 1, 2, 0x2, 1);
  // Written straight into memory because kSetNodeValueByKey would change the saved value too,
  // leaving nothing to restore. The node should return to 16, its key 1 times 16.
  PlantU32(NodeOf(a, 1) + 16, 0x55);
  graphs::kRestoreGraphValues(a);
  const uint32_t edge = First(EdgesOf(NodeOf(a, 1)));
  EXPECT_EQ(Word(edge, 16), 0x101u);
  EXPECT_EQ(Word(edge, 24), 11u);
  EXPECT_EQ(Word(NodeOf(a, 1), 16), 16u);
  // Graph 0 is accepted by both calls and nothing happens.
  graphs::kRestoreGraphValues(0);
  graphs::kSaveGraphValues(0);

  // The registry: cells +0 graph, +4 next, in list order.
  graphs::kSetEdgeWeightByKeys(GraphRef(a), 1, 2, 99);
  graphs::kSetEdgeWeightByKeys(GraphRef(b), 3, 3, 98);
  // The head leads to the cell of graph a, that one to the cell of graph b, and the next word 0
  // ends the walk.
  PlantU32(kRegistryHead, kCells);
  PlantU32(kCells, a);
  PlantU32(kCells + 4, kCells + 8);
  PlantU32(kCells + 8, b);
  PlantU32(kCells + 12, 0);
  graphs::kRestoreAllGraphValues();
  EXPECT_EQ(Word(edge, 24), 11u);
  // Graph b was never saved explicitly. Its 30 comes from kSetEdgeByKeys, which fills the saved
  // weight as it sets the edge.
  EXPECT_EQ(Word(First(EdgesOf(NodeOf(b, 3))), 24), 30u);
}

TEST_F(NodeGraphTest, CopyLeavesOnlyTheSourcesNodesAndEdgesWithCurrentValuesSaved) {
  const uint32_t source = NewGraph({5, 6, 7});
  // The edges of 5 lead to nodes later in the list and the edge of 7 leads back to an earlier one,
  // so the copy has to find its targets in both directions.
  graphs::kSetEdgeByKeys(GraphRef(source), 5, 6, 1, 0x10);
  graphs::kSetEdgeByKeys(GraphRef(source), 5, 7, 2, 0x20);
  graphs::kSetEdgeByKeys(GraphRef(source), 7, 5, 3, 0x30);
  graphs::kSetEdgeWeightByKeys(GraphRef(source), 7, 5, 4);
  graphs::kSetNodeValueByKey(source, 6, 66);
  // Makes the source's current value (67) differ from its saved one (66). Finding 67 in both words
  // of the copy proves that the current value was taken for both.
  PlantU32(NodeOf(source, 6) + 16, 67);
  // The destination starts with nodes and an edge of its own, which must be gone after the copy.
  const uint32_t destination = NewGraph({1, 2});
  graphs::kSetEdgeByKeys(GraphRef(destination), 1, 2, 1, 1);
  graphs::kCopyNodeGraph(destination, source);
  EXPECT_EQ(Keys(destination), (std::vector<uint32_t>{5, 6, 7}));
  EXPECT_EQ(Word(NodeOf(destination, 6), 16), 67u);
  EXPECT_EQ(Word(NodeOf(destination, 6), 20), 67u);
  EXPECT_EQ(Edges(NodeOf(destination, 5)),
            (std::vector<std::vector<uint32_t>>{{6, 0x10, 1}, {7, 0x20, 2}}));
  const uint32_t back = First(EdgesOf(NodeOf(destination, 7)));
  // The source edge has weight 4 but saved weight 3; the copy holds 4 in both.
  EXPECT_EQ(Word(back, 24), 4u);
  EXPECT_EQ(Word(back, 28), 4u);
  EXPECT_EQ(Key(Key(back)), 5u);
  // A target address carried over unchanged would still lead to key 5, but in the source graph, so
  // the address itself is compared.
  EXPECT_EQ(Key(back), NodeOf(destination, 5));  // the copy's own node
  // A copy onto itself changes nothing.
  graphs::kCopyNodeGraph(source, source);
  EXPECT_EQ(Keys(source), (std::vector<uint32_t>{5, 6, 7}));
  graphs::kDestroyNodeGraph(GraphRef(source));
  graphs::kDestroyNodeGraph(GraphRef(destination));
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(NodeGraphTest, ARemovedNodesIncomingEdgesGoWithItAndANodeAtItsAddressInheritsNone) {
  // Makes the fixture hand freed blocks out again. Without it the new node would not land at the
  // address of the removed one, and the case under test would not arise.
  RecycleFreedBlocks();
  const uint32_t graph = NewGraph({1, 2, 3});
  // Taken before the removal, as the address can't be looked up by key afterwards.
  const uint32_t two = NodeOf(graph, 2);
  // Node 2 gets two incoming edges (from 1 and 3) and one outgoing edge (to 1). The edge from 1 to
  // 3 is the only one that should survive.
  graphs::kSetEdgeByKeys(GraphRef(graph), 1, 2, 5, 1);
  graphs::kSetEdgeByKeys(GraphRef(graph), 1, 3, 6, 1);
  graphs::kSetEdgeByKeys(GraphRef(graph), 3, 2, 7, 1);
  graphs::kSetEdgeByKeys(GraphRef(graph), 2, 1, 8, 1);
  EXPECT_EQ(graphs::kRemoveGraphNode(graph, 2), 0);
  EXPECT_EQ(graphs::kRemoveGraphNode(graph, 2), -1);
  EXPECT_EQ(Keys(graph), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(Edges(NodeOf(graph, 1)), (std::vector<std::vector<uint32_t>>{{3, 1, 6}}));
  EXPECT_TRUE(Edges(NodeOf(graph, 3)).empty());
  // The freed node's block goes to the next node.
  EXPECT_EQ(graphs::kAppendGraphNode(graph, 4, 0), 0);
  EXPECT_EQ(NodeOf(graph, 4), two);
  // Edges name their target by address, so an edge left over from node 2 would now pass for an
  // edge to node 4.
  EXPECT_EQ(graphs::kGetEdgeValueByKeys(GraphRef(graph), 1, 4, Out()), -1);
  EXPECT_EQ(graphs::kGetEdgeValueByKeys(GraphRef(graph), 3, 4, Out()), -1);
  // Live blocks: the graph, three nodes and lists, one edge.
  EXPECT_EQ(LiveBlocks(), 1u + 6u + 1u);
}

// A host model of a graph: nodes in order with their values, edges per node in order.
struct ModelEdge {
  // Here the target is a key, where the guest edge stores an address; the comparison at the end of
  // a step translates it with NodeOf.
  uint32_t to, value, saved, weight, saved_weight;
};
// The edges live inside their source node, so erasing a model node drops its outgoing edges with
// it.
struct ModelNode {
  uint32_t key, value, saved;
  std::vector<ModelEdge> edges;
};

TEST_F(NodeGraphTest, RandomOperationsAgreeWithAHostModel) {
  RecycleFreedBlocks();
  // A fixed seed, so a failing step number can be reached again with the same operations.
  std::mt19937 random(99);
  const uint32_t graph = NewGraph();
  std::vector<ModelNode> model;
  // Index of the first node with the key, or -1; with duplicate keys this matches the node the
  // graph calls act on.
  auto find = [&](uint32_t key) -> int {
    for (size_t i = 0; i < model.size(); ++i)
      if (model[i].key == key) return static_cast<int>(i);
    return -1;
  };
  int reused = 0;
  // Addresses of removed nodes, collected over the whole run and never taken out again.
  std::set<uint32_t> freed_nodes;
  for (int step = 0; step < 3000; ++step) {
    // Ten possible keys keep collisions, duplicates and self edges frequent, and key 0 exercises
    // the refusals.
    const uint32_t a = random() % 10, b = random() % 10;
    const uint32_t x = random(), y = random() % 1000;
    const int op = static_cast<int>(random() % 10);
    // Looked up before the operation, so the expected answers below rest on the state the call
    // finds.
    const int fa = a == 0 ? -1 : find(a), fb = b == 0 ? -1 : find(b);
    switch (op) {
      case 0:
      case 1: {
        if (op == 0) {
          EXPECT_EQ(graphs::kAppendGraphNode(graph, a, x), a == 0 ? -1 : 0);
          // Appending does not look for an existing key, so the model may hold the same key
          // several times. Only the add-once case tests fa.
          if (a != 0) model.push_back({a, x, x, {}});
          // The appended node is the last in the list; an address seen among the removed ones
          // means its block was used again.
          if (a != 0 && freed_nodes.count(Last(graph)) != 0) ++reused;
        } else {
          EXPECT_EQ(graphs::kAddGraphNodeOnce(graph, a, x), a == 0 ? -1 : 0);
          if (a != 0 && fa < 0) model.push_back({a, x, x, {}});
        }
        break;
      }
      case 2: {
        // The address has to be read before the removal; for a missing key it is 0 and isn't
        // recorded.
        const uint32_t node = NodeOf(graph, a);
        EXPECT_EQ(graphs::kRemoveGraphNode(graph, a), fa < 0 ? -1 : 0);
        if (fa >= 0) {
          freed_nodes.insert(node);
          model.erase(model.begin() + fa);
          // Dropping edges by key is right even with duplicates. An edge is set to the first node
          // of its key and appends go to the end, so edges to that key lead to the node being
          // removed; the next duplicate starts with no incoming edges.
          for (ModelNode& n : model)
            n.edges.erase(std::remove_if(n.edges.begin(), n.edges.end(),
                                         [a](const ModelEdge& e) { return e.to == a; }),
                          n.edges.end());
        }
        break;
      }
      case 3: {
        const int r = graphs::kSetEdgeByKeys(GraphRef(graph), a, b, y, x);
        EXPECT_EQ(r, fa >= 0 && fb >= 0 ? 0 : -1);
        if (r == 0) {
          bool set = false;
          for (ModelEdge& e : model[static_cast<size_t>(fa)].edges)
            if (e.to == b) {
              // Setting an existing edge keeps its place in the list but overwrites the saved
              // words as well, so its earlier saved state is lost.
              e = {b, x, x, y, y};
              set = true;
            }
          if (!set) model[static_cast<size_t>(fa)].edges.push_back({b, x, x, y, y});
        }
        break;
      }
      case 4: {
        const int r = graphs::kRemoveEdgeByKeys(GraphRef(graph), a, b);
        // The answer depends only on both nodes existing; removing an edge that isn't there also
        // answers 0 and changes nothing.
        EXPECT_EQ(r, fa >= 0 && fb >= 0 ? 0 : -1);
        if (r == 0) {
          auto& edges = model[static_cast<size_t>(fa)].edges;
          for (size_t i = 0; i < edges.size(); ++i)
            if (edges[i].to == b) {
              edges.erase(edges.begin() + static_cast<long>(i));
              break;
            }
        }
        break;
      }
      case 5:
      case 6: {
        // Stays null when a node or the edge is missing, and the call must then answer -1.
        ModelEdge* e = nullptr;
        if (fa >= 0 && fb >= 0)
          for (ModelEdge& m : model[static_cast<size_t>(fa)].edges)
            if (m.to == b) e = &m;
        if (op == 5) {
          EXPECT_EQ(graphs::kChangeEdgeFlagsByKeys(GraphRef(graph), a, b, x, y % 7), e ? 0 : -1);
          if (e) {
            // Operations 0 and 2 set bits, 1 and 3 replace the value, 4 clears bits and 5 zeroes
            // it. Operation 6 has no line here because the value must stay as it is while the call
            // still answers 0.
            const uint32_t operation = y % 7;
            if (operation == 0 || operation == 2) e->value |= x;
            if (operation == 1 || operation == 3) e->value = x;
            if (operation == 4) e->value &= ~x;
            if (operation == 5) e->value = 0;
          }
        } else {
          EXPECT_EQ(graphs::kSetEdgeWeightByKeys(GraphRef(graph), a, b, x), e ? 0 : -1);
          // Only the current weight moves; the saved one waits for a save or for the edge being
          // set again.
          if (e) e->weight = x;
        }
        break;
      }
      case 7: {
        EXPECT_EQ(graphs::kSetNodeValueByKey(graph, a, x), fa < 0 ? -1 : 0);
        if (fa >= 0) model[static_cast<size_t>(fa)].value = model[static_cast<size_t>(fa)].saved = x;
        break;
      }
      case 8: {
        graphs::kSaveGraphValues(graph);
        for (ModelNode& n : model) {
          n.saved = n.value;
          for (ModelEdge& e : n.edges) {
            e.saved = e.value;
            e.saved_weight = e.weight;
          }
        }
        break;
      }
      case 9: {
        graphs::kRestoreGraphValues(graph);
        for (ModelNode& n : model) {
          n.value = n.saved;
          for (ModelEdge& e : n.edges) {
            e.value = e.saved;
            e.weight = e.saved_weight;
          }
        }
        break;
      }
    }
    // The whole graph is compared after each step, and the assertions stop at the first
    // difference, so the reported step is the operation that caused it.
    const std::vector<uint32_t> nodes = Nodes(graph);
    // The sizes must agree before the loop indexes both sequences with the same i.
    ASSERT_EQ(nodes.size(), model.size()) << "step " << step;
    for (size_t i = 0; i < nodes.size(); ++i) {
      ASSERT_EQ(Key(nodes[i]), model[i].key) << "step " << step;
      ASSERT_EQ(Word(nodes[i], 16), model[i].value) << "step " << step;
      ASSERT_EQ(Word(nodes[i], 20), model[i].saved) << "step " << step;
      const std::vector<uint32_t> edges = Nodes(EdgesOf(nodes[i]));
      ASSERT_EQ(edges.size(), model[i].edges.size()) << "step " << step;
      for (size_t k = 0; k < edges.size(); ++k) {
        const ModelEdge& e = model[i].edges[k];
        // The edge's key is the address of the first node of its target key.
        ASSERT_EQ(Word(edges[k], 12), NodeOf(graph, e.to)) << "step " << step;
        ASSERT_EQ(Word(edges[k], 16), e.value) << "step " << step;
        ASSERT_EQ(Word(edges[k], 20), e.saved) << "step " << step;
        ASSERT_EQ(Word(edges[k], 24), e.weight) << "step " << step;
        ASSERT_EQ(Word(edges[k], 28), e.saved_weight) << "step " << step;
      }
    }
  }
  EXPECT_GT(reused, 0);  // nodes were allocated at removed nodes' addresses
  graphs::kDestroyNodeGraph(GraphRef(graph));
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(bad_frees_, 0);
  EXPECT_EQ(phase_depth_, 0);
}

}  // namespace
}  // namespace tavo::test::script
