// The forwarding connection: construction, binding, the forwarded slots and the registrations of
// a connection told to its owner.
#include "online/call_handlers/transport/forwarding_connection.h"

#include <array>
#include <cstddef>
#include <type_traits>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/transport/transport_methods.h"
#include "online/connection_manager/connection/addressed_endpoints.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"

namespace tavo::online::call_handlers {
namespace {

namespace cm = connection_manager;
using vdk::guest::At;

// Puts one connection object in front of another and passes its slot calls on to that delegate.
// AttachDelegate links the two through the front's delegate word and the delegate's front word,
// and DetachDelegate undoes both after withdrawing the registrations of each side. While no
// delegate is bound, queries get fixed answers, calls with a result record fail and the remaining
// void calls do nothing. UnbindFrontConnection starts from the delegate's side, finds the front,
// detaches it and fires its one-shot notification. Registration changes are told to the owning
// transport before the new value is stored.
constexpr uint32_t kResultConnectionGone = 0x80010004;
// The inactivity time-out that means none.
constexpr uint32_t kNoTimeout = 0xFFFFFFFF;

// Also used on delegates of other classes, because the base fields lie at the same offsets there.
// The delegate and notification words belong to the forwarding class alone and may be read only
// once the connection is known to be of that class.
ForwardingConnectionRecord& Record(uint32_t connection) {
  return At<ForwardingConnectionRecord>(connection);
}

// What an unbound forwarding connection answers for a query: it is idle (and so its disconnect is
// done); nothing else holds.
constexpr uint32_t UnboundAnswer(uint32_t slot) {
  // Any forwarded slot with a result ends up here when unbound, so 0 is also what a query for a
  // number or an address returns, not just a "no".
  return slot == cm::kConnectionIsIdleSlot || slot == cm::kConnectionIsDisconnectDoneSlot ? 1 : 0;
}

// A slot whose first argument is the connection: passed to the delegate's same slot.
template <uint32_t kSlot, typename Signature>
struct Forwarder;
// Splits the signature into result, connection and the remaining arguments, so that Run can put
// the delegate in the connection's place and leave the rest unchanged.
template <uint32_t kSlot, typename R, typename... A>
struct Forwarder<kSlot, R(uint32_t, A...)> {
  // Only the signature is borrowed from the transport connection's entry. The address is the
  // forwarding class's own for that slot, which keeps the two bodies apart.
  static constexpr vdk::guest::Entry<kForwardingMethods.Address(kSlot), R(uint32_t, A...)> kEntry{};
  static R Run(uint32_t connection, A... args) {
    vdk::guest::Enter(kEntry);
    // Read once, and nothing of the record is touched after the call, so the forwarded slot may
    // unbind this connection while it runs.
    const uint32_t delegate = Record(connection).delegate;
    if constexpr (std::is_void_v<R>) {
      if (delegate != 0) vdk::guest::CallMethod<R(uint32_t, A...)>(kSlot, delegate, args...);
    } else {
      if (delegate == 0) return static_cast<R>(UnboundAnswer(kSlot));
      // The same slot number is looked up in the delegate's own table, so a delegate must follow
      // the transport connection's slot layout. A delegate that is itself a forwarding connection
      // passes the call on once more.
      return vdk::guest::CallMethod<R(uint32_t, A...)>(kSlot, delegate, args...);
    }
  }
};
// The forwarder of a slot, with the signature the transport connection's entry of it declares.
template <uint32_t kSlot, const auto& kSame>
using ForwardOf =
    Forwarder<kSlot, typename std::remove_cvref_t<decltype(kSame)>::Signature>;

using F1 = ForwardOf<cm::kConnectionIsOpeningSlot, cm::kConnectionIsOpeningEntry>;
using F2 = ForwardOf<cm::kConnectionIsClosingSlot, cm::kConnectionIsClosingEntry>;
using F3 = ForwardOf<cm::kConnectionIsDisconnectingSlot, cm::kConnectionIsDisconnectingEntry>;
using F4 = ForwardOf<cm::kConnectionIsFaultedSlot, cm::kConnectionIsFaultedEntry>;
using F5 = ForwardOf<cm::kConnectionIsEstablishedSlot, cm::kConnectionIsEstablishedEntry>;
using F6 = ForwardOf<cm::kConnectionIsActiveSlot, cm::kConnectionIsActiveEntry>;
using F7 = ForwardOf<cm::kConnectionIsDisconnectDoneSlot, cm::kConnectionIsDisconnectDoneEntry>;
using F8 = ForwardOf<cm::kConnectionIsDeadSlot, cm::kConnectionIsDeadEntry>;
using F9 = ForwardOf<cm::kConnectionIsIdleSlot, cm::kConnectionIsIdleEntry>;
using F10 = ForwardOf<cm::kConnectionAcceptRequestSlot, cm::kConnectionAcceptRequestEntry>;
using F11 = ForwardOf<cm::kConnectionKeepAliveIntervalSlot, cm::kConnectionKeepAliveIntervalEntry>;
using F12 = ForwardOf<cm::kConnectionInactivityTimeoutSlot, cm::kConnectionInactivityTimeoutEntry>;
using F13 =
    ForwardOf<cm::kSetConnectionInactivityTimeoutSlot, cm::kSetConnectionInactivityTimeoutEntry>;
using F14 = ForwardOf<cm::kGetConnectionFlagSlot, cm::kGetConnectionFlagEntry>;
using F15 = ForwardOf<cm::kIsConnectionFlagClearSlot, cm::kIsConnectionFlagClearEntry>;
using F16 = ForwardOf<cm::kSetConnectionFlagSlot, cm::kSetConnectionFlagEntry>;
using F17 = ForwardOf<cm::kGetConnectionPeerFlagSlot, cm::kGetConnectionPeerFlagEntry>;
using F18 = ForwardOf<cm::kGetConnectionRoundTripSlot, cm::kGetConnectionRoundTripEntry>;
using F19 = ForwardOf<cm::kGetConnectionLastRoundTripSlot, cm::kGetConnectionLastRoundTripEntry>;
using F20 =
    ForwardOf<cm::kGetConnectionLastReceiveTimeSlot, cm::kGetConnectionLastReceiveTimeEntry>;
using F21 =
    ForwardOf<cm::kGetConnectionPeerSocketBlockSlot, cm::kGetConnectionPeerSocketBlockEntry>;
using F25 = ForwardOf<cm::kHandleConnectionPacketSlot, cm::kHandleConnectionPacketEntry>;
using F26 = ForwardOf<cm::kSendConnectionPacketSlot, cm::kSendConnectionPacketEntry>;
using F27 = ForwardOf<cm::kHandleTransportAckSlot, cm::kHandleTransportAckEntry>;
using F28 = ForwardOf<cm::kFlushSendWindowSlot, cm::kFlushSendWindowEntry>;
using F29 = ForwardOf<cm::kConnectionOnClosedSlot, cm::kConnectionOnClosedEntry>;
using F30 = ForwardOf<cm::kGetConnectionStateSlot, cm::kGetConnectionStateEntry>;
using F31 = ForwardOf<cm::kSetConnectionStateSlot, cm::kSetConnectionStateEntry>;
using F32 = ForwardOf<cm::kTerminateConnectionSlot, cm::kTerminateConnectionEntry>;
using F33 = ForwardOf<cm::kFaultConnectionSlot, cm::kFaultConnectionEntry>;
using F34 = ForwardOf<cm::kDeliverTransportDataSlot, cm::kDeliverTransportDataEntry>;
using F35 = ForwardOf<cm::kDropStaleReassemblySlot, cm::kDropStaleReassemblyEntry>;
using F36 = ForwardOf<cm::kConnectionStreamNoticeSlot, cm::kConnectionStreamNoticeEntry>;

// Each forwarder needs its own line, as the macro ties one entry to one body. The aliases skip 22
// to 24; the slots that take a result record first are written out by hand further down.
VDK_GUEST_FUNCTION(F1::kEntry, F1::Run);
VDK_GUEST_FUNCTION(F2::kEntry, F2::Run);
VDK_GUEST_FUNCTION(F3::kEntry, F3::Run);
VDK_GUEST_FUNCTION(F4::kEntry, F4::Run);
VDK_GUEST_FUNCTION(F5::kEntry, F5::Run);
VDK_GUEST_FUNCTION(F6::kEntry, F6::Run);
VDK_GUEST_FUNCTION(F7::kEntry, F7::Run);
VDK_GUEST_FUNCTION(F8::kEntry, F8::Run);
VDK_GUEST_FUNCTION(F9::kEntry, F9::Run);
VDK_GUEST_FUNCTION(F10::kEntry, F10::Run);
VDK_GUEST_FUNCTION(F11::kEntry, F11::Run);
VDK_GUEST_FUNCTION(F12::kEntry, F12::Run);
VDK_GUEST_FUNCTION(F13::kEntry, F13::Run);
VDK_GUEST_FUNCTION(F14::kEntry, F14::Run);
VDK_GUEST_FUNCTION(F15::kEntry, F15::Run);
VDK_GUEST_FUNCTION(F16::kEntry, F16::Run);
VDK_GUEST_FUNCTION(F17::kEntry, F17::Run);
VDK_GUEST_FUNCTION(F18::kEntry, F18::Run);
VDK_GUEST_FUNCTION(F19::kEntry, F19::Run);
VDK_GUEST_FUNCTION(F20::kEntry, F20::Run);
VDK_GUEST_FUNCTION(F21::kEntry, F21::Run);
VDK_GUEST_FUNCTION(F25::kEntry, F25::Run);
VDK_GUEST_FUNCTION(F26::kEntry, F26::Run);
VDK_GUEST_FUNCTION(F27::kEntry, F27::Run);
VDK_GUEST_FUNCTION(F28::kEntry, F28::Run);
VDK_GUEST_FUNCTION(F29::kEntry, F29::Run);
VDK_GUEST_FUNCTION(F30::kEntry, F30::Run);
VDK_GUEST_FUNCTION(F31::kEntry, F31::Run);
VDK_GUEST_FUNCTION(F32::kEntry, F32::Run);
VDK_GUEST_FUNCTION(F33::kEntry, F33::Run);
VDK_GUEST_FUNCTION(F34::kEntry, F34::Run);
VDK_GUEST_FUNCTION(F35::kEntry, F35::Run);
VDK_GUEST_FUNCTION(F36::kEntry, F36::Run);

// The three slots whose result record comes before the connection.
constexpr vdk::guest::Entry<kForwardingMethods.Address(cm::kConnectTransportConnectionSlot),
                            std::remove_cvref_t<decltype(cm::kConnectTransportConnectionEntry)>::Signature>
    kForwardConnectEntry;
constexpr vdk::guest::Entry<kForwardingMethods.Address(cm::kSendConnectionDataSlot),
                            std::remove_cvref_t<decltype(cm::kSendConnectionDataEntry)>::Signature>
    kForwardSendEntry;
constexpr vdk::guest::Entry<kForwardingMethods.Address(cm::kSendConnectionDisconnectSlot),
                            std::remove_cvref_t<decltype(cm::kSendConnectionDisconnectEntry)>::Signature>
    kForwardDisconnectEntry;
constexpr vdk::guest::Entry<kForwardingMethods.Address(cm::kConnectionDeleteSlot),
                            uint32_t(uint32_t, uint32_t)>
    kDeleteEntry;
// This slot number comes from the forwarding class's own constants, not from the transport
// connection's, and its body makes its call on the connection itself.
constexpr vdk::guest::Entry<kForwardingMethods.Address(kForwardingClearTimeoutSlot),
                            void(uint32_t)>
    kClearTimeoutEntry;

// `connection`'s delegate; 0, with the connection-gone failure in `result`, when unbound.
uint32_t DelegateOrFail(uint32_t result, uint32_t connection) {
  const uint32_t delegate = Record(connection).delegate;
  // The result record is written here only in the unbound case. With a delegate it is left
  // untouched for the delegate's own slot to fill.
  if (delegate == 0) foundation::StoreResult(result, kResultConnectionGone);
  return delegate;
}

void ForwardConnect(uint32_t result, uint32_t connection, uint32_t payload, uint32_t response,
                    uint32_t completion, uint32_t argument, uint32_t timeout_ms) {
  vdk::guest::Enter(kForwardConnectEntry);
  if (const uint32_t delegate = DelegateOrFail(result, connection); delegate != 0) {
    // The method address is fetched from the delegate separately because the result record is the
    // first argument. CallMethod takes the object from that position and would look for the table
    // in the result record.
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(delegate, cm::kConnectTransportConnectionSlot), result,
        delegate, payload, response, completion, argument, timeout_ms);
  }
}
VDK_GUEST_FUNCTION(kForwardConnectEntry, ForwardConnect);

// Send: the delegate's send with the arguments unchanged.
void ForwardSend(uint32_t result, uint32_t connection, uint32_t buffer, uint32_t options) {
  vdk::guest::Enter(kForwardSendEntry);
  if (const uint32_t delegate = DelegateOrFail(result, connection); delegate != 0) {
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(delegate, cm::kSendConnectionDataSlot), result, delegate, buffer,
        options);
  }
}
VDK_GUEST_FUNCTION(kForwardSendEntry, ForwardSend);

