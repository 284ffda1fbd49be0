// The letterbox bars: two opaque black rectangles above and below the visible band of a view, in
// a material of their own prepared on first use.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {
constexpr uint32_t kBarColour = 0xFF000000;
constexpr uint32_t kPercent = 100;
}  // namespace

void DrawLetterboxBars(uint32_t metrics, int32_t top_percent, int32_t visible_percent) {
  vdk::guest::Enter(kDrawLetterboxBars);
  if (metrics == 0) return;
  if (*kLetterboxMaterialReady == 0) {
    *kLetterboxMaterial = geometry::Material{};
    geometry::kResetMaterialStages(kLetterboxMaterial.address());
    *kLetterboxMaterialReady = 1;
  }
  const vdk::GuestPtr<ScreenMetrics> m{metrics};
  const uint32_t height = m->copy_height;
  const uint32_t width = m->width;
  // The products keep their low 32 bits; the divisions are unsigned.
  const uint32_t top = static_cast<uint32_t>(top_percent) * height / kPercent;
  const uint32_t band = static_cast<uint32_t>(visible_percent) * height / kPercent;
  const int32_t first_end = static_cast<int32_t>(top + 1);
  const int32_t second_start = static_cast<int32_t>(top + band);
  const float zero = *image::kZero;
  const float w = static_cast<float>(width);
  DrawScreenColorRect(metrics, zero, w, zero, static_cast<float>(first_end),
                      kLetterboxMaterial.address(), kBarColour);
  DrawScreenColorRect(metrics, zero, w, static_cast<float>(second_start),
                      static_cast<float>(height), kLetterboxMaterial.address(), kBarColour);
}
VDK_GUEST_FUNCTION(kDrawLetterboxBars, DrawLetterboxBars);

}  // namespace tavo::render::passes
