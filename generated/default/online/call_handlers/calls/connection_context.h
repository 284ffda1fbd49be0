// The connection context (call_handlers_connection_records.h: ConnectionContextRecord): the
// reference-counted record that ties remote calls to the connections they travel over. A client
// call's held object and a service proxy's target are such contexts; the sending path asks one
// for the connection of a protocol. Its texts and words are filled by the context's opener; the
// record neither counts nor owns its connections and principal. No lock of its own: the sending
// path reads it under the master lock, and writers hold the same lock.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The class: slot 0 DeleteConnectionContext, 1 and 2 the reference-counted base's AddRef and
// Release.
uint32_t ConnectionContextTable();

// Count 1; both words, the principal and both connections 0; the first text empty, the second
// made from the constant empty text. Returns the record.
uint32_t ConstructConnectionContext(uint32_t record);
// The same with the first word and the principal given. Returns the record.
uint32_t ConstructConnectionContextWith(uint32_t record, uint32_t first_word, uint32_t principal);
// Back to the constructed state without freeing the record: the principal cleared (no release),
// both words and both connections 0, both texts the empty text (their old blocks freed).
void ResetConnectionContext(uint32_t record);
// The class back, ResetConnectionContext, the second then the first text destroyed, then the
// reference-counted base's destructor (base class, count 0).
void DestroyConnectionContext(uint32_t record);
// Slot 0: DestroyConnectionContext, then the record freed (FrameworkDelete) on flags bit 0.
// Returns the record.
uint32_t DeleteConnectionContext(uint32_t record, uint32_t flags);

// The connection of protocol `protocol_id` (its low 16 bits): 0 for protocol 0, the protocol-10
// connection for 10, the service connection for any other; 0 when that connection is not set or
// the record is 0.
uint32_t FindConnectionForProtocol(uint32_t record, uint32_t protocol_id);

}  // namespace tavo::online::call_handlers