// When unbound, the failure in the result is all the caller gets: this code neither calls the
// completion nor writes through completed_out.
void ForwardDisconnect(uint32_t result, uint32_t connection, uint32_t completion,
                       uint32_t argument, uint32_t flag_byte, uint32_t completed_out,
                       uint32_t timeout_ms) {
  vdk::guest::Enter(kForwardDisconnectEntry);
  if (const uint32_t delegate = DelegateOrFail(result, connection); delegate != 0) {
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(delegate, cm::kSendConnectionDisconnectSlot), result, delegate,
        completion, argument, flag_byte, completed_out, timeout_ms);
  }
}
VDK_GUEST_FUNCTION(kForwardDisconnectEntry, ForwardDisconnect);

constexpr auto kSlots = [] {
  std::array<uint32_t, kForwardingSlotCount> slots{};
  // Fills every slot from the address scheme, whether or not a body is registered for it. A new
  // slot therefore needs its VDK_GUEST_FUNCTION line as well as a higher slot count.
  for (uint32_t slot = 0; slot < kForwardingSlotCount; ++slot)
    slots[slot] = kForwardingMethods.Address(slot);
  return slots;
}();
constinit const foundation::FrameworkClass kForwardingClass{"ForwardingConnection", kSlots};

// The owner notices of a forwarding connection's transport.
void TellTransport(uint32_t owner, uint32_t slot, uint32_t value, uint32_t connection) {
  // The owner is the object called, and the value goes before the connection. Whatever the owner
  // answers is dropped.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(slot, owner, value, connection);
}

