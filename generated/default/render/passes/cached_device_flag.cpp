// A render device flag read once and kept.
#include <vdk/guest/guest.h>

#include "render/resources/render_conditions_records.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {
namespace {

// The flag is 1 only when bits 0x200 and 0x80 are both set; a word with 0x200 alone gives 0.
inline constexpr uint32_t kBothBits = 0x280;

}  // namespace

uint32_t GetCachedRenderFlagB(uint32_t device) {
  vdk::guest::Enter<"GetCachedRenderFlagB">();
  // A null device fills nothing, so a later call can still read the word; once filled, the device
  // passed no longer matters.
  if (device != 0 && kCachedRenderFlagB->filled == 0) {
    const uint32_t word = vdk::guest::At<vdk::be_u32>(device + resources::kDeviceCapabilityWord);
    kCachedRenderFlagB->value = (word & kBothBits) == kBothBits ? 1u : 0u;
    kCachedRenderFlagB->filled = 1;
  }
  return kCachedRenderFlagB->value;
}

}  // namespace tavo::render::passes
