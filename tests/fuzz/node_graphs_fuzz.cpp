// Node graphs and keyed lists under operation sequences read from the input: nodes appended,
// added once and removed (and others allocated where they were), edges set, removed, changed and
// reweighted by keys, values saved and restored, graphs copied, and the path, loop and tour
// searches run, with any allocation refused where the input says; beside them one keyed list
// driven by both of its routine sets. After every operation the lists' links, owners and counts
// hold, every edge leads to a node of its own graph, search results are well formed, and the
// heap's red zones are intact; the run frees every block.
#include <cstdint>
#include <set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace graphs = tavo::script::typed_values;
namespace vectors = tavo::script::vectors;
using graphs::GraphRef;

// Guest address of the page that receives what the getters write. The constructor commits it, so
// it must run before an operation uses the address.
constexpr uint32_t kScratch = 0x38000000;
constexpr int kGraphs = 3;
constexpr int kMostSteps = 200;

// The blocks EngineAlloc has handed out and EngineFree has not yet taken back. It is reached
// through a function because the doubles are plain functions with no pointer to the world.
std::set<uint32_t>& Blocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}
// How many more allocations succeed before one is refused; -1 refuses none.
int& RefuseCountdown() {
  static int countdown = -1;
  return countdown;
}
// Pushes minus pops of the memory phase. EngineAlloc requires it above 0, and Run requires it back
// at 0 after each operation.
int& PhaseDepth() {
  static int depth = 0;
  return depth;
}

uint32_t EngineAlloc(uint32_t size, uint32_t use_second) {
  FuzzCheck(use_second == 1, "graph memory comes from the second channel");
  FuzzCheck(PhaseDepth() > 0, "graph memory is allocated on the script heap");
  int& countdown = RefuseCountdown();
  // With a countdown of 2, two calls pass and leave 0, then the third returns 0 and leaves -1, so
  // later allocations in the same operation succeed again.
  if (countdown >= 0 && countdown-- == 0) return 0;
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
  if (block != 0) Blocks().insert(block);
  return block;
}
void EngineFree(vdk::GuestPtr<vdk::be_u32> cell, uint32_t use_second) {
  FuzzCheck(use_second == 1, "graph memory goes back to the second channel");
  const uint32_t block = *cell;
  // A null cell is accepted. Otherwise the erase must find the block, which catches a second free
  // and an address that never came from EngineAlloc.
  FuzzCheck(block == 0 || Blocks().erase(block) == 1, "the code frees a block it was given");
  if (block != 0) FuzzCheck(vdk::heap::ProcessHeap()->Free(block), "the code frees a live block");
  *cell = 0;
}
void PushMemoryPhase(uint32_t) {
  ++PhaseDepth();
}
void PopMemoryPhase() {
  --PhaseDepth();
}