// Registration `field` of `connection` replaced (see the header).
void ReplaceRegistration(uint32_t connection, uint32_t field, uint32_t value, bool first) {
  vdk::be_u32& word = At<vdk::be_u32>(connection + field);
  // Copied out before any notice, since the old value is what the owner has to be told to drop.
  // There is no test for an equal value: replacing 7 by 7 on an owned forwarding connection
  // withdraws and announces it again.
  const uint32_t old = word;
  const uint32_t owner = Record(connection).owner;
  if (owner != 0) {
    // A forwarding connection's owner hears of both sides of the change: going from 5 to 7
    // withdraws 5, then announces 7. For any other connection only the release of 5 is called and
    // 7 is just stored. Zero stands for no registration and is never told.
    if (IsForwardingConnection(connection)) {
      if (old != 0)
        TellTransport(owner, first ? kTransportWithdrawASlot : kTransportWithdrawBSlot, old,
                      connection);
      if (value != 0)
        TellTransport(owner, first ? kTransportAnnounceASlot : kTransportAnnounceBSlot, value,
                      connection);
    } else if (old != 0) {
      if (first) {
        cm::kReleaseFirstRegistrationCall(owner, old, connection);
      } else {
        cm::kReleaseSecondRegistrationCall(owner, old, connection);
      }
    }
  }
  // Stored last, so during the notices the record still shows the old value. Without an owner this
  // store is all that happens.
  At<vdk::be_u32>(connection + field) = value;
}

}  // namespace

