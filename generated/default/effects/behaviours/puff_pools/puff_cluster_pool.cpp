// The puff cluster pool (id 15): one shared object whose two rings of 50 clusters each hold a
// small group of puffs around a centre; every spawn adds a cluster, the update grows, fades and
// drifts them, the draw shows them newest first.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/arrays.h>

#include "effects/behaviours/puff_pools/puff_pools_api.h"
#include "effects/behaviours/puff_pools/puff_pools_internal.h"
#include "effects/behaviours/puff_pools/puff_pools_records.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using namespace puff_pools;
using vdk::GuestPtr;

// Keeps puff clusters in two rings that share one header holding a cursor, tail and live count per
// ring. AddPuffCluster fills the slot at the cursor and then advances the ring,
// UpdatePuffClusterPool walks forward from the tail, and DrawPuffClusterPool walks back from the
// cursor. The three must therefore agree on how slots wrap. The first spawn into an empty ring
// fixes its anchor and direction, and later spawns reuse them. Once both rings are empty, the
// update finishes the object.
constexpr uint32_t kDriftVectorSize = 16;
constexpr int32_t kDriftVectors = 2;

// Both rings lie end to end in one array: with 50 slots each, ring 1 slot 3 is cluster 53. The
// ring index is not bounded here, so callers must pass a valid one.
PuffCluster& ClusterAt(PuffClusterPool& pool, uint32_t ring, uint32_t slot) {
  return pool.clusters[kPuffRingSlots * ring + Slot(slot)];
}

// One draw of the add's random offsets: (rand * range) * the rand scale + base, not fused.
float RandomOffset(vdk::GuestPtr<vdk::be_f32> range, vdk::GuestPtr<vdk::be_f32> base) {
  return RandAsFloat() * *range * *image::kRandomScale + *base;
}

}  // namespace

uint32_t ConstructPuffCluster(uint32_t cluster) {
  vdk::guest::Enter(kConstructPuffCluster);
  vdk::crt::ConstructArray(cluster + kPuffElementVectorsOffset, kDriftVectorSize, kDriftVectors,
                           kConstructVector4.kAddress, kDestroyVector4.kAddress);
  return cluster;
}
VDK_GUEST_FUNCTION(kConstructPuffCluster, ConstructPuffCluster);

void AddPuffCluster(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                    float value) {
  vdk::guest::Enter(kAddPuffCluster);
  if (!HoldsBehaviourBytes(object, sizeof(PuffClusterPool))) return;
  PuffClusterPool& pool = *GuestPtr<PuffClusterPool>{object};
  PuffPoolHeader& header = pool.header;
  Vector3 spawn_position = SpawnVector(position);
  Vector3 spawn_direction = SpawnVector(direction);

  const uint32_t ring = RingOf(value);
  // An empty ring counts as starting, even if the other ring is running. The base is shared, so it
  // is then started again with this spawn's position and material.
  const bool starting = header.live_count[ring] == 0;
  if (starting) {
    StartBase(header.base, spawn_position, material);
    kPuffRingAnchors[ring].centre = header.base.position;
    kPuffRingAnchors[ring].scale = header.base.scale;
    kPuffRingDirections[ring].direction = spawn_direction;
  } else {
    // A running ring keeps its source: the caller's vectors take the ring's anchors.
    // Only a vector naming guest memory is written back.
    spawn_position = kPuffRingAnchors[ring].centre;
    spawn_direction = kPuffRingDirections[ring].direction;
    if (vdk::guest::Holds<Vector3>(position)) vdk::guest::At<Vector3>(position) = spawn_position;
    if (vdk::guest::Holds<Vector3>(direction)) vdk::guest::At<Vector3>(direction) = spawn_direction;
  }
  const float px = spawn_position.x, py = spawn_position.y, pz = spawn_position.z;

  const uint32_t slot = Slot(header.cursor[ring]);
  PuffCluster& cluster = ClusterAt(pool, ring, slot);
  PuffTrailElement& element = cluster.element;
  element.size = header.initial_size;
  // This constant marks a cluster that has not been updated yet. The update compares life with it
  // for equality, so the word is copied bit for bit; the first update swaps it for the starting
  // life instead of fading it.
  CopyGuestWord(vdk::guest::AddressOf(&element.life), image::kImageFloatF4A4.address());
  element.centre = spawn_position;

  uint32_t extra = 0;
  if (!starting) {
    const PuffTrailElement& previous = ClusterAt(pool, ring, PreviousSlot(slot)).element;
    extra = ExtraGroupsForFrameStep();
    // Spaces the extra centres evenly between this cluster and the previous one. An extra of 1
    // gives a step of 0.5, the midpoint; an extra of 0 divides by 1 and skips the loop.
    const float step = *image::kOne / static_cast<float>(extra + 1);
    float t = step;
    for (uint32_t j = 1; j <= extra; ++j) {
      Vector3& between = cluster.between[j - 1];
      between.x = px + (previous.centre.x - px) * t;
      between.y = py + (previous.centre.y - py) * t;
      between.z = pz + (previous.centre.z - pz) * t;
      t = t + step;
    }
  }
  element.last_group = extra;

  float nx, ny, nz;
  UnitDirection(spawn_direction, nx, ny, nz);
  const float c0 = *image::kImageFloat99AC;
  // Every RandomOffset call uses up a random number, so changing the order of these calls changes
  // the shape that a given random sequence produces.
  const float z_a = RandomOffset(image::kImageFloatF510, image::kImageFloat99AC);
  const float z_b = RandomOffset(image::kImageFloatF510, image::kImageFloat99AC);
  // Two opposite offsets at right angles to the direction in the horizontal plane. For a direction
  // of (1, 0, 0) they are (0, -c0, z_a) and (0, c0, z_b); even points use the first, odd points
  // the second.
  const float side[2][3] = {{ny * c0, -nx * c0, z_a}, {-ny * c0, nx * c0, z_b}};

  const float dz = RandomOffset(image::kImageFloatFAA0, image::kImageFloat92EC);
  for (PuffDrift& drift : element.drift) {
    drift.v.x = *image::kImageFloat56A4 * nx;
    drift.v.y = *image::kImageFloat56A4 * ny;
    drift.v.z = dz;
  }

  for (uint32_t k = 0; k < kPuffGroupPoints; ++k) {
    const float t = RandAsFloat() * *image::kRandomScale - *image::kHalf;
    const float* o = side[k & 1];
    const float vx = o[0] + t * nx, vy = o[1] + t * ny, vz = o[2] + t * nz;
    Vector3& point = element.groups[0].points[k];
    point.x = px + vx;
    point.y = py + vy;
    point.z = pz + vz;
    // Set for a point below its centre, which selects the other half of the texture in
    // EmitPuffBillboard. One flag per point serves all groups, because they repeat the same
    // offsets.
    element.flags[k] = vz < *image::kZero ? 1u : 0u;
    // Groups 1..n repeat group 0's shape around the in-between centres.
    for (uint32_t g = 1; g <= extra; ++g) {
      const Vector3& between = cluster.between[g - 1];
      Vector3& repeated = element.groups[g].points[k];
      repeated.x = between.x + vx;
      repeated.y = between.y + vy;
      repeated.z = between.z + vz;
    }
  }

  // Comes last because the steps above need the cursor and live count as they were before this
  // cluster was added.
  AdvanceRing(header, ring, slot);
}
VDK_GUEST_FUNCTION(kAddPuffCluster, AddPuffCluster);

