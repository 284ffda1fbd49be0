// The framing of every remote-call message (a call message, serialisation/messages/call_message.h, whose
// payload follows its 4-byte length header), in both directions:
//
//   request: the compact protocol header with the request flag, u32 call id, u32 method n, the
//            method's inputs;
//   reply:   the compact protocol header without it, the status byte (1 success; 0 failure
//            followed by the u32 error code), u32 call id and, on success only, u32 0x8000 | n and
//            the method's return values.
//
// The compact protocol header is one byte for protocol ids 0 to 126 (0x80 | id in a request, id
// in a reply) and three for any other id (0xFF in a request, 0x7F in a reply, then the id as a
// u16). Every value is little-endian. A reader accepts the escaped form for any id.
//
// These are plain operations on a message; they keep no state and take no lock. A short message
// sets the stream's sticky error flag: each reader then leaves its destination as it was (the
// status reads as the default failure 0x80010001) and the caller tests the flag.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The request flag of the header's first byte, and the id bits that mean "a u16 id follows".
inline constexpr uint8_t kRequestFlag = 0x80;
inline constexpr uint8_t kEscapedProtocolId = 0x7F;
// The largest id the one-byte form carries.
inline constexpr uint16_t kLargestShortProtocolId = 126;
// The reply number of method n: 0x8000 | n.
inline constexpr uint32_t kReplyNumberFlag = 0x8000;
inline constexpr uint32_t ReplyNumber(uint32_t method) { return kReplyNumberFlag | method; }
// The bits of a method or reply number word that count.
inline constexpr uint32_t kMethodNumberMask = 0xFFFF;
// The status bytes of a reply.
inline constexpr uint8_t kReplySucceeded = 1;
inline constexpr uint8_t kReplyFailed = 0;
// The results of the framing: success, the default failure (a status byte missing or other than
// 0 and 1), a protocol or method not served.
inline constexpr uint32_t kCallSucceededCode = 0x00010001;
inline constexpr uint32_t kDefaultFailureCode = 0x80010001;
inline constexpr uint32_t kNotServedCode = 0x80010002;

// --- The compact protocol header -------------------------------------------------------------

// Writes the header of `protocol_id` in request form when `is_request` is non-zero, else in
// reply form.
void WriteCompactProtocolId(uint32_t message, uint32_t is_request, uint32_t protocol_id);
// The same with the two arguments in the other order (the request writers pass 1).
void WriteProtocolHeader(uint32_t message, uint32_t protocol_id, uint32_t is_request);
// Reads the header at the message's position: the u32 at `is_request` becomes 0 or 1 and the u16
// at `protocol_id` the id. With no byte left both keep their values; with an escape byte whose
// u16 is missing the id reads 0x7F. Also the endpoint base's and host's header reader.
void ReadCompactProtocolId(uint32_t message, uint32_t is_request, uint32_t protocol_id);

// --- Call ids, method numbers and reply numbers ----------------------------------------------

// BeginCall(call_context) (connections/calls/call_context.h); when it starts the call, the context's
// new call id is written as a u32 and the answer is true; otherwise nothing is written.
bool BeginCallAndWriteCallId(uint32_t message, uint32_t call_context);
// Writes `value` as a u32: the method number of a request, 0x8000 | n at the head of a reply body.
// Also WriteUInt32Value.
void BeginMessage(uint32_t message, uint32_t value);
inline void WriteUInt32Value(uint32_t message, uint32_t value) { BeginMessage(message, value); }
// Reads one u32 (a request's method number, the serving side's call id); 0 when the four bytes
// are not there. Also ReadUInt32Value.
uint32_t ReadMethodId(uint32_t message);
inline uint32_t ReadUInt32Value(uint32_t message) { return ReadMethodId(message); }

// --- The reply status and the reply --------------------------------------------------------

// Byte 1 for a result whose code has its top bit clear, else byte 0 and the code as a u32.
void WriteReplyStatus(uint32_t message, uint32_t result);
// Reads the status into the FrameworkResult at `result`: byte 1 gives {0x00010001}, byte 0 the
// code of the u32 that follows (the default failure when it is not there), any other byte and a
// missing one the default failure {0x80010001}. Returns the result.
uint32_t ReadReplyStatus(uint32_t message, uint32_t result);
// The reply after its protocol header: the status from the IncomingCallRecord's outcome, the call
// id, and, only when the outcome is a success, the payload of the body message (its bytes after
// its length header). An incoming call of 0 (none under dispatch) reads as the default failure.
// Also WriteReplyBody.
void WriteReply(uint32_t reply, uint32_t incoming_call, uint32_t call_id, uint32_t body);
inline void WriteReplyBody(uint32_t reply, uint32_t incoming_call, uint32_t call_id,
                           uint32_t body) {
  WriteReply(reply, incoming_call, call_id, body);
}

}  // namespace tavo::online::client_proxies
