// SoundStreamBase and SoundStream: the stream interface, its tables and the sticky failure. Guest
// records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {

// SoundStreamBase, the virtual base of every stream (no data members): its table's slots.
inline constexpr uint32_t kSoundStreamBaseTable = 0x8200B334;
inline constexpr uint32_t kStreamBaseSlotDelete = 0;  // (base part, flags): bit 0 frees
inline constexpr uint32_t kStreamBaseSlotTell = 1;    // (base part) -> position
inline constexpr uint32_t kStreamBaseSlotSeek = 2;    // (base part, offset, origin) -> position

// The engine's own seek origins (1 and 2 are swapped against the C runtime's numbering).
inline constexpr uint32_t kStreamOriginStart = 0;
inline constexpr uint32_t kStreamOriginEnd = 1;
inline constexpr uint32_t kStreamOriginCurrent = 2;

// SoundStream, derived virtually from SoundStreamBase: its primary table (slots below), its table
// for the base part and its virtual-base offset table.
inline constexpr uint32_t kSoundStreamTable = 0x8200B34C;
inline constexpr uint32_t kSoundStreamBasePartTable = 0x8200B340;
inline constexpr uint32_t kSoundStreamOffsetTable = 0x8200B354;
inline constexpr uint32_t kStreamSlotWrite = 0;  // (stream, source, element size, count) -> count
inline constexpr uint32_t kStreamSlotRead = 1;   // (stream, destination, element size, count)

// A holder keeps the complete object (the SoundStream part at +0); the word at +4 is the address
// of its virtual-base offset table, whose second word is the distance from +4 to the base part.
inline constexpr uint32_t kStreamOffsetTableWord = 4;
inline constexpr uint32_t kOffsetTableBaseDistance = 4;

}  // namespace tavo::sound::streams
