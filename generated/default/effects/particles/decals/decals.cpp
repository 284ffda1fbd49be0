// The decal pool: adding, fading, drawing and emptying.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/decals/decals_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {
namespace {

using vdk::GuestPtr;
using vdk::be_u32;

// The slot of a new decal: the next one while fewer than 100 were handed out, else the most
// faded (ties keep the earlier). A count above 100 (not written by this code) is treated as full.
uint32_t TakeDecalSlot() {
  // Neither fading nor drawing lowers this count, so a decal that has faded out keeps its slot
  // until it is replaced here or ClearDecals runs.
  const uint32_t count = *kFadeEffectCount;
  if (count < kFadeEffectCapacity) {
    *kFadeEffectCount = count + 1;
    return count;
  }
  uint32_t best = 0;
  // Fades can lie below zero, so among faded-out decals the lowest value wins: fades of 0.4, -0.02
  // and -0.02 give slot 1.
  float best_fade = kFadeEffectList[0].fade;
  for (uint32_t i = 1; i < kFadeEffectCapacity; ++i) {
    const float fade = kFadeEffectList[i].fade;
    if (fade < best_fade) {
      best = i;
      best_fade = fade;
    }
  }
  return best;
}

}  // namespace

void AddDecal(uint32_t centre, uint32_t direction, uint64_t normal_xy, uint64_t normal_z,
              uint32_t material) {
  vdk::guest::Enter(kEmitEffect4608);
  // The normal's three floats, stored to the caller's parameter area and read back from there.
  vdk::guest::StackFrame frame(32);
  const uint32_t normal = frame.locals();
  // The registers carry raw float bits, so the halves are stored as words without conversion. For
  // the normal (0, 0, 1), normal_z is 0x3F80000000000000 and the third word becomes 0x3F800000,
  // which is 1.0f.
  vdk::guest::At<vdk::be_u32>(normal) = static_cast<uint32_t>(normal_xy >> 32);
  vdk::guest::At<vdk::be_u32>(normal + 4) = static_cast<uint32_t>(normal_xy);
  vdk::guest::At<vdk::be_u32>(normal + 8) = static_cast<uint32_t>(normal_z >> 32);
  const uint32_t side = normal + 16;

  const GuestPtr<FadeEffectEntry> decal = kFadeEffectList + TakeDecalSlot();
  const uint32_t decal_address = decal.address();
  for (uint32_t k = 0; k < 3; ++k) {
    decal->centre[k] = vdk::guest::At<vdk::be_f32>(centre + 4 * k);
    decal->axis_b[k] = vdk::guest::At<vdk::be_f32>(direction + 4 * k);
  }
  decal->centre[3] = 1.0f;
  decal->axis_b[3] = 0.0f;
  const uint32_t axis_a = decal_address + offsetof(FadeEffectEntry, axis_a);
  kEffectCrossProduct(axis_a, direction, normal);
  // Crossing with the normal twice gives the direction's in-plane part pointing backwards. With
  // direction (1, 0, 0) and normal (0, 0, 1), axis_a is (0, -1, 0) and side is (-1, 0, 0).
  kEffectCrossProduct(side, axis_a, normal);
  GuestPtr<vdk::be_f32> s{side};
  const float dx = vdk::guest::At<vdk::be_f32>(direction);
  const float dy = vdk::guest::At<vdk::be_f32>(direction + 4);
  const float dz = vdk::guest::At<vdk::be_f32>(direction + 8);
  float along = s[0] * dx;
  along = static_cast<float>(vdk::ppc::MultiplyAddSingle(s[1], dy, along));
  along = static_cast<float>(vdk::ppc::MultiplyAddSingle(s[2], dz, along));
  // The dot product of side and direction decides the sign. In the example above it is -1, so side
  // is negated and axis_b becomes (1, 0, 0). Zero and NaN also take the negated branch.
  const bool flip = !(along > 0.0f);
  for (uint32_t k = 0; k < 3; ++k) {
    const float v = s[k];
    decal->axis_b[k] = flip ? -v : v;
  }
  decal->material = material;
  decal->fade = 1.0f;
}
VDK_GUEST_FUNCTION(kEmitEffect4608, AddDecal);

void UpdateEffectLists() {
  vdk::guest::Enter(kUpdateEffectLists);
  const float step = *kEffectFrameDelta * *image::kImageFloat92EC;
  const float floor = *image::kZero;
  uint32_t count = *kFadeEffectCount;
  if (count > kFadeEffectCapacity) count = kFadeEffectCapacity;
  for (uint32_t i = 0; i < count; ++i) {
    const GuestPtr<FadeEffectEntry> decal = kFadeEffectList + i;
    const float fade = decal->fade;
    // The result is not clamped: a fade of 0.01 with a step of 0.03 ends at -0.02 and stays there,
    // because the test above then skips it.
    if (fade > floor) decal->fade = fade - step;
  }
}
VDK_GUEST_FUNCTION(kUpdateEffectLists, UpdateEffectLists);

void DrawFadeEffectList(uint32_t view) {
  vdk::guest::Enter(kDrawFadeEffectList);
  // The count is read again after every draw; never past the list's capacity.
  for (uint32_t i = 0; i < *kFadeEffectCount && i < kFadeEffectCapacity; ++i) {
    const GuestPtr<FadeEffectEntry> decal = kFadeEffectList + i;
    const float fade = decal->fade;
    // Faded-out slots can sit between visible ones, so the loop skips them and goes on. The
    // negated test also skips a NaN fade.
    if (!(fade > *image::kZero)) continue;
    render::passes::kSetRenderAlpha(tuning::kE11 * fade);
    const uint32_t address = decal.address();
    render::passes::kDrawMaterialOrientedQuad(
        address, decal->material, tuning::kE14, tuning::kE14, view, 1,
        address + offsetof(FadeEffectEntry, axis_a), address + offsetof(FadeEffectEntry, axis_b));
  }
  // The alpha outlives each draw call; without this, later drawing would inherit the last decal's
  // fade.
  render::passes::kSetRenderAlpha(tuning::kE11);
}
VDK_GUEST_FUNCTION(kDrawFadeEffectList, DrawFadeEffectList);

// Zeroing the count is enough because fading and drawing stop at it, and AddDecal refills slots
// from 0 upwards.
void ClearDecals() {
  vdk::guest::Enter<"ClearDecals">();
  *kFadeEffectCount = 0;
}

}  // namespace tavo::effects::particles
