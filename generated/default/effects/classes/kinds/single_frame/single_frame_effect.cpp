// Effect kind 3: the single-frame directed geometry.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/single_frame/single_frame_api.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::classes {

// Of the sixteen creation arguments only the instance address is used, so the start values are the
// same for every instance, whatever floats or count the caller passes.
uint32_t SetupSingleFrameEffect(uint32_t, uint32_t instance, uint32_t, uint32_t, uint32_t,
                                uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float,
                                float, float, uint32_t, uint32_t) {
  vdk::guest::Enter(kSetupSingleFrameEffect);
  const vdk::GuestPtr<EffectInstance> e(instance);
  e->alpha = *image::kColourByteScale;
  e->fade_rate = *image::kZero;
  e->width = *image::kImageFloatF464;
  e->height = *image::kTwo;
  e->shrink_rate = *image::kZero;
  return 1;
}
VDK_GUEST_FUNCTION(kSetupSingleFrameEffect, SetupSingleFrameEffect);

void DrawSingleFrameEffect(uint32_t instance) {
  vdk::guest::Enter(kDrawSingleFrameEffect);
  const vdk::GuestPtr<EffectInstance> e(instance);
  // The geometry routine gets the guest addresses of the instance's own position and direction,
  // not copies, so the record must stay mapped and in place during the call.
  render::geometry::kDrawJaggedBeam(*kCurrentEffectView,
                                    e.Field(&EffectInstance::position).address(),
                                    e.Field(&EffectInstance::direction).address(), e->material,
                                    e->width);
  // The draw itself ends the instance, since the kind's update does nothing; an instance whose
  // draw has not run yet is therefore not marked here. The OR keeps the other flag bits.
  e->flags = e->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kDrawSingleFrameEffect, DrawSingleFrameEffect);

void NoEffectUpdate(uint32_t) { vdk::guest::Enter(kNoEffectUpdate); }
VDK_GUEST_FUNCTION(kNoEffectUpdate, NoEffectUpdate);

}  // namespace tavo::effects::classes
