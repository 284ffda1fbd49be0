// Kind 12's draw: three rising spiral bands of one radius, each from its own clock-driven start
// angle, with its own rise, quad height and alpha step; the second and third run the other way
// round with a width factor that grows quad by quad.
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

namespace {

using ring_burst::AnotherTurn;
using vdk::ppc::Fmadd;

struct SpiralBand {
  vdk::GuestPtr<vdk::be_f32> clock_rate;  // start angle = clock x rate
  bool widens;                            // a width factor m (first, step) scales the edge
  vdk::GuestPtr<vdk::be_f32> width_first;
  vdk::GuestPtr<vdk::be_f32> width_step;
  vdk::GuestPtr<vdk::be_f32> rise;  // per quad
  vdk::GuestPtr<vdk::be_f32> quad_height;
  vdk::GuestPtr<vdk::be_f32> alpha_step;  // per quad
};

constexpr SpiralBand kBands[3] = {
    {image::kImageFloatFEA8, false, image::kOne, image::kZero, image::kImageFloat5D9C,
     image::kImageFloatFEC8, image::kImageFloat5DCC},
    {image::kImageFloatFEC4, true, image::kOne, image::kImageFloatFEC0, image::kImageFloatF470,
     image::kImageFloatF508, image::kImageFloatF408},
    {image::kImageFloatFEBC, true, image::kOne, image::kImageFloat92EC, image::kImageFloatFEB8,
     image::kImageFloatF508, image::kImageFloat9390},
};

struct Edge {
  float c;
  float s;
};

void DrawSpiralBand(const SpiralBand& band, vdk::GuestPtr<EffectInstance> instance,
                    ring_burst::QuadCorners& quad) {
  const float radius = instance->direction.y;
  const float ax = instance->position.x;
  const float ay = instance->position.y;
  const float az = instance->position.z;
  const float quads = *image::kImageFloat9A80;
  const float rounds = *image::kImageFloat5DCC;
  const float delta = *image::kImageFloatFC54;
  const double factor = *image::kImageDoubleFEB0;
  const float height = *band.quad_height;
  const uint32_t view = *kCurrentEffectView;
  const uint32_t material = instance->material;

  float angle = *particles::kEffectTime * *band.clock_rate;
  float rise = *image::kZero;
  float alpha = *image::kColourByteScale;
  float width = *band.width_first;
  // The edge of an angle: cos and sin (times m in the widening bands) times the double factor,
  // each product in double precision, rounded once.
  const auto edge_at = [&](float at) -> Edge {
    if (!band.widens)
      return {static_cast<float>(vdk::crt::Cos(at) * factor),
              static_cast<float>(vdk::crt::Sin(at) * factor)};
    return {static_cast<float>(vdk::crt::Cos(at) * width * factor),
            static_cast<float>(vdk::crt::Sin(at) * width * factor)};
  };
  // The widening bands run the other way round: x from the sine, y from the cosine.
  const auto x_of = [&](const Edge& e) { return Fmadd(radius, band.widens ? e.s : e.c, ax); };
  const auto y_of = [&](const Edge& e) { return Fmadd(radius, band.widens ? e.c : e.s, ay); };

  int32_t round = 0;
  do {
    Edge edge = edge_at(angle);
    int32_t k = 0;
    do {
      const float next = angle + delta;
      const float x = x_of(edge);
      const float y = y_of(edge);
      const Edge lead = edge_at(next);
      const float next_rise = rise + *band.rise;
      if (band.widens) width = width + *band.width_step;
      const float x2 = x_of(lead);
      const float y2 = y_of(lead);
      render::passes::kSetRenderAlpha(alpha);
      alpha = alpha - *band.alpha_step;
      if (!(alpha > *image::kZero)) alpha = *image::kZero;
      quad.Draw(view, material, {x2, y2, (az + next_rise) + height}, {x, y, (az + rise) + height},
                {x, y, az + rise}, {x2, y2, az + next_rise});
      angle = next;
      rise = next_rise;
      edge = lead;
    } while (AnotherTurn(k, quads));
  } while (AnotherTurn(round, rounds));
}

}  // namespace

void DrawSpiralRingBurst(uint32_t address) {
  vdk::guest::Enter(kDrawSpiralRingBurst);
  const vdk::GuestPtr<EffectInstance> instance(address);
  ring_burst::QuadCorners quad;
  for (const SpiralBand& band : kBands)
    DrawSpiralBand(band, instance, quad);
  instance->flags = instance->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kDrawSpiralRingBurst, DrawSpiralRingBurst);

}  // namespace tavo::effects::classes
