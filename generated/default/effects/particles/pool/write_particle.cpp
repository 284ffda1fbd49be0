// The pool writer: takes a record for a new particle and fills it from the arguments, the spawn
// parameters and the effect clock, then sets up the start values its type and draw mode need.
// It never clears a record: fields it and its caller leave alone keep the slot's old contents.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "effects/particles/vectors/vectors_api.h"

namespace tavo::effects::particles {

namespace {

using vdk::guest::AddressOf;
using vdk::guest::At;
using vdk::ppc::Fmadd;

constexpr uint32_t kSpinType = 6;
constexpr uint32_t kDriftType = 7;
constexpr uint32_t kSwayType = 8;
constexpr uint32_t kDriftTypeAlt = 11;
constexpr uint32_t kSpiralType = 12;
constexpr uint32_t kHomingType = 18;
constexpr uint32_t kAlphaProgramFixedStart = 7;
constexpr uint32_t kAxisDrawMode = 2;
constexpr uint32_t kTurnedAxisDrawMode = 9;

// The slot for a new record, or -1. A capped kind is admitted only while fewer than the limit
// are counted (a count at or above the limit refuses; the counter rises only for a fresh slot).
int32_t TakeSlot(uint32_t kind) {
  const uint32_t count = *kParticleCount;
  if (count < kParticleCapacity) {
    if ((kind & kCappedFlag) != 0) {
      const uint32_t capped = *kCappedParticleCount;
      if (capped >= kCappedParticleLimit) return -1;
      *kCappedParticleCount = capped + 1;
    }
    *kParticleCount = count + 1;
    return static_cast<int32_t>(count);
  }
  const int32_t index = FindReplaceableParticle();
  if (index < 0 || index >= static_cast<int32_t>(kParticleCapacity)) return -1;
  return index;
}

// The stamp: the running time truncated to an integer, back to single, plus the stamp offset,
// truncated to 64 bits; its low word.
uint32_t SpawnStamp() {
  const int32_t whole = vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(*kRunningTime));
  const float sum = static_cast<float>(whole) + static_cast<float>(*kSpawnStampOffset);
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(sum));
}

// Type 12: a point on the circle of radius rho about the centre, across the axis, at a random
// angle; the angle goes to the size scale and a random angular rate to the stamp.
void StartSpiral(ParticleRecord& record, float axis_x, float axis_y, float axis_z, float rho) {
  const PerpendicularAxes axes = ComputePerpendicularAxes(axis_x, axis_y, axis_z);
  const float theta = Span(tuning::kS14);
  record.size_scale = theta;
  At<vdk::be_f32>(AddressOf(&record.stamp)) = Draw(tuning::kE7, tuning::kE7);
  const float k1 = vdk::crt::Sinf(theta) * rho;
  const float k2 = vdk::crt::Cosf(theta) * rho;
  const float centre[3] = {record.aux.x, record.aux.y, record.aux.z};
  record.position.x = centre[0] + Fmadd(axes.b[0], k2, axes.a[0] * k1);
  record.position.y = centre[1] + Fmadd(axes.b[1], k2, axes.a[1] * k1);
  record.position.z = centre[2] + Fmadd(axes.b[2], k2, axes.a[2] * k1);
}

void StartType(ParticleRecord& record, uint32_t kind, uint32_t vector, float param) {
  switch (ParticleType(kind)) {
    case kSpinType:
      record.aux.x = Draw(tuning::kS14, -tuning::kSpinOffset);
      record.aux.y = Draw(tuning::kS14, -tuning::kSpinOffset);
      record.aux.z = Draw(tuning::kS14, -tuning::kSpinOffset);
      break;
    case kDriftType:
    case kDriftTypeAlt:
      if ((kind & kCappedFlag) == 0) {
        record.aux.x = Draw(-tuning::kE7);
        record.aux.z = Draw(1.0f);
      } else {
        record.aux.x = Draw(tuning::kE24, -tuning::kE4);
        record.aux.z = Draw(tuning::kE24, 1.0f);
      }
      break;
    case kSwayType:
      record.aux.x = Span(tuning::kSwayRange);
      record.aux.y = Draw(tuning::Value(tuning::kE6), -tuning::kE23);
      record.alpha = tuning::kE15;
      record.aux.z = Draw(tuning::kE13);
      break;
    case kHomingType:
      record.param = 0.0f;
      record.aux.x = tuning::kHomingStep * (record.vector.x - record.position.x);
      record.aux.y = tuning::kHomingStep * (record.vector.y - record.position.y);
      record.aux.z = tuning::kHomingStep * (record.vector.z - record.position.z);
      break;
    case kSpiralType: {
      // Without a vector (no caller spawns one so) the slot's old vector serves as the axis.
      const auto& axis = vector != 0 ? At<Vector3>(vector) : record.vector;
      StartSpiral(record, axis.x, axis.y, axis.z, param);
      break;
    }
    default:
      break;
  }
}

