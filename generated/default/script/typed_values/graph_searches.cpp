// Searches over a node graph that build a new graph describing a route: the cheapest path
// between two keys (a uniform-cost search), a closed loop through a node found depth first, and
// a greedy circuit from a node. Work arrays come from the script heap; a refused allocation
// takes the search's failure path and frees what the search had built.
#include <cstdint>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>

#include "engine/memory/memory_api.h"
#include "script/typed_values/node_graph_records.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/typed_values/node_graphs_internal.h"

namespace tavo::script::typed_values {

using vdk::guest::Enter;

namespace {

inline constexpr uint32_t kSecondChannel = 1;
inline constexpr int32_t kNoCost = 0x7FFFFFFF;
inline constexpr uint32_t kNoParent = 0xFFFFFFFFu;

using Words = vdk::GuestPtr<vdk::be_u32>;

// Word arrays of count entries on the script heap, freed together when the set ends.
class WorkArrays {
 public:
  WorkArrays(size_t arrays, uint32_t count) : blocks_(arrays, 0) {
    PushScriptHeap();
    for (uint32_t& block : blocks_) {
      block = engine::memory::kEngineAlloc(4 * count, kSecondChannel);
      if (block == 0) ok_ = false;
    }
    PopScriptHeap();
  }
  ~WorkArrays() {
    PushScriptHeap();
    for (uint32_t block : blocks_) {
      if (block == 0) continue;
      vdk::guest::StackLocal<vdk::be_u32> cell;
      *cell = block;
      engine::memory::kEngineFree(cell.ptr(), kSecondChannel);
    }
    PopScriptHeap();
  }
  WorkArrays(const WorkArrays&) = delete;
  WorkArrays& operator=(const WorkArrays&) = delete;

  bool ok() const { return ok_; }
  Words operator[](size_t i) const { return Words(blocks_[i]); }
  // The array's words in place: one heap block, so one host range.
  vdk::be_u32* Host(size_t i) const { return &vdk::guest::At<vdk::be_u32>(blocks_[i]); }

