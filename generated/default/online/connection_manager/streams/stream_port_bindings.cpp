// Stream port bindings and the probe sender.
#include "online/connection_manager/streams/stream_port_bindings.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/streams/datagram_ports.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/connection_manager/streams/stream_port_binding_records.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/network_host/connections_host_methods.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/stream_tables/type_eight_stream.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Puts streams into the port table of a manager's network host, takes the shared socket's stream
// out again, and builds the probe sender that ties a port to the address probe service. Binding
// goes from BindStreamPort or the guest-callable slot through ManagerRegisterStreamPort to the
// table NetworkHostRegistry finds. CreateProbeSender dates the service's epoch with the offset
// below, then allocates and constructs the sender, whose class table leads replies back to
// ProbeSenderReceive. The offset is process-wide host state, while the records worked on lie in
// guest memory.
std::atomic<int32_t> g_probe_clock_offset{0};

// The array position is the slot number, so the order is fixed. Only slot 3, the receive
// notification, is bound in this file.
constexpr std::array<uint32_t, 5> kProbeSenderSlots{
    connections::kDeletePortHandlerEntry.kAddress, kReceiveTaggedPacketEntry.kAddress,
    connections::kPortRegistrationTickEntry.kAddress, kProbeSenderReceiveEntry.kAddress,
    kSendTaggedPayloadEntry.kAddress};
constinit const foundation::FrameworkClass kProbeSenderClass{"ProbeSender", kProbeSenderSlots};
// The send slot must be the last one; adding or dropping an entry stops the build here.
static_assert(kProbeSenderSlots.size() == kDatagramPortSendSlot + 1);

void ResetProbeClockOffset() {
  g_probe_clock_offset.store(0);
}
// Initialising this constant is what registers the hook. Without it an offset set earlier would
// outlive a framework reset.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetProbeClockOffset);

}  // namespace

bool ManagerRegisterStreamPort(uint32_t manager, uint32_t stream, uint8_t port, uint32_t port_out) {
  vdk::guest::Enter<"ManagerRegisterStreamPort">();
  const uint32_t table = connections::NetworkHostRegistry(manager);
  // A manager without a table fails before anything is written to `port_out`.
  if (table == 0) return false;
  return connections::RegisterStreamPort(table, stream, port, port_out);
}

uint32_t ManagerRegisterStreamPortSlot(uint32_t manager, uint32_t stream, uint32_t port,
                                       uint32_t port_out) {
  vdk::guest::Enter(kManagerRegisterStreamPortEntry);
  // The guest passes a whole word. Without this test 0x100 would narrow to 0, which asks for any
  // free port, and the stream would land on a port nobody named.
  if (port > 0xFF) return 0;
  return ManagerRegisterStreamPort(manager, stream, static_cast<uint8_t>(port), port_out) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kManagerRegisterStreamPortEntry, ManagerRegisterStreamPortSlot);

uint32_t ConstructSharedSocketMember(uint32_t member) {
  vdk::guest::Enter(kConstructSharedSocketMemberEntry);
  (void)collections::ContainerTreeInit(member + static_cast<uint32_t>(offsetof(SharedSocket, map)));
  (void)collections::ContainerListInit(member +
                                       static_cast<uint32_t>(offsetof(SharedSocket, second)));
  connections::ConstructTypeEightStream(member +
                                        static_cast<uint32_t>(offsetof(SharedSocket, stream)));
  SharedSocket& record = At<SharedSocket>(member);
  // A clear registered byte makes UnregisterSharedSocketStream return at once on a member that was
  // never registered.
  record.wants_registration = 0;
  record.registered = 0;
  return member;
}
VDK_GUEST_FUNCTION(kConstructSharedSocketMemberEntry, ConstructSharedSocketMember);

void UnregisterSharedSocketStream(uint32_t member) {
  vdk::guest::Enter(kUnregisterSharedSocketStreamEntry);
  SharedSocket& record = At<SharedSocket>(member);
  // Without a manager there is no table to search. A call after a successful removal also ends
  // here, so repeating it is harmless.
  if (record.registered == 0 || record.manager == 0) return;
  const uint32_t table = connections::NetworkHostRegistry(record.manager);
  const bool removed = connections::RemoveByCompositeByteId(
      table,
      At<connections::StreamHead>(member + static_cast<uint32_t>(offsetof(SharedSocket, stream)))
          .type,
      kSharedSocketStreamPort);
  // A failed removal keeps the byte at 1, so a later call tries again.
  record.registered = removed ? 0 : 1;
}
VDK_GUEST_FUNCTION(kUnregisterSharedSocketStreamEntry, UnregisterSharedSocketStream);

bool BindStreamPort(uint32_t stream, uint8_t port, uint32_t port_out) {
  vdk::guest::Enter<"BindStreamPort">();
  // The stream's own port byte serves as the output address, so the table's choice lands directly
  // in the stream. With port 0 and 15 already taken, the byte becomes 14 if that is free.
  const uint32_t own_port = stream + static_cast<uint32_t>(offsetof(TransportStream, stream_byte));
  if (!ManagerRegisterStreamPort(At<TransportStream>(stream).manager, stream, port, own_port)) {
    return false;
  }
  // Copied only after success, from the byte just stored, so the caller sees the port really used
  // and not the 0 it may have asked for.
  if (port_out != 0) At<vdk::be_u8>(port_out) = static_cast<uint8_t>(At<vdk::be_u8>(own_port));
  return true;
}

int32_t ProbeClockOffset() {
  return g_probe_clock_offset.load();
}

// Takes effect at the next CreateProbeSender; an epoch already stored in a service does not move.
void SetProbeClockOffset(int32_t offset_ms) {
  g_probe_clock_offset.store(offset_ms);
}

uint32_t ConstructProbeSender(uint32_t sender, uint32_t service, uint32_t manager) {
  vdk::guest::Enter<"ConstructProbeSender">();
  connections::ConstructPortHandler(sender, kProbeSenderStreamType, kProbeSenderPort, manager);
  ProbeSender& record = At<ProbeSender>(sender);
  // Set after ConstructPortHandler so that the sender's own class is the one that stays, and slot
  // 3 leads to ProbeSenderReceive.
  record.registration.table = ProbeSenderTable();
  record.word = 0;
  record.service = service;
  return sender;
}

uint32_t ProbeSenderTable() {
  return kProbeSenderClass.Table();
}

void ProbeSenderReceive(uint32_t sender, uint32_t address, uint32_t payload,
                        uint32_t /*socket_key*/) {
  vdk::guest::Enter(kProbeSenderReceiveEntry);
  ForwardProbeReply(sender, address, payload);
}
VDK_GUEST_FUNCTION(kProbeSenderReceiveEntry, ProbeSenderReceive);

bool CreateProbeSender(uint32_t service, uint32_t manager) {
  vdk::guest::Enter<"CreateProbeSender">();
  // The offset is sign-extended and the sum wraps modulo 2^64, so a negative offset subtracts:
  // time 10000 with offset -500 gives 9500.
  At<AddressProbeService>(service).probe_epoch_ms =
      strings::CurrentTime() + static_cast<uint64_t>(static_cast<int64_t>(ProbeClockOffset()));
  const uint32_t sender =
      core_runtime::FrameworkAllocate(sizeof(ProbeSender), core_runtime::AllocationCategory::kObject);
  // A failed allocation skips construction, yet the result is still true. Callers learn whether a
  // sender exists from the service's `sender` word.
  if (sender != 0) (void)ConstructProbeSender(sender, service, manager);
  At<AddressProbeService>(service).sender = sender;
  return true;
}

}  // namespace tavo::online::connection_manager
