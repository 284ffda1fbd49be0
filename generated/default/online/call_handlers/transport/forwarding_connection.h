// The forwarding connection (call_handlers_transport_records.h: ForwardingConnectionRecord): a
// connection that stands in front of another, its delegate. A wrapping transport makes one for a
// remote address; bound to a real connection it passes every operation of the connection's class
// to it, and it can be unbound and bound again. It is a connection in its own right: its own
// address, owner, attached value and registrations, registered with and destroyed by its owner.
// It neither owns nor counts its delegate; the delegate's front word is a plain back reference
// that only AttachDelegate and DetachDelegate write. No lock of its own: binding and unbinding run
// under the master lock of their callers.
//
// Its class holds the transport connection's slots (connection_manager::ConnectionSlot) in their
// order, each passed with its arguments unchanged to the same slot of the delegate and its result
// returned. Unbound, a slot answers a fixed default: the idle and disconnect-done queries 1, every
// other query 0, an operation without a result nothing; the connect, send and disconnect
// operations fail with 0x80010004 (connection gone) and send nothing. Slot 0 is its own deleting
// destructor; slot 37 SetAttachedValue, slot 38 ClearForwardingTimeout.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

uint32_t ForwardingConnectionTable();
// Whether `connection` is a forwarding connection (its class).
bool IsForwardingConnection(uint32_t connection);

// The addressed-endpoint base with `owner` and a copy of `address`, the forwarding class, no
// delegate, no notification. Returns the connection.
uint32_t ConstructForwardingConnection(uint32_t connection, uint32_t owner, uint32_t address);
// A new forwarding connection (FrameworkNew) for `owner` and a copy of `address`; 0 when the
// allocation fails.
uint32_t CreateForwardingConnection(uint32_t owner, uint32_t address);
// The destructor: a delegate's front word cleared when it still names this connection (nothing
// else of the delegate is touched: unbind first), both registrations withdrawn from the owner,
// then the addressed-endpoint base's (its address released and destroyed).
void DestroyForwardingConnection(uint32_t connection);
// Slot 0: the destructor, then FrameworkDelete on flags bit 0. Returns the connection.
uint32_t DeleteForwardingConnection(uint32_t connection, uint32_t flags);

// The delegate, 0 when unbound.
uint32_t GetDelegate(uint32_t connection);
// Binds `delegate`: stored, the delegate's front word set to this connection, then the
// delegate's attached value set to this connection's (SetConnectionAttachedValue; its result
// dropped).
void AttachDelegate(uint32_t connection, uint32_t delegate);
// With a delegate, in this order: the delegate's registration B and A, then this connection's B
// and A, replaced with 0 (each owner told of a withdrawn value); the delegate's front word 0; the
// delegate's owner told that it leaves; the delegate 0. Without one: nothing.
void DetachDelegate(uint32_t connection);
// DetachDelegate, then this connection's owner told that it leaves.
void DetachAndUnregister(uint32_t connection);

// Slot 37: the base step stores `value` when the attached value is still 0 (success) and
// otherwise keeps it (0x8001000E, nothing passed on); on success with a delegate bound, the
// delegate's SetConnectionAttachedValue with the stored value, whose result is the answer.
void SetAttachedValue(uint32_t result, uint32_t connection, uint32_t value);
// The attached value of any connection: the forwarding connection's slot 37, the base step
// (foundation::SetWordOnce on its attached-value word) for every other.
void SetConnectionAttachedValue(uint32_t result, uint32_t connection, uint32_t value);
// Slot 38: the connection's own inactivity time-out setter (slot 13) with 0xFFFFFFFF (none).
void ClearForwardingTimeout(uint32_t connection);

// Under the master lock, when `connection` serves a forwarding connection (its front word is
// set): DetachDelegate on that one, then its notification taken and cleared and, when it was set,
// called with (forwarding connection, first, second, address of its notification context).
// The call user runs it when a carrying connection closes, and the transport connection's teardown
// (connection_manager::kUnbindFrontConnectionEntry, bound here) when any connection goes.
void UnbindFrontConnection(uint32_t connection, uint32_t first, uint32_t second);
// The one-shot notification: a guest function of void(connection, first, second, context cell)
// and the context word.
void SetForwardingNotification(uint32_t connection, uint32_t function, uint32_t context);

// The connection that carries what is sent on `connection`: a bound forwarding connection's
// delegate (followed through at most 8 forwarding connections), any other connection itself. The
// replies to a request come back on it, and its close fails the calls sent on it.
uint32_t CarryingConnection(uint32_t connection);

// A connection's registrations replaced (old value withdrawn from its owner when non-zero, the new
// announced when non-zero, the word the new value in every case), and its departure told. A
// forwarding connection's owner is a transport (the wrapping transport's slots 14 and 15 for A,
// 10 and 11 for B, 18 for a departure); any other connection's owner is its transport stream,
// told of a withdrawn value through its release slots (6 for A, 7 for B: the calls the endpoint's
// teardown makes) and of nothing else. No owner: only the word changes.
void ReplaceConnectionRegistrationA(uint32_t connection, uint32_t value);
void ReplaceConnectionRegistrationB(uint32_t connection, uint32_t value);
void DetachConnectionFromOwner(uint32_t connection);

}  // namespace tavo::online::call_handlers
