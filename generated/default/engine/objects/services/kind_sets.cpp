// The two kind byte sets the level loader and the script built-ins fill while a level is being
// prepared, and the lookups in the level's model and level-object lists that feed them.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

namespace {

// The entry reached from the list's first entry by following next n times (none for n <= 0);
// the walk stops at a 0 entry, which it returns.
uint32_t LevelListEntryAt(vdk::GuestPtr<vdk::be_u32> first, int32_t n) {
  uint32_t entry = *first;
  for (int32_t k = 0; k < n && entry != 0; ++k)
    entry = vdk::guest::At<LevelListEntry>(entry).next;
  return entry;
}

}  // namespace

uint32_t AddToByteSet(vdk::GuestPtr<ByteSet> set, uint8_t value) {
  vdk::guest::Enter(kAddToByteSet);
  const uint32_t count = set->count;
  const uint32_t held = count < kByteSetCapacity ? count : kByteSetCapacity;
  for (uint32_t k = 0; k < held; ++k)
    if (set->values[k] == value) return count;
  // A seventeenth value would land on the count word: refuse it and keep the set.
  if (count >= kByteSetCapacity) {
    VDK_LOG_ERROR(ObjectServicesLog(), "byte set {:08X} is full ({} values): value {} not added",
                  set.address(), count, value);
    return count;
  }
  set->values[count] = value;
  set->count = count + 1;
  return count + 1;
}
VDK_GUEST_FUNCTION(kAddToByteSet, AddToByteSet);

uint32_t ByteSetContains(vdk::GuestPtr<ByteSet> set, uint8_t value) {
  vdk::guest::Enter(kByteSetContains);
  const uint32_t count = set->count;
  const uint32_t held = count < kByteSetCapacity ? count : kByteSetCapacity;
  for (uint32_t k = 0; k < held; ++k)
    if (set->values[k] == value) return 1;
  return 0;
}
VDK_GUEST_FUNCTION(kByteSetContains, ByteSetContains);

uint32_t ModelKindSetContains(uint8_t kind) {
  vdk::guest::Enter(kModelKindSetContains);
  return ByteSetContains(kModelKindSet, kind);
}
VDK_GUEST_FUNCTION(kModelKindSetContains, ModelKindSetContains);

uint32_t ObjectKindSetContains(uint8_t kind) {
  vdk::guest::Enter(kObjectKindSetContains);
  return ByteSetContains(kObjectKindSet, kind);
}
VDK_GUEST_FUNCTION(kObjectKindSetContains, ObjectKindSetContains);

void ClearByteSet(vdk::GuestPtr<ByteSet> set) {
  vdk::guest::Enter(kClearByteSet);
  set->count = 0;
}
VDK_GUEST_FUNCTION(kClearByteSet, ClearByteSet);

void ClearModelKindSet() {
  vdk::guest::Enter(kClearModelKindSet);
  ClearByteSet(kModelKindSet);
}
VDK_GUEST_FUNCTION(kClearModelKindSet, ClearModelKindSet);

void ClearObjectKindSet() {
  vdk::guest::Enter(kClearObjectKindSet);
  ClearByteSet(kObjectKindSet);
}
VDK_GUEST_FUNCTION(kClearObjectKindSet, ClearObjectKindSet);

uint32_t ModelKindAt(int32_t n) {
  vdk::guest::Enter(kModelKindAt);
  const uint32_t entry = LevelListEntryAt(kModelListFirst, n);
  // Past the end of the list there is no entry to read: no kind.
  if (entry == 0) {
    VDK_LOG_ERROR(ObjectServicesLog(), "model list entry {} is past the end of the list", n);
    return 0;
  }
  return vdk::guest::At<LevelListEntry>(entry).attribute;
}
VDK_GUEST_FUNCTION(kModelKindAt, ModelKindAt);

uint32_t LevelObjectWordAt(int32_t n) {
  vdk::guest::Enter(kLevelObjectWordAt);
  const uint32_t entry = LevelListEntryAt(kLevelObjectListFirst, n);
  return entry != 0 ? static_cast<uint32_t>(vdk::guest::At<LevelListEntry>(entry).value) : 0u;
}
VDK_GUEST_FUNCTION(kLevelObjectWordAt, LevelObjectWordAt);

uint32_t AddModelKindOf(vdk::GuestPtr<ModelIndexHolder> record) {
  vdk::guest::Enter(kAddModelKindOf);
  return AddToByteSet(kModelKindSet, static_cast<uint8_t>(ModelKindAt(record->model_index)));
}
VDK_GUEST_FUNCTION(kAddModelKindOf, AddModelKindOf);

uint32_t AddObjectKindOf(vdk::GuestPtr<GameObject> object) {
  vdk::guest::Enter(kAddObjectKindOf);
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  // An object without a descriptor has no level entry and so no kind to add.
  if (descriptor.address() == 0) return 0;
  const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(descriptor->instance_id));
  return AddToByteSet(kObjectKindSet,
                      static_cast<uint8_t>(kGetLevelListCAttribute(static_cast<uint32_t>(index))));
}
VDK_GUEST_FUNCTION(kAddObjectKindOf, AddObjectKindOf);

}  // namespace tavo::engine::objects