 private:
  std::vector<uint32_t> blocks_;
  bool ok_ = true;
};

// The node count a search sizes its arrays by; 0 for a graph without nodes or a count no graph
// holds.
uint32_t SearchSize(uint32_t graph) {
  if (graph == 0) return 0;
  const int32_t count = GraphRef(graph)->count;
  if (count <= 0 || static_cast<uint32_t>(count) > kMaxGraphWalk) return 0;
  return static_cast<uint32_t>(count);
}

// The random weight a search in random mode compares in place of an edge's weight.
int32_t RandomWeight() {
  return vdk::crt::Rand() % 0x7FFFFFFF;
}

uint32_t KeyOf(uint32_t node) {
  return NodeRef(node)->key;
}

struct EdgeWords {
  uint32_t value = 0;
  uint32_t weight = 0;
};
EdgeWords WordsOf(uint32_t edge) {
  if (edge == 0) return {};
  return {EdgeRef(edge)->value, EdgeRef(edge)->extra};
}

// Appends the node's key and value to the result graph: false when the node or its edge list
// was refused.
bool AppendResultNode(uint32_t result, uint32_t key, uint32_t value) {
  if (AppendGraphNode(result, key, value) != 0) return false;
  return NodeRef(GraphRef(result)->last)->edges != 0;
}

// Adds the edge a -> b to the result graph: false when its allocation was refused.
bool AddResultEdge(uint32_t result, uint32_t a, uint32_t b, EdgeWords words) {
  if (SetEdgeByKeys(GraphRef(result), a, b, words.weight, words.value) != 0) return false;
  return FindNodeEdge(FindGraphNode(result, a), FindGraphNode(result, b)) != 0;
}

// A node's edges in list order: each edge's target and address.
struct ListedEdge {
  uint32_t target;
  uint32_t edge;
};
void ListEdges(uint32_t node, std::vector<ListedEdge>& edges) {
  edges.clear();
  const uint32_t list = NodeRef(node)->edges;
  uint32_t edge = list == 0 ? 0 : uint32_t{EdgeListRef(list)->first};
  for (uint32_t n = 0; edge != 0 && n < vectors::kMaxKeyedListWalk; ++n) {
    edges.push_back({EdgeRef(edge)->key, edge});
    edge = EdgeRef(edge)->next;
  }
}
// The first listed edge to the target, 0 without one.
uint32_t EdgeTo(const std::vector<ListedEdge>& edges, uint32_t target) {
  for (const ListedEdge& e : edges)
    if (e.target == target) return e.edge;
  return 0;
}

// The graph's first nodes in list order, count of them (0 past a shorter list).
void ListNodes(uint32_t graph, uint32_t count, std::vector<uint32_t>& nodes) {
  nodes.assign(count, 0);
  uint32_t node = GraphRef(graph)->first;
  for (uint32_t i = 0; i < count && node != 0; ++i) {
    nodes[i] = node;
    node = NodeRef(node)->next;
  }
}

}  // namespace

uint32_t FindPath(uint32_t graph, uint32_t start_key, uint32_t goal_key, uint32_t mask) {
  Enter(kFindPath);
  const uint32_t n = SearchSize(graph);
  if (n == 0) return 0;
  WorkArrays arrays(6, n);
  if (!arrays.ok()) return 0;
  vdk::be_u32* const open_node = arrays.Host(0);
  vdk::be_u32* const open_cost = arrays.Host(1);
  vdk::be_u32* const open_parent = arrays.Host(2);
  vdk::be_u32* const closed_node = arrays.Host(3);
  vdk::be_u32* const closed_cost = arrays.Host(4);
  vdk::be_u32* const closed_parent = arrays.Host(5);

  const uint32_t start = FindGraphNode(graph, start_key);
  if (start == 0) return 0;
  uint32_t opened = 1, closed = 0;
  open_node[0] = start;
  open_cost[0] = 0;
  open_parent[0] = kNoParent;
  bool found = false;
  while (!found && opened > 0) {
    // The first open entry of least cost.
    uint32_t pick = 0;
    int32_t least = kNoCost;
    for (uint32_t i = 0; i < opened; ++i) {
      const int32_t cost = static_cast<int32_t>(uint32_t{open_cost[i]});
      if (cost < least) {
        least = cost;
        pick = i;
      }
    }
    const uint32_t node = open_node[pick];
    const uint32_t cost = open_cost[pick];
    const uint32_t c = closed;
    closed_node[c] = node;
    closed_cost[c] = cost;
    closed_parent[c] = uint32_t{open_parent[pick]};
    ++closed;
    for (uint32_t i = pick + 1; i < opened; ++i) {
      open_node[i - 1] = uint32_t{open_node[i]};
      open_cost[i - 1] = uint32_t{open_cost[i]};
      open_parent[i - 1] = uint32_t{open_parent[i]};
    }
    --opened;
    if (KeyOf(node) == goal_key) {
      found = true;
      break;
    }
    uint32_t edge = EdgeListRef(NodeRef(node)->edges).address() == 0
                        ? 0
                        : uint32_t{EdgeListRef(NodeRef(node)->edges)->first};
    for (uint32_t walked = 0; edge != 0 && walked < vectors::kMaxKeyedListWalk; ++walked) {
      const EdgeRef e(edge);
      edge = e->next;
      const uint32_t target = e->key;
      if ((e->value & mask) == 0 || target == 0) continue;
      const uint32_t reach = cost + uint32_t{e->extra};
      bool is_closed = false;
      for (uint32_t i = 0; i < closed && !is_closed; ++i) is_closed = closed_node[i] == target;
      if (is_closed) continue;
      uint32_t at = 0;
      while (at < opened && open_node[at] != target) ++at;
      if (at == opened) {
        // A target outside the graph's nodes would overrun the arrays: a graph never lists more.
        if (opened + closed >= n) continue;
        open_node[at] = target;
        open_cost[at] = reach;
        open_parent[at] = c;
        ++opened;
      } else if (static_cast<int32_t>(reach) < static_cast<int32_t>(uint32_t{open_cost[at]})) {
        open_cost[at] = reach;
        open_parent[at] = c;
      }
    }
  }
  if (!found) return 0;

  const uint32_t path = CreateNodeGraph();
  if (path == 0) return 0;
  // Goal first, start last; then the edge into each node from its parent.
  bool built = true;
  uint32_t at = closed - 1;
  for (uint32_t steps = 0; built && at != kNoParent && steps < closed; ++steps) {
    const uint32_t node = closed_node[at];
    built = AppendResultNode(path, KeyOf(node), NodeRef(node)->value);
    at = closed_parent[at];
  }
  at = closed - 1;
  for (uint32_t steps = 0; built && at != kNoParent && steps < closed; ++steps) {
    const uint32_t parent = closed_parent[at];
    if (parent == kNoParent) break;
    const uint32_t a = KeyOf(closed_node[parent]);
    const uint32_t b = KeyOf(closed_node[at]);
    vdk::guest::StackLocal<vdk::be_u32> value, weight;
    EdgeWords words;
    if (kGetEdgeValueByKeys(GraphRef(graph), a, b, value.ptr()) != -1) words.value = *value;
    if (kGetEdgeWeightByKeys(GraphRef(graph), a, b, weight.ptr()) != -1) words.weight = *weight;
    built = AddResultEdge(path, a, b, words);
    at = parent;
  }
  if (!built) {
    DestroyNodeGraph(GraphRef(path));
    return 0;
  }
  return path;
}
VDK_GUEST_FUNCTION(kFindPath, FindPath);

namespace {

// One node of the depth-first search: the node, the next candidate to try, the least weight of
// the children that reached the goal and the path through that child (goal side first).
struct DepthFrame {
  uint32_t node = 0;
  uint32_t next_candidate = 0;
  int32_t best = kNoCost;
  uint32_t child_weight = 0;
  bool through_child = false;
  std::vector<uint32_t> path;
};

}  // namespace

// The search keeps its own stack, so a deep graph needs no guest stack and no array per level.
uint32_t DepthFirstPath(uint32_t from, uint32_t to, uint32_t candidates, int32_t count,
                        uint32_t out, uint32_t random) {
  Enter(kDepthFirstPath);
  const Words cand(candidates);
  const uint32_t n = count < 0 ? 0 : static_cast<uint32_t>(count);
  std::vector<DepthFrame> stack;
  // Entering a node marks it visited and tries its direct edge to the goal.
  auto enter = [&](uint32_t node) {
    const uint32_t key = KeyOf(node);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t h = cand[i];
      if (h != 0 && KeyOf(h) == key) {
        cand[i] = 0;
        break;
      }
    }
    DepthFrame frame;
    frame.node = node;
    if (to != 0 && FindNodeEdge(node, to) != 0) {
      frame.path.push_back(node);
      frame.next_candidate = n;  // done
    }
    stack.push_back(std::move(frame));
  };
  if (from == 0) return 0;
  enter(from);
  std::vector<uint32_t> result;
  while (!stack.empty()) {
    DepthFrame& top = stack.back();
    uint32_t child = 0;
    if (top.path.empty() || top.through_child) {
      while (top.next_candidate < n && child == 0) {
        const uint32_t h = cand[top.next_candidate++];
        if (h == 0) continue;
        const uint32_t edge = FindNodeEdge(top.node, h);
        if (edge == 0) continue;
        top.child_weight = EdgeRef(edge)->extra;
        child = h;
      }
    }
    if (child != 0) {
      enter(child);
      continue;
    }
    // The frame is done: its path is the best child's and then its own node.
    DepthFrame done = std::move(stack.back());
    stack.pop_back();
    if (done.through_child) done.path.push_back(done.node);
    if (stack.empty()) {
      result = std::move(done.path);
      break;
    }
    DepthFrame& parent = stack.back();
    if (done.path.empty()) continue;
    const int32_t f =
        random != 0 ? RandomWeight() : static_cast<int32_t>(parent.child_weight);
    if (f < parent.best) {
      parent.best = f;
      parent.path = std::move(done.path);
      parent.through_child = true;
    }
  }
  // A path longer than the output array has room for is no path.
  if (result.size() > n) return 0;
  const Words output(out);
  for (uint32_t i = 0; i < result.size(); ++i) output[i] = result[i];
  return static_cast<uint32_t>(result.size());
}
VDK_GUEST_FUNCTION(kDepthFirstPath, DepthFirstPath);

