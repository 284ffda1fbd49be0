// The sealed ticket (SealedTicketRecord): a 32-bit word and a 16-byte secret value packed into a
// bit stream (the word as 4 bytes least significant first, then the 16 bytes: 20 bytes) and
// sealed with a key (sealed_payloads.h: 20 transformed bytes and the 16-byte digest); the
// receiving side opens it with its key pair. A tag travels beside the sealed form, unsealed.
// The ticket value, the plain form and the sealed bytes are secrets: never logged, the value's
// storage wiped when the array lets it go, the plain form's buffer wiped before it is released
// and the sealed bytes' buffer wiped when the ticket is destroyed. The class: slot
// 0 DeleteTicket, slots 1 and 2 the reference-counted base's. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/sealing/sealing_methods.h"

namespace tavo::online::client_proxies {

inline constexpr uint32_t kTicketValueLength = 16;
inline constexpr uint32_t kTicketPlainLength = 20;
inline constexpr uint32_t kTicketSealedCapacity = 1024;

inline constexpr vdk::guest::Entry<kSealingMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteTicketEntry;
uint32_t SealedTicketTable();

// A received ticket: count 1, sealed = a copy of the given buffer, the tag, an empty value,
// opened 0 (the word not set). Returns the ticket.
uint32_t ConstructReceivedTicket(uint32_t ticket, uint32_t sealed, uint32_t tag);
// An opened ticket: count 1, sealed = a copy of the given buffer, the word, the tag, a copy of
// the value's bytes, opened 1. Returns the ticket.
uint32_t ConstructTicket(uint32_t ticket, uint32_t sealed, uint32_t ticket_word, uint32_t tag,
                         uint32_t ticket_value);
// An opened ticket with an empty sealed buffer of capacity 1,024, ready for SealTicket.
uint32_t ConstructTicketToSeal(uint32_t ticket, uint32_t ticket_word, uint32_t tag,
                               uint32_t ticket_value);
// The value (wiped) and the sealed buffer destroyed, then the reference-counted part.
void DestroyTicket(uint32_t ticket);
// Slot 0: DestroyTicket, then FrameworkDelete of the ticket on flag bit 0. Returns the ticket.
uint32_t DeleteTicket(uint32_t ticket, uint32_t flags);

// When opened, the value becomes empty (its bytes wiped); otherwise nothing.
void ClearTicketValueIfOpened(uint32_t ticket);
// Packs the word and the value's first 16 bytes (a shorter value is packed with zero bytes
// after its own) and seals them with `key` into the ticket's sealed buffer (SealWithKey; its
// result is not kept: on failure the buffer holds what that left). The receiver argument of the
// console's form is not read and is not taken.
void SealTicket(uint32_t ticket, uint32_t key);
// Opens the sealed buffer with the pair's keys: on success opened = 1, the word and the 16-byte
// value read from the plain form; on failure nothing changes (opened keeps its value).
void OpenTicket(uint32_t ticket, uint32_t transform);
bool IsTicketOpened(uint32_t ticket);

// The bit stream's buffer (it held a plain form or a secret) zeroed over its capacity, then the
// stream's reference on it released.
void WipeAndReleaseStreamBuffer(uint32_t stream);

}  // namespace tavo::online::client_proxies
