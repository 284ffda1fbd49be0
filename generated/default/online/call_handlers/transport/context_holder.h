// The context holder (call_handlers_transport_records.h: ContextHolderRecord): the base of the
// objects bound to one connection context at a time (protocol endpoints of the remote-call
// service, the wrapping transport's two holders). It owns one counted reference to the bound
// context and answers for it which connection serves a protocol, which principal it carries and
// two questions put to its service connection. No lock of its own: bindings run under the master
// lock of their callers, and readers of the context hold the same lock.
//
// Its class (transport_methods.h: ContextHolderSlot): the reference-counted base's three slots,
// then 3 and 10 answering 1, 4 OnContextChanged and 5 OnContextChanging (nothing here: derived
// classes supply their own), 6 GetConnectionForProtocol, 7 GetContextPrincipal, 8 and 9 the
// service-connection questions.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

uint32_t ContextHolderTable();

// Count 1, the holder's class, unbound, the local flag 0. Returns the holder.
uint32_t ConstructContextHolder(uint32_t holder);
// A new holder (FrameworkNew, constructed); 0 when the allocation fails.
uint32_t CreateContextHolder();
// The holder's class back, the bound context released, then the reference-counted base's
// destructor.
void DestroyContextHolder(uint32_t holder);
// Slot 0: DestroyContextHolder, then FrameworkDelete on flags bit 0. Returns the holder.
uint32_t DeleteContextHolder(uint32_t holder, uint32_t flags);

// The context holder's SetHeldObject (one body with the client call's: client_proxies::
// SetHeldReference on the holder's context word): the new context stored with a reference of its
// own, the one bound before released; binding the bound context again keeps its one reference;
// 0 leaves the holder unbound.
void SetHolderContext(uint32_t holder, uint32_t context);
// The holder's OnContextChanging (slot 5) with the new context, then SetHolderContext.
void BindContext(uint32_t holder, uint32_t context);
// BindContext, answering true.
bool BindContextAnswering(uint32_t holder, uint32_t context);
// False, nothing done, for a null context; otherwise BindContext and true.
bool BindContextIfSet(uint32_t holder, uint32_t context);
// False for a null holder; otherwise, under the master lock, OnContextChanging(context),
// SetHolderContext, OnContextChanged() (slot 4), and true.
bool BindContextHolderLocked(uint32_t holder, uint32_t context);

// The connection of `protocol` (its low 16 bits): 0 when the local flag is set, when unbound or
// for protocol 0; the context's protocol-10 connection for 10, its service connection for any
// other (either may be 0).
uint32_t GetConnectionForProtocol(uint32_t holder, uint32_t protocol);
// The bound context's principal, 0 when unbound.
uint32_t GetContextPrincipal(uint32_t holder);
// With the local flag clear and a bound context whose service connection is set: whether that
// connection answers non-zero to its established query, respectively its active query (the
// transport connection's slots 5 and 6); false in every other case, with nothing called.
bool ServiceConnectionIsEstablished(uint32_t holder);
bool ServiceConnectionIsActive(uint32_t holder);

}  // namespace tavo::online::call_handlers
