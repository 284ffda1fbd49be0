// The sprite burst (id 26): twelve puffs that ride two reach curves out from the centre, grow and
// turn, and twenty sparks that fly out and drop; all fade, the puffs step through twelve texture
// frames, and the burst ends at age 1.0.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/bursts/bursts_api.h"
#include "effects/behaviours/bursts/bursts_records.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;
using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

// The reference aliases guest memory directly, so it holds only while the object's block stays
// where it is; take it afresh from the handle after anything that may move the heap.
SpriteBurstBehaviour& Burst(uint32_t object) { return *GuestPtr<SpriteBurstBehaviour>{object}; }

// Truncation goes toward zero, so the result keeps the sign of x: 2.75 gives 0.75 and -1.25 gives
// -0.25.
float Fraction(float x) {
  return x - static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(x));
}

// The sine table: S(k) the sine, C(k) the cosine of step k of 512 per turn.
struct SineTable {
  float S(int32_t k) const { return EffectSineEntry(static_cast<uint32_t>(k)); }
  // A quarter turn is 128 of the 512 steps, and cos(k) = sin(128 - k): C(0) reads step 128 and
  // C(128) reads step 0. Above 128 the unsigned subtraction wraps, which keeps the step the same
  // modulo 512.
  float C(int32_t k) const { return EffectSineEntry(128u - static_cast<uint32_t>(k)); }
};

// A sprite's random vector from the seed: two fractions of the seed pick four table steps.
// The sparks take the second cosine as the sine of the negated step.
struct Scatter {
  float x, y, z;
};
// Deterministic: equal seeds give equal vectors, so callers must change the seed from sprite to
// sprite. The vector is not of unit length; AimSprite normalises it.
Scatter ScatterFromSeed(const SineTable& table, float seed, bool spark) {
  const float g1 = Fraction(seed * *image::kImageFloatFB7C) * *image::kAnglePeriod;
  const float g2 = Fraction(seed * *image::kImageFloatFB78) * *image::kAnglePeriod;
  const int32_t m1 = vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatFA90 * g1);
  const int32_t n1 = vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatFA98 * g1);
  const int32_t m2 = vdk::ppc::ConvertToInt32TowardZero(g2 * *image::kImageFloatFA90);
  const int32_t n2 = vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatFA98 * g2);
  const float sa = table.S(m1);
  const float x = table.C(n1);
  const float sb = table.S(m2);
  const float cb = spark ? table.S(static_cast<int32_t>(0u - static_cast<uint32_t>(n2)))
                         : table.C(n2);
  // Written out, y is sb - (sa + x) * cb, built from two fused steps; regrouping it would change
  // the rounding.
  return {Fmadd(sa + x, sb, cb), Fnmsub(x, cb, Fnmsub(sa, cb, sb)), sa - x};
}

// Direction = the burst direction plus the unit vector times factor (a zero vector is kept).
void AimSprite(BurstSprite& sprite, const Vector3& burst, const Scatter& v, bool spark) {
  const float length2 = Fmadd(v.x, v.x, Fmadd(v.z, v.z, v.y * v.y));
  // The test keeps the division below from a zero length. In the zero case the burst direction is
  // not added either, so a puff stays at the centre and a spark moves only along z.
  if (length2 != *image::kZero) {
    float factor = *image::kOne / std::sqrt(length2);
    // The random part weighs twice as much for sparks, so they scatter wider. With burst direction
    // (0, 0, 1) and unit vector (0, 0, -1) a puff gets (0, 0, 0) and a spark (0, 0, -1).
    if (spark) factor = factor * *image::kTwo;
    sprite.direction.x = burst.x + v.x * factor;
    sprite.direction.y = burst.y + v.y * factor;
    sprite.direction.z = burst.z + v.z * factor;
  } else {
    sprite.direction.x = v.x;
    sprite.direction.y = v.y;
    sprite.direction.z = v.z;
  }
}

}  // namespace

