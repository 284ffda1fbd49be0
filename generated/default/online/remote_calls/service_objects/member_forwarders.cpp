// Forwarders of the service's objects and the named value table's deleting destructor.
#include "online/remote_calls/service_objects/member_forwarders.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/instances/instance_entry_setup.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service_objects/service_object_methods.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/containers/container_accessors.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// The code of `slot` in the object's class, 0 when the object, its class or the slot is missing.
uint32_t SlotCode(uint32_t object, uint32_t slot) {
  // MethodAddress is reached only for a slot that passed the readability check, so callers need a
  // single test against 0 before they call.
  return strings::MethodSlotReadable(object, slot) ? vdk::guest::MethodAddress(object, slot) : 0;
}

}  // namespace

uint32_t ForwardMemberQuery(uint32_t result, uint32_t object) {
  vdk::guest::Enter(kForwardMemberQueryEntry);
  // A result address that cannot hold a FrameworkResult comes back unwritten, so a nonzero return
  // does not prove that the slot was filled.
  if (result == 0 || !vdk::guest::Holds<foundation::FrameworkResult>(result)) return result;
  // A missing or unreadable object becomes member 0, which SlotCode turns into code 0, so every
  // missing case shares the one failure path below.
  const uint32_t member = object != 0 && vdk::guest::Holds<ProtocolRegistryUserRecord>(object)
                              ? static_cast<uint32_t>(At<ProtocolRegistryUserRecord>(object).held)
                              : 0;
  const uint32_t query = SlotCode(member, kMemberQuerySlot);
  if (query == 0) {
    foundation::InitResultFailure(result);
    return result;
  }
  // The result slot goes first and the member second, unlike the tagged call, where the object
  // leads. The query's outcome is read from the slot, since the return value is only its address.
  vdk::guest::Call<void(uint32_t, uint32_t)>(query, result, member);
  return result;
}
VDK_GUEST_FUNCTION(kForwardMemberQueryEntry, ForwardMemberQuery);

uint32_t ForwardWithCallTag(uint32_t object, uint32_t call, uint32_t a2, uint32_t a3, uint32_t a4,
                            uint32_t a5, uint32_t a6, uint32_t a7) {
  vdk::guest::Enter(kForwardWithCallTagEntry);
  // Both records are checked before either tag word is written, so a refused call leaves the
  // forwarder's previous tag in place.
  if (object == 0 || call == 0 || !vdk::guest::Holds<TaggedForwarderRecord>(object) ||
      !vdk::guest::Holds<foundation::CallContextRecord>(call))
    return 0;
  auto& forwarder = At<TaggedForwarderRecord>(object);
  const auto& context = At<foundation::CallContextRecord>(call);
  // The high word comes from connection and the low word from connection_tag: 0x12 and 0x34 make
  // the tag 0x0000001200000034. The new tag stays even when the inner call then answers 0.
  forwarder.tag_high = static_cast<uint32_t>(context.connection);
  forwarder.tag_low = static_cast<uint32_t>(context.connection_tag);
  // The field is passed as an address inside the forwarder, not as a copy, so it is valid only
  // while the forwarder's block is.
  return InnerTaggedCall(forwarder.inner, call, a2, a3, a4,
                         object + offsetof(TaggedForwarderRecord, field), a5, a6, a7);
}
VDK_GUEST_FUNCTION(kForwardWithCallTagEntry, ForwardWithCallTag);

uint32_t InnerTaggedCall(uint32_t inner, uint32_t call, uint32_t a2, uint32_t a3, uint32_t a4,
                         uint32_t field, uint32_t a5, uint32_t a6, uint32_t a7) {
  vdk::guest::Enter<"InnerTaggedCall">();
  const uint32_t code = SlotCode(inner, kInnerTaggedCallSlot);
  if (code == 0) return 0;
  // Any nonzero answer is folded to 1, so a slot that answers 0x100 still gives 1.
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t, uint32_t)>(code, inner, call, a2, a3, a4,
                                                                  field, a5, a6, a7) != 0
             ? 1
             : 0;
}

void ForwardToTaskStep(uint32_t task) {
  vdk::guest::Enter(kForwardToTaskStepEntry);
  TaskStepTarget(task);
}
VDK_GUEST_FUNCTION(kForwardToTaskStepEntry, ForwardToTaskStep);

void TaskStepTarget(uint32_t task) {
  vdk::guest::Enter<"TaskStepTarget">();
  if (task == 0 || !vdk::guest::Holds<core_runtime::TimedOperationRecord>(task)) return;
  const uint32_t step = At<core_runtime::TimedOperationRecord>(task).callback_record[0];
  // Returning here keeps address 0 from being called. An armed step is not cleared by this
  // function, so another run calls it again unless the word has changed meanwhile.
  if (step == 0) {
    core_runtime::AsyncOperationFinish(task);
    return;
  }
  vdk::guest::Call<void(uint32_t)>(step, task);
}

uint32_t InitInstanceEntry(uint32_t variable) {
  vdk::guest::Enter<"InitInstanceEntry">();
  if (variable == 0) return 0;
  const uint32_t instance = serialisation::GetCurrentInstanceNumber();
  // The setup must succeed before the slot is looked up, otherwise the caller would get the
  // address of an entry that was not set up.
  if (!protocol_types::SetUpInstanceEntry(variable, instance)) return 0;
  return protocol_types::GetCurrentWordSlot(variable);
}

uint32_t DeleteServiceRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceRecordEntry);
  // The teardown comes before the delete because the map it empties lies inside the record's
  // block.
  ServiceRecordTeardown(record);
  // Only bit 0 counts: flags 1 or 3 free the block, while 0 or 2 leave it to its owner. After a
  // free the returned address must not be dereferenced.
  if (record != 0 && (flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteServiceRecordEntry, DeleteServiceRecord);

void ServiceRecordTeardown(uint32_t record) {
  vdk::guest::Enter<"ServiceRecordTeardown">();
  if (record == 0 || !vdk::guest::Holds<NamedValueTableRecord>(record)) return;
  StringListMapDestroy(record + offsetof(NamedValueTableRecord, map));
  At<NamedValueTableRecord>(record).usable = 0;
}

}  // namespace tavo::online::remote_calls
