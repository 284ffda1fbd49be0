// Message routing, request serving and reply delivery of the framework's protocol host.
#include "online/client_proxies/hosts/request_serving.h"

#include <array>
#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/method.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_observer_hook.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::client_proxies {
namespace {

using foundation::CallMessageView;
using foundation::FrameworkResult;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The same slot is called in two ways: on a serving endpoint it is the dispatcher, on a client
// proxy it is the reply reader. The signature must fit the kind of endpoint, since the slot number
// alone does not tell them apart.
inline constexpr vdk::guest::Method<kEndpointDispatchSlot, EndpointDispatchSignature> kDispatch;
inline constexpr vdk::guest::Method<kEndpointDispatchSlot, ProxyReplyReaderSignature> kReadReply;
inline constexpr vdk::guest::Method<kGuardEnterSlot, void(uint32_t)> kGuardEnter;
inline constexpr vdk::guest::Method<kGuardLeaveSlot, void(uint32_t)> kGuardLeave;
// The protocol id travels as a full 32-bit argument in the slot calls; the slot entries further
// down cut it back to 16 bits.
inline constexpr vdk::guest::Method<kHostServeRequestSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                             uint32_t)>
    kHostServeRequest;
inline constexpr vdk::guest::Method<kHostDeliverReplySlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kHostDeliverReply;
inline constexpr vdk::guest::Method<kHostFindServingEndpointSlot, uint32_t(uint32_t, uint32_t)>
    kHostFindServing;
// The connection's send (slot 23), whose result record comes before the connection.
void SendOnConnection(uint32_t result, uint32_t connection, uint32_t buffer, uint32_t options) {
  // The method is looked up on the connection but called with the result address as its first
  // argument, so the connection moves to second place.
  const uint32_t code =
      vdk::guest::MethodAddress(connection, connection_manager::kSendConnectionDataSlot);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(code, result, connection, buffer,
                                                                 options);
}
// The length word in front of every received message.
inline constexpr uint32_t kReceivedLengthHeaderSize = 4;
// The connection's send option of a reply: reliable.
inline constexpr uint32_t kReplySendOptions = 1;

constinit const foundation::FrameworkConstantText kLockedName{"locked dispatches"};
constinit const foundation::FrameworkConstantText kUnlockedName{"unlocked dispatches"};
constinit const foundation::FrameworkConstantText kSlowRequestName{"slow requests"};
constinit const foundation::FrameworkConstantText kSlowDispatchName{"slow dispatches"};
constinit const foundation::GenerationAddress g_meters;

constexpr uint32_t kMeterSize = sizeof(core_runtime::RateMeterRecord);

// Makes the four meters as one block of adjacent records, which lets DispatchMeterAddress find
// each by its number.
uint32_t MakeMeters() {
  const uint32_t block = core_runtime::FrameworkAllocate(kMeterSize * kDispatchMeterCount,
                                                         core_runtime::AllocationCategory::kObject);
  // Without a block the meter addresses become 0 and CountMeter skips them: requests are still
  // served, just not metered.
  if (block == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "dispatch meters: no block");
    return 0;
  }
  // The order must be that of the DispatchMeter values, because the position in this array decides
  // which record gets which name.
  const std::array<uint32_t, kDispatchMeterCount> names{
      kLockedName.Address(), kUnlockedName.Address(), kSlowRequestName.Address(),
      kSlowDispatchName.Address()};
  const uint64_t now = strings::CurrentTime();
  for (uint32_t i = 0; i < kDispatchMeterCount; ++i)
    shared_objects::RateMeterInit(block + i * kMeterSize, names[i], now, true, false);
  return block;
}

// A meter of 0 is accepted and counts nothing, so callers need not check whether a meter could be
// made.
void CountMeter(uint32_t meter, uint64_t now, uint32_t amount) {
  if (meter != 0) core_runtime::RateMeterAdd(meter, now, amount);
}
void Count(DispatchMeter meter, uint64_t now) {
  CountMeter(DispatchMeterAddress(meter), now, 1);
}

ProtocolClientRecord& Endpoint(uint32_t endpoint) {
  return At<ProtocolClientRecord>(endpoint);
}
uint32_t EndpointMeter(uint32_t endpoint, uint32_t which) {
  return At<PeerProtocolClientRecord>(endpoint).owned[which];
}
// The guard is embedded in the host record. Its address is passed on, not a value read from it,
// because the guard is an object with methods of its own.
uint32_t HostGuard(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(FrameworkProtocolHostRecord, guard));
}
uint32_t HostTraffic(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(FrameworkProtocolHostRecord, traffic));
}

