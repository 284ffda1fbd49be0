// Node graphs: doubly linked lists of keyed nodes, each with a value and a list of edges, as far
// as other subsystems use them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::typed_values {

struct GraphNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 graph;
  vdk::be_u32 key;
  vdk::be_u32 value;
  vdk::be_u32 saved_value;
  vdk::be_u32 edges;
};
VDK_RECORD_SIZE(GraphNode, 28);
VDK_RECORD_OFFSET(GraphNode, key, 12);

struct NodeGraph {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_s32 count;
};
VDK_RECORD_SIZE(NodeGraph, 12);
VDK_RECORD_OFFSET(NodeGraph, count, 8);

using GraphRef = vdk::GuestPtr<NodeGraph>;

// Unlinks and destroys every node, then frees the graph. Also FreeScriptList.
inline constexpr vdk::guest::Entry<0x82251998, void(GraphRef graph)> kDestroyNodeGraph;
// The value of the edge from the node keyed a to the node keyed b, stored through result: 0;
// -1 (nothing stored) when there is none or an argument is 0. Also FindListLinkValue.
inline constexpr vdk::guest::Entry<0x82251ED8, int32_t(GraphRef graph, uint32_t a, uint32_t b,
                                                       vdk::GuestPtr<vdk::be_u32> result)>
    kGetEdgeValueByKeys;
// The flag operation, the weight store and the weight read on the edge from the node keyed a to
// the node keyed b: the node operation's result; -1 when either node is missing.
inline constexpr vdk::guest::Entry<0x82251E50, int32_t(GraphRef graph, uint32_t a, uint32_t b,
                                                       uint32_t mask, uint32_t operation)>
    kChangeEdgeFlagsByKeys;
inline constexpr vdk::guest::Entry<0x82251F58,
                                   int32_t(GraphRef graph, uint32_t a, uint32_t b, uint32_t weight)>
    kSetEdgeWeightByKeys;
inline constexpr vdk::guest::Entry<0x82251FD8, int32_t(GraphRef graph, uint32_t a, uint32_t b,
                                                       vdk::GuestPtr<vdk::be_u32> result)>
    kGetEdgeWeightByKeys;

// ---- Graphs and their nodes. Graph memory is the script heap: memory phase 2, second channel.
// Operations that can fail answer 0, or -1 for a missing graph, node, key or edge. A node is
// allocated 32 bytes (the record's 28 and one word), so that a keyed-list routine given a node
// stays inside it. Edge lists are keyed lists (script/vectors/vectors_records.h): +12 the
// target node's address, +16 value, +20 saved value, +24 weight, +28 saved weight.
inline constexpr uint32_t kGraphNodeAllocation = 32;

// Memory phase 2 made current (the previous one pushed), and the previous one back.
inline constexpr vdk::guest::Entry<0x822515F8, void()> kPushScriptHeap;
inline constexpr vdk::guest::Entry<0x82251600, void()> kPopScriptHeap;

inline constexpr vdk::guest::Entry<0x82251608, uint32_t()> kCreateNodeGraph;
// The graph a script word names: 0 stays 0; a word where no graph made by CreateNodeGraph lives
// is reported (error 76) and read as 0.
uint32_t ScriptGraph(uint32_t word);
// A node (unlinked, with a new edge list) for a key other than 0, else 0.
inline constexpr vdk::guest::Entry<0x82251848, uint32_t(uint32_t key, uint32_t value)>
    kCreateGraphNode;
inline constexpr vdk::guest::Entry<0x822518B8, void(uint32_t node)> kDestroyGraphNode;
inline constexpr vdk::guest::Entry<0x82251AA0, int32_t(uint32_t graph, uint32_t key, uint32_t value)>
    kAppendGraphNode;
// 0 without a change when a node has the key, else AppendGraphNode's result.
inline constexpr vdk::guest::Entry<0x82251BC0, int32_t(uint32_t graph, uint32_t key, uint32_t value)>
    kAddGraphNodeOnce;
// Removes the first node with the key, and every edge of the graph's other nodes that leads to it.
inline constexpr vdk::guest::Entry<0x82251BF0, int32_t(uint32_t graph, uint32_t key)>
    kRemoveGraphNode;
// Makes the destination a copy of the source: its nodes, values and edges.
inline constexpr vdk::guest::Entry<0x82252F60, void(uint32_t destination, uint32_t source)>
    kCopyNodeGraph;

inline constexpr vdk::guest::Entry<0x822517F8, uint32_t(uint32_t graph)> kGetFirstNodeKey;
inline constexpr vdk::guest::Entry<0x82251808, uint32_t(uint32_t graph)> kGetLastNodeKey;
// Also GetListCount.
inline constexpr vdk::guest::Entry<0x82251818, uint32_t(uint32_t graph)> kGetNodeCount;
// The key of the node index steps after the first, its value stored through value_out (0 and
// nothing stored past the list's end). Also GetGraphNodeWaypoint.
inline constexpr vdk::guest::Entry<0x82251820, uint32_t(uint32_t graph, int32_t index,
                                                        vdk::GuestPtr<vdk::be_u32> value_out)>
    kGetNodeByIndex;
// Sets both copies of the value of the first node with the key.
inline constexpr vdk::guest::Entry<0x82251660, int32_t(uint32_t graph, uint32_t key, uint32_t value)>
    kSetNodeValueByKey;
