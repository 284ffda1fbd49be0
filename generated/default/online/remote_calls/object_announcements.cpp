// The instance's object registry and the announcement of new objects.
#include "online/remote_calls/object_announcements.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/objects/objects_records.h"
#include "online/remote_calls/object_registry_variable.h"
#include "online/remote_calls/remote_calls_registry_records.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace tavo::online::remote_calls {
namespace {

constinit foundation::GenerationAddress g_variable;

// Handed to g_variable.Get as the maker. A refused block gives 0, which GetObjectRegistry passes
// on and AnnounceObject takes as no registry.
uint32_t MakeVariable() {
  const uint32_t variable = core_runtime::FrameworkAllocate(
      sizeof(ObjectRegistryVariableRecord), core_runtime::AllocationCategory::kObject);
  if (variable == 0) return 0;
  // The initial registry lives in guest stack memory because the constructor reads it through a
  // guest address. The variable keeps copies of its own, so this one is destroyed once the
  // constructor has returned.
  vdk::guest::StackLocal<shared_objects::ObjectRegistryRecord> initial;
  shared_objects::ConstructObjectRegistry(initial.address(), 0);
  ConstructObjectRegistryVariable(variable, initial.address());
  shared_objects::ObjectRegistryDestroy(initial.address());
  return variable;
}

}  // namespace

uint32_t ObjectRegistryVariable() {
  return g_variable.Get(MakeVariable);
}

void DestroyObjectRegistryVariableGlobal() {
  vdk::guest::Enter<"DestroyObjectRegistryVariableGlobal">();
  // Take empties the holder before the deletion starts, so the address being deleted can no longer
  // be had from it.
  if (const uint32_t variable = g_variable.Take(); variable != 0)
    DeleteObjectRegistryVariable(variable, foundation::kDeleteStorage);
}

uint32_t GetObjectRegistry() {
  vdk::guest::Enter<"GetObjectRegistry">();
  const uint32_t variable = ObjectRegistryVariable();
  return variable == 0 ? 0 : GetCurrentObjectRegistryElement(variable);
}

void AnnounceObject(uint32_t /*ignored*/, uint32_t object) {
  vdk::guest::Enter<"AnnounceObject">();
  // The argument is the address of a word that holds the object's address, so that word is checked
  // before it is read below.
  if (!vdk::guest::Holds<vdk::be_u32>(object)) return;
  // Held over both the lookup and the notice, so the registry found is the one told under the same
  // lock.
  const connections::MasterLockScope lock;
  const uint32_t registry = GetObjectRegistry();
  if (registry != 0) shared_objects::NotifyObjectAdded(registry, vdk::guest::At<vdk::be_u32>(object));
}

}  // namespace tavo::online::remote_calls
