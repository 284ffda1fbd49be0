// The ticket handshake that authenticates a client on a new connection. The client sends its
// ticket (sealed for the server, opaque to the client) and an authenticator sealed with the
// ticket's 16-byte key; the server opens the ticket with its own key pair, which yields the
// principal id and that key, opens the authenticator with it and answers nonce + 1.
//
// Wire (bit stream elements, least significant byte first; a block is a u32 byte count, then
// the bytes): request = block(ticket bytes), block(sealed authenticator); authenticator (12
// plain bytes) = u32 identity word, u32 second identity word (0 without an attached object), u32
// nonce; answer = block(u32 nonce + 1), or block(u32 0) for a refusal.
//
// Nonces come from the system's secure source, uniform in 0..0xFFFFFFFE, so nonce + 1 never wraps
// and never equals the refusal. Ticket bytes, the ticket key and every plain form are wiped
// before their storage is released and never logged. Addresses are guest addresses; no state is
// kept between calls.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

inline constexpr uint32_t kTicketAuthenticatorLength = 12;
inline constexpr uint32_t kTicketBlockCapacity = 1024;
// Nonces lie below this value.
inline constexpr uint32_t kTicketNonceRange = 0xFFFFFFFF;

// A nonce from the system's secure source, uniform in 0..kTicketNonceRange - 1.
uint32_t DrawTicketNonce();

// Draws a nonce, stores it in the u32 cell `nonce_cell` and appends the request for `principal`
// (call_handlers_ticket_records.h: TicketPrincipalRecord) and `ticket`
// (client_proxies::SealedTicketRecord) to the bit stream (WriteTicketRequestWithNonce).
bool WriteTicketRequest(uint32_t stream, uint32_t principal, uint32_t ticket, uint32_t nonce_cell);
// The request with the given nonce. The authenticator is sealed first: when sealing fails (no
// principal, a key sealing refuses, no storage) nothing is appended and the answer is false, so
// the caller sends nothing; otherwise both blocks are appended and the answer is true.
bool WriteTicketRequestWithNonce(uint32_t stream, uint32_t principal, uint32_t ticket,
                                 uint32_t nonce);

// Reads a request from the bit stream `reader` and appends the answer to `answer`. The ticket
// block is read into a new received ticket (its tag `server_word`) opened with the key pair
// `transform` (protocol_types/crypto/dual_keyed_transform.h); the authenticator block is opened with the
// ticket's key and must give 12 bytes or more. On success: the u32 cell `out_word` = the
// authenticator's second identity word, the u32 cell `out_ticket` = the ticket (count 1, the
// caller's), the answer nonce + 1, true. Any block that does not read, a ticket that does not
// open or an authenticator that does not open or read whole: the refusal answer, false, both
// cells unchanged and no ticket kept.
bool AnswerTicketRequest(uint32_t reader, uint32_t answer, uint32_t transform,
                         uint32_t server_word, uint32_t out_word, uint32_t out_ticket);

// Appends the refusal answer (a block holding u32 0) to the bit stream `answer`: what a server
// without credentials answers.
void AppendTicketRefusal(uint32_t answer);

// True only when the reader holds a whole answer block whose first u32 is nonce + 1 (32-bit),
// and that value is not the refusal 0.
bool CheckTicketAnswer(uint32_t reader, uint32_t nonce);

}  // namespace tavo::online::call_handlers