uint32_t ForwardingConnectionTable() {
  return kForwardingClass.Table();
}

bool IsForwardingConnection(uint32_t connection) {
  // The order matters: the table word is read only after the address is non-zero and has passed
  // Holds. The comparison is exact, so an object with any other table, even one of similar layout,
  // does not count as a forwarding connection.
  return connection != 0 && vdk::guest::Holds<ForwardingConnectionRecord>(connection) &&
         Record(connection).table == kForwardingClass.Table();
}

uint32_t ConstructForwardingConnection(uint32_t connection, uint32_t owner, uint32_t address) {
  vdk::guest::Enter<"ConstructForwardingConnection">();
  cm::ConstructTransportConnectionBase(connection, owner, address);
  ForwardingConnectionRecord& record = Record(connection);
  // Replaces the table after the base constructor has run. Until then IsForwardingConnection would
  // not recognise the object, and its registrations would take the other path.
  record.table = ForwardingConnectionTable();
  // The words from offset 104 on lie behind the base fields and are cleared here, so a new
  // connection starts unbound and with no notification pending.
  record.delegate = 0;
  record.notification = 0;
  record.notification_context = 0;
  return connection;
}

uint32_t CreateForwardingConnection(uint32_t owner, uint32_t address) {
  vdk::guest::Enter<"CreateForwardingConnection">();
  const uint32_t connection = core_runtime::FrameworkNew(sizeof(ForwardingConnectionRecord),
                                                         core_runtime::kNoSourceFile, 0);
  if (connection == 0) return 0;
  return ConstructForwardingConnection(connection, owner, address);
}