// Draw mode 9: the two axes across the vector turned by phi about it; the record becomes an
// ordinary mode-2 particle.
void TurnAxes(ParticleRecord& record, uint32_t kind, float phi) {
  const PerpendicularAxes axes =
      ComputePerpendicularAxes(record.vector.x, record.vector.y, record.vector.z);
  const float c1 = vdk::crt::Cosf(phi);
  const float s1 = vdk::crt::Sinf(phi);
  const float phi2 = phi + tuning::kSecondAxisAngle;
  const float c2 = vdk::crt::Cosf(phi2);
  const float s2 = vdk::crt::Sinf(phi2);
  record.kind = (kind & ~kDrawModeMask) | (kAxisDrawMode << kDrawModeShift);
  record.aux.x = Fmadd(axes.a[0], s1, axes.b[0] * c1);
  record.aux.y = Fmadd(axes.a[1], s1, axes.b[1] * c1);
  record.aux.z = Fmadd(axes.a[2], s1, axes.b[2] * c1);
  record.axis2.x = Fmadd(axes.a[0], s2, axes.b[0] * c2);
  record.axis2.y = Fmadd(axes.a[1], s2, axes.b[1] * c2);
  record.axis2.z = Fmadd(axes.a[2], s2, axes.b[2] * c2);
}

}  // namespace

uint32_t WriteParticle(uint32_t kind, uint32_t position, uint32_t vector, float param, float width,
                       float height, uint32_t material) {
  vdk::guest::Enter(kWriteParticle);
  // No position to copy: refused before a slot is taken (nothing written, nothing counted).
  if (position == 0) return 0;
  const int32_t slot = TakeSlot(kind);
  if (slot < 0) return 0;
  const uint32_t address = ParticleAddress(static_cast<uint32_t>(slot));
  ParticleRecord& record = At<ParticleRecord>(address);
  record.kind = kind;
  const Vector3& at = At<Vector3>(position);
  record.position = at;
  record.aux = record.position;
  if (vector != 0) record.vector = At<Vector3>(vector);
  const float now = ComputeEffectTime();
  record.width = width;
  record.height = height;
  record.birth_time = now;
  record.param = param;
  record.alpha = tuning::kE11;
  record.material = material;
  record.generation = static_cast<uint32_t>(*kParticleGeneration);
  *kLastEffectsClock = now;
  record.size_scale = *kSpawnSizeScale;
  record.spare = 0;
  record.stamp = SpawnStamp();
  if (kind == kVectorAlphaKind && vector != 0) record.alpha = At<Vector3>(vector).x;
  if (AlphaProgram(kind) == kAlphaProgramFixedStart) record.alpha = tuning::kE13;
  StartType(record, kind, vector, param);
  switch (DrawMode(kind)) {
    case kAxisDrawMode: {
      // The two axes across the record's vector (as PerpendicularVector writes them).
      const PerpendicularAxes axes =
          ComputePerpendicularAxes(record.vector.x, record.vector.y, record.vector.z);
      record.axis2.x = axes.b[0];
      record.axis2.y = axes.b[1];
      record.axis2.z = axes.b[2];
      record.aux.x = axes.a[0];
      record.aux.y = axes.a[1];
      record.aux.z = axes.a[2];
      break;
    }
    case kTurnedAxisDrawMode:
      TurnAxes(record, kind, param);
      break;
    default:
      break;
  }
  return address;
}
VDK_GUEST_FUNCTION(kWriteParticle, WriteParticle);

}  // namespace tavo::effects::particles
