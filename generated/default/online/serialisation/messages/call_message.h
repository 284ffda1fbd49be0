// The call message (serialisation_messages_records.h: CallMessageRecord): the unit in which the
// framework builds, sends and receives one remote-call request or reply. It is a message stream
// whose buffer starts with a 4-byte length header (the payload's length, a u32 least significant
// byte first) plus a result record telling whether the message is still sound, a 64-bit tag and
// four words (the fourth an optional attachment). Writers append at the buffer's size and never
// touch the header; FinishMessage brings it up to date before the buffer is sent. Readers start at
// the position, 4 in a new or reset message. The receive-side constructor is
// core_runtime::CallMessageFromBuffer, its result foundation::GetCallMessageResult, and its
// destruction foundation::DetachAndReleaseHeld.
//
// A message has no lock; its owner (the call wrappers hold the framework's master lock) serialises
// its use.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Builds a message in the memory at `message`: a message stream with a new buffer of capacity
// 1,024, tag and words 0, the header reserved (size 4, position 4, bytes 00 00 00 00) and the
// result success {0x00010001, line 27}. Without a buffer (the pools gave none) the message stays
// empty, its result the default failure {0x80010001, line 20}. Returns the message.
uint32_t CallMessageInit(uint32_t message);

// Empties the message for reuse: error flag, size, position and tag 0; with a capacity of at least
// 4 the header is reserved again (size 4, four zero bytes, position 4). The result and the four
// words are left as they are.
void CallMessageReset(uint32_t message);
// The out-of-line form of CallMessageReset.
inline constexpr auto CallMessageClear = &CallMessageReset;

// Writes the header for the current size and returns the message's buffer (no new reference).
uint32_t FinishMessage(uint32_t message);

// The length header after bringing it up to date (the buffer's size less 4), read back through the
// stream; the position is kept when it still lies within the size. For a message shorter than its
// header the read fails and sets the error flag; the answer then means nothing.
uint32_t CallMessageHeaderLength(uint32_t message);
// Whether the buffer's size equals CallMessageHeaderLength + 4: true for every message of at
// least 4 bytes.
bool CallMessageLengthMatches(uint32_t message);

// Appends the source's whole buffer, header included (brought up to date first), to the
// destination's buffer, whose own header is left for its owner to finish. Returns the
// destination.
uint32_t CallMessageAppend(uint32_t destination, uint32_t source);

// Reads a u32 count n at the message's position, then appends the n bytes after it to the
// destination stream's buffer (the destination's position unchanged) and moves the position past
// them. A short count read sets the error flag and appends nothing; so does a count larger than
// the bytes that follow, which leaves the position just after the count and copies nothing.
// Returns the message.
uint32_t ReadLengthPrefixedBlock(uint32_t message, uint32_t destination);

// Appends `count` bytes of the buffer `source` at `offset` to the end of the buffer `target`,
// also when both are one buffer. False, nothing appended, when the bytes do not lie within the
// source's size or the target cannot grow.
bool AppendBufferBytes(uint32_t target, uint32_t source, uint32_t offset, uint32_t count);

}  // namespace tavo::online::serialisation