float SampleBurstCurveAt(uint32_t curve, float x) {
  if (x < *image::kZero) x = *image::kZero;
  if (x > *image::kImageFloat9D88) x = *image::kImageFloat9D88;
  const int32_t whole = vdk::ppc::ConvertToInt32TowardZero(x);
  const float fraction = x - static_cast<float>(whole);
  // The entry stays inside the curve whatever the clamp's constant or a NaN gave.
  const uint32_t last = kBurstCurveEntries - 1;
  // Compared as unsigned, a negative whole part becomes a huge number, so one test covers both
  // ends. For x = 2.25 the result is entry 2 plus a quarter of the step to entry 3; at the last
  // entry next equals n and the step is 0.
  const uint32_t n = static_cast<uint32_t>(whole) < last ? static_cast<uint32_t>(whole) : last;
  const uint32_t next = n < last ? n + 1 : last;
  const auto table = GuestPtr<vdk::be_f32>{curve};
  const float low = table[n];
  return Fmadd(table[next] - low, fraction, low);
}

float SampleBurstCurve(uint32_t object, uint32_t curve, float span) {
  vdk::guest::Enter(kSampleBurstCurve);
  // Age over span is the share of the curve already travelled; the constant turns that share into
  // a position in entries.
  return SampleBurstCurveAt(curve, Burst(object).age / span * *image::kImageFloat91D4);
}
VDK_GUEST_FUNCTION(kSampleBurstCurve, SampleBurstCurve);

// Relies on zero-filled storage: only the frame, the table and the age are written here, and the
// sprites stay empty until StartSpriteBurst fills them.
uint32_t ConstructSpriteBurst(uint32_t object) {
  vdk::guest::Enter(kConstructSpriteBurst);
  SpriteBurstBehaviour& burst = Burst(object);
  burst.frame = 0;
  StoreTable(object, kSpriteBurstVtable);
  CopyGuestWord(vdk::guest::AddressOf(&burst.age), image::kZero.address());
  return object;
}
VDK_GUEST_FUNCTION(kConstructSpriteBurst, ConstructSpriteBurst);

// The registry calls this slot just before it frees the block and ignores the returned object.
uint32_t FinishSpriteBurst(uint32_t object) {
  vdk::guest::Enter(kFinishSpriteBurst);
  Burst(object).base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kFinishSpriteBurst, FinishSpriteBurst);

void StartSpriteBurst(uint32_t object, uint32_t centre, uint32_t direction, uint32_t material,
                      float scale) {
  vdk::guest::Enter(kStartSpriteBurst);
  // A re-start may hand over another, smaller class's object: it is left alone.
  if (!HoldsBehaviourBytes(object, sizeof(SpriteBurstBehaviour))) return;
  SpriteBurstBehaviour& burst = Burst(object);
  // Both vectors are copied out before the first write to the object, so an address that points
  // into the object itself still yields its old contents.
  const GuestVector centre_read = ReadVectorOrZero(centre);
  const GuestVector direction_read = ReadVectorOrZero(direction);
  Vector3 spawn_centre;
  spawn_centre.x = centre_read.x;
  spawn_centre.y = centre_read.y;
  spawn_centre.z = centre_read.z;
  // A re-started object may already be marked finished; without this reset the next reap would
  // release it.
  burst.base.finished = 0;
  burst.base.position = spawn_centre;
  CopyGuestWord(vdk::guest::AddressOf(&burst.base.scale), image::kOne.address());
  burst.base.material = material;
  CopyGuestWord(vdk::guest::AddressOf(&burst.base.start_time),
                particles::kEffectTime.address());
  if (*particles::kEffectParameterActive != 0) burst.override_word = *particles::kSpawnOverrideMaterial;
  burst.direction.x = direction_read.x;
  burst.direction.y = direction_read.y;
  burst.direction.z = direction_read.z;
  // The age is not reset here. This flag makes the next update set it to 0, which also covers a
  // re-start of an aged burst.
  burst.first_update = 1;
  burst.burst_scale = scale;

  const SineTable table;
  const Vector3 aim = burst.direction;

  const float time = *particles::kEffectTime;
  const float time_fraction =
      time - static_cast<float>(vdk::ppc::ConvertToInt64TowardZero(time));
  // The puffs' seed depends only on the fraction of the effect clock, so bursts started at the
  // same clock value scatter their puffs alike; the sparks' seed comes from the random generator.
  float seed = Fmadd(time_fraction, *image::kImageFloat56A4, *image::kImageFloatFBA4);
  float angle = *image::kZero;
  for (BurstSprite& puff : burst.puffs) {
    AimSprite(puff, aim, ScatterFromSeed(table, seed, false), false);
    puff.size = burst.burst_scale;
    CopyGuestWord(vdk::guest::AddressOf(&puff.alpha), image::kColourByteScale.address());
    puff.angle = angle;
    puff.position = spawn_centre;
    seed = seed + *image::kOne;
    angle = angle + *image::kImageFloatFBA0;
  }

  // One random draw serves all twenty sparks; each then takes the seed 1.0 above the one before
  // it.
  seed = static_cast<float>(vdk::crt::Rand()) * *image::kRandomScale;
  for (uint32_t k = 0; k < kBurstSparkCount; ++k) {
    BurstSprite& spark = burst.sparks[k];
    AimSprite(spark, aim, ScatterFromSeed(table, seed, true), true);
    spark.size = burst.burst_scale * *image::kImageFloatF41C;
    // Alpha 0 makes the draw skip the sparks until an update gives them a visible alpha.
    CopyGuestWord(vdk::guest::AddressOf(&spark.alpha), image::kZero.address());
    CopyGuestWord(vdk::guest::AddressOf(&spark.angle), image::kZero.address());
    spark.position = spawn_centre;
    // Variants repeat every four sparks: spark 5 gets variant 1, and each variant has five sparks.
    burst.spark_variant[k] = k & 3u;
    seed = seed + *image::kOne;
  }
}
VDK_GUEST_FUNCTION(kStartSpriteBurst, StartSpriteBurst);

