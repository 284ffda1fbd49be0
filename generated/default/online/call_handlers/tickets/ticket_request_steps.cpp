// The ticket request's steps and its address entries.
#include "online/call_handlers/tickets/ticket_request_steps.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/heap/allocation.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/tickets/ticket_request_methods.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/packets/bit_stream.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/streams/bit_stream.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;
using Operation = TicketRequestOperationRecord;

constinit const foundation::FrameworkConstantText kStepTexts[7] = {
    foundation::FrameworkConstantText{"resolving addresses"},
    foundation::FrameworkConstantText{"waiting for connection"},
    foundation::FrameworkConstantText{"checking prerequisites"},
    foundation::FrameworkConstantText{"sending ticket"},
    foundation::FrameworkConstantText{"answer received"},
    foundation::FrameworkConstantText{"finished"},
    foundation::FrameworkConstantText{"unknown state"},
};

constexpr std::array<uint32_t, 1> kAddressEntrySlots{kDeleteAddressEntryEntry.kAddress};
constinit const foundation::FrameworkClass kAddressEntryBaseClass{"AddressEntryBase",
                                                                  kAddressEntrySlots};
constinit const foundation::FrameworkClass kAddressEntryClass{"AddressEntry", kAddressEntrySlots};

uint32_t Field(uint32_t op, size_t offset) {
  return op + static_cast<uint32_t>(offset);
}
uint32_t Address(uint32_t entry) {
  return entry + static_cast<uint32_t>(offsetof(AddressEntryRecord, address));
}

// The principal of the operation's connection context; 0 without a context.
uint32_t ContextPrincipal(uint32_t op) {
  const uint32_t context = At<Operation>(op).context;
  if (context == 0 || !vdk::guest::Holds<ConnectionContextRecord>(context)) return 0;
  return At<ConnectionContextRecord>(context).principal;
}

// Frees the request stream, if any: its buffer reference released, then the stream.
void FreeRequestStream(uint32_t op) {
  const uint32_t stream = At<Operation>(op).request_stream;
  if (stream == 0) return;
  foundation::ResetHeldReference(stream);
  core_runtime::FrameworkDelete(stream);
  At<Operation>(op).request_stream = 0;
}

}  // namespace

uint32_t GetTicketRequestStateText(uint32_t op) {
  vdk::guest::Enter<"GetTicketRequestStateText">();
  const uint32_t step = At<Operation>(op).step;
  return kStepTexts[step < 6 ? step : 6].Address();
}

bool TicketRequestReady(uint32_t op) {
  vdk::guest::Enter<"TicketRequestReady">();
  const Operation& record = At<Operation>(op);
  return record.first_prerequisite != 0 && record.second_prerequisite != 0 && record.ticket != 0;
}

bool BeginTicketRequestMessage(uint32_t op) {
  vdk::guest::Enter<"BeginTicketRequestMessage">();
  FreeRequestStream(op);
  const uint32_t stream = core_runtime::FrameworkNew(sizeof(foundation::BitStreamRecord),
                                                     core_runtime::kNoSourceFile, 0);
  if (stream == 0) return false;
  serialisation::BitStreamInit(stream);
  At<Operation>(op).request_stream = stream;
  if (WriteTicketRequest(stream, ContextPrincipal(op), At<Operation>(op).ticket,
                         Field(op, offsetof(Operation, nonce))))
    return true;
  FreeRequestStream(op);
  foundation::StoreResult(Field(op, offsetof(Operation, result)), kTicketRequestNotSealed);
  FinishTicketRequest(op);
  return false;
}

void FinishTicketRequest(uint32_t op) {
  vdk::guest::Enter<"FinishTicketRequest">();
  const uint32_t pending = At<Operation>(op).pending;
  if (pending != 0) {
    At<Operation>(op).pending = 0;
    foundation::RefCountedReleaseCall(pending);
  }
  const uint32_t result = Field(op, offsetof(Operation, result));
  if (foundation::ResultSucceeded(result)) {  // ResultSuccessMatches with true
    const uint32_t answer = At<Operation>(op).answer_stream;
    bool right = false;
    if (answer != 0 && vdk::guest::Holds<foundation::BitStreamRecord>(answer)) {
      core_runtime::BitStreamSyncLimit(answer);  // also BitStreamRefreshLimit
      right = CheckTicketAnswer(answer, At<Operation>(op).nonce);
    }
    if (!right) foundation::StoreResult(result, kTicketAnswerRefused);
  }
  At<Operation>(op).step = 5;
  core_runtime::AsyncOperationFinish(op);
}

uint32_t AddressEntryBaseTable() {
  return kAddressEntryBaseClass.Table();
}
uint32_t AddressEntryTable() {
  return kAddressEntryClass.Table();
}

uint32_t ConstructAddressEntry(uint32_t entry) {
  vdk::guest::Enter<"ConstructAddressEntry">();
  At<AddressEntryRecord>(entry).table = kAddressEntryClass.Table();
  connection_manager::ConstructEndpointAddress(Address(entry));
  return entry;
}

uint32_t ConstructAddressEntryCopy(uint32_t entry, uint32_t source) {
  vdk::guest::Enter<"ConstructAddressEntryCopy">();
  At<AddressEntryRecord>(entry).table = kAddressEntryClass.Table();
  connection_manager::ConstructEndpointAddressCopy(Address(entry), Address(source));
  At<AddressEntryRecord>(entry).tag = At<AddressEntryRecord>(source).tag;
  return entry;
}

uint32_t ConstructAddressEntryInStorage(uint32_t storage, uint32_t source) {
  vdk::guest::Enter<"ConstructAddressEntryInStorage">();
  if (storage != 0) ConstructAddressEntryCopy(storage, source);
  return storage;
}

void DestroyAddressEntry(uint32_t entry) {
  vdk::guest::Enter<"DestroyAddressEntry">();
  At<AddressEntryRecord>(entry).table = kAddressEntryBaseClass.Table();
  connection_manager::DestroyEndpointAddress(Address(entry));
}

uint32_t DeleteAddressEntry(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter<"DeleteAddressEntry">();
  DestroyAddressEntry(entry);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(entry);
  return entry;
}
VDK_GUEST_FUNCTION(kDeleteAddressEntryEntry, DeleteAddressEntry);

uint32_t DeleteAddressEntryHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"DeleteAddressEntryHolder">();
  DestroyAddressEntry(holder + kHeldValueOffset);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteAddressEntryHolderEntry, DeleteAddressEntryHolder);

uint32_t DeleteEndpointAddressHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"DeleteEndpointAddressHolder">();
  connection_manager::DestroyEndpointAddress(holder + kHeldValueOffset);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteEndpointAddressHolderEntry, DeleteEndpointAddressHolder);

}  // namespace tavo::online::call_handlers