// The traffic of one message of `bytes` bytes of protocol `id`, under the master lock (the map
// may grow).
void CountTraffic(uint32_t host, uint16_t id, bool incoming, uint32_t bytes) {
  // Held until the bytes are added, so the statistics lock inside AddTrafficBytes is taken after
  // the master lock, in that order.
  const connections::MasterLockScope lock;
  const uint32_t entry = GetProtocolTrafficEntry(HostTraffic(host), id);
  AddTrafficBytes(incoming ? IncomingTraffic(entry) : OutgoingTraffic(entry), bytes);
}

// The lock order where a dispatch starts: no lock ranked after the master lock is held, since the
// dispatch takes the master lock (or its handlers do). Checked while lock-order checking is on.
void ExpectDispatchLockOrder() {
  using core_runtime::LockRank;
  for (const LockRank rank : {LockRank::kObject, LockRank::kHttpMultiHandle, LockRank::kHttpShare,
                              LockRank::kAllocator})
    core_runtime::ExpectNoLockOfRank(rank, "a remote-call request dispatch");
}

void SetResult(uint32_t result, uint32_t code) {
  foundation::StoreResult(result, code);
}

// The request after its protocol header on `endpoint` (0: not served), the reply written into
// `out` when *written is set, preceded by the reply header of `header_id` when one is given.
void ServeAndAnswer(uint32_t host, uint32_t endpoint, uint32_t request, uint32_t out,
                    uint32_t written, uint32_t connection, const uint16_t* header_id) {
  // Reading the call id moves the request on to what the dispatcher expects. The id is kept for
  // the reply, where HandleProxyReply uses it to find the waiting call.
  const uint32_t call_id = ReadMethodId(request);
  StackLocal<CallMessageView> body;
  serialisation::CallMessageInit(body.address());
  // Cleared first, so a dispatcher that does not set the byte leaves the request unanswered.
  At<vdk::be_u8>(written) = 0;
  if (endpoint == 0) {
    // An unserved request is answered as well, with an empty body, so that the caller's pending
    // call ends with a failure instead of waiting for a reply.
    At<vdk::be_u8>(written) = 1;
    // The outcome must be in the current incoming call before WriteReply runs below, since
    // WriteReply is given that record. With no current call there is nowhere to store it.
    const uint32_t current = HostCurrentIncomingCall(host);
    if (current != 0)
      SetResult(current + static_cast<uint32_t>(offsetof(IncomingCallRecord, outcome)),
                kNotServedCode);
  } else {
    DispatchUnderHostGuard(host, endpoint, request, body.address(), written, connection);
  }
  // The reply is put together only after the dispatch, when outcome and body are settled. The
  // protocol header has to come first, as the receiver reads it before the status.
  if (At<vdk::be_u8>(written) != 0) {
    if (header_id != nullptr) WriteCompactProtocolId(out, 0, *header_id);
    WriteReply(out, HostCurrentIncomingCall(host), call_id, body.address());
  }
  // The body is released on every path, whether or not a reply was written.
  foundation::DetachAndReleaseHeld(body.address());
}

}  // namespace

uint32_t DispatchMeterAddress(DispatchMeter meter) {
  // The block is made on first use. kSlowRequest, with value 2, is the third record, at block + 2
  // * kMeterSize; a missing block gives 0, not a small offset that looks like an address.
  const uint32_t block = g_meters.Get(MakeMeters);
  return block == 0 ? 0 : block + static_cast<uint32_t>(meter) * kMeterSize;
}

void EnsureEndpointMeters(uint32_t endpoint) {
  vdk::guest::Enter<"EnsureEndpointMeters">();
  const PeerProtocolClientRecord& peer = At<PeerProtocolClientRecord>(endpoint);
  // The set-up is skipped only when all three meters are there; a single missing one leads to
  // SetUpPeerClientMembers.
  if (peer.owned[kEndpointCallMeter] != 0 && peer.owned[kEndpointRequestBytesMeter] != 0 &&
      peer.owned[kEndpointReplyBytesMeter] != 0)
    return;
  SetUpPeerClientMembers(endpoint);
}

