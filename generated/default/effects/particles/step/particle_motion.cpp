// The motion of a particle by its type byte, and the ground splash that follows it.
//
// The switches on the kind word's fields compile to compare trees rather than jump tables: a pool
// mixes types and programs record by record, and the indirect jump of a table mispredicts far
// more often along a pool than the compare branches do.
#pragma GCC optimize("no-jump-tables")
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/random_draws.h"
#include "effects/particles/step/step_internal.h"
#include "effects/particles/vectors/vectors_api.h"

namespace tavo::effects::particles {
namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

// The kind word a particle takes when it lands: draw mode 1, alpha program 3, size program 1,
// type 0, every flag cleared.
constexpr uint32_t kSplashKind = 0x10003100;

void CopyWord(vdk::be_f32& to, const vdk::be_f32& from) {
  CopyWords(vdk::guest::AddressOf(&to), vdk::guest::AddressOf(&from));
}

// The position and the vector of a moving particle, held on the host for its move. Named
// scalars rather than arrays, so the move stays in registers and each field is read and stored
// once as a whole word.
struct Movement {
  float px, py, pz;
  float vx, vy, vz;

  explicit Movement(const ParticleRecord& p)
      : px(p.position.x), py(p.position.y), pz(p.position.z),
        vx(p.vector.x), vy(p.vector.y), vz(p.vector.z) {}
  void StoreInto(ParticleRecord& p) const {
    p.position.x = px;
    p.position.y = py;
    p.position.z = pz;
    p.vector.x = vx;
    p.vector.y = vy;
    p.vector.z = vz;
  }
  // P += V * dt, x then y then z.
  void MoveLinearly(float dt) {
    px = Fmadd(vx, dt, px);
    py = Fmadd(vy, dt, py);
    pz = Fmadd(vz, dt, pz);
  }
};

// P += V * dt.
void MoveLinearly(ParticleRecord& p, float dt) {
  Movement m(p);
  m.MoveLinearly(dt);
  m.StoreInto(p);
}

// V.z -= rate * dt, then the linear move with the new V.z.
void Fall(ParticleRecord& p, float rate, float dt) {
  Movement m(p);
  m.vz = Fnmsub(rate, dt, m.vz);
  m.MoveLinearly(dt);
  m.StoreInto(p);
}

// Type 6: an orbit on a sphere about the centre held in the vector; the three angles turn with
// the clock at the rates held in aux, and the radius shrinks with the step.
void OrbitSphere(ParticleRecord& p, const ParticleFrame& f) {
  const float a = p.aux.x * f.now;
  const float b = p.aux.y * f.now;
  const float c = p.aux.z * f.now;
  const float ca = vdk::crt::Cosf(a);
  const float sa = vdk::crt::Sinf(a);
  const float cb = vdk::crt::Cosf(b);
  const float sb = vdk::crt::Sinf(b);
  const float cc = vdk::crt::Cosf(c);
  const float sc = vdk::crt::Sinf(c);
  const float w = tuning::Value(tuning::kE7);
  const float u = tuning::Value(tuning::kOrbitUpWeight);

  const float r = p.param;
  const float radius = Fnmsub(tuning::Value(tuning::kOrbitShrinkRate), f.step, r);
  p.param = radius;

  // A sum of two products fuses the second product onto the first one rounded.
  const float z_side = Fmadd(cb, ca, sb * sa);
  const float z = Fmadd(r, Fmadd(u, sb, w * z_side), p.vector.z);

  const float x_side = Fnmsub(ca * cc, sb, sc * sa) - Fmadd(ca * cc, sb, sc * ca);
  const float x = Fmadd(r, Fmadd(u, cc * cb, w * x_side), p.vector.x);

  const float y_side = Fnmsub(sa * sc, sb, cc * ca) - Fmadd(ca * sc, sb, cc * sa);
  const float y = Fmadd(r, Fmadd(u, sc * cb, w * y_side), p.vector.y);

  p.position.z = z;
  p.position.x = x;
  p.position.y = y;
  if (!(radius > tuning::Value(tuning::kE21))) SetParticleExpired(p);
}

// Type 8: the two orbit radii pulse once per frame, whatever the step; the draw uses them.
void PulseRadii(ParticleRecord& p) {
  const float s = p.aux.x;
  const float u = p.aux.y;
  if (s < tuning::Value(tuning::kE38)) {
    p.aux.x = s * tuning::Value(tuning::kPulseFactorS1);
    p.aux.y = u * tuning::Value(tuning::kPulseFactorMid);
  } else if (s < tuning::Value(tuning::kE7)) {
    p.aux.x = s * tuning::Value(tuning::kPulseFactorMid);
    p.aux.y = u * tuning::Value(tuning::kPulseFactorU2);
  } else {
    p.aux.x = s * tuning::Value(tuning::kE37);
    p.aux.y = u * tuning::Value(tuning::kPulseFactorU3);
  }
}

// Types 10 and 14: each axis closes on the target point held in the vector with the gain,
// keeping its old coordinate in aux; any axis that arrives ends the particle.
void Approach(ParticleRecord& p, float gain, float dt) {
  int arrived = 0;
  for (int axis = 0; axis < 3; ++axis) {
    vdk::be_f32& coordinate = Component(p.position, axis);
    const vdk::be_f32& target = Component(p.vector, axis);
    const float d = target - coordinate;
    if (!(std::fabs(d) > tuning::Value(tuning::kE6))) {
      arrived += 1;
      continue;
    }
    CopyWord(Component(p.aux, axis), coordinate);
    const float step = (d * dt) * gain;
    if (std::fabs(d) > std::fabs(step)) {
      coordinate = coordinate + step;
    } else {
      CopyWord(coordinate, target);
      arrived += 1;
    }
  }
  if (arrived != 0) SetParticleExpired(p);
}

// Type 12: a spiral about the axis held in the vector, through the centre held in aux; the
// countdown is also the radius, the stamp word holds the angular rate.
void Spiral(ParticleRecord& p, float dt) {
  vdk::be_f32& rate = vdk::guest::At<vdk::be_f32>(vdk::guest::AddressOf(&p.stamp));
  const float w = rate;
  const float r = p.param;
  rate = Fmadd(tuning::Value(tuning::kE9), dt, w);
  const float radius = r - dt;
  p.param = radius;
  const float angle = Fmadd(dt * w, tuning::Value(tuning::kCommonGain), p.size_scale);
  p.size_scale = angle;
  if (!(radius > tuning::Value(tuning::kE21))) SetParticleExpired(p);

  vdk::guest::StackLocal<Vector3> across;
  vdk::guest::StackLocal<Vector3> cross;
  kPerpendicularVector(vdk::guest::AddressOf(&p.vector), across.address(), cross.address());
  const float k1 = radius * vdk::crt::Sinf(angle);
  const float k2 = radius * vdk::crt::Cosf(angle);
  for (int axis = 0; axis < 3; ++axis) {
    const float along = Fmadd(Component(*cross, axis), k2, Component(*across, axis) * k1);
    Component(p.position, axis) = along + Component(p.aux, axis);
  }
}

// Type 18: the fixed step held in aux once per frame (z first), counting frames up to the
// limit.
void StepFixed(ParticleRecord& p) {
  p.position.z = p.position.z + p.aux.z;
  p.position.x = p.position.x + p.aux.x;
  p.position.y = p.position.y + p.aux.y;
  const float frames = p.param + 1.0f;
  p.param = frames;
  if (!(frames < tuning::Value(tuning::kE10))) SetParticleExpired(p);
}

// Type 19: a random walk that shrinks and fades; five draws per frame.
void Jitter(ParticleRecord& p, float dt) {
  const float offset = tuning::Value(tuning::kE9);
  p.position.x = p.position.x + Draw(tuning::Value(tuning::kE25), -offset);
  p.position.y = p.position.y + Draw(tuning::Value(tuning::kE25), -offset);
  p.position.z = p.position.z + Draw(tuning::Value(tuning::kE26), offset);
  const float shrink = Draw(tuning::Value(tuning::kE22), tuning::Value(tuning::kS4));
  p.width = Fnmsub(dt, shrink, p.width);
  p.height = Fnmsub(dt, shrink, p.height);
  const float fade = Draw(tuning::Value(tuning::kE19), tuning::Value(tuning::kE12));
  p.alpha = Fnmsub(dt, fade, p.alpha);
  if (p.width > 0.0f && p.height > 0.0f && p.alpha > 0.0f) return;
  p.alpha = 0.0f;
  p.width = tuning::Value(tuning::kE21);
  p.height = tuning::Value(tuning::kE21);
  SetParticleExpired(p);
}

void MoveByType(ParticleRecord& p, const ParticleFrame& f) {
  const float dt = f.step;
  switch (ParticleType(p.kind)) {
    case 1:
    case 4:
      Fall(p, tuning::Value(tuning::kGravityA), dt);
      break;
    case 5:
      Fall(p, tuning::Value(tuning::kSpinOffset), dt);
      break;
    case 16:
      Fall(p, tuning::Value(tuning::kGravityC), dt);
      break;
    case 3:
    case 7:
    case 11:
      MoveLinearly(p, dt);
      break;
    case 9: {
      const float a = tuning::Value(tuning::kRiseRate) * dt;
      Movement m(p);
      m.vx = m.vx + a;
      m.vy = m.vy + a;
      m.vz = m.vz + a;
      m.MoveLinearly(dt);
      m.StoreInto(p);
      break;
    }
    case 24: {  // linear, then drag on the rise with the base held at +60
      MoveLinearly(p, dt);
      const float drag = static_cast<float>(vdk::crt::Pow(p.axis2.x, dt));
      p.vector.z = p.vector.z * drag;
      break;
    }
    case 6:
      OrbitSphere(p, f);
      break;
    case 8:
      PulseRadii(p);
      break;
    case 10:
      Approach(p, tuning::Value(tuning::kE4), dt);
      break;
    case 14:
      Approach(p, tuning::Value(tuning::kCommonGain), dt);
      break;
    case 12:
      Spiral(p, dt);
      break;
    case 18:
      StepFixed(p);
      break;
    case 19:
      Jitter(p, dt);
      break;
    default:  // 2, 13, 15, 17 and 20 to 23 move in their draw or not at all
      break;
  }
}

// A splash-flagged particle that has come down to its floor (+104) lands there as a splash:
// never a capped one, and only while a splash material is set. The ended flag is not looked at.
void Splash(ParticleRecord& p, const ParticleFrame& f) {
  const uint32_t kind = p.kind;
  if ((kind & kGroundSplashFlag) == 0 || f.splash_material == 0 || (kind & kCappedFlag) != 0) {
    return;
  }
  if (p.position.z > p.param) return;
  CopyWord(p.position.z, p.param);
  p.width = tuning::Value(tuning::kE6);
  p.height = tuning::Value(tuning::kE6);
  p.material = f.splash_material;
  p.birth_time = f.now;
  p.kind = kSplashKind;
  p.alpha = tuning::Value(tuning::kS8);
}

}  // namespace

void MoveParticle(ParticleRecord& particle, const ParticleFrame& frame) {
  MoveByType(particle, frame);
  Splash(particle, frame);
}

}  // namespace tavo::effects::particles
