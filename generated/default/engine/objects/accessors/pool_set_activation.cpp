// Activating a pool set: a set without counts takes the default set's counts where its own are
// unset and gets its arrays, then becomes the current set.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_sound_api.h"

namespace tavo::engine::objects {

void ActivatePoolSet(uint32_t set) {
  vdk::guest::Enter(kActivatePoolSet);
  const uint8_t id = static_cast<uint8_t>(set);
  // A set id past the tables has no record to read; it is only selected (which refuses it).
  if (id < kElementTables &&
      kElementPoolTable[static_cast<int32_t>(id * kElementKinds)].capacity == 0) {
    for (uint16_t kind = 0; kind < kElementKinds; ++kind)
      kSetPoolCountDefault(id, kind, kElementPoolTable[kind].capacity);
    kAllocateElementPools(id);
  }
  kSelectElementPools(id);
}
VDK_GUEST_FUNCTION(kActivatePoolSet, ActivatePoolSet);

}  // namespace tavo::engine::objects