void UpdateSpriteBurst(uint32_t object) {
  vdk::guest::Enter(kUpdateSpriteBurst);
  SpriteBurstBehaviour& burst = Burst(object);
  const float dt = *particles::kEffectFrameDelta;
  float age;
  if (burst.first_update != 0) {
    // The first update ignores the frame delta, so the burst shows its start state: with a delta
    // of 0.1 the ages run 0, 0.1, 0.2.
    age = *image::kZero;
    burst.first_update = 0;
  } else {
    age = burst.age + dt;
  }
  burst.age = age;
  // Written as a negated less-than so that a NaN age also ends the burst. The sprites keep their
  // last state, and the object may be updated and drawn again until the reap takes it.
  if (!(age < *image::kOne)) {
    burst.base.finished = 1;
    return;
  }

  // Puffs hold full alpha up to the first threshold, then fade linearly with age.
  const float puff_alpha = age < *image::kImageFloatFBB4
                               ? static_cast<float>(*image::kColourByteScale)
                               : (*image::kImageFloat5DD0 - age) * *image::kImageFloatFBB0;
  const float scale = burst.burst_scale;
  // Growth is 1.0 at age 0 and rises linearly, so puffs start at exactly the burst's scale.
  const float growth = Fmadd(age * *image::kImageFloatFBB8, *image::kImageFloat5D9C, *image::kOne);
  const Vector3 centre = burst.base.position;
  float spin = *image::kImageFloatF41C;
  // Positions are rebuilt from the centre on every update, while the angle accumulates. Each call
  // also flips the shared spin, so call order decides the turning sense: puffs 0, 4, 8 turn one
  // way and 2, 6, 10 the other.
  const auto place = [&](BurstSprite& puff, float reach, float size) {
    puff.position.x = Fmadd(puff.direction.x, reach, centre.x);
    puff.position.y = Fmadd(puff.direction.y, reach, centre.y);
    puff.position.z = Fmadd(puff.direction.z, reach, centre.z);
    puff.alpha = puff_alpha;
    puff.size = size;
    puff.angle = Fmadd(dt, spin, puff.angle);
    spin = spin * *image::kMinusOne;
  };

  const float even_reach =
      scale * SampleBurstCurve(object, kBurstEvenPuffCurve.address(), *image::kImageFloat5DD0);
  for (uint32_t k = 0; k < kBurstPuffCount; k += 2) place(burst.puffs[k], even_reach, scale * growth);

  const float odd_x = *image::kImageFloat91D4 * (age * *image::kImageFloatFBB8);
  const float odd_reach = SampleBurstCurveAt(kBurstOddPuffCurve.address(), odd_x) * scale;
  // The six even calls have brought the spin back to its first sign, so 1, 5, 9 turn like puff 0
  // and 3, 7, 11 against it. Odd puffs are half the size of even ones.
  for (uint32_t k = 1; k < kBurstPuffCount; k += 2)
    place(burst.puffs[k], odd_reach, scale * growth * *image::kHalf);

  float spark_alpha;
  // Sparks are hidden at first, then at full alpha, then fade so that alpha would reach 0 at age
  // 1.0.
  if (age < *image::kImageFloatF470) {
    spark_alpha = *image::kZero;
  } else if (age < *image::kImageFloatFBAC) {
    spark_alpha = *image::kColourByteScale;
  } else {
    spark_alpha = (*image::kOne - age) * *image::kImageFloatFBA8;
  }
  float t = age;
  if (t > *image::kOne) t = *image::kOne;
  const float rest = *image::kOne - t;
  const float used = *image::kOne - rest;
  // Sparks move by increments, unlike the puffs. The outward step shrinks as the drop grows: at
  // age 0.25 the factors are 0.75 and 0.25. The drop does not depend on the burst's scale.
  const float step = rest * (scale * dt) * *image::kImageFloatF464;
  const float drop = *image::kImageFloatF4F8 * (used * dt);
  // A spark's own direction normally contains the burst's z already; adding half of this lift
  // makes that part count one and a half times.
  const float lift = burst.direction.z * step;
  for (BurstSprite& spark : burst.sparks) {
    spark.position.x = Fmadd(spark.direction.x, step, spark.position.x);
    spark.position.y = Fmadd(spark.direction.y, step, spark.position.y);
    spark.position.z =
        Fmadd(lift, *image::kHalf, Fmadd(spark.direction.z, step, -drop)) + spark.position.z;
    spark.alpha = spark_alpha;
  }

  const int32_t frame = vdk::ppc::ConvertToInt32TowardZero(
      *image::kImageFloat9A80 * (age * *image::kImageFloatFBB8));
  // The unsigned comparison sends a negative or too large frame to the last one, 11.
  burst.frame = static_cast<uint32_t>(frame) < kBurstFrameCount ? static_cast<uint32_t>(frame)
                                                                : kBurstFrameCount - 1;
}
VDK_GUEST_FUNCTION(kUpdateSpriteBurst, UpdateSpriteBurst);

