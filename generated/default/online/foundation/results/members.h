// Members whose only work is a FrameworkResult: the fixed answers of operations a class does not
// support, a field set only once, a received call message's result and payload size, and the
// copy of a text into a caller's buffer. Every record they make carries the framework's location
// and line 27.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// {0x00010001}: the console has two identical copies (also `DefaultSuccessResult`, the default
// of the virtual operations that report plain success).
void ResultStubSuccess(uint32_t out);
// {0x80010002}: four identical copies (also `DefaultUnknownMethodResult`).
void ResultStubUnknownMethod(uint32_t out);
// {0x80050001}: five identical copies.
void ResultStubFacility5(uint32_t out);

// The word at `field` (an object's pointer field; each of the console's two members names its
// own field) set to `value` when it holds 0, success; otherwise 0x8001000E and the word is kept.
void SetWordOnce(uint32_t out, uint32_t field, uint32_t value);

// When the message's stream error flag is set, its own result becomes {0x8001000F}; then `out`
// is a copy of the message's result.
void GetCallMessageResult(uint32_t out, uint32_t message);
// The message buffer's size clamped to its capacity (written back), less the 4-byte length
// header; 0 for a buffer shorter than the header.
uint32_t CallMessagePayloadSize(uint32_t message);

// Copies `length` bytes of `source` and a zero to `destination`: 0x8001000A when the destination
// is 0, 0x8001000F when `size` cannot hold the text and its zero (nothing is written then),
// else success.
void CopyTextOut(uint32_t out, uint32_t destination, uint32_t size, uint32_t source,
                 uint32_t length);

}  // namespace tavo::online::foundation
