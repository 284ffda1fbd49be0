/*
 * Tells a registry's observers when an object is added or removed, and keeps an optional stack of
 * removed objects. Both notices go through the same observer list and differ only in the signed
 * range they pass, positive for additions and negative for removals. While the stack switch is
 * set, a removal appends its object to the stack and an addition takes the newest entry off.
 */
#include "online/shared_objects/object_registry_notices.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/member_lists_internal.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/strings/container_accessors.h"

namespace tavo::online::shared_objects {

namespace {

using vdk::guest::At;

// The addition and removal ranges do not meet, and 0 lies in neither.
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

}  // namespace

void NotifyObjectAdded(uint32_t registry, uint32_t object) {
  vdk::guest::Enter<"NotifyObjectAdded">();
  strings::ObserverListNotifyRange(registry + offsetof(ObjectRegistryRecord, observers),
                                   kAdditionLow, kAdditionHigh, object);
  if (!StackSwitch(registry)) return;
  // The entry dropped is the last one, whichever object was added: with A and B stacked, adding C
  // drops B and leaves A. An empty stack gives 0 and nothing is erased.
  if (const uint32_t last = ListLastNode(Stack(registry)); last != 0)
    collections::ContainerListErase(Stack(registry), last);
}

void NotifyObjectRemoved(uint32_t registry, uint32_t object) {
  vdk::guest::Enter<"NotifyObjectRemoved">();
  // Pushed before the notice, so observers run with the removed object already on the stack.
  if (StackSwitch(registry)) PushRemovedObject(registry, object);
  strings::ObserverListNotifyRange(registry + offsetof(ObjectRegistryRecord, observers),
                                   kRemovalLow, kRemovalHigh, object);
}

void PushRemovedObject(uint32_t registry, uint32_t object) {
  vdk::guest::Enter<"PushRemovedObject">();
  // A refused append costs only the stack entry: the warning is logged and the removal notice
  // still goes out.
  if (ListAppendWord(Stack(registry), object) == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "object registry {:#x}: removal stack refused {:#x}",
                 registry, object);
  }
}

// Ends the two lists inside the registry; the registry's own block is not freed here.
void ObjectRegistryDestroy(uint32_t registry) {
  vdk::guest::Enter<"ObjectRegistryDestroy">();
  collections::ContainerListDestroy(Stack(registry));
  collections::ContainerListDestroy(registry + offsetof(ObjectRegistryRecord, observers));
}

}  // namespace tavo::online::shared_objects
