// The screen gauges' state setters: each set replaces the gauge's values and its alpha word
// (the alpha byte on top), each hide clears the alpha word.
#include <vdk/guest/guest.h>

#include "render/passes/passes_api.h"
#include "render/passes/screen_records.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

void SetGaugeA(float right, float bottom, float sector, float value, float maximum, float icon,
               uint32_t material, float alpha) {
  vdk::guest::Enter(kSetGaugeA);
  GaugeStateA& state = *kGaugeStateA;
  state.right = right;
  state.bottom = bottom;
  state.material = material;
  state.sector = sector;
  state.value = value;
  state.maximum = maximum;
  state.icon = icon;
  *kGaugeAlphaA = ColourByte64(alpha) << 24;
}
VDK_GUEST_FUNCTION(kSetGaugeA, SetGaugeA);

void SetGaugeB(float right, float bottom, float value, float maximum, float icon, uint32_t material,
               float alpha) {
  vdk::guest::Enter(kSetGaugeB);
  GaugeStateB& state = *kGaugeStateB;
  state.right = right;
  state.bottom = bottom;
  state.value = value;
  state.maximum = maximum;
  state.icon = icon;
  state.material = material;
  *kGaugeAlphaB = ColourByte64(alpha) << 24;
}
VDK_GUEST_FUNCTION(kSetGaugeB, SetGaugeB);

void HideGaugeA() {
  vdk::guest::Enter(kHideGaugeA);
  *kGaugeAlphaA = 0;
}
VDK_GUEST_FUNCTION(kHideGaugeA, HideGaugeA);

void HideGaugeB() {
  vdk::guest::Enter(kHideGaugeB);
  *kGaugeAlphaB = 0;
}
VDK_GUEST_FUNCTION(kHideGaugeB, HideGaugeB);

}  // namespace tavo::render::passes
