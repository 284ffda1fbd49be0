// Per-instance values as the calling thread reads them, the framework's 16-bit per-instance
// setting and the settings-entry variable's destructor.
#include "online/serialisation/instances/per_instance_values.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Filled on first use by InstanceShortSettingVariable through MakeShortSetting and emptied by
// DestroyInstanceShortSettingVariable. The getter and the setter reach the variable only through
// it.
constinit foundation::GenerationAddress g_short_setting;

uint32_t MakeShortSetting() {
  const uint32_t variable = core_runtime::FrameworkAllocate(sizeof(strings::PerInstanceU16Record),
                                                            AllocationCategory::kObject);
  // With no memory the answer is 0, which GetInstanceShortSetting turns into a value of 0 and
  // SetInstanceShortSetting into a dropped store.
  if (variable == 0) return 0;
  // PerInstanceU16Init takes the initial value by guest address, so the zero has to lie in guest
  // memory and not in a host variable.
  vdk::guest::StackLocal<vdk::be_u16> initial;  // zero-filled
  strings::PerInstanceU16Init(variable, initial.address());
  return variable;
}

}  // namespace

uint32_t GetPacketKindSettings(uint32_t kind) {
  vdk::guest::Enter<"GetPacketKindSettings">();
  return strings::KindSettingsFor(kind, GetCurrentInstanceNumber());
}

uint32_t InstanceShortSettingVariable() {
  return g_short_setting.Get(MakeShortSetting);
}

void DestroyInstanceShortSettingVariable() {
  vdk::guest::Enter<"DestroyInstanceShortSettingVariable">();
  // Take hands the address over and leaves the holder empty, so a repeated call finds 0 and
  // deletes nothing.
  if (const uint32_t variable = g_short_setting.Take(); variable != 0)
    strings::PerInstanceU16Delete(variable, foundation::kDeleteStorage);
}

uint32_t GetInstanceShortSetting() {
  vdk::guest::Enter<"GetInstanceShortSetting">();
  const uint32_t variable = InstanceShortSettingVariable();
  return variable == 0 ? 0 : GetInstanceShortValue(variable);
}

void SetInstanceShortSetting(uint32_t value) {
  vdk::guest::Enter<"SetInstanceShortSetting">();
  const uint32_t variable = InstanceShortSettingVariable();
  if (variable == 0) return;
  // SetInstanceShortValue reads its value from guest memory, hence the local. The store keeps the
  // low 16 bits: 0x12345 is stored as 0x2345.
  vdk::guest::StackLocal<vdk::be_u16> local;
  *local = static_cast<uint16_t>(value);
  SetInstanceShortValue(variable, local.address());
}

void PerInstanceVariableDestroy(uint32_t variable) {
  vdk::guest::Enter<"PerInstanceVariableDestroy">();
  strings::PerInstanceEntryRecord& record = At<strings::PerInstanceEntryRecord>(variable);
  // A derived class may have had its own table here; from now on method calls on the variable
  // reach this class.
  record.table = strings::PerInstanceEntryTable();
  // Out of the chain before the array goes, so a walk over the registry cannot meet a variable
  // whose array is already released.
  foundation::GlobalRegistryRemove(0, variable);
  // The array's elements hold their member's own class already (its destructor does nothing
  // else), so releasing the array needs no walk by an instance count that may have changed.
  strings::PerInstanceEntryReleaseInstances(variable);
  record.initial.member_table = strings::InstanceSettingsMemberTable();
  record.current.member_table = strings::InstanceSettingsMemberTable();
  foundation::RegistryEntryReset(variable);
}

uint32_t PerInstanceVariableDeletingDestroy(uint32_t variable, uint32_t flags) {
  vdk::guest::Enter<"PerInstanceVariableDeletingDestroy">();
  PerInstanceVariableDestroy(variable);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(variable, AllocationCategory::kObject);
  // After a delete with storage the address is only a number and must not be read through.
  return variable;
}

}  // namespace tavo::online::serialisation
