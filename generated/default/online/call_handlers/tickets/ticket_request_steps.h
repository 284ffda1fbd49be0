// The client side of the ticket handshake inside its operation
// (call_handlers_ticket_records.h: TicketRequestOperationRecord): the text of each step, the
// prerequisites test, the start of a request message and the check that finishes the
// operation; and the entries of its list of resolved target addresses (AddressEntryRecord).
// The stepping, the sending and the waiting belong to the operation's owner. Addresses are guest
// addresses.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The outcome of an answer that is not nonce + 1.
inline constexpr uint32_t kTicketAnswerRefused = 0x8005000A;
// The outcome of a request whose authenticator could not be sealed (the default failure).
inline constexpr uint32_t kTicketRequestNotSealed = 0x80010001;

// One of six fixed texts for the steps 0 to 5, a seventh for any other value.
uint32_t GetTicketRequestStateText(uint32_t op);
// True when the first prerequisite, the second prerequisite and the ticket are all set.
bool TicketRequestReady(uint32_t op);
// Frees the request stream (its buffer reference released), makes a new one (0 when no storage)
// and writes the request into it with the context's principal, the ticket and the nonce field
// (ticket_handshake.h). True when there is a request to send. When the authenticator cannot be
// sealed, nothing is written: the stream is freed, the outcome becomes 0x80010001 and the
// operation finishes (FinishTicketRequest), so nothing is sent; false.
bool BeginTicketRequestMessage(uint32_t op);
// Releases and clears the pending object; when the outcome is still a success, the answer
// stream's limit is set to its received bytes and the answer checked against the nonce (refused:
// outcome 0x8005000A); then step 5 and AsyncOperationFinish (the completion callback).
void FinishTicketRequest(uint32_t op);

// The address entry's classes: the base's and the derived one's (which adds nothing); slot 0 is
// DeleteAddressEntry in both.
uint32_t AddressEntryBaseTable();
uint32_t AddressEntryTable();
// The default constructor: the derived class, a default address; the tag not set. Returns the
// entry.
uint32_t ConstructAddressEntry(uint32_t entry);
// The copy constructor: the derived class, a copy of the address and the tag. Returns the entry.
uint32_t ConstructAddressEntryCopy(uint32_t entry, uint32_t source);
// Copy construction into raw storage; nothing for storage 0. Returns the storage.
uint32_t ConstructAddressEntryInStorage(uint32_t storage, uint32_t source);
// The address destroyed (the base class back first).
void DestroyAddressEntry(uint32_t entry);
// Slot 0: DestroyAddressEntry, then FrameworkDelete of the entry on flags bit 0. Returns the
// entry.
uint32_t DeleteAddressEntry(uint32_t entry, uint32_t flags);

// Where a holder keeps its value: after its first two words.
inline constexpr uint32_t kHeldValueOffset = 8;
// The holders' deleting forms: the held entry (its base class back first) or address destroyed,
// then the holder freed with the runtime's operator delete (not FrameworkDelete) on flags bit 0.
// Return the holder.
uint32_t DeleteAddressEntryHolder(uint32_t holder, uint32_t flags);
uint32_t DeleteEndpointAddressHolder(uint32_t holder, uint32_t flags);

}  // namespace tavo::online::call_handlers
