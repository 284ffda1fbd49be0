// Small routines of the game entry module: the rooted path builder, the transform copy, one-field
// record accessors and the folder-name collector.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Copies the data-root path into the buffer and appends the image's path suffix.
inline constexpr vdk::guest::Entry<0x82101BB0, void(uint32_t buffer)> kBuildRootedPath;
// Copies one 84-byte transform from source to destination; returns the destination.
inline constexpr vdk::guest::Entry<0x82100988, uint32_t(uint32_t destination, uint32_t source)>
    kCopyTransform;
// Rebuilds the folder-name table from the directory search of the image's folder pattern: the
// folders in search order, except those beginning with a full stop and the excluded name; names
// over 29 characters are skipped, and the table stops at 150 names.
inline constexpr vdk::guest::Entry<0x821008A8, void()> kCollectSubfolderNames;

// One-field accessors of a record (r3), without checks: the words at +0x20 and +0x2C, the byte at
// +0x28, the word at +0x2C stored, and the word at +0xF8 stored (returning it) and read. The
// words at +0, +4, +8 and +0x24 are the world record accessors' ReadWord entries.
inline constexpr vdk::guest::Entry<0x82100A80, uint32_t(uint32_t record)> kReadWord20;
inline constexpr vdk::guest::Entry<0x82100A88, uint32_t(uint32_t record)> kReadWord2C;
inline constexpr vdk::guest::Entry<0x82100A90, void(uint32_t record, uint32_t value)> kWriteWord2C;
inline constexpr vdk::guest::Entry<0x82101A00, uint8_t(uint32_t record)> kReadByte28;
inline constexpr vdk::guest::Entry<0x82101A08, uint32_t(uint32_t record, uint32_t value)>
    kWriteWordF8;
inline constexpr vdk::guest::Entry<0x82101A10, uint32_t(uint32_t record)> kReadWordF8;

}  // namespace tavo::engine::game
