// The spark burst (id 2, table 0x8200F9B8; also SparkSpray): sparks thrown from one point in
// random directions that fly, fall, fade and shrink together. The sparks live in a block of
// their own in the effect heap, kept by handle.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<SparkBurstBehaviour> Burst(uint32_t object) {
  return vdk::GuestPtr<SparkBurstBehaviour>{object};
}

// The object's address again after a call that may have moved it (its own address when it does
// not lie in the heap); 0 when its block is gone.
uint32_t Refind(uint32_t handle, uint32_t object) {
  return handle != 0 ? classes::kResolveEffectHandle(handle) : object;
}

// The burst's spark block handle, or 0 when its word names no block it may own: the burst's own
// handle, or a handle the behaviour table holds (a live behaviour) is never taken for its sparks.
uint32_t SparkBlockOf(uint32_t object) {
  const uint32_t sparks = Burst(object)->sparks;
  if (sparks == 0 || sparks == classes::EffectHandleOfObject(object)) return 0;
  // The walk ends once it has seen as many behaviours as the count word says are live, and at the
  // table's end whatever the count says.
  const uint32_t live = *kEffectBehaviourCount;
  for (uint32_t i = 0, seen = 0; i < kEffectBehaviourTableSize && seen < live; ++i) {
    const uint32_t handle = kEffectBehaviourTable[i];
    if (handle == 0) continue;
    if (handle == sparks) return 0;
    ++seen;
  }
  return sparks;
}

// The random velocity component: (f32)rand() * 2, then * the rand scale - 1.0, fused.
float VelocityTerm() {
  const float scaled = static_cast<float>(vdk::crt::Rand()) * *image::kTwo;
  return static_cast<float>(
      vdk::ppc::MultiplySubtractSingle(scaled, *image::kRandomScale, *image::kOne));
}

}  // namespace

void InitSparkBurst(uint32_t object, uint32_t position, uint32_t material, uint32_t /*second*/,
                    float value) {
  vdk::guest::Enter(kInitSparkBurst);
  if (!HoldsBehaviourBytes(object, sizeof(SparkBurstBehaviour))) return;
  // The float count truncated to 64 bits (saturating), of which the low word is used.
  const auto wide = vdk::ppc::ConvertToInt64TowardZero(value);
  uint32_t count = static_cast<uint32_t>(static_cast<uint64_t>(wide));
  if (count == 0) count = 1;
  kInitEffectBehaviour(object, position, material);
  Burst(object)->count = count;
  const Vector3 start = Burst(object)->base.position;

  // The block is sized in 64 bits: a count whose block the heap cannot hold fails as a full heap
  // does (count * 32 would wrap above 2^27 to a small block that the fill overruns). The
  // allocation may move this object: it is found again by its handle.
  const uint32_t handle = classes::EffectHandleOfObject(object);
  // A start on a live burst (the factory's reuse mode) gives back the block it holds first, so
  // that repeated starts do not fill the heap with orphaned blocks. Only a spark burst's word is
  // a spark block: a reused object of another class holds other data there, and a word naming
  // the object itself is not freed under it.
  const uint32_t previous = SparkBlockOf(object);
  if (previous != 0 && Burst(object)->base.vptr == kSparkBurstVtable) {
    classes::kFreeEffectObject(previous);
    object = Refind(handle, object);
    if (object == 0) return;
    Burst(object)->sparks = 0;
  }
  const uint32_t sparks = classes::AllocElementArray(count, sizeof(Spark));
  object = Refind(handle, object);
  if (object == 0) {
    if (sparks != 0) classes::kFreeEffectObject(sparks);
    return;
  }
  const auto self = Burst(object);
  self->sparks = sparks;
  if (sparks == 0) {
    self->base.finished = 1;
  } else {
    const auto spark = vdk::GuestPtr<Spark>{classes::kResolveEffectHandle(sparks)};
    const uint32_t filled = classes::BoundedElementCount(count, sparks, sizeof(Spark));
    for (uint32_t i = 0; i < filled; ++i) {
      spark[i].position = start;
      spark[i].w = *image::kOne;
      spark[i].velocity.x = VelocityTerm();
      spark[i].velocity.y = VelocityTerm();
      spark[i].velocity.z = VelocityTerm();
      spark[i].tail = *image::kZero;
    }
  }
  self->size = *image::kImageFloat5D9C;
  self->alpha = *image::kColourByteScale;
}
VDK_GUEST_FUNCTION(kInitSparkBurst, InitSparkBurst);

uint32_t ReleaseSparkBurst(uint32_t object) {
  vdk::guest::Enter(kReleaseSparkBurst);
  const uint32_t sparks = SparkBlockOf(object);
  if (sparks == 0) return object;
  // Freeing the block may move this object: found again by its handle before the write.
  const uint32_t handle = classes::EffectHandleOfObject(object);
  classes::kFreeEffectObject(sparks);
  object = Refind(handle, object);
  if (object != 0) Burst(object)->sparks = 0;
  return object;
}
VDK_GUEST_FUNCTION(kReleaseSparkBurst, ReleaseSparkBurst);

void UpdateSparkSpray(uint32_t object) {
  vdk::guest::Enter(kUpdateSparkSpray);
  const auto self = Burst(object);
  const uint32_t sparks = SparkBlockOf(object);
  if (sparks == 0) return;
  const auto spark = vdk::GuestPtr<Spark>{classes::kResolveEffectHandle(sparks)};
  const float dt = *particles::kEffectFrameDelta;
  const float pull = *image::kImageFloatF424;
  // The count is read again after every spark; the walk stops at the block's real size (looked up
  // once: nothing in the walk allocates or frees).
  const uint32_t capacity = classes::EffectObjectCapacity(sparks, sizeof(Spark));
  for (uint32_t i = 0; i < std::min<uint32_t>(self->count, capacity); ++i) {
    const float vx = spark[i].velocity.x;
    const float vy = spark[i].velocity.y;
    const float vz = spark[i].velocity.z;
    spark[i].position.x = spark[i].position.x + vx * dt;
    spark[i].position.y = spark[i].position.y + vy * dt;
    spark[i].position.z = spark[i].position.z + vz * dt;
    spark[i].velocity.z = vz - dt * pull;
  }
  const float alpha = self->alpha - dt * *image::kColourByteScale;
  if (!(alpha > *image::kZero)) {
    self->alpha = *image::kZero;
    self->base.finished = 1;
  } else {
    self->alpha = alpha;
  }
  const float size = self->size - dt * *image::kHalf;
  self->size = size > *image::kImageFloat92EC ? size : *image::kImageFloat92EC;
}
VDK_GUEST_FUNCTION(kUpdateSparkSpray, UpdateSparkSpray);

void DrawSparkBurst(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawSparkBurst);
  const auto self = Burst(object);
  // The draw only reads the block (bounded by its size), so it skips the walk of the behaviour
  // table that guards the update's writes and the release's free.
  const uint32_t sparks = self->sparks;
  if (sparks == 0) return;
  const uint32_t block = classes::kResolveEffectHandle(sparks);
  render::passes::kSetRenderAlpha(self->alpha);
  const uint32_t material = self->base.material;
  const float size = self->size;
  const uint32_t count = classes::BoundedElementCount(self->count, sparks, sizeof(Spark));
  for (uint32_t i = 0; i < count; ++i) {
    render::passes::kDrawTimedMaterialBillboard(block + i * uint32_t{sizeof(Spark)}, material, size,
                                                size, view, 1);
  }
}
VDK_GUEST_FUNCTION(kDrawSparkBurst, DrawSparkBurst);

}  // namespace tavo::effects::behaviours
