// What the emitter template's and the data template's files share: the listing of the objects
// their handles name.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/id_registry_records.h"

namespace tavo::sound::objects {

// The two arrays and capacities of a listing: a loaded target goes to the object array, an
// unloaded one's id to the id array (8 bytes each), each while below its capacity (unsigned);
// both totals count every handle.
struct ListingCursor {
  uint32_t objects;
  uint32_t object_capacity;
  uint32_t ids;
  uint32_t id_capacity;
  uint32_t object_count = 0;
  uint32_t id_count = 0;

  void Add(vdk::GuestPtr<framework::SoundRef> record) {
    const uint32_t object = record->object;
    if (object != 0) {
      if (object_count < object_capacity) {
        vdk::guest::At<vdk::be_u32>(objects + 4 * object_count) = object;
      }
      ++object_count;
      return;
    }
    if (id_count < id_capacity) {
      vdk::guest::At<framework::SoundId>(ids + 8 * id_count) = record->id;
    }
    ++id_count;
  }
};

// Lists the targets of the handles through `next_handle` (a record address per call, 0 at the
// end) into the arrays, then stores both totals in the capacity cells.
template <typename NextHandle>
void ListHandleTargets(uint32_t objects, uint32_t object_capacity, uint32_t ids,
                       uint32_t id_capacity, NextHandle next_handle) {
  ListingCursor cursor{objects, vdk::guest::At<vdk::be_u32>(object_capacity), ids,
                       vdk::guest::At<vdk::be_u32>(id_capacity)};
  for (uint32_t record = next_handle(); record != 0; record = next_handle()) {
    cursor.Add(vdk::GuestPtr<framework::SoundRef>{record});
  }
  vdk::guest::At<vdk::be_u32>(object_capacity) = cursor.object_count;
  vdk::guest::At<vdk::be_u32>(id_capacity) = cursor.id_count;
}

}  // namespace tavo::sound::objects
