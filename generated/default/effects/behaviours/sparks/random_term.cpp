// The random term and the vector reads the small sprite behaviours share.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {

// Each call uses exactly one rand(), even with a scale of zero, which just yields offset.
// Reordering or dropping calls changes which draw every later field gets.
float SparksRandomTerm(float scale, float offset) {
  const float drawn = static_cast<float>(vdk::crt::Rand());
  const float scaled = drawn * scale;
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(scaled, *image::kRandomScale, offset));
}

void CopyVectorWords(uint32_t destination, uint32_t source) {
  // Only source is tested; callers check the object holding destination first, with
  // HoldsBehaviourBytes.
  if (!vdk::guest::Holds<Vector3>(source)) return;
  const auto from = vdk::GuestPtr<vdk::be_u32>{source};
  const auto to = vdk::GuestPtr<vdk::be_u32>{destination};
  // Copied as integers, so any float bit pattern arrives unchanged.
  for (uint32_t i = 0; i < 3; ++i)
    to[i] = uint32_t{from[i]};
}

}  // namespace tavo::effects::behaviours
