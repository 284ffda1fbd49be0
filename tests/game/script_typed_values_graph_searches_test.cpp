// Graph searches: FindPath against a reference shortest path on random weighted graphs of up to
// 200 nodes (the path a chain of the graph's edges of least total weight, goal first), the
// Part's edge cases, loops and tours checked as circuits of the graph's edges, the greedy tour
// against a host walk, a loop through a chain too deep for a recursion, and every refused
// allocation taking the failure path with nothing left allocated.
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include <vdkruntime/crt/random.h>

#include "node_graph_builder.h"
#include "node_graphs_fixture.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::test::script {
namespace {

namespace graphs = ::tavo::script::typed_values;
using graphs::GraphRef;

class GraphSearchTest : public NodeGraphsTest {
 protected:
  // The result graph's nodes as keys, and its edges as (from key, to key) -> (value, weight).
  struct Result {
    std::vector<uint32_t> keys;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, int32_t>> edges;
    size_t edge_count = 0;
  };
  Result Read(uint32_t graph) {
    Result r;
    for (uint32_t n : Nodes(graph)) {
      r.keys.push_back(Key(n));
      EXPECT_EQ(Word(n, 16), 1000 + Key(n));
      for (uint32_t e : Nodes(EdgesOf(n))) {
        r.edges[{Key(n), Key(Word(e, 12))}] = {Word(e, 16), static_cast<int32_t>(Word(e, 24))};
        ++r.edge_count;
      }
    }
    return r;
  }
  // Checks that the result is one circuit through its nodes, starting at start, over edges of
  // the graph with their value and weight (the closing edge may be the zero edge when allowed).
  void ExpectCircuit(const Result& r, const HostGraph& g, uint32_t start, bool zero_close_allowed) {
    ASSERT_FALSE(r.keys.empty());
    EXPECT_EQ(r.keys.back(), start);
    EXPECT_EQ(r.edge_count, r.keys.size());
    std::map<uint32_t, uint32_t> next;
    for (const auto& [pair, words] : r.edges) {
      EXPECT_EQ(next.count(pair.first), 0u) << "two edges leave " << pair.first;
      next[pair.first] = pair.second;
      const HostEdge* e = g.Find(pair.first, pair.second);
      if (e == nullptr) {
        EXPECT_TRUE(zero_close_allowed && pair.second == start) << pair.first << "->" << pair.second;
        EXPECT_EQ(words, (std::pair<uint32_t, int32_t>{0, 0}));
        continue;
      }
      EXPECT_EQ(words.first, e->value);
      EXPECT_EQ(words.second, e->weight);
    }
    uint32_t at = start;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < r.keys.size(); ++i) {
      ASSERT_EQ(next.count(at), 1u) << at;
      seen.insert(at);
      at = next[at];
    }
    EXPECT_EQ(at, start);
    EXPECT_EQ(seen.size(), r.keys.size());
  }
};

// The least total weight from start to every node over edges whose value shares the mask
// (weights not negative); -1 for unreachable.
std::vector<int64_t> ReferenceDistances(const HostGraph& g, uint32_t start, uint32_t mask) {
  std::vector<int64_t> d(g.n + 1, -1);
  using Item = std::pair<int64_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  queue.push({0, start});
  while (!queue.empty()) {
    auto [cost, node] = queue.top();
    queue.pop();
    if (d[node] >= 0) continue;
    d[node] = cost;
    for (const HostEdge& e : g.edges)
      if (e.from == node && (e.value & mask) != 0 && d[e.to] < 0) queue.push({cost + e.weight, e.to});
  }
  return d;
}