void UpdatePuffClusterPool(uint32_t object) {
  vdk::guest::Enter(kUpdatePuffClusterPool);
  PuffClusterPool& pool = *GuestPtr<PuffClusterPool>{object};
  PuffPoolHeader& header = pool.header;
  const float dt = *particles::kEffectFrameDelta;

  for (uint32_t ring = 0; ring < kPuffRingCount; ++ring) {
    const uint32_t count = header.live_count[ring];
    if (count == 0) continue;
    const float step_scale = dt * *image::kImageFloat940C;
    uint32_t slot = Slot(header.tail[ring]);
    // The walk length comes from the count read before the loop, so retiring a cluster on the way
    // does not shorten the walk.
    for (uint32_t i = 0, walk = WalkLength(count); i < walk; ++i) {
      PuffTrailElement& c = ClusterAt(pool, ring, slot).element;
      if (c.life <= *image::kZero) {
        RetireOldest(header, ring);
      } else {
        const float growth = RandomOffset(image::kImageFloatFAA4, image::kImageFloat56A4);
        c.size = c.size + growth * dt * *image::kImageFloatF400;
      }
      if (c.life != *image::kImageFloatF4A4) {
        const float fade = RandomOffset(image::kImageFloatF4A8, image::kHalf);
        c.life = c.life - fade * dt * *image::kImageFloat9198;
      } else {
        CopyGuestWord(vdk::guest::AddressOf(&c.life), image::kColourByteScale.address());
      }
      // Life is scaled and truncated to a table index. The subtraction is unsigned: a phase of 28
      // gives 100, while one above 128 wraps to a very large index.
      const int32_t phase = vdk::ppc::ConvertToInt32TowardZero(
          c.life * *image::kImageFloatFAA8 * *image::kImageFloatFA98);
      const float cosine = EffectSineEntry(128u - static_cast<uint32_t>(phase));
      // Adding 1 shifts the cosine from -1..1 to 0..2, so the drift slows to a stop but does not
      // reverse.
      const float factor = (cosine + *image::kOne) * step_scale;
      DriftGroups(c, factor);
      slot = NextSlot(slot);
    }
  }
  // The frame pass reaps before it updates, so the finished pool still gets this pass's draw,
  // which finds both counts at 0 and emits nothing.
  if (header.live_count[0] == 0 && header.live_count[1] == 0) {
    *kPuffClusterPoolHandle = 0;
    header.base.finished = 1;
  }
}
VDK_GUEST_FUNCTION(kUpdatePuffClusterPool, UpdatePuffClusterPool);

void DrawPuffClusterPool(uint32_t object, uint32_t pass) {
  vdk::guest::Enter(kDrawPuffClusterPool);
  PuffClusterPool& pool = *GuestPtr<PuffClusterPool>{object};
  const PuffPoolHeader& header = pool.header;
  const uint32_t material = header.base.material;
  for (uint32_t ring = 0; ring < kPuffRingCount; ++ring) {
    const uint32_t count = header.live_count[ring];
    if (count == 0) continue;
    // The cursor names the slot to be filled next, so the newest cluster is the one before it.
    uint32_t slot = PreviousSlot(header.cursor[ring]);
    for (uint32_t i = 0, walk = WalkLength(count); i < walk; ++i) {
      const PuffTrailElement& c = ClusterAt(pool, ring, slot).element;
      render::passes::kSetRenderAlpha(c.life);
      const float size = c.size;
      // The bound is inclusive because last_group is an index: 0 still draws group 0.
      for (uint32_t g = 0, groups = ExtraGroups(c.last_group); g <= groups; ++g) {
        for (uint32_t k = 0; k < kPuffGroupPoints; ++k) {
          EmitPuffBillboard(vdk::guest::AddressOf(&c.groups[g].points[k]), material, size,
                            c.flags[k], pass);
        }
      }
      slot = PreviousSlot(slot);
    }
  }
}
VDK_GUEST_FUNCTION(kDrawPuffClusterPool, DrawPuffClusterPool);

}  // namespace tavo::effects::behaviours
