// The ticket gate: the ticket handshake's serving side on every connection a stream accepts.
#include "online/call_handlers/tickets/ticket_gate.h"

#include <array>
#include <cstddef>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/call_handlers/tickets/call_handlers_gate_records.h"
#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/calls/connection_call_user.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/transport/transport_methods.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::call_handlers {
namespace {

namespace cm = connection_manager;
namespace cp = client_proxies;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The gate's entries: the packets-and-meters run of subsystem 53, after the context holders' and
// the small classes' (0 to 23).
constexpr uint32_t kFirstGateEntry = 24;
constexpr vdk::guest::Entry<kHolderMethods.Address(kFirstGateEntry), uint32_t(uint32_t, uint32_t)>
    kDeleteGateEntry;
constexpr vdk::guest::Entry<kHolderMethods.Address(kFirstGateEntry + 1),
                            uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kAcceptEntry;
// Entries +2 to +4 are unused: the listener slots that do nothing are the call user's.
constexpr vdk::guest::Entry<kHolderMethods.Address(kFirstGateEntry + 5),
                            cp::EndpointDispatchSignature>
    kDispatchEntry;
constexpr vdk::guest::Entry<kHolderMethods.Address(kFirstGateEntry + 6),
                            void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kFrontGoneEntry;
constexpr vdk::guest::Entry<kHolderMethods.Address(kFirstGateEntry + 7),
                            cp::ProxyReplyReaderSignature>
    kReadReplyEntry;
static_assert(kFirstGateEntry + 7 < kFirstTransportTestEntry);

// The gate's class, in the stream listener's slot order; a connection's end is the call user's
// business (its close notice), so slots 2 to 4 are the call user's own.
constexpr std::array<uint32_t, 5> kGateSlots = {
    kDeleteGateEntry.kAddress, kAcceptEntry.kAddress, kListenerTerminatedEntry.kAddress,
    kListenerPeerDisconnectedEntry.kAddress, kListenerOwnsTerminationEntry.kAddress};
constinit const foundation::FrameworkClass kGateClass{"TicketGate", kGateSlots};

constexpr auto ExchangeSlots() {
  auto slots = cp::EndpointBaseSlots(cp::kDeletePeerProtocolClientEntry.kAddress);
  slots[cp::kEndpointDispatchSlot] = kDispatchEntry.kAddress;
  return slots;
}
constexpr auto kExchangeSlots = ExchangeSlots();
constinit const foundation::FrameworkClass kExchangeClass{"TicketExchangeEndpoint",
                                                          kExchangeSlots};

constexpr auto ClientSlots() {
  auto slots = cp::EndpointBaseSlots(cp::kDeleteProtocolClientEntry.kAddress);
  slots[cp::kEndpointDispatchSlot] = kReadReplyEntry.kAddress;
  return slots;
}
constexpr auto kClientSlots = ClientSlots();
constinit const foundation::FrameworkClass kClientClass{"TicketExchangeClient", kClientSlots};

TicketGateRecord& Gate(uint32_t gate) { return At<TicketGateRecord>(gate); }

bool IsGate(uint32_t gate) {
  return gate != 0 && vdk::guest::Holds<TicketGateRecord>(gate) &&
         Gate(gate).table == kGateClass.Table();
}

// The answer's room: one block of the buffer pool.
constexpr uint32_t kAnswerCapacity = 1024;

// A new empty pooled buffer (count 1) of `capacity`, 0 when none can be had.
uint32_t NewBuffer(uint32_t capacity) {
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0) shared_objects::PooledBufferCreate(buffer, capacity);
  return buffer;
}
// The buffer's storage zeroed (what a ticket request carried), then its reference released.
void WipeAndRelease(uint32_t buffer) {
  if (buffer == 0) return;
  const uint32_t data = foundation::PooledBufferData(buffer);
  const uint32_t capacity = foundation::PooledBufferCapacity(buffer);
  if (data != 0 && capacity != 0) vdk::crt::Memset(data, 0, capacity);
  foundation::RefCountedReleaseCall(buffer);
}

// The refusal answer written into `answer`.
void WriteRefusal(uint32_t answer) {
  StackLocal<foundation::BitStreamRecord> writer;
  core_runtime::BitReaderInit(writer.address(), answer);
  AppendTicketRefusal(writer.address());
  foundation::ResetHeldReference(writer.address());
}

