// What the files of the object layer's small services share.
#pragma once

#include <cstdint>

#include <vdkruntime/logging.h>

namespace tavo::engine::objects {

// The log category of the object layer's refusals.
vdk::LogCategoryId ObjectServicesLog();

// Takes the item out of its doubly linked list: its neighbours are joined, the owning header's
// count, first and last follow, and the item's three link words are cleared.
void UnlinkListItem(uint32_t item);

}  // namespace tavo::engine::objects
