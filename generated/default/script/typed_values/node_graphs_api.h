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

// The graph's node count, and the key of its node at the index (its value stored through
// value). Also GetListCount and GetGraphNodeWaypoint.
inline constexpr vdk::guest::Entry<0x82251818, int32_t(GraphRef graph)> kGetNodeCount;
inline constexpr vdk::guest::Entry<0x82251820,
                                   uint32_t(GraphRef graph, int32_t index, uint32_t value)>
    kGetNodeByIndex;

}  // namespace tavo::script::typed_values