TEST_F(GraphSearchTest, FindPathIsAShortestPathOnRandomGraphs) {
  std::mt19937 random(2024);
  int reached = 0, unreached = 0;
  for (int round = 0; round < 60; ++round) {
    const uint32_t n = 2 + random() % 199;
    const HostGraph g = RandomHostGraph(random, n, 3.0 / n);
    const uint32_t graph = BuildGuestGraph(g);
    for (int query = 0; query < 4; ++query) {
      const uint32_t start = 1 + random() % n, goal = 1 + random() % n;
      const uint32_t mask = 1u + random() % 15;
      const std::vector<int64_t> d = ReferenceDistances(g, start, mask);
      const uint32_t path = graphs::kFindPath(graph, start, goal, mask);
      if (d[goal] < 0) {
        EXPECT_EQ(path, 0u);
        ++unreached;
        continue;
      }
      ++reached;
      ASSERT_NE(path, 0u);
      const Result r = Read(path);
      ASSERT_FALSE(r.keys.empty());
      EXPECT_EQ(r.keys.front(), goal);
      EXPECT_EQ(r.keys.back(), start);
      EXPECT_EQ(r.edge_count, r.keys.size() - 1);
      int64_t total = 0;
      for (size_t i = 0; i + 1 < r.keys.size(); ++i) {
        const uint32_t from = r.keys[i + 1], to = r.keys[i];
        const HostEdge* e = g.Find(from, to);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e->value & mask, 0u);
        ASSERT_EQ(r.edges.count({from, to}), 1u);
        EXPECT_EQ(r.edges.at({from, to}), (std::pair<uint32_t, int32_t>{e->value, e->weight}));
        total += e->weight;
      }
      EXPECT_EQ(total, d[goal]) << "round " << round;
      graphs::kDestroyNodeGraph(GraphRef(path));
    }
    graphs::kDestroyNodeGraph(GraphRef(graph));
    ASSERT_EQ(LiveBlocks(), 0u);
  }
  EXPECT_GT(reached, 40);
  EXPECT_GT(unreached, 10);
}

TEST_F(GraphSearchTest, FindPathEdgeCases) {
  HostGraph g;
  g.n = 4;
  g.edges = {{1, 2, 0x1, 5}, {1, 3, 0x1, 5}, {2, 4, 0x1, 1}, {3, 4, 0x1, 1}};
  const uint32_t graph = BuildGuestGraph(g);
  // To itself: one node, no edges.
  const uint32_t self = graphs::kFindPath(graph, 2, 2, 0);
  ASSERT_NE(self, 0u);
  EXPECT_EQ(Read(self).keys, (std::vector<uint32_t>{2}));
  EXPECT_EQ(Read(self).edge_count, 0u);
  // No edge shares the mask; a start key no node has.
  EXPECT_EQ(graphs::kFindPath(graph, 1, 4, 0x2), 0u);
  EXPECT_EQ(graphs::kFindPath(graph, 9, 4, 0x1), 0u);
  EXPECT_EQ(graphs::kFindPath(0, 1, 4, 0x1), 0u);
  // Equal costs: node 2 was opened first, so it is closed first and reaches 4 first.
  const uint32_t path = graphs::kFindPath(graph, 1, 4, 0x1);
  EXPECT_EQ(Read(path).keys, (std::vector<uint32_t>{4, 2, 1}));
}