uint32_t BuildLoopPath(uint32_t graph, uint32_t from, uint32_t to, uint32_t random) {
  Enter(kBuildLoopPath);
  const uint32_t n = SearchSize(graph);
  uint32_t len = 0;
  std::vector<uint32_t> path;
  if (n != 0) {
    WorkArrays arrays(2, n);
    if (arrays.ok()) {
      std::vector<uint32_t> nodes;
      ListNodes(graph, n, nodes);
      for (uint32_t i = 0; i < n; ++i) {
        arrays[0][i] = nodes[i];
        arrays[1][i] = 0;
      }
      len = DepthFirstPath(from, to, arrays[0].address(), static_cast<int32_t>(n),
                           arrays[1].address(), random);
      for (uint32_t i = 0; i < len; ++i) path.push_back(arrays[1][i]);
    }
  }
  const uint32_t result = CreateNodeGraph();
  if (result == 0 || len == 0) return result;
  bool built = true;
  for (uint32_t i = 0; built && i < len; ++i)
    built = AppendResultNode(result, KeyOf(path[i]), NodeRef(path[i])->value);
  for (uint32_t k = 1; built && k < len; ++k)
    built = AddResultEdge(result, KeyOf(path[k]), KeyOf(path[k - 1]),
                          WordsOf(FindNodeEdge(path[k], path[k - 1])));
  if (built)
    built = AddResultEdge(result, KeyOf(path[0]), KeyOf(path[len - 1]),
                          WordsOf(FindNodeEdge(path[0], path[len - 1])));
  if (!built) {
    // The failure result is an empty graph.
    DestroyNodeGraph(GraphRef(result));
    return CreateNodeGraph();
  }
  return result;
}
VDK_GUEST_FUNCTION(kBuildLoopPath, BuildLoopPath);