void RunIncomingRequest(uint32_t endpoint, uint32_t request, uint32_t reply, uint32_t written,
                        uint32_t connection) {
  vdk::guest::Enter<"RunIncomingRequest">();
  ExpectDispatchLockOrder();
  // Must come before the first CountMeter below, or the first request on a new endpoint would find
  // no meter and go uncounted.
  EnsureEndpointMeters(endpoint);
  // One clock reading serves the call meter and the request's start (the clock counts
  // milliseconds; the scope set-up between them takes a small part of one).
  const uint64_t t1 = strings::CurrentTime();
  CountMeter(EndpointMeter(endpoint, kEndpointCallMeter), t1, 1);
  // Fetched once and used for both push and pop, so the two work on the same registry. With none,
  // both are left out.
  const uint32_t registry = serialisation::GetRootAuxObject();
  if (connection != 0) {
    if (registry != 0)
      connection_manager::PushThreadScope(registry, ConnectionRegistration1(connection),
                                          ConnectionRegistration2(connection),
                                          ConnectionPeerAddress(connection), 0);
    // Binds the endpoint to the connection for this request. Without a connection this is left
    // out, so a target that DeliverLocalCall set on the endpoint stays in place.
    SetCurrentCall(endpoint, connection);
  } else if (registry != 0) {
    // The endpoint's own tags name the caller here, so they have to be read before the unbinding
    // below clears them.
    connection_manager::PushThreadScope(registry, Endpoint(endpoint).call_tag1,
                                        Endpoint(endpoint).call_tag2, 0, 0);
  }
  // Copied before the dispatch: the steps after it go by the flags the request started with, even
  // if the handler changes the endpoint.
  const uint32_t flags = Endpoint(endpoint).flags;
  uint64_t t2 = t1;
  if ((flags & kEndpointSecondSendPath) != 0) {
    Count(DispatchMeter::kUnlocked, t1);
    t2 = strings::CurrentTime();
    kDispatch(endpoint, request, reply, written, connection);
  } else {
    // The lock covers the dispatch alone and is given up before the slow-run counts, the unbinding
    // and the pop.
    const connections::MasterLockScope lock;
    // The dispatch's start, read once the lock is held, is also the locked dispatch's count.
    t2 = strings::CurrentTime();
    Count(DispatchMeter::kLocked, t2);
    kDispatch(endpoint, request, reply, written, connection);
  }
  const uint64_t t3 = strings::CurrentTime();
  // A slow request includes the wait for the master lock, a slow dispatch does not. After 400 ms
  // of waiting and 200 ms in the dispatcher, 600 exceeds 500 and counts as a slow request, while
  // 200 counts as no slow dispatch. Exactly 500 ms is not slow. The signed difference keeps a
  // clock that stepped back from looking like a huge duration.
  if (static_cast<int64_t>(t3 - t1) > kSlowRequestMs) Count(DispatchMeter::kSlowRequest, t3);
  if (static_cast<int64_t>(t3 - t2) > kSlowRequestMs) Count(DispatchMeter::kSlowDispatch, t3);
  ProtocolClientRecord& fields = Endpoint(endpoint);
  // A binding made for this one request is undone, so the next request or call on the endpoint
  // does not inherit its connection and tags. An explicit target outlives the request and is kept.
  if (fields.explicit_target == 0) {
    fields.reply_connection = 0;
    fields.explicit_target = 0;
    fields.call_tag1 = 0;
    fields.call_tag2 = 0;
  }
  if (registry != 0) connection_manager::PopThreadScope(registry);
  // Overrides whatever the dispatcher stored. It comes before the byte counts so that a reply that
  // will not be sent is not added to the reply meter.
  if ((flags & kEndpointSetUpByService) != 0) At<vdk::be_u8>(written) = 0;
  // Local calls have no connection and are left out of the byte meters, though the call meter
  // above did count them.
  if ((flags & kEndpointForwardNotifications) != 0 && connection != 0) {
    const uint64_t now = strings::CurrentTime();
    CountMeter(EndpointMeter(endpoint, kEndpointRequestBytesMeter), now,
               foundation::CallMessagePayloadSize(request));
    // Reply bytes count only when there is an answer; the request's bytes count either way.
    if (At<vdk::be_u8>(written) != 0)
      CountMeter(EndpointMeter(endpoint, kEndpointReplyBytesMeter), now,
                 foundation::CallMessagePayloadSize(reply));
  }
}

