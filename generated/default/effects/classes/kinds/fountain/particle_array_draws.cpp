// The draw routines that hand an instance's element array to one renderer routine: the
// fountains' aligned particle quads (kinds 2 and 19) and the flutter quads (kind 7).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/fountain/fountain_api.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::classes {

namespace {

// The instance's array, its count cut to the elements the heap object holds, with the instance's
// material, width and height. Nothing without a resolving handle, or for a count of 0 when
// skip_empty.
template <typename Element, typename Renderer>
void DrawElementArray(uint32_t instance, Renderer draw, bool skip_empty) {
  const auto& record = vdk::guest::At<EffectInstance>(instance);
  const uint32_t handle = record.object;
  if (handle == 0) return;
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0) return;
  // The aligned quads take their axes from the first element: a count cut to 0 by the array
  // (an empty object under a nonzero count word) is skipped like a count of 0.
  const uint32_t count = BoundedElementCount(record.element_count, handle, sizeof(Element));
  if (skip_empty && count == 0) return;
  draw(*kCurrentEffectView, data, count, record.material, record.width, record.height);
}

}  // namespace

void DrawFountainParticles(uint32_t instance) {
  vdk::guest::Enter(kDrawFountainParticles);
  DrawElementArray<EffectParticle>(instance, render::geometry::kDrawAxialParticleSprites, true);
}
VDK_GUEST_FUNCTION(kDrawFountainParticles, DrawFountainParticles);

void DrawFlutterFountain(uint32_t instance) {
  vdk::guest::Enter(kDrawFlutterFountain);
  DrawElementArray<FlutterQuad>(instance, render::geometry::kDrawOrientedParticleSprites, false);
}
VDK_GUEST_FUNCTION(kDrawFlutterFountain, DrawFlutterFountain);

}  // namespace tavo::effects::classes
