// The snapshot material's quad over view 0, drawn through the scene passes' screen quad.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/text/text_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::geometry {

// Draws the shared texture's material on view 0 by packing integer edges and texel extents into
// four start and end pairs and passing them, with a stack copy of the view, to the scene passes'
// quad drawer.
void DrawViewQuad(uint32_t context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  int32_t f) {
  vdk::guest::Enter<"DrawViewQuad">();
  (void)context;
  vdk::guest::StackLocal<core::RenderView> view;
  core::kCopyRenderView(0, 0, view.address());
  passes::ScreenQuadPairs pairs{};
  pairs.first[0] = static_cast<float>(c);
  pairs.first[1] = static_cast<float>(e);
  pairs.second[0] = static_cast<float>(d);
  pairs.second[1] = static_cast<float>(f);
  // Texel counts become fractions of the 512-texel side: 256 gives 0.5 and 512 gives 1.0.
  pairs.third[0] = static_cast<float>(a) * kQuadTexelScale;
  pairs.third[1] = *image::kZero;
  pairs.fourth[0] = static_cast<float>(b) * kQuadTexelScale;
  pairs.fourth[1] = *image::kZero;
  passes::DrawScreenQuad(view.address(), pairs, kSharedTextureGlobals->material);
}

}  // namespace tavo::render::geometry
