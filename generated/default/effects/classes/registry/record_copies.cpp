// Up to ten copies of a 6072-byte record kept in the effect heap by handle.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/classes/heap/heap_api.h"
#include "effects/classes/instances/instances_internal.h"
#include "effects/classes/registry/registry_api.h"

namespace tavo::effects::classes {

namespace {

// Where a guest address lies in the effect heap: the handle of the object whose block holds it
// and its offset from the object's data, or handle 0 when no registered block holds it.
struct HeapPlace {
  uint32_t handle = 0;
  uint32_t offset = 0;
};

HeapPlace FindHeapPlace(uint32_t address) {
  const uint32_t count = std::min<uint32_t>(*kEffectBlockCount, kEffectBlockCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    const EffectBlockEntry& entry = *(kEffectBlockEntries + i);
    const uint64_t block = entry.block;
    if (address >= block + kEffectBlockHeaderSize && address < block + uint64_t(entry.size)) {
      return {entry.handle, address - static_cast<uint32_t>(block) - kEffectBlockHeaderSize};
    }
  }
  return {};
}

}  // namespace

void ClearEffectRecordCopies() {
  vdk::guest::Enter(kClearEffectRecordCopies);
  *kEffectRecordCopyCount = 0;
}
VDK_GUEST_FUNCTION(kClearEffectRecordCopies, ClearEffectRecordCopies);

void StoreEffectRecordCopy(uint32_t record) {
  vdk::guest::Enter(kStoreEffectRecordCopy);
  const uint32_t count = *kEffectRecordCopyCount;
  // A count past the list (hostile memory) is as full as ten.
  if (count >= kEffectRecordCopyCapacity) return;
  // A record outside committed memory is not copied (and nothing is allocated for it).
  if (!vdk::guest::HoldsBytes(record, kEffectRecordCopySize)) return;
  // The allocation may move every heap object, the caller's record too when it lies in the
  // heap: it is found again by its object's handle after the allocation.
  const HeapPlace place = FindHeapPlace(record);
  const uint32_t handle = kAllocEffectObject(kEffectRecordCopySize);
  kEffectRecordCopyHandles[count] = handle;
  if (handle == 0) return;
  const uint32_t copy = kResolveEffectHandle(handle);
  if (copy == 0) return;
  uint32_t source = record;
  if (place.handle != 0) {
    const uint32_t object = kResolveEffectHandle(place.handle);
    if (object == 0) return;
    source = object + place.offset;
  }
  vdk::crt::Memcpy(copy, source, kEffectRecordCopySize);
  *kEffectRecordCopyCount = count + 1;
}
VDK_GUEST_FUNCTION(kStoreEffectRecordCopy, StoreEffectRecordCopy);

}  // namespace tavo::effects::classes