void DispatchUnderHostGuard(uint32_t host, uint32_t endpoint, uint32_t request, uint32_t reply,
                            uint32_t written, uint32_t connection) {
  vdk::guest::Enter<"DispatchUnderHostGuard">();
  const uint32_t guard = HostGuard(host);
  // The guard is entered before RunIncomingRequest takes the master lock and left after it is
  // released. Code that needs both has to keep that order.
  kGuardEnter(guard);
  RunIncomingRequest(endpoint, request, reply, written, connection);
  kGuardLeave(guard);
}

void HostHandleRequest(uint32_t host, uint32_t endpoint, uint32_t request, uint32_t out,
                       uint32_t written, uint32_t connection) {
  vdk::guest::Enter<"HostHandleRequest">();
  // With no header id the output starts at the status, which is where HandleProxyReply begins to
  // read. DeliverLocalCall relies on this.
  ServeAndAnswer(host, endpoint, request, out, written, connection, nullptr);
}

uint32_t ServeRequest(uint32_t host, uint16_t id, uint32_t request, uint32_t reply,
                      uint32_t written, uint32_t connection) {
  vdk::guest::Enter<"ServeRequest">();
  // The endpoint is looked up through the host's own slot, so a host class with another lookup can
  // still use this body. A lookup that yields 0 is passed on, and AnswerRequestOnEndpoint decides
  // what follows.
  return AnswerRequestOnEndpoint(host, id, kHostFindServing(host, id), request, reply, written,
                                 connection);
}

uint32_t AnswerRequestOnEndpoint(uint32_t host, uint16_t id, uint32_t endpoint, uint32_t request,
                                 uint32_t reply, uint32_t written, uint32_t connection) {
  vdk::guest::Enter<"AnswerRequestOnEndpoint">();
  // Protocol 1 without an endpoint is met with silence, while another unserved protocol gets the
  // not-served reply. The byte is cleared here because ServeAndAnswer, which would do it, is not
  // reached.
  if (endpoint == 0 && id == 1) {
    At<vdk::be_u8>(written) = 0;
    return 0;
  }
  // Passing the id makes ServeAndAnswer put the protocol header in front, which a reply needs to
  // be routed on the other side.
  ServeAndAnswer(host, endpoint, request, reply, written, connection, &id);
  return endpoint;
}
namespace {
// The form called through the slot: the guest passes the id in a 32-bit argument, of which the low
// 16 bits count, so 0x10005 becomes 5.
uint32_t ServeRequestSlot(uint32_t host, uint32_t id, uint32_t request, uint32_t reply,
                          uint32_t written, uint32_t connection) {
  return ServeRequest(host, static_cast<uint16_t>(id), request, reply, written, connection);
}
}  // namespace
VDK_GUEST_FUNCTION(kServeRequestEntry, ServeRequestSlot);

void RouteReceivedMessage(uint32_t host, uint32_t record, uint32_t connection, uint32_t buffer) {
  vdk::guest::Enter<"RouteReceivedMessage">();
  // A buffer shorter than the length header holds no message; a reader would start at its first
  // byte and take the length for a protocol header.
  if (foundation::PooledBufferSize(buffer) < kReceivedLengthHeaderSize) return;
  StackLocal<CallMessageView> message;
  core_runtime::CallMessageFromBuffer(message.address(), buffer);
  StackLocal<vdk::be_u32> is_request;
  StackLocal<vdk::be_u16> id;
  *is_request = 0;
  *id = 0;
  // Reads the header and leaves the message just behind it: at the call id for a request, at the
  // status for a reply.
  ReadCompactProtocolId(message.address(), is_request.address(), id.address());
  if (message->error != 0) {
    // Not even a protocol header: nothing to serve, nobody to answer.
    foundation::DetachAndReleaseHeld(message.address());
    return;
  }
  const uint16_t protocol = *id;
  // Counted before the kind of message is looked at, so replies and requests for unserved
  // protocols are included. The size is that of the whole buffer, with the 4-byte length header.
  CountTraffic(host, protocol, true, foundation::PooledBufferSize(buffer));
  if (*is_request != 0) {
    // Makes `record` the host's current incoming call, which ServeAndAnswer looks up for the
    // outcome. It lasts to the end of this branch, past the sending of the reply.
    const IncomingCallScope scope(host, record);
    StackLocal<CallMessageView> reply;
    serialisation::CallMessageInit(reply.address());
    StackLocal<vdk::be_u8> written;
    *written = 0;
    NotifyRequestStart();
    // The returned endpoint is not needed: whether there is something to send is told by `written`
    // and the record.
    kHostServeRequest(host, protocol, message.address(), reply.address(), written.address(),
                      connection);
    // The observer's end notice comes before the reply is sent, so the time of the send is not
    // part of the observed request.
    NotifyRequestEnd(connection);
    // All three must hold: the handler did not put the reply off, something was written, and there
    // is a connection to send on. Otherwise the reply is merely released below.
    if (At<IncomingCallRecord>(record).deferred_reply == 0 && *written != 0 && connection != 0) {
      const uint32_t finished = serialisation::FinishMessage(reply.address());
      StackLocal<FrameworkResult> sent;
      SendOnConnection(sent.address(), connection, finished, kReplySendOptions);
      // Counts the finished buffer, whatever result the send stored in `sent`.
      CountTraffic(host, protocol, false, foundation::PooledBufferSize(finished));
    }
    foundation::DetachAndReleaseHeld(reply.address());
  } else {
    // Spans the delegate's lookup and the whole delivery. HandleProxyReply takes the lock again,
    // which works because it is recursive.
    const connections::MasterLockScope lock;
    const uint32_t delegate = At<FrameworkProtocolHostRecord>(host).reply_delegate;
    // A delegate is called through its own slot 3, so it may handle the reply in another way than
    // this host would.
    const uint32_t target = delegate != 0 ? delegate : host;
    kHostDeliverReply(target, protocol, message.address(), connection);
  }
  // Released last, since both the request's handler and the reply's reader work on this view.
  foundation::DetachAndReleaseHeld(message.address());
}

