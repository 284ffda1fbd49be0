// Which block slot holds a resource: slot 0 (the game data) is shared and outlives every level.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {

uint32_t IsSharedResource(uint32_t address) {
  vdk::guest::Enter(kIsSharedResource);
  const engine::helpers::LoadedBlock block = engine::helpers::FindLoadedBlock(address);
  return block.found && block.slot == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsSharedResource, IsSharedResource);

uint32_t GetResourceBlockSlot(uint32_t address) {
  vdk::guest::Enter<"GetResourceBlockSlot">();
  const engine::helpers::LoadedBlock block = engine::helpers::FindLoadedBlock(address);
  return block.found && block.slot < placement::kDataKindSlots ? block.slot : 1;
}

}  // namespace tavo::resource::level
