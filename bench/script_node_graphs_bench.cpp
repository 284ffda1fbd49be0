// Graph searches on graphs of 1,000 nodes, grid-like (a 40 x 25 grid, both ways between
// neighbours) and random (three edges a node): FindPath and BuildTour in guest memory (the
// graph's nodes and keyed edge lists, the work arrays and the result graph on the heap) against
// the same algorithms on native-endian host structs.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "script/typed_values/node_graphs_api.h"

namespace {

namespace graphs = tavo::script::typed_values;

// The second parameter is ignored: each request goes straight to the process heap.
uint32_t BenchAlloc(uint32_t size, uint32_t) {
  return vdk::heap::ProcessHeap()->Allocate(size);
}
// Takes the address of the cell that holds the pointer, not the pointer itself, so the cell can be
// zeroed once its block is freed.
void BenchFree(vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
  vdk::heap::ProcessHeap()->Free(*cell);
  *cell = 0;
}
void BenchPushPhase(uint32_t) {}
void BenchPopPhase() {}

// ---- The host form: nodes in list order, each with its edges in list order.
struct HostEdge {
  // An index into the nodes of the graph that owns the edge, not a key. An edge of a path or tour
  // therefore indexes the result's nodes, not the source graph's.
  int target;
  uint32_t value;
  int32_t weight;
};
struct HostNode {
  uint32_t key, value;
  std::vector<HostEdge> edges;
};
struct HostGraph {
  std::vector<HostNode> nodes;
  // Keeps at most one edge per target: setting a to b again overwrites value and weight in place,
  // so the edge keeps its position in the list. Both indexes must already be valid nodes.
  void SetEdge(int a, int b, uint32_t value, int32_t weight) {
    for (HostEdge& e : nodes[static_cast<size_t>(a)].edges)
      if (e.target == b) {
        e = {b, value, weight};
        return;
      }
    nodes[static_cast<size_t>(a)].edges.push_back({b, value, weight});
  }
  // Returns null when a has no edge to b. The pointer refers into the edge vector, so a later
  // SetEdge that appends to the same node can invalidate it.
  const HostEdge* Find(int a, int b) const {
    for (const HostEdge& e : nodes[static_cast<size_t>(a)].edges)
      if (e.target == b) return &e;
    return nullptr;
  }
};

int HostFind(const HostGraph& g, uint32_t key) {
  for (size_t i = 0; i < g.nodes.size(); ++i)
    if (g.nodes[i].key == key) return static_cast<int>(i);
  return -1;
}

// The uniform-cost search of FindPath with its open and closed arrays and linear scans.
HostGraph HostFindPath(const HostGraph& g, uint32_t start_key, uint32_t goal_key, uint32_t mask) {
  // Each array can hold every node once. A node is in the open or the closed arrays, not both, so
  // n entries are enough.
  const size_t n = g.nodes.size();
  std::vector<int> open_node(n), open_parent(n), closed_node(n), closed_parent(n);
  std::vector<int32_t> open_cost(n), closed_cost(n);
  HostGraph path;
  const int start = HostFind(g, start_key);
  if (start < 0) return path;
  size_t opened = 1, closed = 0;
  open_node[0] = start;
  open_cost[0] = 0;
  open_parent[0] = -1;
  bool found = false;
  while (!found && opened > 0) {
    size_t pick = 0;
    int32_t least = 0x7FFFFFFF;
    // The strict comparison gives a tie to the entry opened first. With costs 4, 2, 2 the pick is
    // index 1.
    for (size_t i = 0; i < opened; ++i)
      if (open_cost[i] < least) least = open_cost[i], pick = i;
    const int node = open_node[pick];
    const int32_t cost = open_cost[pick];
    // The closed slot this node is about to take. Neighbours store it as their parent, and it
    // stays valid because closed entries are not moved.
    const int c = static_cast<int>(closed);
    closed_node[closed] = node;
    closed_cost[closed] = cost;
    closed_parent[closed] = open_parent[pick];
    ++closed;
    // The gap is closed by shifting rather than by moving the last entry in, which keeps the open
    // entries in the order they were opened and so keeps the tie rule above stable.
    for (size_t i = pick + 1; i < opened; ++i) {
      open_node[i - 1] = open_node[i];
      open_cost[i - 1] = open_cost[i];
      open_parent[i - 1] = open_parent[i];
    }
    --opened;
    if (g.nodes[static_cast<size_t>(node)].key == goal_key) {
      found = true;
      break;
    }
    for (const HostEdge& e : g.nodes[static_cast<size_t>(node)].edges) {
      // An edge is usable only if its value shares a bit with the mask. MakeGraphs gives edges
      // value 1 and the benchmark passes mask 1, so none is filtered there.
      if ((e.value & mask) == 0) continue;
      const int32_t reach = cost + e.weight;
      bool is_closed = false;
      // A closed node is not reopened. That is sound while weights are not negative, and
      // MakeGraphs draws them from 1 to 9.
      for (size_t i = 0; i < closed && !is_closed; ++i) is_closed = closed_node[i] == e.target;
      if (is_closed) continue;
      size_t at = 0;
      while (at < opened && open_node[at] != e.target) ++at;
      if (at == opened) {
        if (opened + closed >= n) continue;
        open_node[at] = e.target;
        open_cost[at] = reach;
        open_parent[at] = c;
        ++opened;
      } else if (reach < open_cost[at]) {
        open_cost[at] = reach;
        open_parent[at] = c;
      }
    }
  }
  if (!found) return path;
  std::vector<int> chain;
  // The goal was closed last, so the walk starts at the final closed entry and follows parents
  // until the start's -1. The chain, and with it the path's node list, runs from goal to start.
  for (int at = static_cast<int>(closed) - 1; at >= 0; at = closed_parent[static_cast<size_t>(at)])
    chain.push_back(at);
  for (int at : chain) {
    const HostNode& h = g.nodes[static_cast<size_t>(closed_node[static_cast<size_t>(at)])];
    path.nodes.push_back({h.key, h.value, {}});
  }
  // Edges still point in the direction of travel, from the higher index to the lower. For a chain
  // goal, x, start they are 2 to 1 and 1 to 0. Find succeeds because each parent link was made
  // over such an edge.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const int from = closed_node[static_cast<size_t>(chain[i + 1])];
    const int to = closed_node[static_cast<size_t>(chain[i])];
    const HostEdge* e = g.Find(from, to);
    path.SetEdge(static_cast<int>(i + 1), static_cast<int>(i), e->value, e->weight);
  }
  return path;
}