// Changes the render alpha for each visible sprite and leaves it changed; DrawEffectBehaviours
// puts the old value back after the call.
void DrawSpriteBurst(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawSpriteBurst);
  SpriteBurstBehaviour& burst = Burst(object);
  const uint32_t material = burst.base.material;
  // The frame and variants index image tables: kept inside them whatever the object holds.
  const uint32_t frame = burst.frame < kBurstFrameCount ? uint32_t{burst.frame} : kBurstFrameCount - 1;
  const BurstTexRect puff_rect = kBurstPuffFrames[frame];
  for (const BurstSprite& puff : burst.puffs) {
    if (puff.alpha == *image::kZero) continue;
    render::passes::kSetRenderAlpha(puff.alpha);
    render::passes::kAddRotatedMaterialBillboard(vdk::guest::AddressOf(&puff.position), material,
                                                 puff.size, puff.size, puff_rect.u0, puff_rect.v0,
                                                 puff_rect.u1, puff_rect.v1, puff.angle, 1);
  }
  for (uint32_t k = 0; k < kBurstSparkCount; ++k) {
    const BurstSprite& spark = burst.sparks[k];
    if (spark.alpha == *image::kZero) continue;
    // The remainder keeps the index within the four rectangles even if the stored variant is out
    // of range.
    const BurstTexRect rect = kBurstSparkRects[burst.spark_variant[k] % kBurstSparkVariants];
    render::passes::kSetRenderAlpha(spark.alpha);
    render::passes::kAddMaterialBillboard(vdk::guest::AddressOf(&spark.position), material,
                                          spark.size, spark.size, rect.u0, rect.v0, rect.u1,
                                          rect.v1, view, 1);
  }
}
VDK_GUEST_FUNCTION(kDrawSpriteBurst, DrawSpriteBurst);

}  // namespace tavo::effects::behaviours
