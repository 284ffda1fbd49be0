// The size and alpha programs every particle carries in its kind word, and the expiry by size
// and alpha that follows each of them.
//
// The switches on the kind word's fields compile to compare trees rather than jump tables: a pool
// mixes types and programs record by record, and the indirect jump of a table mispredicts far
// more often along a pool than the compare branches do.
#pragma GCC optimize("no-jump-tables")
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/random_draws.h"
#include "effects/particles/step/step_internal.h"

namespace tavo::effects::particles {
namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

// The fields every program works on, held on the host for the call and stored back once; the
// programs read the record's other fields where they are.
struct Shape {
  ParticleRecord& record;
  uint32_t kind;
  float width;
  float height;
  float alpha;
};

void SetExpired(Shape& p) { p.kind |= kExpiredFlag; }

// A program switch rewrites its own nibble only.
void SetSizeProgram(Shape& p, uint32_t program) {
  p.kind = (p.kind & ~kSizeProgramMask) | (program << kSizeProgramShift);
}

void SetAlphaProgram(Shape& p, uint32_t program) {
  p.kind = (p.kind & ~kAlphaProgramMask) | (program << kAlphaProgramShift);
}

void GrowBoth(Shape& p, float rate, float dt) {
  p.width = Fmadd(rate, dt, p.width);
  p.height = Fmadd(rate, dt, p.height);
}

void RunSizeProgram(Shape& p, float dt) {
  switch (SizeProgram(p.kind)) {
    case 1:
      GrowBoth(p, tuning::Value(tuning::kS17), dt);
      break;
    case 2:
      GrowBoth(p, tuning::Value(tuning::kSizeRate2), dt);
      break;
    case 3:
      GrowBoth(p, tuning::Value(tuning::kCommonGain), dt);
      break;
    case 4:
      GrowBoth(p, tuning::Value(tuning::kSizeRate4), dt);
      break;
    case 5:
      GrowBoth(p, tuning::Value(tuning::kE36), dt);
      break;
    case 6:
      GrowBoth(p, tuning::Value(tuning::kS16), dt);
      break;
    case 7:
      p.width = Fmadd(p.record.width_rate, dt, p.width);
      p.height = Fmadd(p.record.height_rate, dt, p.height);
      break;
    case 8:
      GrowBoth(p, tuning::Value(tuning::kE23), dt);
      break;
    case 9:
      p.width = Fmadd(tuning::Value(tuning::kWidthRate9), dt, p.width);
      p.height = Fmadd(tuning::Value(tuning::kHeightRate9), dt, p.height);
      break;
    case 10: {  // stretch: wider and flatter, then on to 11
      const float width = Fmadd(tuning::Value(tuning::kE33), dt, p.width);
      p.width = width;
      p.height = Fnmsub(tuning::Value(tuning::kHeightLoss), dt, p.height);
      if (!(width < tuning::Value(tuning::kE13))) SetSizeProgram(p, 11);
      break;
    }
    case 11: {  // narrow down to 1.0, then restart thin as 13
      const float width = Fnmsub(tuning::Value(tuning::kE33), dt, p.width);
      p.width = width;
      if (!(width > 1.0f)) {
        p.width = tuning::Value(tuning::kE2);
        SetSizeProgram(p, 13);
      }
      break;
    }
    case 13: {  // rise thin until the height limit ends it
      const float height = Fmadd(tuning::Value(tuning::kHeightRate13), dt, p.height);
      p.height = height;
      p.width = Fnmsub(tuning::Value(tuning::kHeightLoss), dt, p.width);
      if (!(height < tuning::Value(tuning::kE18))) SetExpired(p);
      break;
    }
    case 14: {  // a new random size every frame, one draw for both sides
      const float size = Span(1.0f);  // rand() x scale: the range 1.0 changes nothing
      p.width = size;
      p.height = size;
      break;
    }
    case 15: {
      const float size = Draw(tuning::Value(tuning::kRandomSizeSpread), tuning::Value(tuning::kE9));
      p.width = size;
      p.height = size;
      break;
    }
    default:  // 0 and 12 keep the size
      break;
  }
}

void ApplySizeFloor(Shape& p) {
  if (!(p.width > 0.0f)) {
    p.width = tuning::Value(tuning::kE21);
    SetExpired(p);
  }
  if (!(p.height > 0.0f)) {
    p.height = tuning::Value(tuning::kE21);
    SetExpired(p);
  }
}

void Fade(Shape& p, float rate, float dt) {
  p.alpha = Fnmsub(rate, dt, p.alpha);
}

void RunAlphaProgram(Shape& p, const ParticleFrame& f) {
  const float dt = f.step;
  switch (AlphaProgram(p.kind)) {
    case 1:
      Fade(p, tuning::Value(tuning::kE12), dt);
      break;
    case 2:
      Fade(p, tuning::Value(tuning::kE34), dt);
      break;
    case 3:
      Fade(p, tuning::Value(tuning::kFadeRate3), dt);
      break;
    case 4:
      Fade(p, tuning::Value(tuning::kFadeInRate), dt);
      break;
    case 5:
      Fade(p, tuning::Value(tuning::kFadeRate5), dt);
      break;
    case 6:
      Fade(p, tuning::Value(tuning::kFadeRate6), dt);
      break;
    case 7: {  // fade in up to E11, then hold
      const float alpha = Fmadd(tuning::Value(tuning::kFadeInRate), dt, p.alpha);
      p.alpha = alpha;
      if (!(alpha < tuning::Value(tuning::kE11))) {
        p.alpha = tuning::Value(tuning::kE11);
        p.record.birth_time = f.now;
        SetAlphaProgram(p, 8);
      }
      break;
    }
    case 8:  // hold for +104, then fade as 3
      if (f.now - p.record.birth_time > p.record.param) SetAlphaProgram(p, 3);
      break;
    case 9:
      p.alpha = Draw(tuning::Value(tuning::kFlickerSpread), tuning::Value(tuning::kE12));
      break;
    case 10:
      p.alpha = Fmadd(tuning::Value(tuning::kE12), dt, p.alpha);
      break;
    case 11: {  // linear fade over the life span +104 (a span of 0 divides as IEEE does)
      const float left = 1.0f - (f.now - p.record.birth_time) / p.record.param;
      p.alpha = tuning::Value(tuning::kE11) * left;
      break;
    }
    case 12:
      Fade(p, p.record.alpha_rate, dt);
      break;
    case 15:  // lives for the clock reading it was made in
      if (p.record.generation != f.previous_ticks) {
        p.alpha = 0.0f;
        SetExpired(p);
      }
      break;
    default:  // 0, 13 and 14 keep the alpha
      break;
  }
}

void ApplyAlphaFloor(Shape& p) {
  if (p.alpha < 0.0f && AlphaProgram(p.kind) != 7) {
    p.alpha = 0.0f;
    SetExpired(p);
  }
}

}  // namespace

void RunParticlePrograms(ParticleRecord& particle, const ParticleFrame& frame) {
  Shape shape{particle, particle.kind, particle.width, particle.height, particle.alpha};
  RunSizeProgram(shape, frame.step);
  ApplySizeFloor(shape);
  RunAlphaProgram(shape, frame);
  ApplyAlphaFloor(shape);
  particle.kind = shape.kind;
  particle.width = shape.width;
  particle.height = shape.height;
  particle.alpha = shape.alpha;
}

}  // namespace tavo::effects::particles
