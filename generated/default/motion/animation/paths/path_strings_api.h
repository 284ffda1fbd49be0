// Path string routines on zero-terminated byte strings in guest memory: one separator form ('\'
// for '/' and '\', runs folded to one), a path resolved against a base path's directory, a path
// made relative to another, and the direct copy of the sound engine's default record that lies
// beside them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// The longest string the routines read: a path without a terminator within this many bytes is
// left alone (NormalizePathSeparators) or refused (-1).
inline constexpr uint32_t kMaxPathLength = 4096;

// In place: every '/' becomes '\' and every run of separators one '\'.
inline constexpr vdk::guest::Entry<0x82140838, void(uint32_t path)> kNormalizePathSeparators;
// Clears size bytes of out, then writes the relative path resolved against the directory of the
// base path (leading "..\" steps climb its directories, a leading "." is dropped), normalised.
// Returns 0, or -1 (out left cleared) when the path climbs above the base path's first directory
// or the result with its terminator does not fit in size bytes.
inline constexpr vdk::guest::Entry<0x82140908,
                                   int32_t(uint32_t base, uint32_t relative, uint32_t out,
                                           uint32_t size)>
    kResolveRelativePath;
// Clears size bytes of out, then writes the to-path relative to the from-path: the image's parent
// step string once per directory the from-path goes down below their shared part, then the rest
// of the to-path, normalised. Returns 0, or -1 (out left cleared) when the result with its
// terminator does not fit in size bytes.
inline constexpr vdk::guest::Entry<0x82140AC8,
                                   int32_t(uint32_t from, uint32_t to, uint32_t out, uint32_t size)>
    kMakeRelativePath;
// Copies the two words and the byte of the sound engine's default record to the 9-byte
// destination (r4); r3 is not read.
inline constexpr vdk::guest::Entry<0x82140C88, void(uint32_t unused, uint32_t destination)>
    kCopyDefaultSoundRecordDirect;

}  // namespace tavo::motion::animation