// The greedy circuit of BuildTour (without the random mode and the fallback).
HostGraph HostBuildTour(const HostGraph& g, uint32_t start_key) {
  const size_t n = g.nodes.size();
  HostGraph tour;
  const int s = HostFind(g, start_key);
  if (s < 0) return tour;
  std::vector<int> rotated(n);
  std::vector<uint32_t> keys(n), values(n), edge_values(n);
  std::vector<int32_t> edge_weights(n);
  // Lists the nodes from the start onwards, wrapping round: with n = 5 and s = 3 the order is 3,
  // 4, 0, 1, 2. This order also decides ties between equal weights below.
  for (size_t k = 0; k < n; ++k) rotated[k] = static_cast<int>((static_cast<size_t>(s) + k) % n);
  const int start = rotated[0];
  keys[0] = g.nodes[static_cast<size_t>(start)].key;
  values[0] = g.nodes[static_cast<size_t>(start)].value;
  size_t c = 0, m = 0;
  for (;;) {
    const int current = rotated[c];
    int best = -1;
    int32_t best_f = 0x7FFFFFFF;
    const HostEdge* kept = nullptr;
    // Position 0 is the start, so it is not a candidate for a next step. Visited positions hold
    // -1.
    for (size_t j = 1; j < n; ++j) {
      if (j == c || rotated[j] < 0) continue;
      const HostEdge* e = g.Find(current, rotated[j]);
      if (e != nullptr && e->weight < best_f) best_f = e->weight, best = static_cast<int>(j), kept = e;
    }
    if (best < 0) break;
    ++m;
    const HostNode& next = g.nodes[static_cast<size_t>(rotated[static_cast<size_t>(best)])];
    keys[m] = next.key;
    values[m] = next.value;
    edge_values[m] = kept->value;
    edge_weights[m] = kept->weight;
    // Marked only when the walk moves on, so after the loop rotated[c] still names the last node
    // reached.
    rotated[c] = -1;
    c = static_cast<size_t>(best);
  }
  const HostEdge* back = g.Find(rotated[c], start);
  // Nodes are stored last visited first, so step i lands at index m - i. With m = 3 the start is
  // at index 3 and its outgoing edge is 3 to 2.
  for (size_t i = m + 1; i-- > 0;) tour.nodes.push_back({keys[i], values[i], {}});
  for (size_t i = 0; i < m; ++i)
    tour.SetEdge(static_cast<int>(m - i), static_cast<int>(m - i - 1), edge_values[i + 1],
                 edge_weights[i + 1]);
  // Closes the circuit from the last node to the start, with value and weight 0 if the graph has
  // no such edge.
  tour.SetEdge(0, static_cast<int>(m), back ? back->value : 0, back ? back->weight : 0);
  return tour;
}

struct Pair {
  HostGraph host;
  uint32_t guest = 0;
};

