// What the files of the object layer's small services share.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/logging.h>

#include "engine/objects/objects_services_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// The log category of the object layer's refusals.
vdk::LogCategoryId ObjectServicesLog();

// Takes the item out of its doubly linked list: its neighbours are joined, the owning header's
// count, first and last follow, and the item's three link words are cleared.
void UnlinkListItem(uint32_t item);
// The same for an item whose three link words lie at links (the header names the item).
void UnlinkListItemAt(uint32_t item, uint32_t links);

// Appends the item at the end of the list at header: its three link words lie at links.
void AppendListItemAt(uint32_t item, uint32_t links, uint32_t header);

// Frees a block whose address is a value, not a cell of its own (channel 0 first, 1 second).
void FreeEngineBlock(uint32_t block, uint32_t use_second);

uint32_t LinkedListItemAt(vdk::GuestPtr<LinkedItemHolder> record, int16_t n);
void SetNodeShown(scene::NodePtr node, uint8_t shown);
void SetScriptStateIfChanged(uint32_t list, uint32_t state);

}  // namespace tavo::engine::objects
