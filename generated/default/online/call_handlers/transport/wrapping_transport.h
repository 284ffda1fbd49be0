// The wrapping transport (call_handlers_transport_records.h: WrappingTransportRecord): a
// transport over an inner one. It hands out forwarding connections (forwarding_connection.h) for
// addresses of its kind (2), destroys them, builds addresses of that kind, answers ticket
// requests with its ticket server endpoint and records the identities a ticket carries as the
// connection's registrations (B the ticket's principal id, A the authenticator's second identity
// word), and passes a fixed set of operations to the inner transport. It owns its two context
// holders; the inner transport and the connection context are not owned.
//
// The server's key: the ticket server endpoint's key pair is keyed from the setting
// `net_ticket_server_key` (16 to 128 hexadecimal digits: 8 to 64 bytes) when the endpoint is
// made. The key is a secret: it is never logged, and its bytes live only in the key pair, which
// wipes them when it is destroyed (every temporary copy is wiped before it is released). Without
// a well-formed key the endpoint is unkeyed and every ticket request gets the refusal.
//
// Its class (transport_methods.h: WrappingTransportSlot) has the operations below at their
// slots; the registration notices a connection gives its owner answer 0 (announce and withdraw
// of B and A) or do nothing (a connection leaving); four operations answer 0x80050001 (not
// supported); the others pass their arguments unchanged to the inner transport's same slot (0
// while none is set).
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// --- The ticket server endpoint -------------------------------------------------------------

uint32_t TicketServerEndpointTable();
// A context holder (count 1, unbound) with the ticket server's credentials: the key pair made and
// keyed from the setting, server word 0. Returns the endpoint.
uint32_t ConstructTicketServerEndpoint(uint32_t endpoint);
// A new endpoint (FrameworkNew); 0 when the allocation fails.
uint32_t CreateTicketServerEndpoint();
// Slot 0: the key pair destroyed (its keys wiped), the holder's teardown, then FrameworkDelete
// on flags bit 0. Returns the endpoint.
uint32_t DeleteTicketServerEndpoint(uint32_t endpoint, uint32_t flags);
// The key pair keyed with the `count` bytes at host `key` (8 to 64): true when it took them; any
// other length leaves it as it was. The endpoint's keyed flag follows.
bool SetTicketServerKey(uint32_t endpoint, const uint8_t* key, uint32_t count);
// The server key of the setting as a byte array made at `array` (count 1; the caller destroys it,
// which wipes it): what a server that hands out tickets seals them with (SealTicket). False, an
// empty array made, when the setting holds no well-formed key.
bool TicketServerKeyArray(uint32_t array);
// The bytes of a server key setting's text (16 to 128 hexadecimal digits, either case), empty
// for any other text.
bool ParseTicketServerKey(const char* text, uint32_t length, uint8_t* out, uint32_t* count);

// --- The transport ----------------------------------------------------------------------------

uint32_t WrappingTransportTable();
// The service-host user base (kind 3, value 0; a reference to the slot-1 service object when
// the instance has one, its flag byte 1 then), the transport's class, a new ticket server
// endpoint and a new context holder (each 0 when refused), no inner transport, no context.
// Returns the transport.
uint32_t ConstructWrappingTransport(uint32_t transport);
// A new transport (FrameworkNew); 0 when the allocation fails.
uint32_t CreateWrappingTransport();
// The class back; the second holder and then the endpoint deleted (flag 1) when set; then the
// base's teardown (the slot-1 service object released when the construction took it).
void DestroyWrappingTransport(uint32_t transport);
// Slot 0: DestroyWrappingTransport, then FrameworkDelete on flags bit 0. Returns the transport.
uint32_t DeleteWrappingTransport(uint32_t transport, uint32_t flags);

void SetInnerTransport(uint32_t transport, uint32_t inner);
uint32_t GetInnerTransport(uint32_t transport);
// Whether the address's kind (parsed first when needed) is 2.
bool AcceptsAddress(uint32_t transport, uint32_t address);
// The guest address of the transport's fixed name text.
uint32_t GetTransportName(uint32_t transport);
// A forwarding connection owned by this transport for a copy of `address`; 0 when refused.
uint32_t CreateConnection(uint32_t transport, uint32_t address);
// A bound connection unbound first (DetachDelegate), then deleted through its class (flag 1). The
// transport itself is not used. Also WrappingTransport::DestroyConnection.
void DestroyTransportConnection(uint32_t transport, uint32_t connection);
// A new default address (FrameworkNew) of kind 2 whose first and second key parameters are the
// FrameworkStrings `first` and `second` (an empty text included); 0, nothing set, when refused.
uint32_t CreateAddress(uint32_t transport, uint32_t first, uint32_t second);
// Nothing for 0; otherwise the address destroyed and freed (FrameworkDelete).
void DeleteAddress(uint32_t transport, uint32_t address);
// The address's deleting form: destroyed, freed on flags bit 0. Returns the address.
uint32_t DeleteEndpointAddressObject(uint32_t address, uint32_t flags);
// The parameter keys CreateAddress uses.
inline constexpr const char* kTransportFirstKey = "ticketname";
inline constexpr const char* kTransportSecondKey = "ticketservice";

// The ticket handshake's server side on `connection`: false at once for a null request buffer;
// else the request buffer (PooledBuffer) read by a bit reader and the answer written into a bit
// stream over `answer` (each taking a reference on its buffer), AnswerTicketRequest with the
// endpoint's credentials (an unkeyed endpoint or a missing one writes the refusal instead). On
// success the connection's registration B becomes the ticket's principal id and A the second
// identity word (its owner told), the ticket is released, true; otherwise false with the
// connection unchanged. Both streams' references are released (the answer's first).
bool InstallRegistrations(uint32_t transport, uint32_t request, uint32_t answer,
                          uint32_t connection);
// The same for the transport whose address is in the u32 cell `cell`.
bool InstallRegistrationsThrough(uint32_t cell, uint32_t request, uint32_t answer,
                                 uint32_t connection);
// The context stored, then the endpoint and the second holder (each when set) bound to it, each
// with OnContextChanging and SetHolderContext (context_holder.h).
void SetConnectionContext(uint32_t transport, uint32_t context);
// 1 when a context is set and both its second and its first word are non-zero, else 0.
uint32_t IsReady(uint32_t transport);

}  // namespace tavo::online::call_handlers
