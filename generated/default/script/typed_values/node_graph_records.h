// Records and globals of the node graphs beside GraphNode and NodeGraph (node_graphs_api.h): the
// level's registry of graphs and the bounds every walk keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "script/typed_values/node_graphs_api.h"
#include "script/vectors/vectors_records.h"

namespace tavo::script::typed_values {

// One cell of the level's list of graphs.
struct GraphRegistryCell {
  vdk::be_u32 graph;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(GraphRegistryCell, 8);
VDK_RECORD_OFFSET(GraphRegistryCell, next, 4);

// The head word of the level's list of graphs (0 when empty).
inline constexpr auto kGraphRegistryHead = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, transition_list_head));

using NodeRef = vdk::GuestPtr<GraphNode>;
using EdgeListRef = vectors::KeyedListRef;
using EdgeRef = vectors::KeyedNodeRef;

// The longest node list or registry a walk follows, and the most nodes a search takes: a list
// linked into a loop ends there.
inline constexpr uint32_t kMaxGraphWalk = 1u << 20;

}  // namespace tavo::script::typed_values