// Lighter than DetachDelegate: the delegate keeps its registrations and its owner is told nothing.
// The departure notice for this connection is not sent either; DetachAndUnregister does that.
void DestroyForwardingConnection(uint32_t connection) {
  vdk::guest::Enter<"DestroyForwardingConnection">();
  // A delegate still naming this connection as its front loses that word (nothing else of it is
  // touched), so no front word outlives the connection it names.
  if (const uint32_t delegate = Record(connection).delegate;
      delegate != 0 && Record(delegate).front == connection) {
    Record(delegate).front = 0;
  }
  // Cleared ahead of the notices below, so a slot the owner calls on this connection meanwhile
  // gets the unbound answer.
  Record(connection).delegate = 0;
  // The owner is told through its own slots here, so the base's teardown finds both words 0.
  ReplaceConnectionRegistrationA(connection, 0);
  // Both replacements have to run while the table is still the forwarding one, for that is what
  // routes them to the owner's withdraw slots.
  ReplaceConnectionRegistrationB(connection, 0);
  cm::DestroyAddressedEndpoint(connection);
}

uint32_t DeleteForwardingConnection(uint32_t connection, uint32_t flags) {
  vdk::guest::Enter(kDeleteEntry);
  DestroyForwardingConnection(connection);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(connection);
  return connection;
}
VDK_GUEST_FUNCTION(kDeleteEntry, DeleteForwardingConnection);

