// What the pool's files share.
#pragma once

#include <cstdint>

namespace tavo::engine::objects {

// Takes an entry (next, previous, owning list header) out of the list its header names (first,
// last, count), joining its neighbours, and clears its three link words.
void UnlinkListEntry(uint32_t entry);

}  // namespace tavo::engine::objects
