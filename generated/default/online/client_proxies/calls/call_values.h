// The values of a client call on the wire: the request parameters a call wrapper or request
// builder writes after the method number, and the reply's return values a reply reader reads into
// the call's out-parameters (client_call_sending.h). All integers little-endian.
//
// Request parameter kinds (the other kinds have their own writers: a string is
// protocol_types::WriteStringField, an address list WriteAddressList of record_lists.h):
//  - u32: the 32-bit value at a guest address, 4 bytes;
//  - data object: its tagged form, written by the installed holder reader (the holder factory
//    slot, protocol_types/small_types/holder_factory.h) through its slot 1 (reader, message, object).
//
// Reply values: value i goes to out-parameter i; an entry of 0, or an index past the registered
// ones, has its value read into scratch storage of the same type and dropped, so a reply is
// always read whole and later values still reach their own places. A short reply sets the
// message's error flag (the reply then ends the call Failed, request_serving.h).
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- Request parameters ----------------------------------------------------------------------

// The u32 at `pointer`. True when written.
bool WriteU32Parameter(uint32_t message, uint32_t pointer);
// The data object's tagged form through the installed holder reader; false, nothing written and
// logged, without a reader or when the reader has no write operation.
bool WriteDataObjectParameter(uint32_t message, uint32_t object);

// --- Reply values ----------------------------------------------------------------------------

// Where value `index` of the reply goes: the call's out-parameter, or `scratch` for an entry of 0
// or an unregistered index.
uint32_t ReplyValuePlace(uint32_t call, uint32_t index, uint32_t scratch);
// A u32 (4 bytes) into out-parameter `index` (a 32-bit integer). True when it was there.
bool ReadU32ReplyValue(uint32_t message, uint32_t call, uint32_t index);
// A bool byte (1 byte) into out-parameter `index`.
bool ReadBoolReplyValue(uint32_t message, uint32_t call, uint32_t index);
// A string field into out-parameter `index` (a FrameworkString); the scratch string is given back.
bool ReadStringReplyValue(uint32_t message, uint32_t call, uint32_t index);

}  // namespace tavo::online::client_proxies