TEST_F(GraphSearchTest, FindPathComparesCostsAsSignedWords) {
  // Costs are signed 32-bit sums: a negative cost is the least, both when an open node is
  // chosen and when a cheaper way to an open node replaces its cost and parent.
  const struct {
    std::vector<HostEdge> edges;
    std::vector<uint32_t> keys;  // goal 3 first, start 1 last
  } cases[] = {
      // Node 2 opens at 10 and through 4 gets 1 - 5 = -4: the way through 4 replaces it.
      {{{1, 2, 1, 10}, {1, 4, 1, 1}, {4, 2, 1, -5}, {2, 3, 1, 0}}, {3, 2, 4, 1}},
      // Node 2 (cost -3) is closed before 3 (cost 5) and reaches 3 at -2.
      {{{1, 2, 1, -3}, {1, 3, 1, 5}, {2, 3, 1, 1}}, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    HostGraph g;
    g.n = 4;
    g.edges = c.edges;
    const uint32_t path = graphs::kFindPath(BuildGuestGraph(g), 1, 3, 1);
    ASSERT_NE(path, 0u);
    EXPECT_EQ(Read(path).keys, c.keys);
  }
}

TEST_F(GraphSearchTest, LoopsAreCircuitsThroughTheirNode) {
  std::mt19937 random(7);
  int found = 0, empty = 0;
  for (int round = 0; round < 50; ++round) {
    const uint32_t n = 1 + random() % 60;
    const HostGraph g = RandomHostGraph(random, n, 1.5 / n);
    const uint32_t graph = BuildGuestGraph(g);
    const uint32_t key = 1 + random() % n;
    // Reachable from the node: some reachable node with an edge back is a loop.
    std::vector<bool> reach(n + 1, false);
    std::vector<uint32_t> todo{key};
    reach[key] = true;
    while (!todo.empty()) {
      const uint32_t at = todo.back();
      todo.pop_back();
      for (const HostEdge& e : g.edges)
        if (e.from == at && !reach[e.to]) reach[e.to] = true, todo.push_back(e.to);
    }
    bool cyclic = false;
    for (const HostEdge& e : g.edges) cyclic = cyclic || (e.to == key && reach[e.from]);
    uint32_t node = First(graph);
    while (Key(node) != key) node = Next(node);
    const uint32_t loop = graphs::kFindLoop(graph, node, round % 2);
    ASSERT_NE(loop, 0u);
    const Result r = Read(loop);
    if (!cyclic) {
      EXPECT_TRUE(r.keys.empty());
      ++empty;
    } else {
      ExpectCircuit(r, g, key, false);
      ++found;
    }
    graphs::kDestroyNodeGraph(GraphRef(loop));
    graphs::kDestroyNodeGraph(GraphRef(graph));
  }
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_GT(found, 10);
  EXPECT_GT(empty, 5);
}

// The greedy circuit of the Part: from the current node the least-weight edge to a node not yet
// visited (list order from the start, earliest of equals), until none is left.
std::vector<uint32_t> ReferenceTour(const HostGraph& g, uint32_t start) {
  std::vector<uint32_t> order;
  for (uint32_t k = 0; k < g.n; ++k) order.push_back(1 + (start - 1 + k) % g.n);
  std::vector<bool> gone(g.n, false);
  std::vector<uint32_t> tour{start};
  uint32_t c = 0;
  for (;;) {
    int best = -1;
    int32_t best_weight = 0x7FFFFFFF;
    for (uint32_t j = 1; j < g.n; ++j) {
      if (j == c || gone[j]) continue;
      const HostEdge* e = g.Find(order[c], order[j]);
      if (e != nullptr && e->weight < best_weight) best_weight = e->weight, best = static_cast<int>(j);
    }
    if (best < 0) break;
    gone[c] = true;
    c = static_cast<uint32_t>(best);
    tour.push_back(order[c]);
  }
  return tour;
}

TEST_F(GraphSearchTest, ToursAreGreedyCircuits) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    const uint32_t n = 1 + random() % 80;
    const HostGraph g = RandomHostGraph(random, n, 4.0 / n);
    const uint32_t graph = BuildGuestGraph(g);
    const uint32_t start = 1 + random() % n;
    const uint32_t tour = graphs::kBuildTour(graph, start, 0, 0);
    ASSERT_NE(tour, 0u);
    const Result r = Read(tour);
    const std::vector<uint32_t> expected = ReferenceTour(g, start);
    EXPECT_EQ(std::vector<uint32_t>(r.keys.rbegin(), r.keys.rend()), expected) << round;
    ExpectCircuit(r, g, start, true);
    graphs::kDestroyNodeGraph(GraphRef(tour));
    // Random mode still gives a circuit over the graph's edges.
    const uint32_t random_tour = graphs::kBuildRandomTour(graph, start, 0);
    ASSERT_NE(random_tour, 0u);
    ExpectCircuit(Read(random_tour), g, start, true);
    graphs::kDestroyNodeGraph(GraphRef(random_tour));
    graphs::kDestroyNodeGraph(GraphRef(graph));
  }
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(GraphSearchTest, TourEdgeCases) {
  HostGraph one;
  one.n = 1;
  const uint32_t single = BuildGuestGraph(one);
  const uint32_t tour = graphs::kBuildTour(single, 1, 0, 0);
  const Result r = Read(tour);
  EXPECT_EQ(r.keys, (std::vector<uint32_t>{1}));
  EXPECT_EQ(r.edges.at({1, 1}), (std::pair<uint32_t, int32_t>{0, 0}));
  EXPECT_EQ(graphs::kBuildTour(single, 2, 0, 0), 0u);
  EXPECT_EQ(graphs::kBuildTour(0, 1, 0, 0), 0u);
  // Without a closing edge the fallback gives the loop through the start instead.
  HostGraph g;
  g.n = 3;
  g.edges = {{1, 2, 1, 1}, {2, 3, 1, 1}, {3, 2, 1, 1}, {2, 1, 1, 9}};
  const uint32_t graph = BuildGuestGraph(g);
  const Result open = Read(graphs::kBuildTour(graph, 1, 0, 0));
  EXPECT_EQ(open.keys, (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(open.edges.at({3, 1}), (std::pair<uint32_t, int32_t>{0, 0}));
  const Result loop = Read(graphs::kBuildTour(graph, 1, 1, 0));
  ExpectCircuit(loop, g, 1, false);
  EXPECT_EQ(loop.keys.size(), 2u);
}

TEST_F(GraphSearchTest, ALoopThroughAChainDeeperThanARecursionTakesItsOwnStack) {
  // 5,000 nodes in one ring: the search goes 5,000 nodes deep.
  HostGraph g;
  g.n = 5000;
  for (uint32_t k = 1; k <= g.n; ++k) g.edges.push_back({k, k % g.n + 1, 1, 1});
  const uint32_t graph = BuildGuestGraph(g);
  const size_t before = sizes_.size();
  const uint32_t loop = graphs::kFindLoop(graph, First(graph), 0);
  const Result r = Read(loop);
  ASSERT_EQ(r.keys.size(), 5000u);
  ExpectCircuit(r, g, 1, false);
  // The work arrays: the candidates and the output, one N-word array each.
  std::vector<std::pair<uint32_t, uint32_t>> arrays;
  for (size_t i = before; i < sizes_.size(); ++i)
    if (sizes_[i].first == 4 * 5000) arrays.push_back(sizes_[i]);
  EXPECT_EQ(arrays.size(), 2u);
}

TEST_F(GraphSearchTest, DepthFirstPathMarksEachNodeItEntersOnce) {
  // 1 -> 2 -> 3 (dead end), 1 -> 3, 1 -> 4 -> 5 -> target 6. Candidates in list order.
  HostGraph g;
  g.n = 6;
  g.edges = {{1, 2, 1, 1}, {2, 3, 1, 1}, {1, 3, 1, 1}, {1, 4, 1, 1}, {4, 5, 1, 1}, {5, 6, 1, 1}};
  const uint32_t graph = BuildGuestGraph(g);
  const std::vector<uint32_t> nodes = Nodes(graph);
  constexpr uint32_t kCandidates = 0x82943000, kOutput = 0x82943100;
  for (uint32_t i = 0; i < 6; ++i) PlantU32(kCandidates + 4 * i, nodes[i]);
  const uint32_t len = graphs::kDepthFirstPath(nodes[0], nodes[5], kCandidates, 6, kOutput, 0);
  ASSERT_EQ(len, 3u);
  EXPECT_EQ(ReadU32(kOutput), nodes[4]);
  EXPECT_EQ(ReadU32(kOutput + 4), nodes[3]);
  EXPECT_EQ(ReadU32(kOutput + 8), nodes[0]);
  // Entered: 1 to 5; the target itself is never entered.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(kCandidates + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(kCandidates + 20), nodes[5]);
}

TEST_F(GraphSearchTest, ForgedLinksAndCountsEndEverySearch) {
  // The ring 1 -> 2 -> 3 -> 1; then node 1's edge list linked into a loop and the count forged.
  HostGraph g;
  g.n = 3;
  g.edges = {{1, 2, 1, 5}, {2, 3, 1, 5}, {3, 1, 1, 5}};
  const uint32_t graph = BuildGuestGraph(g);
  const uint32_t edge = First(EdgesOf(First(graph)));
  PlantU32(edge, edge);
  for (const uint32_t count : {3u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    PlantU32(graph + 8, count);
    const bool sized = count <= 1000;
    const uint32_t path = graphs::kFindPath(graph, 1, 3, 0xFFFFFFFFu);
    ASSERT_EQ(path != 0, sized) << count;
    if (path != 0) { EXPECT_EQ(Read(path).keys, (std::vector<uint32_t>{3, 2, 1})) << count; }
    const uint32_t tour = graphs::kBuildTour(graph, 1, 0, 0);
    ASSERT_EQ(tour != 0, sized) << count;
    if (tour != 0) { EXPECT_EQ(Read(tour).keys, (std::vector<uint32_t>{3, 2, 1})) << count; }
    const uint32_t loop = graphs::kFindLoop(graph, First(graph), 1);
    ASSERT_NE(loop, 0u);
    EXPECT_EQ(Count(loop), sized ? 3u : 0u) << count;
    graphs::kSaveGraphValues(graph);
    graphs::kRestoreGraphValues(graph);
    for (const uint32_t r : {path, tour, loop})
      if (r != 0) graphs::kDestroyNodeGraph(GraphRef(r));
  }
  PlantU32(edge, 0);
  PlantU32(graph + 8, 3);
  EXPECT_EQ(phase_depth_, 0);
  EXPECT_EQ(bad_frees_, 0);
}

TEST_F(GraphSearchTest, DepthFirstPathKeepsTheFirstChildOfTheLeastWeight) {
  // 1 -> 2 and 1 -> 3, each with an edge to the target 4: the child of the lesser edge weight
  // is taken, the earlier candidate of equal weights.
  const struct {
    int32_t to_2, to_3;
    uint32_t via;  // key of out[0]
  } cases[] = {{1, 1, 2}, {2, 1, 3}, {1, 2, 2}, {-1, 0, 2}};
  for (const auto& c : cases) {
    HostGraph g;
    g.n = 4;
    g.edges = {{1, 2, 1, c.to_2}, {1, 3, 1, c.to_3}, {2, 4, 1, 1}, {3, 4, 1, 1}};
    const std::vector<uint32_t> nodes = Nodes(BuildGuestGraph(g));
    constexpr uint32_t kCandidates = 0x82943000, kOutput = 0x82943100;
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kCandidates + 4 * i, nodes[i]);
    ASSERT_EQ(graphs::kDepthFirstPath(nodes[0], nodes[3], kCandidates, 4, kOutput, 0), 2u);
    EXPECT_EQ(ReadU32(kOutput), nodes[c.via - 1]) << c.to_2 << " " << c.to_3;
    EXPECT_EQ(ReadU32(kOutput + 4), nodes[0]);
  }
}

TEST_F(GraphSearchTest, ARandomTourStopsWhenItsDrawBeatsTheBestCandidate) {
  // 1 -> 2 -> 3 -> 1 and 2 -> 1. From 2 the candidate 3 draws r2; the edge back to the start
  // draws r3, and the tour stops at 2 when r3 < r2.
  HostGraph g;
  g.n = 3;
  g.edges = {{1, 2, 1, 7}, {2, 1, 1, 8}, {2, 3, 1, 9}, {3, 1, 1, 4}};
  const uint32_t graph = BuildGuestGraph(g);
  std::set<size_t> lengths;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    vdk::crt::Srand(seed);
    const auto draw = [] { return vdk::crt::Rand() % 0x7FFFFFFF; };
    draw();  // the candidate 2 from the start
    const int32_t r2 = draw();
    const bool stops = draw() < r2;
    vdk::crt::Srand(seed);
    const uint32_t tour = graphs::kBuildRandomTour(graph, 1, 0);
    const Result r = Read(tour);
    const std::vector<uint32_t> expected =
        stops ? std::vector<uint32_t>{2, 1} : std::vector<uint32_t>{3, 2, 1};
    EXPECT_EQ(r.keys, expected) << seed;
    lengths.insert(r.keys.size());
    graphs::kDestroyNodeGraph(GraphRef(tour));
  }
  EXPECT_EQ(lengths, (std::set<size_t>{2, 3}));
}

TEST_F(GraphSearchTest, EveryRefusedAllocationTakesTheFailurePathAndFreesWhatWasBuilt) {
  std::mt19937 random(5);
  const HostGraph g = RandomHostGraph(random, 30, 0.15);
  const uint32_t graph = BuildGuestGraph(g);
  const size_t baseline = LiveBlocks();
  uint32_t a = 1, b = 1;
  for (uint32_t k = 2; k <= g.n; ++k)
    if (ReferenceDistances(g, 1, 0xF)[k] > 0) b = k;
  ASSERT_NE(a, b);
  struct Search {
    const char* name;
    std::function<uint32_t()> run;
  };
  const Search searches[] = {
      {"path", [&] { return graphs::kFindPath(graph, a, b, 0xF); }},
      {"tour", [&] { return graphs::kBuildTour(graph, a, 0, 0); }},
      {"loop", [&] { return graphs::kFindLoop(graph, First(graph), 0); }},
  };
  for (const Search& s : searches) {
    const size_t calls_before = sizes_.size();
    const uint32_t whole = s.run();
    ASSERT_NE(whole, 0u) << s.name;
    const size_t allocations = sizes_.size() - calls_before;
    graphs::kDestroyNodeGraph(GraphRef(whole));
    ASSERT_EQ(LiveBlocks(), baseline) << s.name;
    for (size_t k = 0; k < allocations; ++k) {
      RefuseAfter(static_cast<int>(k));
      const uint32_t result = s.run();
      RefuseAfter(-1);
      if (result != 0) {
        // A loop's failure result is an empty graph; the others fail with 0.
        EXPECT_STREQ(s.name, "loop") << k;
        EXPECT_EQ(Count(result), 0u) << s.name << " " << k;
        graphs::kDestroyNodeGraph(GraphRef(result));
      }
      EXPECT_EQ(LiveBlocks(), baseline) << s.name << " refused at " << k;
      EXPECT_EQ(phase_depth_, 0);
    }
  }
  EXPECT_EQ(bad_frees_, 0);
}

}  // namespace
}  // namespace tavo::test::script
