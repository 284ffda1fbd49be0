// The record attached to an object.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_api.h"

namespace tavo::engine::scene {

uint32_t GetAttachedRecord(uint32_t object) {
  vdk::guest::Enter<"GetAttachedRecord">();
  return vdk::guest::At<vdk::be_u32>(object + 4);
}

}  // namespace tavo::engine::scene
