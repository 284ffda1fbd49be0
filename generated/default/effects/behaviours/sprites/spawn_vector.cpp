// The spawn vectors the sprite classes' start functions read.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "effects/behaviours/sprites/sprites_api.h"

namespace tavo::effects::behaviours {

SpawnVector ReadSpawnVector(uint32_t address) {
  // A spawn may pass a vector address that names nothing (a script's argument): it reads as zero
  // rather than faulting.
  if (!vdk::guest::Holds<Vector3>(address)) return SpawnVector{0.0f, 0.0f, 0.0f};
  const vdk::GuestPtr<Vector3> v{address};
  return SpawnVector{v->x, v->y, v->z};
}

}  // namespace tavo::effects::behaviours