uint32_t FindLoop(uint32_t graph, uint32_t node, uint32_t random) {
  Enter(kFindLoop);
  return BuildLoopPath(graph, node, node, random);
}
VDK_GUEST_FUNCTION(kFindLoop, FindLoop);

namespace {

// The greedy circuit over the graph's n nodes from the start key's node; use_loop set (and 0
// answered) when the circuit has no closing edge and the fallback asks for a loop instead.
uint32_t GreedyTour(uint32_t graph, uint32_t n, uint32_t start_key, uint32_t fallback,
                    uint32_t random, uint32_t& start, bool& use_loop) {
  WorkArrays arrays(5, n);
  if (!arrays.ok()) return 0;
  vdk::be_u32* const rotated = arrays.Host(0);
  vdk::be_u32* const keys = arrays.Host(1);
  vdk::be_u32* const values = arrays.Host(2);
  vdk::be_u32* const edge_values = arrays.Host(3);
  vdk::be_u32* const edge_weights = arrays.Host(4);
  std::vector<uint32_t> nodes;
  ListNodes(graph, n, nodes);
  uint32_t s = n;
  for (uint32_t i = 0; i < n && s == n; ++i)
    if (nodes[i] != 0 && KeyOf(nodes[i]) == start_key) s = i;
  if (s == n) return 0;
  for (uint32_t k = 0; k < n; ++k) rotated[k] = nodes[(s + k) % n];
  start = rotated[0];
  keys[0] = KeyOf(start);
  values[0] = uint32_t{NodeRef(start)->value};
  uint32_t c = 0, m = 0;
  std::vector<ListedEdge> out_edges;
  for (;;) {
    const uint32_t current = rotated[c];
    // The current node's edges, read once for the scan of the candidates.
    ListEdges(current, out_edges);
    uint32_t best = kNoParent;
    int32_t best_f = kNoCost;
    EdgeWords kept;
    for (uint32_t j = 1; j < n; ++j) {
      if (j == c) continue;
      const uint32_t candidate = rotated[j];
      if (candidate == 0) continue;
      const uint32_t edge = EdgeTo(out_edges, candidate);
      if (edge == 0) continue;
      const int32_t f =
          random != 0 ? RandomWeight() : static_cast<int32_t>(uint32_t{EdgeRef(edge)->extra});
      if (f < best_f) {
        best_f = f;
        best = j;
        kept = WordsOf(edge);
      }
    }
    if (random != 0 && FindNodeEdge(current, start) != 0 && RandomWeight() < best_f) break;
    if (best == kNoParent) break;
    ++m;
    const uint32_t next = rotated[best];
    keys[m] = KeyOf(next);
    values[m] = uint32_t{NodeRef(next)->value};
    edge_values[m] = kept.value;
    edge_weights[m] = kept.weight;
    rotated[c] = 0;
    c = best;
  }
  EdgeWords closing;
  const uint32_t back = FindNodeEdge(rotated[c], start);
  if (back != 0) {
    closing = WordsOf(back);
  } else if (fallback != 0) {
    use_loop = true;
    return 0;
  }
  const uint32_t tour = CreateNodeGraph();
  if (tour == 0) return 0;
  bool built = AppendResultNode(tour, keys[m], values[m]);
  for (uint32_t i = m; built && i-- > 0;) {
    built = AppendResultNode(tour, keys[i], values[i]) &&
            AddResultEdge(tour, keys[i], keys[i + 1],
                          {uint32_t{edge_values[i + 1]}, uint32_t{edge_weights[i + 1]}});
  }
  if (built) built = AddResultEdge(tour, keys[m], keys[0], closing);
  if (!built) {
    DestroyNodeGraph(GraphRef(tour));
    return 0;
  }
  return tour;
}

}  // namespace

uint32_t BuildTour(uint32_t graph, uint32_t start_key, uint32_t fallback, uint32_t random) {
  Enter(kBuildTour);
  const uint32_t n = SearchSize(graph);
  if (n == 0) return 0;
  uint32_t start = 0;
  bool use_loop = false;
  const uint32_t tour = GreedyTour(graph, n, start_key, fallback, random, start, use_loop);
  // The work arrays are freed before the loop search.
  return use_loop ? FindLoop(graph, start, random) : tour;
}
VDK_GUEST_FUNCTION(kBuildTour, BuildTour);

uint32_t BuildRandomTour(uint32_t graph, uint32_t start_key, uint32_t fallback) {
  Enter(kBuildRandomTour);
  return BuildTour(graph, start_key, fallback, 1);
}
VDK_GUEST_FUNCTION(kBuildRandomTour, BuildRandomTour);

}  // namespace tavo::script::typed_values
