// Operations of the small lock- and container-holding classes (shared_objects_small_records.h):
// the push onto a locked word list, the positioned write into a byte vector, an object's name
// traced and a short number text.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Under the list's lock: `value` inserted before the first element when `at_front` is non-zero,
// else at the end. A list without its head node (or at its largest count) takes nothing
// (logged).
void LockedWordListPush(uint32_t list, uint32_t value, uint8_t at_front);

// Writes `count` bytes from `source` into the object's byte vector at byte `offset` (a move that
// allows overlapping ranges); a vector shorter than offset + count is first grown to it with the
// new bytes zero, and it never shrinks. A source within the vector's storage is read from where
// a growth moves it (its bytes past the length read as zero). Returns `count`; 0, with nothing
// changed (logged), when offset + count passes 2^31, the source's bytes are not guest memory or,
// on a growth, they lie partly inside the vector's storage and partly outside it.
uint32_t ByteVectorWrite(uint32_t object, uint32_t offset, uint32_t count, uint32_t source);
// The largest byte vector ByteVectorWrite makes.
inline constexpr uint64_t kMaxByteVectorSize = 0x80000000u;

// One trace line with the object's name, the FrameworkString its slot 7 returns (the result's
// address first, then the object); the string is released afterwards.
void TraceObjectName(uint32_t object);
inline constexpr uint32_t kObjectNameSlot = 7;

// `out` (a new FrameworkString) = kNumberTextLiteral followed by the unsigned decimal of the
// object's twenty-second word. Returns `out`.
uint32_t NumberText(uint32_t out, uint32_t object);
inline constexpr char kNumberTextLiteral[] = "number ";

}  // namespace tavo::online::shared_objects
