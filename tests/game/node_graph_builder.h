// Random weighted graphs for the graph search tests, fuzz target and benchmark: nodes keyed 1 to
// n with value 1000 + key, directed edges with a value word and a weight, built into guest
// graphs through the graph entries.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "script/typed_values/node_graphs_api.h"

namespace tavo::test::script {

struct HostEdge {
  uint32_t from, to, value;
  int32_t weight;
};
struct HostGraph {
  uint32_t n = 0;
  std::vector<HostEdge> edges;  // at most one per (from, to)

  // The first edge from a to b, or nullptr.
  const HostEdge* Find(uint32_t a, uint32_t b) const {
    for (const HostEdge& e : edges)
      if (e.from == a && e.to == b) return &e;
    return nullptr;
  }
};

// n nodes; each ordered pair has an edge with the probability; weights 0 to max_weight, values
// with one or two of four bits.
inline HostGraph RandomHostGraph(std::mt19937& random, uint32_t n, double probability,
                                 int32_t max_weight = 100) {
  HostGraph g;
  g.n = n;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (uint32_t a = 1; a <= n; ++a)
    for (uint32_t b = 1; b <= n; ++b)
      if (chance(random) < probability)
        g.edges.push_back({a, b, (1u << (random() % 4)) | (1u << (random() % 4)),
                           static_cast<int32_t>(random() % static_cast<uint32_t>(max_weight + 1))});
  return g;
}

// A grid of width x height nodes (key 1 + x + y * width) with edges both ways between
// neighbours, weights 1 to 9.
inline HostGraph GridHostGraph(std::mt19937& random, uint32_t width, uint32_t height) {
  HostGraph g;
  g.n = width * height;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t k = 1 + x + y * width;
      if (x + 1 < width) {
        g.edges.push_back({k, k + 1, 1, static_cast<int32_t>(1 + random() % 9)});
        g.edges.push_back({k + 1, k, 1, static_cast<int32_t>(1 + random() % 9)});
      }
      if (y + 1 < height) {
        g.edges.push_back({k, k + width, 1, static_cast<int32_t>(1 + random() % 9)});
        g.edges.push_back({k + width, k, 1, static_cast<int32_t>(1 + random() % 9)});
      }
    }
  return g;
}

inline uint32_t BuildGuestGraph(const HostGraph& g) {
  namespace graphs = ::tavo::script::typed_values;
  const uint32_t graph = graphs::kCreateNodeGraph();
  for (uint32_t k = 1; k <= g.n; ++k) graphs::kAppendGraphNode(graph, k, 1000 + k);
  for (const HostEdge& e : g.edges)
    graphs::kSetEdgeByKeys(graphs::GraphRef(graph), e.from, e.to, static_cast<uint32_t>(e.weight),
                           e.value);
  return graph;
}

}  // namespace tavo::test::script