uint32_t GetDelegate(uint32_t connection) {
  vdk::guest::Enter<"GetDelegate">();
  return Record(connection).delegate;
}

// Both arguments must be non-zero, as each record is written through. The caller detaches an
// earlier delegate first, because its front word is not reset here. No reference is counted on
// either side.
void AttachDelegate(uint32_t connection, uint32_t delegate) {
  vdk::guest::Enter<"AttachDelegate">();
  Record(connection).delegate = delegate;
  Record(delegate).front = connection;
  // The outcome of the push lands in a stack record that is not read, so the binding stands
  // whether or not the delegate took the value.
  vdk::guest::StackLocal<foundation::FrameworkResult> dropped;
  SetConnectionAttachedValue(dropped.address(), delegate, Record(connection).attached_value);
}

void DetachDelegate(uint32_t connection) {
  vdk::guest::Enter<"DetachDelegate">();
  const uint32_t delegate = Record(connection).delegate;
  if (delegate == 0) return;
  // All four registrations go first, while the two connections are still linked, so the owners are
  // told with both records intact. The front's own are dropped too, leaving it without
  // registrations until new ones are set.
  ReplaceConnectionRegistrationB(delegate, 0);
  ReplaceConnectionRegistrationA(delegate, 0);
  ReplaceConnectionRegistrationB(connection, 0);
  ReplaceConnectionRegistrationA(connection, 0);
  // Cleared before the departure notice, so an owner handling it sees a delegate that no longer
  // serves a front.
  Record(delegate).front = 0;
  DetachConnectionFromOwner(delegate);
  // Comes last, so slots the owners call on the front during the notices still reach the delegate.
  // The front keeps its owner word and can be bound again.
  Record(connection).delegate = 0;
}

void DetachAndUnregister(uint32_t connection) {
  vdk::guest::Enter<"DetachAndUnregister">();
  // Does nothing for an unbound connection, which then keeps its registration words; the departure
  // below is told all the same.
  DetachDelegate(connection);
  DetachConnectionFromOwner(connection);
}

void SetAttachedValue(uint32_t result, uint32_t connection, uint32_t value) {
  vdk::guest::Enter(kForwardingSetAttachedValueEntry);
  const uint32_t field =
      connection + static_cast<uint32_t>(offsetof(ForwardingConnectionRecord, attached_value));
  foundation::SetWordOnce(result, field, value);
  // A refused word ends the call with the failure left in the result, and the delegate never sees
  // the value.
  if (!foundation::ResultSucceeded(result)) return;
  // Reuses the same result record, so with a delegate bound the caller sees the delegate's
  // outcome. This connection's own word stays set even if the delegate refuses.
  if (const uint32_t delegate = Record(connection).delegate; delegate != 0)
    SetConnectionAttachedValue(result, delegate, Record(connection).attached_value);
}
VDK_GUEST_FUNCTION(kForwardingSetAttachedValueEntry, SetAttachedValue);

void SetConnectionAttachedValue(uint32_t result, uint32_t connection, uint32_t value) {
  vdk::guest::Enter<"SetConnectionAttachedValue">();
  // With SetAttachedValue this walks down a chain of forwarding connections, setting the word on
  // each, until one is unbound or the delegate is of another class.
  if (IsForwardingConnection(connection)) {
    SetAttachedValue(result, connection, value);
    return;
  }
  // Relies on the attached value sharing its offset, 84, with the transport connection's listener:
  // for a connection at 0x2000 the word at 0x2054 is set.
  foundation::SetWordOnce(
      result,
      connection + static_cast<uint32_t>(offsetof(ForwardingConnectionRecord, attached_value)),
      value);
}

