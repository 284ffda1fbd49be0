// The ticket gate (call_handlers_gate_records.h): the serving side of the ticket handshake on
// every connection a stream accepts. Installed as the stream's listener, the gate makes each
// accepted connection carry calls to its host (connection_call_user.h) and puts a forwarding
// connection of its wrapping transport (wrapping_transport.h) in front of it. The client proves
// its principal with one request of the ticket exchange protocol on the connection: the gate's
// endpoint, served by the same host, hands the request to the transport's InstallRegistrations
// on that forwarding connection (registration B the ticket's principal id, A the second identity
// word) and sends the answer back as the reply. A refused or malformed request gets the refusal
// answer and records nothing; a connection that never makes the request carries calls without a
// principal. When the accepted connection goes, its forwarding connection goes with it.
//
// The exchange protocol (kTicketExchangeProtocol), method 1: the request body is the u32 method
// number and then the ticket request's bytes (its two blocks) to the end of the message; the reply
// body is u32 0x8001 and then the answer's bytes (one block: nonce + 1, or 0 for the refusal).
// Other method numbers are not served (0x80010002, no reply).
//
// A request served on a connection that has a forwarding connection in front of it sees the
// caller that connection's registrations name (RegistrationHolder).
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

inline constexpr uint16_t kTicketExchangeProtocol = 120;
inline constexpr uint32_t kTicketExchangeMethod = 1;
// The longest ticket request taken (its two blocks); a longer one gets the refusal unread.
inline constexpr uint32_t kLongestTicketRequest = 4096;

// A gate made and installed as the listener of `stream` (a TransportStream): every connection the
// stream accepts from then on carries calls to `host` behind a forwarding connection of
// `transport` (a wrapping transport, not owned: it must outlive the gate), and the gate's exchange
// endpoint is served by `host`. 0, nothing installed, when the stream has a listener, a block is
// refused or the host does not take the endpoint (it serves the exchange protocol already: one
// gate a host). Returns the gate.
uint32_t ListenForTicketedConnections(uint32_t stream, uint32_t host, uint32_t transport);
// The stream's gate removed: the forwarding connection in front of each of the stream's
// connections that the gate's transport made unbound and destroyed, the exchange endpoint taken
// off its host and deleted, the gate freed. The connections go on carrying calls. Nothing when
// the stream's listener is not a gate.
void StopListeningForTicketedConnections(uint32_t stream);

// The forwarding connection bound in front of `connection` (its front word names one whose
// delegate is `connection`), 0 for none.
uint32_t FrontConnectionOf(uint32_t connection);
// The connection whose registrations name the caller of what arrives on `connection`: the
// forwarding connection in front of it, else `connection` itself.
uint32_t RegistrationHolder(uint32_t connection);

// The exchange endpoint's dispatch (its class's slot 22): see above. `connection` is the one the
// request arrived on.
void DispatchTicketExchange(uint32_t endpoint, uint32_t request, uint32_t reply, uint32_t written,
                            uint32_t connection);

// --- The client side ----------------------------------------------------------------------------

// The exchange protocol's client: a protocol client (kTicketExchangeClientSize bytes, slot 0 the
// protocol client's deleting destructor, slot 22 ReadTicketExchangeReply). Its owner registers it
// under kTicketExchangeProtocol (so that replies reach it) and binds it to the connection.
inline constexpr uint32_t kTicketExchangeClientSize = 60;
uint32_t TicketExchangeClientTable();
// A new client (FrameworkNew, zeroed, protocol id kTicketExchangeProtocol); 0 when refused.
uint32_t CreateTicketExchangeClient();
// The ticket request in the pooled buffer `request` (a started request stream's buffer) sent on
// `call` through `client`; when the reply comes, its answer's bytes replace the content of the
// pooled buffer `answer` (the call's out-parameter: an answer stream's buffer). RunCallWrapper's
// answer: false when the call did not start or could not be sent.
bool CallTicketExchange(uint32_t client, uint32_t call, uint32_t request, uint32_t answer);
// Slot 22: a reply 0x8001 gives the rest of its message (at most kLongestTicketAnswer bytes; a
// longer one nothing) to the call's first out-parameter, emptied first; any other reply number
// reads nothing.
inline constexpr uint32_t kLongestTicketAnswer = 1024;
void ReadTicketExchangeReply(uint32_t client, uint32_t reply, uint32_t call);

}  // namespace tavo::online::call_handlers
