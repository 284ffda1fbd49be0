// The shard cluster (id 21, table 0x8200FC94; also DebrisBurst): eight shards thrown from one
// point; each flies straight, turns, grows and fades over its life, drawn as a turned sprite of
// the whole texture. Finished once all eight are dead. Its constructor and destructors are in
// factory/ and teardown/.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

// These tie the kDebris constants to the layout used here: changing the shard count, size or
// offset on one side alone stops the build.
static_assert(kDebrisShardCount == kShardsPerCluster);
static_assert(kDebrisShardSize == sizeof(Shard));
static_assert(kDebrisShardsOffset == offsetof(ShardClusterBehaviour, shards));

vdk::GuestPtr<ShardClusterBehaviour> Cluster(uint32_t object) {
  return vdk::GuestPtr<ShardClusterBehaviour>{object};
}

}  // namespace

// Writes nothing and hands the address back; a shard's fields get their first values in
// InitShardCluster.
uint32_t ConstructDebrisShard(uint32_t shard) {
  vdk::guest::Enter(kConstructDebrisShard);
  return shard;
}
VDK_GUEST_FUNCTION(kConstructDebrisShard, ConstructDebrisShard);

void DestroyDebrisShard(uint32_t /*shard*/) {
  vdk::guest::Enter(kDestroyDebrisShard);
}
VDK_GUEST_FUNCTION(kDestroyDebrisShard, DestroyDebrisShard);

void InitShardCluster(uint32_t object, uint32_t position, uint32_t material, float /*value*/) {
  vdk::guest::Enter(kInitShardCluster);
  if (!HoldsBehaviourBytes(object, sizeof(ShardClusterBehaviour))) return;
  kInitEffectBehaviour(object, position, material);
  const auto self = Cluster(object);
  // Read back from the object, so it has to follow kInitEffectBehaviour. Every shard starts from
  // this copy and adds its own offset.
  const Vector3 centre = self->base.position;
  const float spread = *image::kImageFloat9398;
  const float half_spread = *image::kImageFloat539C;
  // Ten draws of rand() per shard, in this order.
  for (uint32_t i = 0; i < kShardsPerCluster; ++i) {
    Shard& shard = self->shards[i];
    shard.position = centre;
    shard.w = *image::kOne;
    shard.position.x = shard.position.x + SparksRandomTerm(spread, -half_spread);
    shard.position.y = shard.position.y + SparksRandomTerm(spread, -half_spread);
    shard.position.z = shard.position.z + SparksRandomTerm(spread, -half_spread);
    // With a scale of zero all eight shards get the same life, the offset, and so run out in the
    // same update. The call still consumes a draw, so a plain assignment here would shift every
    // value drawn after it.
    shard.life = SparksRandomTerm(*image::kZero, *image::kImageFloat9BD0);
    shard.velocity.x = SparksRandomTerm(spread, -half_spread);
    shard.velocity.y = SparksRandomTerm(spread, -half_spread);
    shard.unused = *image::kZero;
    // Unlike x and y, which subtract half_spread, z adds it, so the throw is biased along z.
    shard.velocity.z = SparksRandomTerm(*image::kImageFloatF500, half_spread);
    shard.turn_rate = SparksRandomTerm(*image::kImageFloat93C0, -spread);
    shard.angle = SparksRandomTerm(*image::kImageFloat9A80, -*image::kImageFloat93C0);
    shard.size = SparksRandomTerm(*image::kImageFloat5DD0, *image::kImageFloat5DD0);
    shard.rate = SparksRandomTerm(*image::kImageFloat91A0, *image::kImageFloat91D0);
    shard.value = *image::kZero;
  }
}
VDK_GUEST_FUNCTION(kInitShardCluster, InitShardCluster);

// Deaths are recounted from zero on each update, using the life a shard has on entry. A shard with
// life 0.01 that loses 0.02 still moves this time, ends at -0.01, and is counted dead on the next
// update, so finished is set one update after the last shard runs out.
void UpdateDebrisBurst(uint32_t object) {
  vdk::guest::Enter(kUpdateDebrisBurst);
  const auto self = Cluster(object);
  const float dt = *particles::kEffectFrameDelta;
  uint32_t dead = 0;
  for (uint32_t i = 0; i < kShardsPerCluster; ++i) {
    Shard& shard = self->shards[i];
    const float life = shard.life;
    // A NaN life counts as dead too: such a shard would never die, and the cluster would hold
    // its behaviour slot for good.
    if (!(life > *image::kZero)) {
      ++dead;
      continue;
    }
    shard.life = life - dt * *image::kImageFloat99DC;
    // Velocity is never changed here, so the path stays straight.
    shard.position.x = shard.position.x + shard.velocity.x * dt;
    shard.position.y = shard.position.y + shard.velocity.y * dt;
    shard.position.z = shard.position.z + shard.velocity.z * dt;
    shard.size = shard.size + dt * *image::kImageFloat93AC;
    shard.angle = shard.angle + shard.turn_rate * dt;
    shard.value = shard.value + shard.rate * dt;
  }
  // Seven dead shards are not enough; the last live one keeps the whole cluster running.
  if (dead == kShardsPerCluster) self->base.finished = 1;
}
VDK_GUEST_FUNCTION(kUpdateDebrisBurst, UpdateDebrisBurst);

void DrawDebrisBurst(uint32_t object, uint32_t /*view*/) {
  vdk::guest::Enter(kDrawDebrisBurst);
  const auto self = Cluster(object);
  const uint32_t material = self->base.material;
  const float cap = *image::kColourByteScale;
  render::passes::kFlushImmediateBatch();
  for (uint32_t i = 0; i < kShardsPerCluster; ++i) {
    const Shard& shard = self->shards[i];
    const float life = shard.life;
    // The same test as in the update, so dead shards and those with a NaN life are skipped.
    if (!(life > *image::kZero)) continue;
    // Life doubles as alpha: a shard stays at cap while its life is above it, and fades only once
    // life drops below.
    render::passes::kSetRenderAlpha(life > cap ? cap : life);
    const float size = shard.size;
    // The shard's own address is passed as the sprite's position, so position must remain the
    // first field of Shard. With 56-byte shards, i = 2 reads from 112 bytes past the start of the
    // array.
    render::passes::kAddRotatedMaterialBillboard(
        object + uint32_t{offsetof(ShardClusterBehaviour, shards)} + i * uint32_t{sizeof(Shard)},
        material, size, size, *image::kZero, *image::kOne, *image::kOne, *image::kZero, shard.angle,
        1);
  }
  // Puts the alpha back to cap, so the last live shard's faded value does not stay set after this
  // draw.
  render::passes::kSetRenderAlpha(cap);
  render::passes::kFlushImmediateBatch();
}
VDK_GUEST_FUNCTION(kDrawDebrisBurst, DrawDebrisBurst);

}  // namespace tavo::effects::behaviours