// A reference to the big-endian word at a guest address, used to walk lists and nodes by raw
// offset.
vdk::be_u32& W(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// Reads past the end give 0, so an operation cut short by the end of the input still gets all its
// arguments.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The first byte is the most significant: 01 02 03 04 gives 0x01020304, and an input ending
  // after 01 02 gives 0x01020000.
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
    return w;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class GraphWorld {
 public:
  // The doubles go into the function table before the first run, so that allocations, frees and
  // phase changes pass through the checks above.
  GraphWorld() {
    uint8_t* const base = guest_.base();
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&EngineAlloc>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&EngineFree>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::game::kPushMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&PushMemoryPhase>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::game::kPopMemoryPhase.kAddress,
                                     vdk::guest::HostFunction<&PopMemoryPhase>());
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    uint32_t graph[kGraphs];
    // The countdown is -1 here, so creating the graphs and the list is not refused by the double.
    for (uint32_t& g : graph) g = graphs::kCreateNodeGraph();
    const uint32_t list = vectors::kCreateKeyedList();
    const vdk::GuestPtr<vdk::be_u32> out(kScratch);
    for (int step = 0; step < kMostSteps && !in.empty(); ++step) {
      const uint8_t op = in.Byte();
      const uint32_t g = graph[in.Byte() % kGraphs];
      // Twelve keys make repeats and hits on existing nodes frequent. Key 0 is among them,
      // although CheckGraph requires that no node ever carries it.
      const uint32_t a = in.Byte() % 12, b = in.Byte() % 12;
      // A value of 10 is below 32 and leaves 2 after the remainder, so the operation's third
      // allocation is refused. An operation with fewer allocations runs undisturbed.
      const uint8_t refuse = in.Byte();
      // One operation in eight runs with a refused allocation somewhere inside it.
      RefuseCountdown() = refuse < 32 ? refuse % 8 : -1;
      switch (op % 24) {
        case 0: graphs::kAppendGraphNode(g, a, in.Word()); break;
        case 1: graphs::kAddGraphNodeOnce(g, a, in.Word()); break;
        case 2: graphs::kRemoveGraphNode(g, a); break;
        case 3: graphs::kSetEdgeByKeys(GraphRef(g), a, b, in.Word() % 64, in.Word()); break;
        case 4: graphs::kRemoveEdgeByKeys(GraphRef(g), a, b); break;
        case 5: graphs::kChangeEdgeFlagsByKeys(GraphRef(g), a, b, in.Word(), in.Byte()); break;
        case 6: graphs::kSetEdgeWeightByKeys(GraphRef(g), a, b, in.Word()); break;
        case 7: graphs::kGetEdgeValueByKeys(GraphRef(g), a, b, out); break;
        case 8: graphs::kSaveGraphValues(g); break;
        case 9: graphs::kRestoreGraphValues(g); break;
        case 10: graphs::kSetNodeValueByKey(g, a, in.Word()); break;
        // The second index can pick the same graph, so copying a graph onto itself is covered too.
        case 11: graphs::kCopyNodeGraph(g, graph[in.Byte() % kGraphs]); break;
        case 12: CheckResult(graphs::kFindPath(g, a, b, in.Word()), g, false); break;
        case 13: CheckResult(graphs::kBuildTour(g, a, in.Byte() & 1, in.Byte() & 1), g, true); break;
        case 14: {
          uint32_t node = graphs::kGetNodeCount(g) == 0 ? 0 : W(g);
          // Follows up to seven next links and stops at 0. In a graph of three nodes, a count of 5
          // runs off the end after three links, so the search is also tried with no start node.
          for (uint32_t k = in.Byte() % 8; k > 0 && node != 0; --k) node = W(node);
          CheckResult(graphs::kFindLoop(g, node, in.Byte() & 1), g, true);
          break;
        }
        // The index runs from -2 to 13, which covers values below zero and past the end.
        case 15: graphs::kGetNodeByIndex(g, static_cast<int32_t>(in.Word() % 16) - 2, out); break;
        // The keyed list, by both routine sets.
        case 16: vectors::kSetKeyedValue(list, a, in.Word(), in.Word()); break;
        case 17: vectors::kRemoveKeyedValue(list, a); break;
        case 18: vectors::kModifyKeyedValue(list, a, in.Word(), in.Byte()); break;
        case 19: vectors::kGetKeyedValue(list, a, out); break;
        case 20: vectors::kSetKeyedNodeValue(list, a, in.Word()); break;
        case 21: vectors::kGetKeyedNodeValue(list, a, out); break;
        // The header's first word is the first node and its second the last; both are 0 for an
        // empty list, so these two calls also receive 0.
        case 22: vectors::kResetKeyedNodeValue(W(list), in.Word()); break;
        default: vectors::SetEntryValue(W(list + 4), in.Word()); break;
      }
      // An unused countdown would otherwise reach the destroy calls after the last step.
      RefuseCountdown() = -1;
      FuzzCheck(PhaseDepth() == 0, "every script heap push is popped");
      // Every graph is checked, not just the one operated on, to catch damage done to a neighbour.
      for (uint32_t each : graph) CheckGraph(each);
      CheckList(list, nullptr);
      heap_checks_.AfterStep(*vdk::heap::ProcessHeap());
    }
    for (uint32_t g : graph) graphs::kDestroyNodeGraph(GraphRef(g));
    vectors::kDestroyKeyedList(list);
    FuzzCheck(Blocks().empty(), "destroying the graphs and the list frees every block");
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (uint32_t block : Blocks()) heap.Free(block);
    Blocks().clear();
    heap_checks_.AfterRun(heap);
  }

 private:
  // The header's nodes with their links, owners and count; each one a live block.
  std::vector<uint32_t> CheckList(uint32_t header, std::set<uint32_t>* nodes) {
    std::vector<uint32_t> order;
    // A node's edge list header may be 0, which counts as no edges.
    if (header == 0) return order;
    FuzzCheck(Blocks().count(header) == 1, "a list header is a live block");
    uint32_t previous = 0;
    for (uint32_t n = W(header); n != 0; n = W(n)) {
      // Bounds the walk if the links form a cycle.
      FuzzCheck(order.size() < 100000, "a list ends");
      FuzzCheck(Blocks().count(n) == 1, "a listed node is a live block");
      FuzzCheck(W(n + 4) == previous, "previous links agree");
      FuzzCheck(W(n + 8) == header, "nodes are owned by their list");
      order.push_back(n);
      if (nodes != nullptr) nodes->insert(n);
      previous = n;
    }
    // For an empty list, previous is still 0, so the last link must be 0 as well.
    FuzzCheck(W(header + 4) == previous, "the last node is the list's last");
    FuzzCheck(W(header + 8) == order.size(), "the count is the number of nodes");
    return order;
  }

  // Every node's edge list, and every edge leading to a node of the graph.
  void CheckGraph(uint32_t graph) {
    std::set<uint32_t> nodes;
    // The node set is complete before edges are checked, since an edge may lead to a node later in
    // the list.
    const std::vector<uint32_t> order = CheckList(graph, &nodes);
    for (uint32_t n : order) {
      FuzzCheck(W(n + 12) != 0, "no node has key 0");
      for (uint32_t e : CheckList(W(n + 24), nullptr))
        FuzzCheck(nodes.count(W(e + 12)) == 1, "an edge leads to a node of its graph");
    }
  }

  void CheckResult(uint32_t result, uint32_t searched, bool circuit) {
    // No result is a valid outcome of a search.
    if (result == 0) return;
    CheckGraph(result);
    const uint32_t count = W(result + 8);
    uint32_t edges = 0;
    for (uint32_t n = W(result); n != 0; n = W(n)) {
      edges += W(W(n + 24) + 8);
      FuzzCheck(W(n + 12) != 0, "a result node has a key");
    }
    FuzzCheck(count <= W(searched + 8) + 1, "a result lists no more nodes than its graph");
    if (circuit && count > 0) FuzzCheck(edges >= 1, "a circuit has its closing edge");
    // Three nodes need two edges. A path result without nodes fails here, while an empty circuit
    // is accepted above.
    if (!circuit) FuzzCheck(edges + 1 == count, "a path has one edge fewer than its nodes");
    // The result belongs to the caller; left alive, its blocks would fail the check at the end of
    // the run.
    graphs::kDestroyNodeGraph(GraphRef(result));
  }

  // Declared first, so it is built before the heap checks and destroyed after them.
  tavo::fuzz::GuestFuzzWorld guest_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and kept for later inputs, so each run has to return every block it
  // took.
  static GraphWorld world;
  world.Run(data, size);
  return 0;
}
