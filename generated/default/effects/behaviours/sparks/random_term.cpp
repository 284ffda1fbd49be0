// The random term and the vector reads the small sprite behaviours share.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/classes/heap/heap_api.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {

float SparksRandomTerm(float scale, float offset) {
  const float drawn = static_cast<float>(vdk::crt::Rand());
  const float scaled = drawn * scale;
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(scaled, *image::kRandomScale, offset));
}

void CopyVectorWords(uint32_t destination, uint32_t source) {
  if (!vdk::guest::Holds<Vector3>(source)) return;
  const auto from = vdk::GuestPtr<vdk::be_u32>{source};
  const auto to = vdk::GuestPtr<vdk::be_u32>{destination};
  for (uint32_t i = 0; i < 3; ++i)
    to[i] = uint32_t{from[i]};
}

SparksVector ReadVectorOrZero(uint32_t source) {
  if (!vdk::guest::Holds<Vector3>(source)) return {0.0f, 0.0f, 0.0f};
  const auto v = vdk::GuestPtr<Vector3>{source};
  return {v->x, v->y, v->z};
}

bool HoldsBehaviourBytes(uint32_t object, uint32_t size) {
  if (!classes::OverlapsEffectHeap(object, size)) return vdk::guest::HoldsBytes(object, size);
  const uint32_t handle = classes::EffectHandleOfObject(object);
  return handle != 0 && classes::EffectObjectDataSize(handle) >= size;
}

}  // namespace tavo::effects::behaviours