// The gate's work undone on its stream (see StopListeningForTicketedConnections), its block back.
void Remove(uint32_t gate) {
  const uint32_t stream = Gate(gate).stream;
  if (stream != 0 && At<cm::TransportStream>(stream).listener == gate) {
    At<cm::TransportStream>(stream).listener = 0;
    std::vector<uint32_t> held;
    const uint32_t count = cm::CountStreamConnections(stream);
    const uint32_t first = At<cm::TransportStream>(stream).table.connections.first;
    for (uint32_t i = 0; i < count; ++i) held.push_back(At<vdk::be_u32>(first + 4 * i));
    for (const uint32_t connection : held) {
      const uint32_t front = FrontConnectionOf(connection);
      if (front != 0 && At<ForwardingConnectionRecord>(front).owner == Gate(gate).transport)
        UnbindFrontConnection(connection, 0, 0);
    }
  }
  if (const uint32_t endpoint = Gate(gate).endpoint; endpoint != 0) {
    Gate(gate).endpoint = 0;
    cp::RemoveHostEndpoint(Gate(gate).host, endpoint);
    cp::DeletePeerProtocolClient(endpoint, 1);
  }
  Gate(gate).table = 0;
  core_runtime::FrameworkRelease(gate, core_runtime::AllocationCategory::kObject);
}

uint32_t DeleteGate(uint32_t gate, uint32_t) {
  vdk::guest::Enter(kDeleteGateEntry);
  const connections::MasterLockScope lock;
  if (IsGate(gate)) Remove(gate);
  return gate;
}
VDK_GUEST_FUNCTION(kDeleteGateEntry, DeleteGate);

// An accepted connection carries calls to the gate's host behind a forwarding connection of the
// gate's transport. One accepted again (a new Connect from the same peer) keeps its forwarding
// connection but loses the principal it held: the new session proves itself again.
uint32_t Accept(uint32_t gate, uint32_t, uint32_t, uint32_t, uint32_t connection) {
  vdk::guest::Enter(kAcceptEntry);
  const connections::MasterLockScope lock;
  if (ConnectionCallUserOf(connection) == 0 &&
      AttachConnectionCallUser(connection, Gate(gate).host) == 0)
    return 0;
  if (const uint32_t front = FrontConnectionOf(connection); front != 0) {
    ReplaceConnectionRegistrationB(front, 0);
    ReplaceConnectionRegistrationA(front, 0);
    return 1;
  }
  const uint32_t transport = Gate(gate).transport;
  const uint32_t front = CreateConnection(
      transport, connection + static_cast<uint32_t>(offsetof(cm::TransportConnection, peer)));
  // Without one the connection still carries calls; its ticket requests are refused.
  if (front == 0) return 1;
  SetForwardingNotification(front, kFrontGoneEntry.kAddress, transport);
  AttachDelegate(front, connection);
  return 1;
}
VDK_GUEST_FUNCTION(kAcceptEntry, Accept);

// The notification of a gate's forwarding connection whose delegate went (unbound already): the
// forwarding connection destroyed by its transport, the word in `cell`.
void FrontGone(uint32_t front, uint32_t, uint32_t, uint32_t cell) {
  vdk::guest::Enter(kFrontGoneEntry);
  DestroyTransportConnection(At<vdk::be_u32>(cell), front);
}
VDK_GUEST_FUNCTION(kFrontGoneEntry, FrontGone);

}  // namespace

uint32_t ListenForTicketedConnections(uint32_t stream, uint32_t host, uint32_t transport) {
  vdk::guest::Enter<"ListenForTicketedConnections">();
  if (stream == 0 || host == 0 || transport == 0) return 0;
  const connections::MasterLockScope lock;
  if (At<cm::TransportStream>(stream).listener != 0) return 0;
  const uint32_t gate = core_runtime::FrameworkAllocate(sizeof(TicketGateRecord),
                                                        core_runtime::AllocationCategory::kObject);
  if (gate == 0) return 0;
  const uint32_t endpoint = core_runtime::FrameworkNew(sizeof(TicketExchangeEndpointRecord),
                                                       core_runtime::kNoSourceFile, 0);
  if (endpoint == 0) {
    core_runtime::FrameworkRelease(gate, core_runtime::AllocationCategory::kObject);
    return 0;
  }
  cp::ConstructPeerProtocolClient(endpoint, 1);
  At<vdk::be_u32>(endpoint) = kExchangeClass.Table();  // the endpoint's class word
  At<TicketExchangeEndpointRecord>(endpoint).transport = transport;
  cp::SetProtocolId(endpoint, kTicketExchangeProtocol);
  if (!cp::AddHostEndpoint(host, endpoint)) {
    cp::DeletePeerProtocolClient(endpoint, 1);
    core_runtime::FrameworkRelease(gate, core_runtime::AllocationCategory::kObject);
    return 0;
  }
  TicketGateRecord& record = Gate(gate);
  record.table = kGateClass.Table();
  record.stream = stream;
  record.host = host;
  record.transport = transport;
  record.endpoint = endpoint;
  At<cm::TransportStream>(stream).listener = gate;
  return gate;
}

void StopListeningForTicketedConnections(uint32_t stream) {
  vdk::guest::Enter<"StopListeningForTicketedConnections">();
  if (stream == 0) return;
  const connections::MasterLockScope lock;
  const uint32_t gate = At<cm::TransportStream>(stream).listener;
  if (IsGate(gate)) Remove(gate);
}

