// The per-instance block-set states.
#include "online/client_proxies/block_sets/data_block_set_variables.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/protocol_types/protocol_types_records.h"

namespace tavo::online::client_proxies {
namespace {

using protocol_types::kDataObjectSlots;
using protocol_types::kPerInstanceRecordSlots;

// The row index is the set number, so rows 0 to 3 are sets A to D and row 4 is H, the value of
// kDataBlockSetH. kVariableClasses and g_variables are indexed by the same number; a reordered or
// added row must be matched there, or a variable would be built with another set's class.
constinit const std::array<foundation::FrameworkClass, kDataBlockSetCount> kValueClasses{{
    {"DataBlockSetA", kDataObjectSlots},
    {"DataBlockSetB", kDataObjectSlots},
    {"DataBlockSetC", kDataObjectSlots},
    {"DataBlockSetD", kDataObjectSlots},
    {"DataBlockSetH", kDataObjectSlots},
}};
constinit const std::array<foundation::FrameworkClass, kDataBlockSetCount> kVariableClasses{{
    {"DataBlockSetAState", kPerInstanceRecordSlots},
    {"DataBlockSetBState", kPerInstanceRecordSlots},
    {"DataBlockSetCState", kPerInstanceRecordSlots},
    {"DataBlockSetDState", kPerInstanceRecordSlots},
    {"DataBlockSetHState", kPerInstanceRecordSlots},
}};
constinit std::array<foundation::GenerationAddress, kDataBlockSetCount> g_variables;

// The static initialiser's steps: a temporary value of the set's class, the variable built from
// it, the temporary destroyed.
uint32_t MakeVariable(uint32_t set) {
  const uint32_t variable = core_runtime::FrameworkAllocate(
      sizeof(protocol_types::PerInstanceRecordVariable), core_runtime::AllocationCategory::kObject);
  // With no memory the temporary value is never constructed, so there is nothing to undo, and
  // callers see 0 as "no variable".
  if (variable == 0) return 0;
  vdk::guest::StackLocal<protocol_types::DataObjectRecord> value;
  protocol_types::ConstructDataObjectBase(value.address(), 1);
  // The set's own table goes in after the base constructor has run and before the variable is
  // built, so the variable is built from a value that is already of the set's class.
  value->table = kValueClasses[set].Table();
  protocol_types::ConstructPerInstanceRecord(variable, value.address(),
                                             kVariableClasses[set].Table());
  // Reset only now, because the variable's construction reads the value. The value is stack
  // storage, so it is reset in place and not deleted.
  protocol_types::ResetDataObjectBase(value.address());
  return variable;
}

}  // namespace

uint32_t DataBlockSetTable(uint32_t set) {
  return set < kDataBlockSetCount ? kValueClasses[set].Table() : 0;
}

uint32_t DataBlockSetStateVariable(uint32_t set) {
  // This check also covers MakeVariable, which indexes both class arrays without a test of its
  // own.
  if (set >= kDataBlockSetCount) return 0;
  return g_variables[set].Get([set] { return MakeVariable(set); });
}

void DestroyDataBlockSetStates() {
  vdk::guest::Enter<"DestroyDataBlockSetStates">();
  // The test comes before the decrement, so the body sees 4, 3, 2, 1, 0 and the unsigned index is
  // never used after wrapping.
  for (uint32_t set = kDataBlockSetCount; set-- > 0;) {
    // A set that was not used in this generation gives 0 here and is skipped; the loop does not
    // create a variable just to delete it.
    if (const uint32_t variable = g_variables[set].Take(); variable != 0)
      protocol_types::DeletePerInstanceRecord(variable, foundation::kDeleteStorage);
  }
}

uint32_t GetCurrentDataBlockSet(uint32_t set) {
  vdk::guest::Enter<"GetCurrentDataBlockSet">();
  // A plain lookup can allocate: the first use of a set builds its variable here. The 0 returned
  // for a bad set number or a failed allocation must not reach GetPerInstanceRecord.
  const uint32_t variable = DataBlockSetStateVariable(set);
  return variable == 0 ? 0 : protocol_types::GetPerInstanceRecord(variable);
}

uint32_t DataBlockSetOfInstance(uint32_t set, uint32_t instance) {
  vdk::guest::Enter<"DataBlockSetOfInstance">();
  const uint32_t variable = DataBlockSetStateVariable(set);
  return variable == 0 ? 0 : protocol_types::GetInstanceRecordSlot(variable, instance);
}

void EnlistCurrentDataBlockSet(uint32_t set) {
  vdk::guest::Enter<"EnlistCurrentDataBlockSet">();
  if (const uint32_t variable = DataBlockSetStateVariable(set); variable != 0)
    protocol_types::RegisterCurrentDataObject(variable);
}

}  // namespace tavo::online::client_proxies