void RouteReceivedMessageFromConnection(uint32_t host, uint32_t record, uint32_t connection,
                                        uint32_t buffer) {
  vdk::guest::Enter<"RouteReceivedMessageFromConnection">();
  // Set before routing, so handlers can find the connection through the host. Afterwards the field
  // is 0, whatever it held before.
  At<FrameworkProtocolHostRecord>(host).current_connection = connection;
  RouteReceivedMessage(host, record, connection, buffer);
  At<FrameworkProtocolHostRecord>(host).current_connection = 0;
}

uint32_t DeliverReplyByProtocolId(uint32_t host, uint16_t id, uint32_t reply, uint32_t connection) {
  vdk::guest::Enter<"DeliverReplyByProtocolId">();
  (void)host;
  // The registry is not tied to a host, which is why `host` goes unused. No lock is taken here:
  // RouteReceivedMessage holds the master lock around the call, so lookup and completion happen in
  // one hold.
  const uint32_t proxy =
      remote_calls::FindProtocolInRegistry(remote_calls::GetProtocolRegistry(), id, 0);
  if (proxy != 0) HandleProxyReply(proxy, reply, connection);
  return proxy;
}
namespace {
// The 32-bit form for the slot, with the id cut to 16 bits as in ServeRequestSlot.
uint32_t DeliverReplySlot(uint32_t host, uint32_t id, uint32_t reply, uint32_t connection) {
  return DeliverReplyByProtocolId(host, static_cast<uint16_t>(id), reply, connection);
}
}  // namespace
VDK_GUEST_FUNCTION(kDeliverReplyByProtocolIdEntry, DeliverReplySlot);

namespace {
// Whether the reply number ahead in `reply` is that of the method the call's request carried (a
// call that recorded none takes any). The number is looked at, not consumed. A reply of another
// method would make its reader write values of that method's types through the out-parameters
// this call registered for its own.
bool ReplyIsOfCallsMethod(uint32_t reply, uint32_t call) {
  // The call keeps the number of its request's method; ReplyNumber turns it into the number the
  // matching reply must carry.
  const uint32_t method = At<foundation::CallContextRecord>(call).request_method;
  if (method == 0) return true;
  const uint32_t position = foundation::MessageStreamGetPosition(reply);
  // Added in 64 bits, because a position such as 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and
  // seem to fit.
  if (uint64_t{position} + 4 > foundation::MessageStreamSize(reply)) return true;  // the reader fails it
  const uint32_t number = ReadMethodId(reply) & kMethodNumberMask;
  // Goes back to where the number starts, because the reply reader reads it again itself.
  foundation::MessageStreamSeek(reply, position);
  return number == ReplyNumber(method);
}
}  // namespace

