// The id-mapping module's registrar and its per-instance variable.
#include "online/protocol_types/id_mapping/id_mapping_registrar.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/data_block_sink.h"
#include "online/protocol_types/instances/data_objects.h"
#include "online/protocol_types/id_mapping/id_mapping_client_methods.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/protocol_types/instances/protocol_types_instance_methods.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"

namespace tavo::online::protocol_types {
namespace {

// Keeps one registrar object per framework instance and lets that object submit this module's
// blocks. The registrars live behind a single per-instance variable, which g_variable makes on
// demand: the first request allocates it and builds it from a temporary value, and later requests
// of the same generation get the same address. Looking up the current registrar goes through that
// variable, so even a lookup can allocate it. Destroying takes the variable out of g_variable
// before deleting it.
constexpr std::array<uint32_t, 2> kRegistrarSlots{kDataObjectDeleteEntry.kAddress,
                                                  kSubmitIdMappingBlocksEntry.kAddress};
constinit const foundation::FrameworkClass kRegistrarClass{"IdMappingRegistrar", kRegistrarSlots};
constinit const foundation::FrameworkClass kVariableClass{"IdMappingRegistrarVariable",
                                                          kPerInstanceRecordSlots};
constinit foundation::GenerationAddress g_variable;

uint32_t MakeVariable() {
  const uint32_t variable = core_runtime::FrameworkAllocate(
      sizeof(PerInstanceRecordVariable), core_runtime::AllocationCategory::kObject);
  // The 0 goes back to the caller with nothing constructed, so users of the variable test for it,
  // as GetCurrentIdMappingRegistrar does.
  if (variable == 0) return 0;
  vdk::guest::StackLocal<DataObjectRecord> value;
  ConstructDataObjectBase(value.address(), 1);
  ConstructIdMappingRegistrarVariable(variable, value.address());
  // The stack value is only a template for the variable's own values and is gone once this
  // function returns, so nothing may keep its address.
  ResetDataObjectBase(value.address());
  return variable;
}

}  // namespace

uint32_t IdMappingRegistrarTable() { return kRegistrarClass.Table(); }
uint32_t IdMappingRegistrarVariableTable() { return kVariableClass.Table(); }

void ConstructIdMappingRegistrarVariable(uint32_t variable, uint32_t initial) {
  vdk::guest::Enter<"ConstructIdMappingRegistrarVariable">();
  // Both values take the class of the value they are copied from: the registrar's.
  vdk::guest::StackLocal<DataObjectRecord> value;
  ConstructDataObjectBase(value.address(), 1);
  AssignDataObjectBase(value.address(), initial);
  // Set after the assignment, so the registrar's table stands whatever class `initial` has, and
  // ConstructPerInstanceRecord sees a registrar.
  value->table = IdMappingRegistrarTable();
  ConstructPerInstanceRecord(variable, value.address(), IdMappingRegistrarVariableTable());
  ResetDataObjectBase(value.address());
}

uint32_t IdMappingRegistrarVariable() { return g_variable.Get([] { return MakeVariable(); }); }

void DestroyIdMappingRegistrarVariable() {
  vdk::guest::Enter<"DestroyIdMappingRegistrarVariable">();
  // Take empties the holder before the delete, so a later request builds a new variable and does
  // not find the deleted one. A result of 0 means there is nothing to delete.
  if (const uint32_t variable = g_variable.Take(); variable != 0)
    DeletePerInstanceRecord(variable, foundation::kDeleteStorage);
}

uint32_t GetCurrentIdMappingRegistrar() {
  vdk::guest::Enter<"GetCurrentIdMappingRegistrar">();
  const uint32_t variable = IdMappingRegistrarVariable();
  return variable == 0 ? 0 : GetPerInstanceRecord(variable);
}

void SubmitIdMappingBlocks(uint32_t /*registrar*/) {
  vdk::guest::Enter(kSubmitIdMappingBlocksEntry);
  SubmitRegistrarBlocks(IdMappingModuleBlock(), kIdMappingModuleBlockLength);
}
VDK_GUEST_FUNCTION(kSubmitIdMappingBlocksEntry, SubmitIdMappingBlocks);

}  // namespace tavo::online::protocol_types
