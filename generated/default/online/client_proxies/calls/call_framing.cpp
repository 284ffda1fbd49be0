// The remote-call framing: the compact protocol header, call ids, method and reply numbers, the
// reply status and the reply.
#include "online/client_proxies/calls/call_framing.h"

#include <cstddef>
#include <span>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/serialisation/messages/message_handoff.h"
#include "online/serialisation/streams/message_stream.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Writes `size` bytes of `value`, least significant first, as the wire carries them.
void WriteLittleEndian(uint32_t message, uint32_t value, uint32_t size) {
  // All four bytes are worked out and the span sends the first `size`, so `size` must not exceed
  // 4. Shifting, not copying memory, keeps the order independent of the host: 0x80010002 goes out
  // as 02 00 01 80.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  serialisation::StreamWriteHostBytes(message, std::span<const uint8_t>(bytes, size));
}
void WriteByte(uint32_t message, uint8_t value) { WriteLittleEndian(message, value, 1); }
void WriteU16(uint32_t message, uint16_t value) { WriteLittleEndian(message, value, 2); }
void WriteU32(uint32_t message, uint32_t value) { WriteLittleEndian(message, value, 4); }

// Reads `size` bytes (1, 2 or 4) as one little-endian element only when all of them are there;
// otherwise the error flag is set and false answered.
bool ReadElement(uint32_t message, uint32_t size, uint32_t& value) {
  // The whole element is required before any byte is taken. With two bytes left, a four-byte read
  // fails here and `value` keeps what the caller put in it, which the readers below use as their
  // default.
  if (!foundation::MessageStreamRequireBytes(message, size)) return false;
  // Bytes beyond `size` stay zero, so one assembly serves all sizes: a two-byte read of 34 12
  // gives 0x1234.
  uint8_t bytes[4] = {};
  if (!serialisation::StreamReadHostBytes(message, std::span<uint8_t>(bytes, size))) return false;
  value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
          uint32_t{bytes[3]} << 24;
  return true;
}

}  // namespace

// --- The compact protocol header -------------------------------------------------------------

void WriteCompactProtocolId(uint32_t message, uint32_t is_request, uint32_t protocol_id) {
  vdk::guest::Enter<"WriteCompactProtocolId">();
  // Only the low 16 bits of the id count; 0x10005 is written as id 5.
  const uint16_t id = static_cast<uint16_t>(protocol_id);
  const uint8_t flag = is_request != 0 ? kRequestFlag : 0;
  // Id 127 may not use the short form, because its bits equal the escape mark 0x7F. In a request,
  // id 5 becomes 85, id 127 becomes FF 7F 00 and id 300 becomes FF 2C 01.
  if (id <= kLargestShortProtocolId) {
    WriteByte(message, static_cast<uint8_t>(flag | id));
    return;
  }
  WriteByte(message, static_cast<uint8_t>(flag | kEscapedProtocolId));
  WriteU16(message, id);
}

void WriteProtocolHeader(uint32_t message, uint32_t protocol_id, uint32_t is_request) {
  vdk::guest::Enter<"WriteProtocolHeader">();
  WriteCompactProtocolId(message, is_request, protocol_id);
}

void ReadCompactProtocolId(uint32_t message, uint32_t is_request, uint32_t protocol_id) {
  vdk::guest::Enter<"ReadCompactProtocolId">();
  uint32_t first = 0;
  if (!ReadElement(message, 1, first)) return;
  // `first` is at most 0xFF, so the shift leaves exactly 0 or 1: byte 0x85 gives request 1 and id
  // 5. The destinations differ in width, a 32-bit flag and a 16-bit id.
  At<vdk::be_u32>(is_request) = first >> 7;
  At<vdk::be_u16>(protocol_id) = static_cast<uint16_t>(first & kEscapedProtocolId);
  if ((first & kEscapedProtocolId) != kEscapedProtocolId) return;
  uint32_t escaped = 0;
  // The id already holds 0x7F from the first byte and is replaced only by a complete u16, so a
  // caller must test the error flag before taking 0x7F as a real id.
  if (ReadElement(message, 2, escaped)) At<vdk::be_u16>(protocol_id) = static_cast<uint16_t>(escaped);
}

// --- Call ids, method numbers and reply numbers ----------------------------------------------

bool BeginCallAndWriteCallId(uint32_t message, uint32_t call_context) {
  vdk::guest::Enter<"BeginCallAndWriteCallId">();
  // The call has to begin first, since that gives the context the new call id read on the next
  // line. If it does not begin, the message stays untouched.
  if (!connections::BeginCall(call_context)) return false;
  WriteU32(message, At<foundation::CallContextRecord>(call_context).call_id);
  return true;
}

void BeginMessage(uint32_t message, uint32_t value) {
  vdk::guest::Enter<"BeginMessage">();
  WriteU32(message, value);
}

uint32_t ReadMethodId(uint32_t message) {
  vdk::guest::Enter<"ReadMethodId">();
  // The starting zero is the answer for a short message. A sent zero looks the same, so only the
  // stream's error flag tells them apart.
  uint32_t value = 0;
  ReadElement(message, 4, value);
  return value;
}

// --- The reply status and the reply --------------------------------------------------------

void WriteReplyStatus(uint32_t message, uint32_t result) {
  vdk::guest::Enter<"WriteReplyStatus">();
  // A success sends no code: whichever success code the result held, ReadReplyStatus stores
  // 0x00010001 at the other end.
  if (foundation::ResultSucceeded(result)) {
    WriteByte(message, kReplySucceeded);
    return;
  }
  WriteByte(message, kReplyFailed);
  // A failure takes five bytes; code 0x80010002 goes out as 00 02 00 01 80.
  WriteU32(message, At<foundation::FrameworkResult>(result).code);
}

uint32_t ReadReplyStatus(uint32_t message, uint32_t result) {
  vdk::guest::Enter<"ReadReplyStatus">();
  // 0xFF is neither status byte, so when the read fails the value falls through to the default
  // failure. Starting from 0 would be taken for a failed reply and lead on to reading an error
  // code.
  uint32_t status = 0xFF;
  ReadElement(message, 1, status);
  if (status == kReplyFailed) return protocol_types::ReadResultCode(message, result);
  return foundation::StoreResult(result,
                                 status == kReplySucceeded ? kCallSucceededCode : kDefaultFailureCode);
}

void WriteReply(uint32_t reply, uint32_t incoming_call, uint32_t call_id, uint32_t body) {
  vdk::guest::Enter<"WriteReply">();
  // Without a call under dispatch there is no outcome: the reply says the default failure.
  StackLocal<foundation::FrameworkResult> missing;
  // Initialised only when there is no incoming call, the one case in which its address is used
  // below.
  if (incoming_call == 0) foundation::InitResultFailure(missing.address());
  // The outcome is embedded in the record, so its guest address is the record's address plus the
  // field offset; no pointer is loaded.
  const uint32_t outcome = incoming_call != 0
                               ? incoming_call + uint32_t{offsetof(IncomingCallRecord, outcome)}
                               : missing.address();
  WriteReplyStatus(reply, outcome);
  WriteU32(reply, call_id);
  // The status byte and this test judge the same result, so a reader that sees 1 can expect a body
  // and one that sees 0 cannot. The call id comes before the body and is written in both cases,
  // which lets a failed reply still be matched to its call.
  if (foundation::ResultSucceeded(outcome)) serialisation::AppendMessagePayload(reply, body);
}

}  // namespace tavo::online::client_proxies
