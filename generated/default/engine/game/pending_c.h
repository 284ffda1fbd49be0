// Entries of other parts of this module that the level load and unload call, declared here
// until their owners' headers carry them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Seamless transition (owner: the level transition): parks the old level; installs the staged one.
inline constexpr vdk::guest::Entry<0x82103AE0, void()> kPrepareLevelTransition;
inline constexpr vdk::guest::Entry<0x82103D98, void()> kCommitLevelTransition;
// World sequencing (owner: the child-node operations): the append entry the unload step calls;
// detaches the node and appends it as the parent's last child, returning the new child count.
inline constexpr vdk::guest::Entry<0x82100998, uint32_t(uint32_t parent, uint32_t node)>
    kAppendChildNodeForUnload;

}  // namespace tavo::engine::game
