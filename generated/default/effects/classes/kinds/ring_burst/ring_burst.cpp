// Kind 11's set-up and draw: two rings of quads between an inner circle at the centre's height
// and a raised outer circle, and a rising band at the inner radius, all turning with the effect
// clock. Kind 12 shares the set-up.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/ring_burst/ring_burst_api.h"
#include "effects/classes/kinds/ring_burst/ring_burst_internal.h"
#include "effects/particles/particles_records.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace ring_burst {

void QuadCorners::Draw(uint32_t view, uint32_t material, const Corner& a, const Corner& b,
                       const Corner& c, const Corner& d) {
  const auto store = [](vdk::guest::StackLocal<engine::transform::Vector3>& to,
                        const Corner& from) {
    to->x = from.x;
    to->y = from.y;
    to->z = from.z;
  };
  store(a_, a);
  store(b_, b);
  store(c_, c);
  store(d_, d);
  render::passes::kQueueMaterialQuad(view, a_.address(), b_.address(), c_.address(), d_.address(),
                                     material);
}

}  // namespace ring_burst

namespace {

using ring_burst::AnotherTurn;
using ring_burst::Corner;
using vdk::ppc::Fmadd;

struct Edge {
  float c;
  float s;
};

// cos and sin of the angle, each times the double factor in double precision, then rounded.
Edge ScaledEdge(float angle, double factor) {
  return {static_cast<float>(vdk::crt::Cos(angle) * factor),
          static_cast<float>(vdk::crt::Sin(angle) * factor)};
}
Edge PlainEdge(float angle) {
  return {static_cast<float>(vdk::crt::Cos(angle)), static_cast<float>(vdk::crt::Sin(angle))};
}

}  // namespace

uint32_t CreateRingBurst(uint32_t /*kind*/, uint32_t address, uint32_t /*position*/,
                         uint32_t /*direction*/, uint32_t /*word_a*/, uint32_t /*word_b*/,
                         uint32_t /*word_c*/, uint32_t /*word_d*/, uint32_t /*material*/,
                         uint32_t /*word10*/, float f1, float /*f2*/, float /*f3*/, float /*f4*/,
                         uint32_t /*word15*/, uint32_t /*count*/) {
  vdk::guest::Enter(kCreateRingBurst);
  const vdk::GuestPtr<EffectInstance> instance(address);
  instance->width = f1;
  instance->height = *image::kOne;
  instance->alpha = *image::kColourByteScale;
  return 1;
}
VDK_GUEST_FUNCTION(kCreateRingBurst, CreateRingBurst);

void DrawRingBurst(uint32_t address) {
  vdk::guest::Enter(kDrawRingBurst);
  const vdk::GuestPtr<EffectInstance> instance(address);
  const float height = *image::kHalf * instance->direction.x;
  instance->direction.x = height;
  const float r1 = instance->direction.y;
  const float r2 = instance->direction.z;
  const float ax = instance->position.x;
  const float ay = instance->position.y;
  const float az = instance->position.z;
  const float segments = *image::kImageFloat9A80;
  const float delta = *image::kImageFloatFC54;
  const double factor = *image::kImageDoubleFEB0;
  const uint32_t view = *kCurrentEffectView;
  const uint32_t material = instance->material;
  const float clock = *particles::kEffectTime;
  ring_burst::QuadCorners quad;

  // The first ring: from the inner circle at the centre's height to the outer circle, raised by
  // a multiple of the height.
  {
    float angle = clock * *image::kImageFloat5DCC;
    Edge edge = ScaledEdge(angle, factor);
    const float outer = *image::kImageFloatF414;
    const float top = Fmadd(height, *image::kTwo, az);
    int32_t k = 0;
    do {
      const float next = angle + delta;
      const Edge lead = ScaledEdge(next, factor);
      quad.Draw(view, material, {Fmadd(r1, lead.c, ax), Fmadd(r1, lead.s, ay), az},
                {Fmadd(r1, edge.c, ax), Fmadd(r1, edge.s, ay), az},
                {Fmadd(r2 * edge.c, outer, ax), Fmadd(r2 * edge.s, outer, ay), top},
                {Fmadd(r2 * lead.c, outer, ax), Fmadd(r2 * lead.s, outer, ay), top});
      angle = next;
      edge = lead;
    } while (AnotherTurn(k, segments));
  }

  // The second ring, turning at its own rate, without the double factor.
  {
    float angle = clock * *image::kImageFloatFEAC;
    Edge edge = PlainEdge(angle);
    const float inner = *image::kImageFloatF41C;
    const float outer = *image::kImageFloat9B88;
    const float top = az + height;
    int32_t k = 0;
    do {
      const float next = angle + delta;
      const Edge lead = PlainEdge(next);
      quad.Draw(view, material, {Fmadd(r1 * lead.c, inner, ax), Fmadd(r1 * lead.s, inner, ay), az},
                {Fmadd(r1 * edge.c, inner, ax), Fmadd(r1 * edge.s, inner, ay), az},
                {Fmadd(r2 * edge.c, outer, ax), Fmadd(r2 * edge.s, outer, ay), top},
                {Fmadd(r2 * lead.c, outer, ax), Fmadd(r2 * lead.s, outer, ay), top});
      angle = next;
      edge = lead;
    } while (AnotherTurn(k, segments));
  }

  // The rising band at the inner radius: angle, height and alpha run on across the bands.
  {
    float angle = clock * *image::kImageFloatFEA8;
    float rise = *image::kMinusOne;
    float alpha = *image::kColourByteScale;
    const float bands = *image::kImageFloat5DCC;
    const float band_height = *image::kImageFloatFEA4;
    int32_t band = 0;
    do {
      Edge edge = ScaledEdge(angle, factor);
      int32_t k = 0;
      do {
        const float next = angle + delta;
        const Edge lead = ScaledEdge(next, factor);
        const float next_rise = rise + *image::kImageFloat5D9C;
        const float x = Fmadd(r1, edge.c, ax);
        const float y = Fmadd(r1, edge.s, ay);
        const float x2 = Fmadd(r1, lead.c, ax);
        const float y2 = Fmadd(r1, lead.s, ay);
        render::passes::kSetRenderAlpha(alpha);
        alpha = alpha - *image::kImageFloat5DCC;
        if (!(alpha > *image::kZero)) alpha = *image::kZero;
        quad.Draw(view, material, {x2, y2, (az + next_rise) + band_height},
                  {x, y, (az + rise) + band_height}, {x, y, az + rise}, {x2, y2, az + next_rise});
        angle = next;
        rise = next_rise;
        edge = lead;
      } while (AnotherTurn(k, segments));
    } while (AnotherTurn(band, bands));
  }

  instance->flags = instance->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kDrawRingBurst, DrawRingBurst);

}  // namespace tavo::effects::classes
