// Socket I/O slot removal and release, and the endpoint address's text setter.
#include "online/collections/socket_slots.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/collections/collections_socket_records.h"
#include "online/collections/secret_strings.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/core_runtime/sockets/sockets_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::collections {
namespace {

using core_runtime::SocketOperationSetRecord;
using foundation::SocketOperation;
using vdk::guest::At;

constexpr uint32_t kCaller = 1;
constexpr uint32_t kPendingWaitMs = 1000;

// The event of entry `index`, or 0 when the table's event block does not hold that many.
uint32_t EventOf(const SocketOperationSetRecord& table, uint32_t index) {
  const uint32_t events = table.events;
  if (events == 0 || strings::CountedBlockCount(events) <= index) return 0;
  return At<vdk::be_u32>(events + 4 * index);
}

}  // namespace

void SocketIoTableRemove(uint32_t table, uint32_t slot) {
  vdk::guest::Enter<"SocketIoTableRemove">();
  if (slot == 0) return;
  core_runtime::FrameworkScopedLock lock(table + offsetof(SocketOperationSetRecord, lock));
  SocketOperationSetRecord& record = At<SocketOperationSetRecord>(table);
  for (uint32_t i = 0; i < core_runtime::kSocketOperationSlots; ++i) {
    if (record.slots[i] != slot) continue;
    core_runtime::ReleaseSocketOperation(table, slot);  // clears the entry and frees the slot
    if (const uint32_t event = EventOf(record, i); event != 0) {
      vdk::net::NetDll_WSAResetEvent(kCaller, event);
    }
    return;
  }
}

void ReleaseSocketIoSlot(uint32_t socket, uint32_t slot) {
  vdk::guest::Enter<"ReleaseSocketIoSlot">();
  if (slot == 0) return;
  SocketOperation& operation = At<SocketOperation>(slot);
  if (operation.status == foundation::kOperationPending) {
    const uint32_t event_cell = slot + offsetof(SocketOperation, overlapped) +
                                offsetof(vdk::net::WsaOverlapped, event);
    vdk::net::NetDll_WSAWaitForMultipleEvents(kCaller, 1, vdk::GuestPtr<vdk::be_u32>(event_cell), 0,
                                              kPendingWaitMs, 0);
  }
  if (const uint32_t held = operation.flags; held != 0) {
    operation.flags = 0;  // released once, whoever looks at the slot next
    foundation::RefCountedReleaseCall(held);
  }
  const uint32_t table = At<core_runtime::ConnectionSocketRecord>(socket).operation_set;
  if (table != 0) SocketIoTableRemove(table, slot);
}

void SetOptionalString(uint32_t address, uint32_t text) {
  vdk::guest::Enter<"SetOptionalString">();
  EndpointTextFields& fields = At<EndpointTextFields>(address + kEndpointTextOffset);
  const uint32_t old = fields.text;
  vdk::guest::StackLocal<strings::FrameworkString> copy;
  if (text != 0) strings::DuplicateString(copy.address(), text);
  if (old != 0) {
    // An address text may carry key parameters: its characters are wiped before they go.
    WipeAndFreeStringBuffer(old);
    fields.text = 0;
    fields.has_text = 0;
  }
  if (text == 0 || copy->chars == 0) return;
  fields.text = copy->chars;
  fields.parsed = 0;
  fields.valid = 0;
  fields.has_text = 1;
}

}  // namespace tavo::online::collections
