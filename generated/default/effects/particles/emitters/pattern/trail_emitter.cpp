// The trail emitter: particles at equal steps along the segment from the position A to the
// direction argument B (a second point), the scale the number of steps. The trail phase shifts
// them along the segment and advances on every call by the frame step, so trails requested frame
// after frame flow from A towards B.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/emitters/pattern/pattern_internal.h"
#include "effects/particles/emitters/pattern/pattern_records.h"

namespace tavo::effects::particles {

using namespace pattern;
namespace t = tuning;

namespace {

// The phase brought back below 1.0 by whole periods. Subtracting 1.0 from a float of at least
// 1.0 and below 2^24 is exact, so taking off the whole part at once gives what one subtraction
// per period gives; from 2^24 up a subtraction no longer changes the value (the phase is then a
// whole number, 0.0 once wrapped), and a NaN phase starts again at 0.0.
float WrapPhase(float phase) {
  if (phase < 1.0f) return phase;
  if (!std::isfinite(phase)) return 0.0f;
  return phase - std::floor(phase);
}

}  // namespace

void EmitTrailSegment(uint32_t position, uint32_t direction, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitTrailSegment">();
  // Ends that name no memory make no particle; the phase still advances.
  if (0.0f < scale && VectorsReadable(position, direction)) {
    const vdk::GuestPtr<Vector3> a{position};
    const vdk::GuestPtr<Vector3> b{direction};
    const float k = 1.0f / scale;
    const float step_x = (b->x - a->x) * k;
    const float step_y = (b->y - a->y) * k;
    const float step_z = (b->z - a->z) * k;
    Locals locals;
    // One particle for each whole number of steps below the scale, at most a pool's worth.
    float index = 0.0f;
    for (uint32_t i = 0; i < kMaxEmitterCount;) {
      const float along = *kTrailPhase + index;
      locals.pos().x = vdk::ppc::Fmadd(along, step_x, a->x);
      locals.pos().y = vdk::ppc::Fmadd(along, step_y, a->y);
      locals.pos().z = vdk::ppc::Fmadd(along, step_z, a->z);
      const auto r =
          Spawn(0x6000, locals.position(), 0, handle, Value(t::kE2), Value(t::kE5), Value(t::kE5));
      if (r) r->alpha = Value(t::kE29);
      ++i;
      index = static_cast<float>(i);
      if (!(index < scale)) break;
    }
  }
  const float advanced = vdk::ppc::Fmadd(*kEffectsFrameStep, Value(t::kE41), *kTrailPhase);
  *kTrailPhase = advanced;
  *kTrailPhase = WrapPhase(advanced);
}

}  // namespace tavo::effects::particles
