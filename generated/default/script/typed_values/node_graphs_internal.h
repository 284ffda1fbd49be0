// The node graphs' routines the searches and queries of this folder call directly.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/typed_values/node_graphs_api.h"

namespace tavo::script::typed_values {

// The first node of the graph with the key, 0 without one (or for graph 0).
uint32_t FindGraphNode(uint32_t graph, uint32_t key);
// The node's first edge to the target node, 0 without one (or for node 0).
uint32_t FindNodeEdge(uint32_t node, uint32_t target);

uint32_t CreateNodeGraph();
int32_t AppendGraphNode(uint32_t graph, uint32_t key, uint32_t value);
void DestroyNodeGraph(GraphRef graph);
int32_t SetEdgeByKeys(GraphRef graph, uint32_t a, uint32_t b, uint32_t weight, uint32_t value);
void DestroyGraphNode(uint32_t node);
uint32_t GetNodeByIndex(uint32_t graph, int32_t index, vdk::GuestPtr<vdk::be_u32> value_out);
void PushScriptHeap();
void PopScriptHeap();
uint32_t GetNodeCount(uint32_t graph);
int32_t GetEdgeValueByKeys(GraphRef graph, uint32_t a, uint32_t b, vdk::GuestPtr<vdk::be_u32> out);
int32_t ChangeEdgeFlagsByKeys(GraphRef graph, uint32_t a, uint32_t b, uint32_t mask,
                              uint32_t operation);
int32_t GetEdgeWeightByKeys(GraphRef graph, uint32_t a, uint32_t b,
                            vdk::GuestPtr<vdk::be_u32> out);
int32_t SetEdgeWeightByKeys(GraphRef graph, uint32_t a, uint32_t b, uint32_t weight);
uint32_t FindNearestGraph(uint32_t position);
uint32_t GetNodeEdgeList(uint32_t node);

}  // namespace tavo::script::typed_values
