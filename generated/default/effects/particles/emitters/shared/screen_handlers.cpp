// The shared emitter's one-call handlers: point lights, the two screen-effect objects, renderer
// flags and effect parameters, the ripple surfaces, the pending sound, the emitters it delegates
// to, the trail triangles of the override points, and the switches that store a material or flag.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/decals/decals_api.h"
#include "effects/particles/emitters/shared/screen_handlers.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/screen/screen_api.h"
#include "effects/particles/trails/trails_api.h"
#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/ripple/ripple_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/effect_lights_api.h"
#include "sound/api/sound_api.h"

namespace tavo::effects::particles {
namespace {

using vdk::GuestPtr;
using vdk::be_f32;
using vdk::be_u32;

// Reads through a big-endian type, so callers get the value in host order.
uint32_t Word(uint32_t address) { return *GuestPtr<be_u32>(address); }
float Float(uint32_t address) { return *GuestPtr<be_f32>(address); }
// Component k of a vector (x, y, z) as its word, for fields the guest only moves.
uint32_t Component(uint32_t vector, uint32_t k) { return Word(vector + 4 * k); }

// int(S) passed on as the low word of the 64-bit conversion.
uint32_t LowWordOf(float value) {
  // Differs from the saturating conversion outside the 32-bit range: 3000000000.0 gives 3000000000
  // here, while Saturated gives 2147483647.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value));
}
// int(S) by the saturating 32-bit conversion.
int32_t Saturated(float value) { return vdk::ppc::ConvertToInt32TowardZero(value); }

// The override block's fields by byte offset.
uint32_t Override(uint32_t offset) { return kSpawnOverrideParamsAddress + offset; }

// ---- Lights

bool QueueLight(const SharedEffectCall& call) {
  // Builds a four-component colour in scratch and queues one light at P. Only id 3014 takes its
  // colour from D and its radius from the scale; the others use constants and ignore both.
  const uint32_t colour = call.scratch[4];
  const uint32_t zero = Word(image::kZero.address());
  // Stores the components as raw words, so floats taken from D arrive bit for bit. The fourth
  // component is zero for every id.
  auto set = [&](uint32_t r, uint32_t g, uint32_t b) {
    vdk::guest::At<be_u32>(colour) = r;
    vdk::guest::At<be_u32>(colour + 4) = g;
    vdk::guest::At<be_u32>(colour + 8) = b;
    vdk::guest::At<be_u32>(colour + 12) = zero;
  };
  const uint32_t full = Word(image::kColourByteScale.address());
  float radius = *image::kImageFloat9198;
  switch (call.id) {
    case 3014:
      set(Component(call.direction, 0), Component(call.direction, 1), Component(call.direction, 2));
      radius = call.scale;
      break;
    case 3015:
      set(Word(image::kImageFloat92B0.address()), Word(image::kImageFloat9194.address()), full);
      break;
    case 3016: set(zero, full, zero); break;
    case 3017: set(zero, Word(image::kImageFloatDD54.address()), full); break;
    case 3018: set(zero, full, full); break;
    case 3019: set(zero, zero, full); break;
    default: return false;
  }
  // Reached only for a known id, since the default case returns before a light is added.
  render::resources::kAddEffectLight(0, engine::transform::Vector3Ptr(call.position),
                                     GuestPtr<be_f32>(colour), radius);
  return true;
}

// ---- Screen effects

enum class Target { kScreen, kOverlay, kOverlayThenScreen };

// kOverlayThenScreen passes both tests, so the filter is configured first and the screen effect
// second, from the same settings block.
void Configure(Target target, uint32_t settings) {
  if (target != Target::kScreen) render::resources::kConfigureScreenFilter(settings);
  if (target != Target::kOverlay) render::context::kConfigureScreenEffect(settings);
}

bool ConfigureScreen(const SharedEffectCall& call) {
  // Kind, then (all but the off-only ids) +4 = int(S) and the first `count` of P.x, P.y, P.z,
  // D.x, D.y from +8.
  uint32_t kind = 0;
  // Cleared for ids 5000 and 5007, which pass kind 0 and carry no values.
  bool enable = true;
  uint32_t count = 0;
  Target target = Target::kScreen;
  switch (call.id) {
    case 5000: target = Target::kOverlayThenScreen; enable = false; break;
    case 5002: kind = 2; count = 4; break;
    case 5007: target = Target::kOverlay; enable = false; break;
    case 5008: target = Target::kOverlay; kind = 1; count = 4; break;
    case 5011: count = 5; break;
    case 5012: target = Target::kOverlay; kind = 2; count = 1; break;
    default: return false;
  }
  vdk::guest::StackLocal<render::context::ScreenEffectSettings> settings;
  settings->kind = static_cast<int32_t>(kind);
  // All five words are read for every id handled here, so P and D must be readable even when the
  // count is 0.
  const uint32_t values[5] = {Component(call.position, 0), Component(call.position, 1),
                              Component(call.position, 2), Component(call.direction, 0),
                              Component(call.direction, 1)};
  if (enable) settings->enable = LowWordOf(call.scale);
  // A count of 4 stores P.x, P.y, P.z and D.x in consecutive words starting at the colour field; a
  // count of 1 stores P.x alone.
  for (uint32_t k = 0; k < count; ++k) {
    vdk::guest::At<be_u32>(settings.address() +
                           offsetof(render::context::ScreenEffectSettings, colour) + 4 * k) =
        values[k];
  }
  Configure(target, settings.address());
  return true;
}

// ---- Other renderer calls

bool CallRenderer(const SharedEffectCall& call) {
  // P and D are only wrapped here and read inside the cases that need them, so ids such as 260
  // never touch them.
  const float s = call.scale;
  const float zero = *image::kZero;
  const GuestPtr<be_f32> p{call.position};
  const GuestPtr<be_f32> d{call.direction};
  switch (call.id) {
    case 260: render::core::kMainLoopRendererHookA(15); return true;
    case 4602: render::core::kMainLoopRendererHookA(10); return true;
    case 5013: {
      // Unordered counts as different.
      const bool on = !(s == zero) && !(p[0] == zero);
      // Both the scale and P.x must be nonzero to select 5; a scale of 1 with P.x = 0 gives 255.
      render::core::kSetViewPostPath(0, on ? 5u : 255u);
      return true;
    }
    case 2027:
      *kRenderSlotValue0 = s;
      // The same value goes to the global above and to the renderer, which keeps the two in step.
      render::core::kSetViewGlowIntensity(0, s);
      return true;
    case 262:
      // P.x acts as a switch, where zero gives 0 and anything else, NaN included, gives 1. D goes
      // on as an address, not as values.
      render::passes::kStartScreenFade(p[0] == zero ? 0u : 1u, call.direction, s);
      return true;
    case 4606:
      // This variant also passes P.z, which the one for id 5606 leaves out.
      render::passes::kSetRenderEffectParamsA(*image::kImageFloatF49C, *image::kImageFloatF4A0,
                                              p[2], d[0], d[1], d[2], call.material, s);
      return true;
    case 5606:
      render::passes::kSetRenderEffectParamsB(*image::kImageFloatF494, *image::kImageFloatF498,
                                              d[0], d[1], d[2], call.material, s);
      return true;
    case 7005: render::passes::ripple::kDisturbRippleSurfacesAt(call.position, s); return true;
    case 7006:
      // D.x is truncated as a signed number and then reinterpreted, so 12.9 passes 12 and -1.0
      // passes 4294967295.
      render::passes::ripple::kSetRandomDropsAt(call.position,
                                                static_cast<uint32_t>(Saturated(d[0])), s);
      return true;
    case 7007: render::passes::ripple::kMoveRippleSurfacesAt(call.position, call.direction);
      return true;
    case 1205: sound::api::kSetPendingSoundId(static_cast<uint32_t>(Saturated(s))); return true;
    default: return false;
  }
}

// ---- Delegated emitters

bool Delegate(const SharedEffectCall& call) {
  // Most ids hand over the request's own P and D, but 7000, 120, 125 and 4608 use the local
  // position and direction. Ids 1204 and 7000 reach the same emitter and differ only in that.
  const uint32_t p = call.position;
  const uint32_t d = call.direction;
  const uint32_t lp = call.local_position;
  const uint32_t ld = call.local_direction;
  const uint32_t m = call.material;
  const float s = call.scale;
  switch (call.id) {
    case 72: kEmitAlongSegment(p, d, m, s); return true;
    case 83: kEmitRateLimitedPuffAlt(p, d, m, s); return true;
    case 2021: kEmitSegmentParticle(p, d, m, s); return true;
    case 104: kEmitEffect104(p, d, m, s); return true;
    case 158: kEmitEffect158(p, d, m, s); return true;
    case 1202: kEmitEffect1202(p, d, m, s); return true;
    case 1203: kEmitEffect1203(p, d, m, s); return true;
    case 1204: kEmitEffect1204(p, d, m, s); return true;
    case 7000: kEmitEffect1204(lp, ld, m, s); return true;
    case 120: kEmitEffect120(lp, ld, d, *kSpawnOverrideMaterial, m, s); return true;
    case 125:
      // The override flag picks the variant that also receives two addresses inside the override
      // block, at offsets 0 and 16.
      if (*kSpawnOverrideFlag == 0) {
        kEmitEffect125(lp, ld, d, m, s);
      } else {
        kEmitEffect125Override(lp, ld, d, m, Override(0), Override(16), s);
      }
      return true;
    case 4608: {
      // (SOP+0, SOP+4) and (SOP+8, Z0) as two 64-bit words.
      const uint64_t first = (uint64_t{Word(Override(0))} << 32) | Word(Override(4));
      // The word at the lower offset fills the high half, as it does in big-endian memory, so the
      // words 1 and 2 would pack to 0x0000000100000002. This emitter is not given the scale.
      const uint64_t second =
          (uint64_t{Word(Override(8))} << 32) | Word(image::kZero.address());
      kEmitEffect4608(lp, ld, first, second, m);
      return true;
    }
    case 4000: kResetEffectStripPoints(); return true;
    case 4001: kAddEffectStripPoint(lp, m, s); return true;
    case 4002: kTakeNearestEffectStripPoint(lp); return true;
    default: return false;
  }
}

// ---- Id 500: one or two trail triangles from the override points

void AddOverrideTrail(const SharedEffectCall& call) {
  // The truncated scale is used twice: bit 0 decides on the second triangle, and the whole number
  // goes along with each triangle.
  const uint32_t n = static_cast<uint32_t>(Saturated(call.scale));
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float duration = Float(Override(28));
  const uint32_t material = *kSpawnOverrideMaterial;
  // The corners are the override points at offsets 0 and 16 and the local position. The six floats
  // after the material pair up with them as (0,0), (1,0) and (1,1).
  kAddEffectTrailTriangle(Override(0), Override(16), call.local_position, material, zero, zero,
                          one, zero, one, one, duration, n);
  // An odd number such as 3 adds a triangle that shares the edge from the point at offset 0 to the
  // local position; 2 does not. The shared corners keep their pairs (0,0) and (1,1), so the two
  // triangles match along that edge.
  if ((n & 0x1) != 0) {
    kAddEffectTrailTriangle(call.local_direction, Override(0), call.local_position, material,
                            zero, one, zero, zero, one, one, duration, n);
  }
}

// ---- Switches

bool Switch(const SharedEffectCall& call) {
  switch (call.id) {
    // The comparison is strict, so a scale equal to the threshold stores 0, as does NaN.
    case 167: *kStreamVariantFlag = *image::kImageFloat92EC < call.scale ? 1 : 0; return true;
    // A scale of exactly one stores the material; any other value clears the cell.
    case 2900: *kStoredMaterialA = *image::kOne == call.scale ? call.material : 0u; return true;
    // Besides the material, this id saves the word currently held in the spawning owner's cell.
    case 3000:
      *kStoredMaterialD = call.material;
      *kSavedRenderWord = Word(kSpawningOwnerCell);
      return true;
    case 3002: *kStoredMaterialB = call.material; return true;
    case 3300: *kStoredMaterialC = call.material; return true;
    default: return false;
  }
}

}  // namespace

// Tries the groups in turn and stops at the first that claims the id. Each group rejects a foreign
// id before it has any effect, and no id appears in two groups, so the result does not depend on
// their order. False means none of them knows the id.
bool EmitSharedScreenEffect(const SharedEffectCall& call) {
  vdk::guest::Enter<"EmitSharedScreenEffect">();
  // Handled ahead of the chain because the trail function returns nothing that the chain could
  // test.
  if (call.id == 500) {
    AddOverrideTrail(call);
    return true;
  }
  return QueueLight(call) || ConfigureScreen(call) || CallRenderer(call) || Delegate(call) ||
         Switch(call);
}

}  // namespace tavo::effects::particles
