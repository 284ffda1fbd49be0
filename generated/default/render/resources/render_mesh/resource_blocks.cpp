// The resource memory blocks: every block of the render meshes lives in memory phase 0, whatever
// phase is current when it is made or freed.
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

// The second current channel of the phase: not cleared, the heap's allocator when it runs out.
inline constexpr uint32_t kSecondChannel = 1;

}  // namespace

uint32_t AllocResourceBlock(uint32_t size) {
  vdk::guest::Enter<"AllocResourceBlock">();
  engine::game::kPushPhaseForResource(0);
  const uint32_t block = engine::memory::kEngineAlloc(size, kSecondChannel);
  engine::game::kPopMemoryPhase();
  return block;
}

void FreeResourceBlock(uint32_t block) {
  vdk::guest::Enter<"FreeResourceBlock">();
  const vdk::guest::StackLocal<vdk::be_u32> copy;
  *copy = block;
  engine::game::kPushPhaseForResource(0);
  engine::memory::kEngineFree(copy.ptr(), kSecondChannel);
  engine::game::kPopMemoryPhase();
}

}  // namespace tavo::render::resources
