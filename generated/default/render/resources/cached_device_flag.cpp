// A render device flag read once and kept.
#include <vdk/guest/guest.h>

#include "render/resources/render_conditions_api.h"
#include "render/resources/render_conditions_records.h"

namespace tavo::render::resources {

uint32_t GetCachedRenderFlagA(uint32_t device) {
  vdk::guest::Enter<"GetCachedRenderFlagA">();
  if (kCachedRenderFlagA->filled != 0) return kCachedRenderFlagA->value;
  // A null device gives 0 without filling the cache, so a later call with a device still reads the
  // word.
  if (device == 0) return 0;
  const uint32_t word = vdk::guest::At<vdk::be_u32>(device + kDeviceCapabilityWord);
  // Keeps bit 7 alone: a word of 0x80 gives 1, 0x7F gives 0.
  kCachedRenderFlagA->value = (word >> 7) & 1u;
  kCachedRenderFlagA->filled = 1;
  return kCachedRenderFlagA->value;
}

}  // namespace tavo::render::resources
