#include "online/shared_objects/registry/object_registry_notices.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/member_lists_internal.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::shared_objects {

namespace {

using vdk::guest::At;

constexpr int32_t kAdditionLow = 1;
constexpr int32_t kAdditionHigh = 1024;
constexpr int32_t kRemovalLow = -1024;
constexpr int32_t kRemovalHigh = -1;

uint32_t Stack(uint32_t registry) {
  return registry + offsetof(ObjectRegistryRecord, removal_stack);
}

bool StackSwitch(uint32_t registry) {
  return At<ObjectRegistryRecord>(registry).stack_switch != 0;
}

// The source list's words appended to the destination list, in order (the walk is bounded by the
// source's count and its loop guard).
void AppendWords(uint32_t destination, uint32_t source) {
  strings::FindInWordList(source, [&](uint32_t word) {
    if (ListAppendWord(destination, word) == 0) {
      VDK_LOG_WARN(foundation::OnlineLog(), "object registry list {:#x}: copy refused {:#x}",
                   destination, word);
    }
    return false;
  });
}

void CopyScalars(ObjectRegistryRecord& to, const ObjectRegistryRecord& from) {
  to.observer_words[0] = static_cast<uint32_t>(from.observer_words[0]);
  to.observer_words[1] = static_cast<uint32_t>(from.observer_words[1]);
  to.stack_switch = static_cast<uint8_t>(from.stack_switch);
}

constexpr uint32_t kObservers = offsetof(ObjectRegistryRecord, observers);
constexpr uint32_t kStack = offsetof(ObjectRegistryRecord, removal_stack);

}  // namespace

uint32_t ConstructObjectRegistry(uint32_t registry, uint8_t stack_switch) {
  vdk::guest::Enter<"ConstructObjectRegistry">();
  ObjectRegistryRecord& record = At<ObjectRegistryRecord>(registry);
  if (!collections::ContainerListInit(registry + kObservers) ||
      !collections::ContainerListInit(registry + kStack)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "object registry {:#x}: no list head", registry);
  }
  record.observer_words[0] = 0;
  record.observer_words[1] = 0;
  record.stack_switch = stack_switch;
  return registry;
}

void NotifyObjectAdded(uint32_t registry, uint32_t object) {
  vdk::guest::Enter<"NotifyObjectAdded">();
  strings::ObserverListNotifyRange(registry + offsetof(ObjectRegistryRecord, observers),
                                   kAdditionLow, kAdditionHigh, object);
  if (!StackSwitch(registry)) return;
  if (const uint32_t last = ListLastNode(Stack(registry)); last != 0)
    collections::ContainerListErase(Stack(registry), last);
}

void NotifyObjectRemoved(uint32_t registry, uint32_t object) {
  vdk::guest::Enter<"NotifyObjectRemoved">();
  if (StackSwitch(registry)) PushRemovedObject(registry, object);
  strings::ObserverListNotifyRange(registry + offsetof(ObjectRegistryRecord, observers),
                                   kRemovalLow, kRemovalHigh, object);
}

void PushRemovedObject(uint32_t registry, uint32_t object) {
  vdk::guest::Enter<"PushRemovedObject">();
  if (ListAppendWord(Stack(registry), object) == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "object registry {:#x}: removal stack refused {:#x}",
                 registry, object);
  }
}

void ObjectRegistryDestroy(uint32_t registry) {
  vdk::guest::Enter<"ObjectRegistryDestroy">();
  collections::ContainerListDestroy(Stack(registry));
  collections::ContainerListDestroy(registry + offsetof(ObjectRegistryRecord, observers));
}

uint32_t CopyObjectRegistry(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CopyObjectRegistry">();
  for (const uint32_t list : {kObservers, kStack}) {
    collections::ContainerListInit(destination + list);
    AppendWords(destination + list, source + list);
  }
  CopyScalars(At<ObjectRegistryRecord>(destination), At<ObjectRegistryRecord>(source));
  return destination;
}

uint32_t AssignObjectRegistry(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"AssignObjectRegistry">();
  if (destination == source) return destination;
  for (const uint32_t list : {kObservers, kStack}) {
    collections::ContainerListClear(destination + list);
    AppendWords(destination + list, source + list);
  }
  CopyScalars(At<ObjectRegistryRecord>(destination), At<ObjectRegistryRecord>(source));
  return destination;
}

}  // namespace tavo::online::shared_objects
