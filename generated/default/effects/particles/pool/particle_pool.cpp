// The pool services: the reuse search of a full pool, the compaction that drops expired records
// and keeps the others in order, and the expiry of every screen-overlay particle.
#include <vdk/guest/guest.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/pool/pool_api.h"

namespace tavo::effects::particles {

int32_t FindReplaceableParticle() {
  vdk::guest::Enter(kFindReplaceableParticle);
  // The search starts at the first record holding exactly the reusable kind word (a record 799
  // holding it does not count).
  uint32_t first = 0;
  while (first < kParticleCapacity - 1 && kParticlePool[first].kind != kReusableKindWord) ++first;
  if (first == kParticleCapacity - 1) return -1;
  uint32_t candidate = first;
  float oldest = kParticlePool[first].birth_time;
  for (uint32_t k = first + 1; k < kParticleCapacity; ++k) {
    const ParticleRecord& record = kParticlePool[k];
    const uint32_t kind = record.kind;
    if ((kind & kExpiredFlag) != 0) return static_cast<int32_t>(k);
    const float born = record.birth_time;
    const uint32_t type = ParticleType(kind);
    if (born < oldest && kind != kReusableKindWord && type != kProtectedTypeA &&
        type != kProtectedTypeB) {
      candidate = k;
      oldest = born;
    }
  }
  return static_cast<int32_t>(candidate);
}
VDK_GUEST_FUNCTION(kFindReplaceableParticle, FindReplaceableParticle);

void CompactParticlePool() {
  vdk::guest::Enter(kCompactParticlePool);
  const uint32_t stored = *kParticleCount;
  if (stored == 0) {
    *kParticleCount = 0;
    return;
  }
  // A count above the capacity is walked only as far as the pool reaches.
  const uint32_t count = BoundedParticleCount();
  uint32_t removed = 0;
  uint32_t marked = *kMarkedParticleCount;
  uint32_t write = 0;
  for (uint32_t read = 0; read < count; ++read) {
    const uint32_t kind = kParticlePool[read].kind;
    if ((kind & kExpiredFlag) != 0) {
      if ((kind & kCappedFlag) != 0) {
        // Capped records taken by reuse were never counted: the count stops at zero.
        if (marked != 0) marked -= 1;
        *kMarkedParticleCount = marked;
      }
      removed += 1;
    } else {
      // The 132 bytes as they are (a record copy of the big-endian fields).
      if (read != write) kParticlePool[write] = kParticlePool[read];
      write += 1;
    }
  }
  *kParticleCount = count - removed;
}
VDK_GUEST_FUNCTION(kCompactParticlePool, CompactParticlePool);

void AdvanceEffectsFrame() {
  vdk::guest::Enter(kAdvanceEffectsFrame);
  const uint32_t count = BoundedParticleCount();
  for (uint32_t i = 0; i < count; ++i) {
    ParticleRecord& record = kParticlePool[i];
    const uint32_t kind = record.kind;
    if (ParticleType(kind) == kOverlayType && (kind & kExpiredFlag) == 0) record.kind = kind | kExpiredFlag;
  }
  CompactParticlePool();
}
VDK_GUEST_FUNCTION(kAdvanceEffectsFrame, AdvanceEffectsFrame);

}  // namespace tavo::effects::particles
