// The connection's call user: reassembly, routing and the close notice of a call-carrying
// connection.
#include "online/call_handlers/calls/connection_call_user.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_handlers_call_user_records.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/messages/message_handoff.h"

namespace tavo::online::call_handlers {
namespace {

namespace cm = connection_manager;
using vdk::guest::At;

// Entries 0 to 4 fill the user's class, 5 to 8 replace slots of the connection's class, and 9 and
// 10 fill the embedded handler's class. Each number must stay unique within the run, as it fixes
// the entry's guest address.
constexpr vdk::guest::Entry<kCallUserMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteUserEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(1),
                            uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kAcceptEntry;
constexpr auto& kTerminatedEntry = kListenerTerminatedEntry;
constexpr auto& kPeerDisconnectedEntry = kListenerPeerDisconnectedEntry;
constexpr auto& kOwnsTerminationEntry = kListenerOwnsTerminationEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(5), uint32_t(uint32_t, uint32_t)>
    kDeleteConnectionEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(6), void(uint32_t)> kOnClosedEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(7), void(uint32_t, uint32_t, uint64_t)>
    kDeliverDataEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(8), void(uint32_t, uint64_t, uint32_t)>
    kDropStaleEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(9), uint32_t(uint32_t, uint32_t)>
    kDeleteHandlerEntry;
constexpr vdk::guest::Entry<kCallUserMethods.Address(10), void(uint32_t, uint32_t, uint32_t)>
    kReceiveMessageEntry;

// The position in this array is the slot number callers use, so the order must stay that of the
// listener's slots.
constexpr std::array<uint32_t, 5> kUserSlots = {
    kDeleteUserEntry.kAddress, kAcceptEntry.kAddress, kTerminatedEntry.kAddress,
    kPeerDisconnectedEntry.kAddress, kOwnsTerminationEntry.kAddress};
constinit const foundation::FrameworkClass kUserClass{"ConnectionCallUser", kUserSlots};

constexpr std::array<uint32_t, 2> kHandlerSlots = {kDeleteHandlerEntry.kAddress,
                                                   kReceiveMessageEntry.kAddress};
constinit const foundation::FrameworkClass kHandlerClass{"CallUserMessageHandler", kHandlerSlots};

// Starts from the transport connection's own entry in each slot and then replaces four, so a
// carrying connection behaves as a plain one everywhere else. The table must keep the transport's
// full slot count, because callers index it the same way for both classes.
constexpr auto CarryingSlots() {
  std::array<uint32_t, cm::kConnectionSlotCount> slots{};
  for (uint32_t slot = 0; slot < cm::kConnectionSlotCount; ++slot)
    slots[slot] = cm::kConnectionMethods.Address(slot);
  slots[cm::kConnectionDeleteSlot] = kDeleteConnectionEntry.kAddress;
  slots[cm::kConnectionOnClosedSlot] = kOnClosedEntry.kAddress;
  slots[cm::kDeliverTransportDataSlot] = kDeliverDataEntry.kAddress;
  slots[cm::kDropStaleReassemblySlot] = kDropStaleEntry.kAddress;
  return slots;
}
constexpr auto kCarryingSlots = CarryingSlots();
constinit const foundation::FrameworkClass kCarryingClass{"CallCarryingConnection",
                                                          kCarryingSlots};

// The user's `reserved` word: how many deliveries are under way on it (a handler may pump the
// transport and so nest one), and whether it was detached meanwhile, so that the outermost
// delivery frees it once the reassembly is done with its fields.
constexpr uint32_t kDeliveryDepthMask = 0xFFFF;
// This bit lies outside the depth mask, so counting deliveries up and down leaves it alone. For
// example, 0x80000001 is one delivery under way on a detached user, and taking 1 off leaves
// 0x80000000: depth 0, still marked.
constexpr uint32_t kDetachedWhileDelivering = 0x80000000;

ConnectionCallUserRecord& User(uint32_t user) { return At<ConnectionCallUserRecord>(user); }
cm::TransportConnection& Connection(uint32_t connection) {
  return At<cm::TransportConnection>(connection);
}

// Makes a user for either role: a connection of 0 marks a listening user. Returns 0 when the block
// is refused. The caller links the user to its connection or stream and holds the master lock
// while doing so.
uint32_t NewUser(uint32_t host, uint32_t connection) {
  const uint32_t user = core_runtime::FrameworkAllocate(sizeof(ConnectionCallUserRecord),
                                                        core_runtime::AllocationCategory::kObject);
  if (user == 0) return 0;
  ConnectionCallUserRecord& record = User(user);
  record.table = kUserClass.Table();
  record.host = host;
  record.connection = connection;
  record.reserved = 0;
  record.handler_table = kHandlerClass.Table();
  serialisation::ConnectionMessageFields& fields = record.fields;
  // The reassembly reaches the handler by this absolute guest address inside the user's own block,
  // so a user can't be moved or copied once made.
  fields.message_handler = user + kCallUserHandlerOffset;
  fields.reassembly = 0;
  fields.next_fragment = serialisation::kFirstFragmentNumber;
  fields.fragments_held = 0;
  fields.last_fragment_time = 0;
  return user;
}

// The user's block back, with the unfinished message it holds.
void FreeUser(uint32_t user) {
  serialisation::ConnectionMessageFields& fields = User(user).fields;
  const uint32_t unfinished = fields.reassembly;
  // The fields are emptied before the release call, so whatever runs during the release no longer
  // finds the message here and can't release it a second time.
  fields.reassembly = 0;
  fields.fragments_held = 0;
  if (unfinished != 0) foundation::RefCountedReleaseCall(unfinished);
  // With the class word at 0, IsCallUser turns down a leftover address for as long as the word
  // stays 0.
  User(user).table = 0;
  core_runtime::FrameworkRelease(user, core_runtime::AllocationCategory::kObject);
}

// Whether `user` is a call user (any of its kind).
bool IsCallUser(uint32_t user) {
  // A listener word may name an object of another class, so the address is checked for a whole
  // record before its class word is read. The order of the three tests matters.
  return user != 0 && vdk::guest::Holds<ConnectionCallUserRecord>(user) &&
         User(user).table == kUserClass.Table();
}


// A connection the user's stream accepted carries calls to the same host (one it already carries
// is accepted as it is).
uint32_t Accept(uint32_t user, uint32_t, uint32_t, uint32_t, uint32_t connection) {
  vdk::guest::Enter(kAcceptEntry);
  // Attaching refuses a connection that already has a listener, so one that already carries calls
  // has to be caught first, or it would be turned down with 0.
  if (ConnectionCallUserOf(connection) != 0) return 1;
  return AttachConnectionCallUser(connection, User(user).host) != 0 ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kAcceptEntry, Accept);

void Terminated(uint32_t, uint32_t, uint32_t) { vdk::guest::Enter(kTerminatedEntry); }
VDK_GUEST_FUNCTION(kTerminatedEntry, Terminated);

void PeerDisconnected(uint32_t, uint32_t) { vdk::guest::Enter(kPeerDisconnectedEntry); }
VDK_GUEST_FUNCTION(kPeerDisconnectedEntry, PeerDisconnected);

uint32_t OwnsTermination(uint32_t) {
  vdk::guest::Enter(kOwnsTerminationEntry);
  return 0;
}
VDK_GUEST_FUNCTION(kOwnsTerminationEntry, OwnsTermination);

uint32_t DeleteCarryingConnection(uint32_t connection, uint32_t flags) {
  vdk::guest::Enter(kDeleteConnectionEntry);
  // A forwarding connection in front of this one is unbound before it goes.
  UnbindFrontConnection(connection, 0, 0);
  // Detaching puts the transport's class word back before the transport's destructor runs, so that
  // destructor works on a plain connection. The host gets no lost-connection call from this
  // function, unlike in OnClosed.
  DetachConnectionCallUser(connection);
  return cm::DeleteTransportConnection(connection, flags);
}
VDK_GUEST_FUNCTION(kDeleteConnectionEntry, DeleteCarryingConnection);

// The connection ended (terminated, or closed by its peer): the host fails what was sent on it,
// then the user goes.
void OnClosed(uint32_t connection) {
  vdk::guest::Enter(kOnClosedEntry);
  // A forwarding connection in front of this one is unbound first (its notification fires).
  UnbindFrontConnection(connection, 0, 0);
  // Looked up only after the unbinding, whose notification may run other code. A second close
  // finds no user and returns, so the host is told once per attached user.
  const uint32_t user = ConnectionCallUserOf(connection);
  if (user == 0) return;
  if (const uint32_t host = User(user).host; host != 0) {
    // The host is told while the user is still attached, so during this call the connection can
    // still be traced to its user.
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(
        client_proxies::kHostConnectionLostSlot, host, connection, 0u);
  }
  // Takes the connection rather than the user found above: if the host's handling has already
  // detached it, the new lookup yields 0 and nothing is freed twice.
  DetachConnectionCallUser(connection);
}
VDK_GUEST_FUNCTION(kOnClosedEntry, OnClosed);

void DeliverData(uint32_t connection, uint32_t packet, uint64_t receive_time) {
  vdk::guest::Enter(kDeliverDataEntry);
  const uint32_t user = ConnectionCallUserOf(connection);
  if (user == 0) return;
  const uint32_t timeout = vdk::guest::CallMethod<uint32_t(uint32_t)>(
      cm::kConnectionInactivityTimeoutSlot, connection);
  // Raised before the reassembly starts, because a message handler may close the connection.
  // DetachConnectionCallUser then sees a depth above 0 and marks the user instead of freeing it
  // under the reassembly.
  User(user).reserved = User(user).reserved + 1;
  serialisation::DeliverReceivedMessageAt(user + kCallUserFieldsOffset, packet, receive_time,
                                          timeout);
  // Read afresh, since nested deliveries or a detach may have changed it. The local `user` is used
  // because a detached connection no longer names it. Detached two deliveries deep, the word is
  // 0x80000002: the inner one leaves 0x80000001 and frees nothing, the outer one leaves 0x80000000
  // and frees the user.
  const uint32_t state = User(user).reserved - 1;
  User(user).reserved = state;
  if ((state & kDeliveryDepthMask) == 0 && (state & kDetachedWhileDelivering) != 0) {
    FreeUser(user);
  }
}
VDK_GUEST_FUNCTION(kDeliverDataEntry, DeliverData);

void DropStale(uint32_t connection, uint64_t now, uint32_t timeout_ms) {
  vdk::guest::Enter(kDropStaleEntry);
  if (const uint32_t user = ConnectionCallUserOf(connection); user != 0) {
    // Works on the same embedded fields as DeliverData, so only the unfinished message of this
    // connection is considered.
    serialisation::DropStaleReassembly(user + kCallUserFieldsOffset, now, timeout_ms);
  }
}
VDK_GUEST_FUNCTION(kDropStaleEntry, DropStale);

// The handler is embedded in its user: nothing of its own to free.
uint32_t DeleteHandler(uint32_t handler, uint32_t) {
  // The flags are ignored, even when they ask for the storage back: the handler's address lies
  // inside the user's block, which goes back through FreeUser or the user's own destructor.
  vdk::guest::Enter(kDeleteHandlerEntry);
  return handler;
}
VDK_GUEST_FUNCTION(kDeleteHandlerEntry, DeleteHandler);

// A whole message of the connection, routed by the user's host under an incoming-call record of
// its own.
void ReceiveMessage(uint32_t handler, uint32_t, uint32_t buffer) {
  vdk::guest::Enter(kReceiveMessageEntry);
  // Undoes the offset added in NewUser: a user at 0x1000 has its handler at 0x1010, and taking 16
  // off gives 0x1000 again. This holds only for a handler embedded in a call user.
  const uint32_t user = handler - kCallUserHandlerOffset;
  const uint32_t host = User(user).host;
  const uint32_t connection = User(user).connection;
  if (host == 0 || buffer == 0) return;
  // Each message gets a record on its own frame, so a message routed from within another's
  // handling doesn't overwrite the outer call's state. The record is gone once this function
  // returns.
  vdk::guest::StackLocal<client_proxies::IncomingCallRecord> record;
  client_proxies::ConstructIncomingCallRecord(record.address());
  client_proxies::RouteReceivedMessageFromConnection(host, record.address(), connection, buffer);
}
VDK_GUEST_FUNCTION(kReceiveMessageEntry, ReceiveMessage);

}  // namespace

uint32_t ConnectionCallUserTable() { return kUserClass.Table(); }
uint32_t CallCarryingConnectionTable() { return kCarryingClass.Table(); }

uint32_t ConnectionCallUserOf(uint32_t connection) {
  // The class word is tested first, because a plain connection's listener may be an object of some
  // other kind.
  if (connection == 0 || Connection(connection).table != kCarryingClass.Table()) return 0;
  const uint32_t user = Connection(connection).listener;
  // The link must hold both ways: the connection names the user and the user names the connection.
  // A listening user has connection 0, so it never matches here.
  return IsCallUser(user) && User(user).connection == connection ? user : 0;
}

uint32_t AttachConnectionCallUser(uint32_t connection, uint32_t host) {
  vdk::guest::Enter<"AttachConnectionCallUser">();
  if (connection == 0) return 0;
  // Taken before the listener is tested and held until return, so two callers attaching to the
  // same connection can't both find the word at 0.
  const connections::MasterLockScope lock;
  // Any listener blocks the attachment, an earlier call user included, so a second attach returns
  // 0 and leaves the first user in place.
  if (Connection(connection).listener != 0) return 0;
  const uint32_t user = NewUser(host, connection);
  if (user == 0) return 0;
  cm::TransportConnection& record = Connection(connection);
  // The listener goes in before the class word, so by the time the connection is marked as
  // carrying calls it already names its user.
  record.listener = user;
  record.table = kCarryingClass.Table();
  return user;
}

void DetachConnectionCallUser(uint32_t connection) {
  vdk::guest::Enter<"DetachConnectionCallUser">();
  const connections::MasterLockScope lock;
  // Looked up under the lock, which makes a repeated detach harmless: the second one finds 0 and
  // returns.
  const uint32_t user = ConnectionCallUserOf(connection);
  if (user == 0) return;
  cm::TransportConnection& record = Connection(connection);
  record.listener = 0;
  record.table = cm::TransportConnectionTable();
  // Clearing the back link matters when the user outlives this call: a later delete of it then
  // doesn't take it for a carrying user.
  User(user).connection = 0;
  // A delivery higher up the call chain is still using the user's reassembly fields. The block is
  // left to the outermost DeliverData, which frees it when the depth is back to 0.
  if ((User(user).reserved & kDeliveryDepthMask) != 0) {
    User(user).reserved = User(user).reserved | kDetachedWhileDelivering;
    return;
  }
  FreeUser(user);
}

uint32_t ListenForCallConnections(uint32_t stream, uint32_t host) {
  vdk::guest::Enter<"ListenForCallConnections">();
  const connections::MasterLockScope lock;
  cm::TransportStream& record = At<cm::TransportStream>(stream);
  if (record.listener != 0) return 0;
  // Connection 0 is what marks this user as a listening one, and StopListeningForCallConnections
  // relies on it.
  const uint32_t user = NewUser(host, 0);
  if (user != 0) record.listener = user;
  return user;
}

void StopListeningForCallConnections(uint32_t stream) {
  vdk::guest::Enter<"StopListeningForCallConnections">();
  const connections::MasterLockScope lock;
  cm::TransportStream& record = At<cm::TransportStream>(stream);
  const uint32_t user = record.listener;
  // Leaves the stream alone unless its listener is a call user without a connection, so neither
  // another kind of listener nor a carrying user is freed here.
  if (!IsCallUser(user) || User(user).connection != 0) return;
  record.listener = 0;
  // Connections accepted earlier have users of their own, so they go on carrying calls after this.
  FreeUser(user);
}

uint32_t DeleteConnectionCallUser(uint32_t user, uint32_t flags) {
  vdk::guest::Enter(kDeleteUserEntry);
  // The user's connection word alone isn't enough: the connection must also name this user, or the
  // detach below would act on a different one.
  if (const uint32_t connection = User(user).connection;
      connection != 0 && ConnectionCallUserOf(connection) == user) {
    // Detaching frees the block (or leaves it to the delivery under way): nothing is left for the
    // flags to decide.
    DetachConnectionCallUser(connection);
    return user;
  }
  // Reached by a user that no connection names, such as a listening one. Without the storage flag
  // the block stays with the caller, but its cleared class word means IsCallUser no longer accepts
  // it.
  User(user).table = 0;
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(user, core_runtime::AllocationCategory::kObject);
  }
  return user;
}
VDK_GUEST_FUNCTION(kDeleteUserEntry, DeleteConnectionCallUser);

}  // namespace tavo::online::call_handlers