Pair MakeGraphs(bool grid) {
  // The fixed seed gives the same graph, weights included, on each run.
  std::mt19937 random(42);
  Pair p;
  constexpr uint32_t kNodes = 1000;
  for (uint32_t k = 1; k <= kNodes; ++k) p.host.nodes.push_back({k, 1000 + k, {}});
  // Takes keys. Key k sits at index k - 1, hence the subtraction.
  auto edge = [&](uint32_t a, uint32_t b) {
    p.host.SetEdge(static_cast<int>(a - 1), static_cast<int>(b - 1), 1,
                   static_cast<int32_t>(1 + random() % 9));
  };
  if (grid) {
    constexpr uint32_t kWidth = 40, kHeight = 25;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t k = 1 + x + y * kWidth;
        // The bound stops rows from joining: key 40 ends the first row and gets no edge to 41. The
        // two directions draw separate weights.
        if (x + 1 < kWidth) edge(k, k + 1), edge(k + 1, k);
        if (y + 1 < kHeight) edge(k, k + kWidth), edge(k + kWidth, k);
      }
  } else {
    // A node can end up with fewer than three edges, since a repeated target replaces the earlier
    // edge. A draw may also hit the node itself.
    for (uint32_t k = 1; k <= kNodes; ++k)
      for (int i = 0; i < 3; ++i) edge(k, 1 + random() % kNodes);
  }
  p.guest = graphs::kCreateNodeGraph();
  // All nodes are appended before any edge, because edges are set by the keys of both ends. Note
  // that kSetEdgeByKeys takes weight before value, the reverse of SetEdge.
  for (const HostNode& h : p.host.nodes) graphs::kAppendGraphNode(p.guest, h.key, h.value);
  for (size_t a = 0; a < p.host.nodes.size(); ++a)
    for (const HostEdge& e : p.host.nodes[a].edges)
      graphs::kSetEdgeByKeys(graphs::GraphRef(p.guest), p.host.nodes[a].key,
                             p.host.nodes[static_cast<size_t>(e.target)].key,
                             static_cast<uint32_t>(e.weight), e.value);
  return p;
}

// Needs active guest memory, so it runs after the environment is built, and before MakeGraphs
// creates the first guest graph.
void InstallDoubles() {
  uint8_t* base = vdk::memory::GuestMemory::Active()->base();
  vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                   vdk::guest::HostFunction<&BenchAlloc>(),
                                   vdk::guest::TypedHostFunction<&BenchAlloc>());
  vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineFree.kAddress,
                                   vdk::guest::HostFunction<&BenchFree>(),
                                   vdk::guest::TypedHostFunction<&BenchFree>());
  vdk::runtime::WriteFunctionTable(base, tavo::engine::game::kPushMemoryPhase.kAddress,
                                   vdk::guest::HostFunction<&BenchPushPhase>(),
                                   vdk::guest::TypedHostFunction<&BenchPushPhase>());
  vdk::runtime::WriteFunctionTable(base, tavo::engine::game::kPopMemoryPhase.kAddress,
                                   vdk::guest::HostFunction<&BenchPopPhase>(),
                                   vdk::guest::TypedHostFunction<&BenchPopPhase>());
}

// state.range(0): 1 grid, 0 random; state.range(1): 0 FindPath, 1 BuildTour.
void BM_NodeGraphSearch(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(256);
  InstallDoubles();
  const bool grid = state.range(0) != 0;
  const bool tour = state.range(1) != 0;
  Pair p = MakeGraphs(grid);
  // Far corners of the grid; a key far down the random graph's list.
  const uint32_t start = 1, goal = grid ? 1000 : 777;
  size_t guest_nodes = 0, host_nodes = 0;
  tavo::bench::TimePair(
      state, 1.0,
      [&] {
        const HostGraph r = tour ? HostBuildTour(p.host, start) : HostFindPath(p.host, start, goal, 1);
        host_nodes = r.nodes.size();
        benchmark::DoNotOptimize(host_nodes);
      },
      [&] {
        const uint32_t r = tour ? graphs::kBuildTour(p.guest, start, 0, 0)
                                : graphs::kFindPath(p.guest, start, goal, 1);
        guest_nodes = graphs::kGetNodeCount(r);
        // The result is released inside the timed body, as the host graph is when its lambda
        // returns, so both sides pay for building and freeing.
        graphs::kDestroyNodeGraph(graphs::GraphRef(r));
      },
      "host_ns", "guest_ns");
  // Compares only the node counts of the last results, not the nodes, edges or costs.
  if (guest_nodes != host_nodes) state.SkipWithError("guest and host results differ");
  state.counters["nodes"] = static_cast<double>(guest_nodes);
  graphs::kDestroyNodeGraph(graphs::GraphRef(p.guest));
}
BENCHMARK(BM_NodeGraphSearch)
    ->ArgNames({"grid", "tour"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