void ClearForwardingTimeout(uint32_t connection) {
  vdk::guest::Enter(kClearTimeoutEntry);
  // Goes through the connection's own slot, which forwards to the delegate. With none bound, no
  // time-out is changed and none is remembered for a later delegate.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cm::kSetConnectionInactivityTimeoutSlot,
                                                   connection, kNoTimeout);
}
VDK_GUEST_FUNCTION(kClearTimeoutEntry, ClearForwardingTimeout);

void UnbindFrontConnection(uint32_t connection, uint32_t first, uint32_t second) {
  vdk::guest::Enter(cm::kUnbindFrontConnectionEntry);
  // Stays held through the detach and the notification call, so the notified function runs under
  // the master lock.
  const connections::MasterLockScope lock;
  // The connection passed in is the delegate; the one to unbind is found through its front word,
  // which may be 0.
  const uint32_t front = Record(connection).front;
  // Only a forwarding connection that still names this one as its delegate is unbound.
  if (!IsForwardingConnection(front) || Record(front).delegate != connection) return;
  DetachDelegate(front);
  const uint32_t notification = Record(front).notification;
  // Taken out before the call, which makes it fire once and lets the called function set a new one
  // without having it wiped afterwards.
  Record(front).notification = 0;
  if (notification != 0) {
    // The last argument is the address of the context word, not its value: for a front at 0x3000
    // that is 0x3070. The front is not read after the call.
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        notification, front, first, second,
        front + static_cast<uint32_t>(offsetof(ForwardingConnectionRecord, notification_context)));
  }
}

VDK_GUEST_FUNCTION(cm::kUnbindFrontConnectionEntry, UnbindFrontConnection);

// Replaces whatever was set before, and a function of 0 cancels it. The context word stays in
// place when the notification fires, because its address is handed over.
void SetForwardingNotification(uint32_t connection, uint32_t function, uint32_t context) {
  vdk::guest::Enter<"SetForwardingNotification">();
  Record(connection).notification = function;
  Record(connection).notification_context = context;
}

uint32_t CarryingConnection(uint32_t connection) {
  constexpr int kMostForwardingHops = 8;
  // Follows delegates down to the one that does the carrying: a front over a front over a plain
  // connection yields the plain one. An unbound forwarding connection yields itself, and 0 yields
  // 0. The limit of 8 hops ends the walk even if the links form a ring, in which case the result
  // may still be a forwarding connection.
  for (int hop = 0; hop < kMostForwardingHops && IsForwardingConnection(connection); ++hop) {
    const uint32_t delegate = Record(connection).delegate;
    if (delegate == 0) break;
    connection = delegate;
  }
  return connection;
}

void ReplaceConnectionRegistrationA(uint32_t connection, uint32_t value) {
  vdk::guest::Enter<"ReplaceConnectionRegistrationA">();
  // The final true selects the first pair of owner notices, or the first-registration release for
  // other connections. It has to match the field offset passed with it.
  ReplaceRegistration(
      connection,
      static_cast<uint32_t>(offsetof(ForwardingConnectionRecord, registration_a)), value, true);
}

void ReplaceConnectionRegistrationB(uint32_t connection, uint32_t value) {
  vdk::guest::Enter<"ReplaceConnectionRegistrationB">();
  ReplaceRegistration(
      connection,
      static_cast<uint32_t>(offsetof(ForwardingConnectionRecord, registration_b)), value, false);
}

void DetachConnectionFromOwner(uint32_t connection) {
  vdk::guest::Enter<"DetachConnectionFromOwner">();
  const uint32_t owner = Record(connection).owner;
  // Only a forwarding connection's departure is told. For a delegate of another class the call
  // made by DetachDelegate has no effect. The owner word is left as it was in every case.
  if (owner == 0 || !IsForwardingConnection(connection)) return;
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kTransportConnectionLeavesSlot, owner,
                                                   connection);
}

}  // namespace tavo::online::call_handlers