void HandleProxyReply(uint32_t proxy, uint32_t reply, uint32_t connection) {
  vdk::guest::Enter<"HandleProxyReply">();
  const connections::MasterLockScope lock;
  // Done before anything is read, so the proxy is already bound to the replying connection when
  // its reader runs.
  SetCurrentCall(proxy, connection);
  StackLocal<FrameworkResult> result;
  // Starts as a failure, so the code tested below has a defined value before the status is read.
  foundation::InitResultFailure(result.address());
  ReadReplyStatus(reply, result.address());
  const uint32_t call_id = ReadMethodId(reply);
  // All three parts of the key must match: the right call id arriving on another connection, or
  // for another protocol, ends no call.
  const uint32_t call = serialisation::FindPendingCall(remote_calls::GetPendingCallTable(), call_id,
                                                       connection, Endpoint(proxy).protocol_id);
  if (call == 0) return;
  // The top bit marks a failure: 0x80010002 has it, 0x00010001 does not. This is tested before the
  // method number because a failed reply may have an empty body, as that of an unserved protocol
  // does.
  if ((result->code & 0x80000000u) != 0) {
    connections::MarkCallFailed(call, result.address());
    return;
  }
  // Has to come before the reader runs, as that is what writes to the out-parameters.
  if (!ReplyIsOfCallsMethod(reply, call)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "reply of another method than call {:#x}'s: left unread",
                 call_id);
    // Until here the result holds the success status the reply carried, so it is reset before the
    // call is ended as failed. Ending it now keeps the caller from waiting on a reply that was
    // already used up.
    foundation::InitResultFailure(result.address());
    connections::MarkCallFailed(call, result.address());
    return;
  }
  kReadReply(proxy, reply, call);
  // A reader that ended the call itself (a reply its call cannot take) has decided its outcome.
  if (At<foundation::CallContextRecord>(call).state !=
      static_cast<uint32_t>(connections::CallState::kInProgress)) {
    return;
  }
  // Looked at only after the state check above, so a call its reader has ended is not ended a
  // second time.
  if (At<CallMessageView>(reply).error != 0) {
    // The reply ended before its values: the out-parameters are half filled, not a success.
    foundation::InitResultFailure(result.address());
    connections::MarkCallFailed(call, result.address());
    return;
  }
  // The success code is set afresh: any status without the failure bit ends the call with this one
  // code.
  SetResult(result.address(), kCallSucceededCode);
  connections::MarkCallSucceeded(call, result.address());
}

uint32_t DeliverLocalCall(uint32_t result, uint32_t host, uint32_t request, uint32_t proxy,
                          uint32_t endpoint, uint32_t connection) {
  vdk::guest::Enter<"DeliverLocalCall">();
  StackLocal<CallMessageView> reply;
  serialisation::CallMessageInit(reply.address());
  StackLocal<vdk::be_u8> written;
  *written = 1;
  // An endpoint that belongs to no host yet is given this one; an existing host is kept. The
  // endpoint and proxy records are read right away, so neither address may be 0.
  if (Endpoint(endpoint).host == 0) Endpoint(endpoint).host = host;
  // Must precede the request: without a connection, RunIncomingRequest takes the caller's tags
  // from the endpoint.
  if (Endpoint(proxy).explicit_target != 0)
    SetExplicitTarget(endpoint, Endpoint(proxy).call_tag1, Endpoint(proxy).call_tag2);
  foundation::InitResultFailure(result);
  // A record of its own keeps this call's outcome apart from that of an incoming call that may be
  // under way on the same host.
  StackLocal<IncomingCallRecord> record;
  ConstructIncomingCallRecord(record.address());
  {
    const IncomingCallScope scope(host, record.address());
    HostHandleRequest(host, endpoint, request, reply.address(), written.address(), connection);
    // Copied while the record is still the current call. The block then ends, so the reply is
    // handled outside the incoming-call scope.
    At<FrameworkResult>(result) = record->outcome;
  }
  if (*written != 0) {
    const connections::MasterLockScope lock;
    // The connection is given as 0, even if the request ran with one, so the pending call is found
    // only if it was filed with connection 0.
    HandleProxyReply(proxy, reply.address(), 0);
  }
  // Needed on both paths: the reply view exists even when nothing was written into it.
  foundation::DetachAndReleaseHeld(reply.address());
  return result;
}
VDK_GUEST_FUNCTION(kDeliverLocalCallEntry, DeliverLocalCall);

}  // namespace tavo::online::client_proxies
