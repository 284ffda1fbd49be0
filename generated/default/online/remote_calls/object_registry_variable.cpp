// The per-instance object-registry variable.
#include "online/remote_calls/object_registry_variable.h"

#include <array>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/online_methods.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/remote_calls/remote_calls_registry_records.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace tavo::online::remote_calls {
namespace {

// The four entries below take consecutive places in this run, and each VDK_GUEST_FUNCTION further
// down binds one of them to its function. Index, signature and binding must stay matched.
inline constexpr vdk::own::Block kInstanceMethods = MethodRun(54, MethodGroup::kAsyncAndInstances);

inline constexpr vdk::guest::Entry<kInstanceMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(1), void(uint32_t)> kCreateEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(2), void(uint32_t)> kFreeEntry;
inline constexpr vdk::guest::Entry<kInstanceMethods.Address(3), void(uint32_t, uint32_t)>
    kResetEntry;

// The argument order sets the slot order: delete, create, free, reset. Swapping two addresses
// would make a call through the table run the wrong function. Four addresses go in and six slots
// come out; PerInstanceVariableSlots supplies the other two.
constexpr std::array<uint32_t, 6> kSlots = protocol_types::PerInstanceVariableSlots(
    kDeleteEntry.kAddress, kCreateEntry.kAddress, kFreeEntry.kAddress, kResetEntry.kAddress);
constinit const foundation::FrameworkClass kClass{"ObjectRegistryVariable", kSlots};

// Builds a registry in storage that holds none yet, whereas Assign below replaces one that already
// exists. Using one for the other would either skip the old registry's release or read unset
// words.
void Copy(uint32_t to, uint32_t from) {
  shared_objects::CopyObjectRegistry(to, from);
}
void Assign(uint32_t to, uint32_t from) {
  shared_objects::AssignObjectRegistry(to, from);
}

// The element size with its copy, assign and destroy functions. Every call into the shared
// template passes this same record, so elements are laid out, built and destroyed by one set of
// rules.
const protocol_types::PerInstanceValueKind kRegistryKind{
    sizeof(shared_objects::ObjectRegistryRecord), &Copy, &Assign,
    &shared_objects::ObjectRegistryDestroy};

}  // namespace

uint32_t ObjectRegistryVariableTable() {
  return kClass.Table();
}

uint32_t ConstructObjectRegistryVariable(uint32_t variable, uint32_t initial_registry) {
  vdk::guest::Enter<"ConstructObjectRegistryVariable">();
  protocol_types::ConstructPerInstanceVariable(variable, ObjectRegistryVariableTable(),
                                               initial_registry, kRegistryKind);
  return variable;
}

void CreateInstanceObjectRegistries(uint32_t variable) {
  vdk::guest::Enter<"CreateInstanceObjectRegistries">();
  protocol_types::AllocatePerInstanceValues(variable, kRegistryKind);
}
VDK_GUEST_FUNCTION(kCreateEntry, CreateInstanceObjectRegistries);

// Only the array goes. The initial and the current registry are not part of it and stay until
// DestroyObjectRegistryVariable.
void FreeInstanceRegistries(uint32_t variable) {
  vdk::guest::Enter<"FreeInstanceRegistries">();
  protocol_types::FreePerInstanceValues(variable, kRegistryKind);
}
VDK_GUEST_FUNCTION(kFreeEntry, FreeInstanceRegistries);

void ResetObjectRegistryElement(uint32_t variable, uint32_t instance) {
  vdk::guest::Enter<"ResetObjectRegistryElement">();
  protocol_types::ResetPerInstanceValue(variable, instance, kRegistryKind);
}
VDK_GUEST_FUNCTION(kResetEntry, ResetObjectRegistryElement);

void DestroyObjectRegistryVariable(uint32_t variable) {
  vdk::guest::Enter<"DestroyObjectRegistryVariable">();
  protocol_types::DestroyPerInstanceVariable(variable, kRegistryKind);
}

uint32_t DeleteObjectRegistryVariable(uint32_t variable, uint32_t flags) {
  vdk::guest::Enter<"DeleteObjectRegistryVariable">();
  DestroyObjectRegistryVariable(variable);
  // The category matches the one MakeVariable allocates with. A variable whose storage came from
  // elsewhere must be deleted with this bit clear.
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(variable, core_runtime::AllocationCategory::kObject);
  return variable;
}
VDK_GUEST_FUNCTION(kDeleteEntry, DeleteObjectRegistryVariable);

// The address points into storage the variable owns, so it must not be kept past
// FreeInstanceRegistries or the variable's deletion.
uint32_t GetCurrentObjectRegistryElement(uint32_t variable) {
  vdk::guest::Enter<"GetCurrentObjectRegistryElement">();
  return protocol_types::CurrentPerInstanceValue(variable, kRegistryKind);
}

}  // namespace tavo::online::remote_calls
