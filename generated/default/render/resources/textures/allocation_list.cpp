// The render allocation list's reset.
#include <vdk/guest/guest.h>

#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

// Empties the list by zeroing each record and setting its channel to the marker that scans skip;
// the listed resources themselves are not released.
void ResetRenderAllocationList() {
  vdk::guest::Enter<"ResetRenderAllocationList">();
  RenderAllocationList& list = *kRenderAllocationList;
  for (vdk::be_u32& resource : list.resources)
    resource = 0;
  for (vdk::be_u32& channel : list.channels)
    channel = kFreeAllocationMarker;
}

}  // namespace tavo::render::resources