inline constexpr vdk::guest::Entry<0x82251960, uint32_t(uint32_t node)> kGetNodeEdgeList;
inline constexpr vdk::guest::Entry<0x8225193C, void()> kEmptyGraphHook;

// Edge operations on a node, the target given by its address (-1 for a node or target 0).
inline constexpr vdk::guest::Entry<0x82251798, int32_t(uint32_t node, uint32_t target,
                                                       vdk::GuestPtr<vdk::be_u32> out)>
    kGetNodeEdgeValue;
inline constexpr vdk::guest::Entry<0x822517B8, int32_t(uint32_t node, uint32_t target,
                                                       uint32_t weight)>
    kSetNodeEdgeWeight;
inline constexpr vdk::guest::Entry<0x822517D8, int32_t(uint32_t node, uint32_t target,
                                                       vdk::GuestPtr<vdk::be_u32> out)>
    kGetNodeEdgeWeight;
inline constexpr vdk::guest::Entry<0x82251918, void(uint32_t node, uint32_t target, uint32_t value,
                                                    uint32_t weight)>
    kSetNodeEdge;
inline constexpr vdk::guest::Entry<0x82251940, void(uint32_t node, uint32_t target)>
    kRemoveNodeEdge;
inline constexpr vdk::guest::Entry<0x82251978, int32_t(uint32_t node, uint32_t target,
                                                       uint32_t mask, uint32_t operation)>
    kChangeNodeEdgeFlags;

// Edge operations by the keys of the two nodes: -1 when either key is 0 or names no node.
inline constexpr vdk::guest::Entry<0x82251CE8, int32_t(GraphRef graph, uint32_t a, uint32_t b,
                                                       uint32_t weight, uint32_t value)>
    kSetEdgeByKeys;
inline constexpr vdk::guest::Entry<0x82251DA0, int32_t(GraphRef graph, uint32_t a, uint32_t b)>
    kRemoveEdgeByKeys;

// Saved values: the node and edge values (and edge weights) copied to their saved copies, and
// back. RestoreAllGraphValues restores every graph of the level's registry. Restore is
// kRestoreGraphValues (typed_values_api.h).
inline constexpr vdk::guest::Entry<0x822516F8, void(uint32_t graph)> kSaveGraphValues;
// Also ResetScriptsForLevel.
inline constexpr vdk::guest::Entry<0x82251750, void()> kRestoreAllGraphValues;

// ---- Searches. Each builds a new graph the caller destroys with DestroyNodeGraph; its nodes
// carry the searched graph's keys and values, its edges the values and weights of those used.
// The cheapest path from the start key's node to the goal key's over edges whose value shares a
// bit with the mask, listed goal first; 0 when the start is absent or the goal unreachable.
// Also BuildRouteBetween.
inline constexpr vdk::guest::Entry<0x822521F0, uint32_t(uint32_t graph, uint32_t start_key,
                                                        uint32_t goal_key, uint32_t mask)>
    kFindPath;
// A depth-first path from node from to a node with an edge to node to, written backwards into
// out (from last; to not listed); candidates are zeroed as they are visited. The node count.
inline constexpr vdk::guest::Entry<0x82252658,
                                   uint32_t(uint32_t from, uint32_t to, uint32_t candidates,
                                            int32_t count, uint32_t out, uint32_t random)>
    kDepthFirstPath;
inline constexpr vdk::guest::Entry<0x82252840, uint32_t(uint32_t graph, uint32_t from, uint32_t to,
                                                        uint32_t random)>
    kBuildLoopPath;
// A closed loop through the node (an empty graph when there is none).
inline constexpr vdk::guest::Entry<0x82252A38, uint32_t(uint32_t graph, uint32_t node,
                                                        uint32_t random)>
    kFindLoop;
// A greedy circuit from the start key's node, listed backwards; without a closing edge, the loop
// FindLoop finds when fallback is set, else a closing edge of value and weight 0. Also
// BuildRouteToWaypoint; the random form BuildRandomRouteToWaypoint.
inline constexpr vdk::guest::Entry<0x82252A48, uint32_t(uint32_t graph, uint32_t start_key,
                                                        uint32_t fallback, uint32_t random)>
    kBuildTour;
inline constexpr vdk::guest::Entry<0x82252F58, uint32_t(uint32_t graph, uint32_t start_key,
                                                        uint32_t fallback)>
    kBuildRandomTour;

// The route built-ins' names for the graph reads and the searches they build routes with.
inline constexpr auto kGetListCount = kGetNodeCount;
inline constexpr auto kGetGraphNodeWaypoint = kGetNodeByIndex;
inline constexpr auto kBuildRouteBetween = kFindPath;
inline constexpr auto kBuildRouteToWaypoint = kBuildTour;
inline constexpr auto kBuildRandomRouteToWaypoint = kBuildRandomTour;

// ---- Point graphs (each key the address of a position record).
// The least distance from the position (three floats) to a node's world point; the graph has a
// node.
inline constexpr vdk::guest::Entry<0x82252058, float(uint32_t graph, uint32_t position)>
    kMinDistanceToGraphPoints;
// The registry's graph nearest to the position (the earlier of equals), 0 for an empty registry.
inline constexpr vdk::guest::Entry<0x82252160, uint32_t(uint32_t position)> kFindNearestGraph;

}  // namespace tavo::script::typed_values
