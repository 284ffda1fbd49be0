// The per-view glow intensity and post path setters used by the screen effect command and the
// effects code.
#include "render/core/core_api.h"
#include "render/core/screen/view_post_records.h"

namespace tavo::render::core {

namespace {

// The intensity that means no glow (the viewport's minimum depth).
inline constexpr auto kNoGlowIntensity = image::kZero;

// The post path selectors and the flag bit each adds; 255 clears the whole word.
inline constexpr uint32_t kPathClearAll = 255;
inline constexpr uint32_t kPathBits[] = {0, 0x100, 0x400, 0x200, 0x1000, 0x2000};

}  // namespace

void SetViewGlowIntensity(int32_t view, float intensity) {
  vdk::guest::Enter(kSetViewGlowIntensity);
  if (view < 0 || view > 3) return;
  vdk::be_u32& flags = kViewPostFlags[view];
  // The no-glow value ends the glow; any other (a NaN too) requests it unless a stage is on.
  if (!(intensity == static_cast<float>(*kNoGlowIntensity))) {
    if (kGlowStage.Get(flags) == 0) flags += kGlowRequested;
  } else {
    kGlowStage.Set(flags, 0u);
  }
  kViewGlowIntensity[view] = intensity;
}
VDK_GUEST_FUNCTION(kSetViewGlowIntensity, SetViewGlowIntensity);

void SetViewPostPath(uint32_t view, uint32_t path) {
  vdk::guest::Enter(kSetViewPostPath);
  if (view > 3) return;
  vdk::be_u32& flags = kViewPostFlags[static_cast<int32_t>(view)];
  if (path == kPathClearAll) {
    flags = 0;
  } else if (path >= 1 && path < std::size(kPathBits)) {
    flags = flags | kPathBits[path];
  }
}
VDK_GUEST_FUNCTION(kSetViewPostPath, SetViewPostPath);

}  // namespace tavo::render::core