uint32_t FrontConnectionOf(uint32_t connection) {
  constexpr uint32_t kThroughFront = offsetof(ForwardingConnectionRecord, front) + 4;
  if (!vdk::guest::HoldsBytes(connection, kThroughFront)) return 0;
  const uint32_t front = At<ForwardingConnectionRecord>(connection).front;
  return IsForwardingConnection(front) && GetDelegate(front) == connection ? front : 0;
}

uint32_t RegistrationHolder(uint32_t connection) {
  const uint32_t front = FrontConnectionOf(connection);
  return front != 0 ? front : connection;
}

void DispatchTicketExchange(uint32_t endpoint, uint32_t request, uint32_t reply, uint32_t written,
                            uint32_t connection) {
  vdk::guest::Enter(kDispatchEntry);
  const uint32_t method = cp::ReadMethodId(request) & cp::kMethodNumberMask;
  if (method != kTicketExchangeMethod || At<foundation::MessageStreamRecord>(request).error != 0) {
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), cp::kNotServedCode);
    cp::RecordDispatchError(endpoint, result.address());
    return;
  }
  const uint32_t transport = At<TicketExchangeEndpointRecord>(endpoint).transport;
  const uint32_t front = FrontConnectionOf(connection);
  const bool gated = front != 0 && At<ForwardingConnectionRecord>(front).owner == transport;
  const uint32_t message = foundation::MessageStreamGetBuffer(request);
  const uint32_t size = message == 0 ? 0 : foundation::PooledBufferSize(message);
  const uint32_t position = foundation::MessageStreamGetPosition(request);
  const uint32_t left = position < size ? size - position : 0;
  const bool taken = gated && left <= kLongestTicketRequest;
  const uint32_t in = NewBuffer(taken && left != 0 ? left : 1);
  const uint32_t out = NewBuffer(kAnswerCapacity);
  if (in == 0 || out == 0) {
    // No buffer for the answer: the call fails as unanswerable rather than going unanswered.
    WipeAndRelease(in);
    if (out != 0) foundation::RefCountedReleaseCall(out);
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), cp::kDefaultFailureCode);
    cp::RecordDispatchError(endpoint, result.address());
    At<vdk::be_u8>(written) = 1;
    return;
  }
  // InstallRegistrations writes the refusal itself for a request that does not read or open.
  if (taken) {
    serialisation::StreamReadRemaining(request, in);
    InstallRegistrations(transport, in, out, front);
  } else {
    WriteRefusal(out);
  }
  cp::BeginMessage(reply, cp::ReplyNumber(kTicketExchangeMethod));
  serialisation::MessageStreamAppendBuffer(reply, out);
  WipeAndRelease(in);
  foundation::RefCountedReleaseCall(out);
  At<vdk::be_u8>(written) = 1;
}
VDK_GUEST_FUNCTION(kDispatchEntry, DispatchTicketExchange);

uint32_t TicketExchangeClientTable() { return kClientClass.Table(); }

uint32_t CreateTicketExchangeClient() {
  vdk::guest::Enter<"CreateTicketExchangeClient">();
  const uint32_t client =
      core_runtime::FrameworkNew(kTicketExchangeClientSize, core_runtime::kNoSourceFile, 0);
  if (client == 0) return 0;
  vdk::crt::Memset(client, 0, kTicketExchangeClientSize);
  cp::ConstructProtocolClient(client, 1);
  At<vdk::be_u32>(client) = kClientClass.Table();  // the client's class word
  cp::SetProtocolId(client, kTicketExchangeProtocol);
  return client;
}

bool CallTicketExchange(uint32_t client, uint32_t call, uint32_t request, uint32_t answer) {
  vdk::guest::Enter<"CallTicketExchange">();
  if (request == 0 || answer == 0) return false;
  const std::array<uint32_t, 1> outs{answer};
  return cp::RunCallWrapper(client, call, kTicketExchangeMethod, outs, [request](uint32_t message) {
    serialisation::MessageStreamAppendBuffer(message, request);
  });
}

void ReadTicketExchangeReply(uint32_t, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kReadReplyEntry);
  if (cp::ReadMethodId(reply) != cp::ReplyNumber(kTicketExchangeMethod)) return;
  const uint32_t answer = cp::GetOutParameterPointer(call, 0);
  if (answer == 0) return;
  foundation::PooledBufferClear(answer);
  const uint32_t message = foundation::MessageStreamGetBuffer(reply);
  const uint32_t size = message == 0 ? 0 : foundation::PooledBufferSize(message);
  const uint32_t position = foundation::MessageStreamGetPosition(reply);
  const uint32_t left = position < size ? size - position : 0;
  if (left <= kLongestTicketAnswer) serialisation::StreamReadRemaining(reply, answer);
}
VDK_GUEST_FUNCTION(kReadReplyEntry, ReadTicketExchangeReply);

}  // namespace tavo::online::call_handlers
