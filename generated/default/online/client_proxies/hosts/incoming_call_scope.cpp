// The incoming-call record's class and its dispatch scope on a host's call registry.
#include "online/client_proxies/hosts/incoming_call_scope.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/foundation/results/results_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kRecordSlots{kDeleteIncomingCallRecordEntry.kAddress};
constinit const foundation::FrameworkClass kRecordClass{"IncomingCallRecord", kRecordSlots};

void SetOutcome(uint32_t record, uint32_t code) {
  foundation::FrameworkResult& outcome = At<IncomingCallRecord>(record).outcome;
  outcome.code = code;
  outcome.location = 0;
  outcome.line = foundation::kResultLineDefault;
}

}  // namespace

uint32_t IncomingCallRecordTable() {
  return kRecordClass.Table();
}

uint32_t ConstructIncomingCallRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructIncomingCallRecord">();
  IncomingCallRecord& fields = At<IncomingCallRecord>(record);
  fields.table = IncomingCallRecordTable();
  fields.generation = 0;
  fields.deferred_reply = 0;
  fields.context = 0;
  fields.value = 0;
  SetOutcome(record, foundation::kResultFailure);
  return record;
}

uint32_t DeleteIncomingCallRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"DeleteIncomingCallRecord">();
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteIncomingCallRecordEntry, DeleteIncomingCallRecord);

IncomingCallScope::IncomingCallScope(uint32_t host, uint32_t record) {
  call_handlers::EnterIncomingCallScope(scope_.address(), host + kHostCallRegistryOffset, record);
}

IncomingCallScope::~IncomingCallScope() {
  call_handlers::LeaveIncomingCallScope(scope_.address());
}

}  // namespace tavo::online::client_proxies
