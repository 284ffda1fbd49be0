// The spark burst of kinds 4 and 5: set-up, motion, fading, and the draw shared with kinds 6
// and 9.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/fountain/fountain_api.h"
#include "effects/classes/kinds/spark_burst/spark_burst_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::classes {

namespace {

using particles::Draw;
using vdk::guest::At;
using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

constexpr uint32_t kSparkSize = sizeof(SparkParticle);

}  // namespace

uint32_t SetupSparkBurst(uint32_t /*kind*/, uint32_t instance, uint32_t position,
                         uint32_t direction, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t, float, float, float, float, uint32_t, uint32_t count) {
  vdk::guest::Enter(kSetupSparkBurst);
  auto& record = At<EffectInstance>(instance);
  const vdk::GuestPtr<SparkParticle> sparks{StartElementArray(record, count, count, kSparkSize)};
  if (sparks.address() == 0) return 0;

  record.fade_rate = *image::kImageFloat5DC0;
  record.width = *image::kImageFloat56A4;
  record.height = *image::kImageFloat56A4;
  record.shrink_rate = *image::kImageFloat56A4;

  const auto& origin = At<engine::transform::Vector3>(position);
  const auto& mean = At<engine::transform::Vector3>(direction);
  for (uint32_t i = 0; i < count; ++i) {
    auto& spark = sparks[i];
    // Three draws advance the shared sequence and are not used.
    vdk::crt::Rand();
    vdk::crt::Rand();
    vdk::crt::Rand();
    spark.position.x = origin.x;
    spark.position.y = origin.y;
    spark.position.z = origin.z;
    spark.alpha = *image::kColourByteScale;
    spark.velocity.x = Draw(*image::kImageFloat91D4, -*image::kImageFloat5DCC) + mean.x;
    spark.velocity.y = Draw(*image::kImageFloat91D4, -*image::kImageFloat5DCC) + mean.y;
    spark.velocity.z = Draw(*image::kImageFloat9A20, -*image::kImageFloatF42C) + mean.z;
    spark.flags = 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSetupSparkBurst, SetupSparkBurst);

void MoveSparkBurst(uint32_t instance) {
  vdk::guest::Enter(kMoveSparkBurst);
  auto& record = At<EffectInstance>(instance);
  const ElementArray<SparkParticle> sparks = OpenElementArray<SparkParticle>(record);
  if (!sparks.resolved) return;
  const float dt = *particles::kEffectFrameDelta;
  const float pull = *image::kImageFloatFE88 * dt;
  for (uint32_t i = 0; i < LiveElementBound(record, sparks); ++i) {
    auto& spark = sparks.first[i];
    if ((spark.flags & kEffectElementDead) != 0) continue;
    const float x = spark.position.x;
    const float y = spark.position.y;
    const float z = spark.position.z;
    const float vx = spark.velocity.x;
    const float vy = spark.velocity.y;
    const float vz = spark.velocity.z - pull;
    spark.velocity.z = vz;
    // The head one step ahead of the old position, the tail one step behind it.
    spark.tail.x = Fnmsub(vx, dt, x);
    spark.tail.y = Fnmsub(vy, dt, y);
    spark.tail.z = Fnmsub(vz, dt, z);
    spark.position.x = Fmadd(vx, dt, x);
    spark.position.y = Fmadd(vy, dt, y);
    spark.position.z = Fmadd(vz, dt, z);
  }
}
VDK_GUEST_FUNCTION(kMoveSparkBurst, MoveSparkBurst);

void FadeSparkBurst(uint32_t instance) {
  vdk::guest::Enter(kFadeSparkBurst);
  auto& record = At<EffectInstance>(instance);
  const ElementArray<SparkParticle> sparks = OpenElementArray<SparkParticle>(record);
  if (!sparks.resolved) return;
  const float step = record.fade_rate * *particles::kEffectFrameDelta;
  const float floor = *image::kZero;
  bool any_alive = false;
  for (uint32_t i = 0; i < LiveElementBound(record, sparks); ++i) {
    auto& spark = sparks.first[i];
    if ((spark.flags & kEffectElementDead) != 0) continue;
    const float alpha = spark.alpha - step;
    if (alpha < floor) {
      spark.alpha = floor;
      spark.flags = spark.flags | kEffectElementDead;
    } else {
      spark.alpha = alpha;
      any_alive = true;
    }
  }
  if (!any_alive) record.flags = record.flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kFadeSparkBurst, FadeSparkBurst);

void DrawSparkBurst(uint32_t instance) {
  vdk::guest::Enter(kDrawSparkBurst);
  const auto& record = At<EffectInstance>(instance);
  const uint32_t handle = record.object;
  if (handle == 0) return;
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0) return;
  const uint32_t view = *kCurrentEffectView;
  const uint32_t material = record.material;
  const float width = record.width;
  const float height = record.height;
  // The weighted fountain (kind 6) keeps 48-byte particles: the whole array goes to the quad
  // routine at once. Kinds 4 and 9 keep 64-byte elements whose first 48 bytes have the particle
  // layout the quad routine reads (position, alpha, flags word), but the routine steps by 48:
  // each live element is handed over as an array of one.
  if (record.kind == kWeightedFountainKind) {
    const uint32_t count =
        BoundedElementCount(record.element_count, handle, sizeof(EffectParticle));
    render::geometry::kDrawFacingParticleSprites(view, data, count, material, width, height);
    return;
  }
  const uint32_t count = BoundedElementCount(record.element_count, handle, kSparkSize);
  const vdk::GuestPtr<SparkParticle> sparks{data};
  for (uint32_t i = 0; i < count; ++i) {
    if (sparks[i].flags != 0) continue;  // the quad routine would skip it
    render::geometry::kDrawFacingParticleSprites(view, (sparks + i).address(), 1, material, width,
                                                 height);
  }
}
VDK_GUEST_FUNCTION(kDrawSparkBurst, DrawSparkBurst);

}  // namespace tavo::effects::classes
