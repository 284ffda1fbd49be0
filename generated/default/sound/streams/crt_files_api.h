// The sound engine's wrappers of the C runtime's file calls. A file is a guest FILE pointer; the
// origins here are the C runtime's (0 start, 1 current, 2 end).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::streams {

// Opens the file for shared reading and writing by others; the FILE, or 0 when it cannot be
// opened (a bad path included).
inline constexpr vdk::guest::Entry<0x8216A9F8, uint32_t(uint32_t path, uint32_t mode)>
    kSoundOpenFile;
// Closes the file (0 does nothing); the C runtime's result.
inline constexpr vdk::guest::Entry<0x8216AA78, int32_t(uint32_t file)> kSoundCloseFile;
// Sets the file's position to the 64-bit position stored at the address; 0 when done.
inline constexpr vdk::guest::Entry<0x8216AA90, int32_t(uint32_t file, uint32_t position)>
    kSoundFileSetPos;
// Moves the file's position and returns the new absolute position (-1 when it is unknown).
// also: SoundFileSeek
inline constexpr vdk::guest::Entry<0x8216AA98,
                                   int32_t(uint32_t file, int32_t offset, int32_t origin)>
    kSoundFileSeekTell;
// Reads whole elements into the buffer; the count read.
inline constexpr vdk::guest::Entry<0x8216AAD8, uint32_t(uint32_t buffer, uint32_t size,
                                                        uint32_t count, uint32_t file)>
    kSoundFileRead;
// Nonzero once a read has met the file's end.
inline constexpr vdk::guest::Entry<0x8216AAE8, int32_t(uint32_t file)> kSoundFileAtEnd;

// The file's position (-1 when it is unknown).
int32_t SoundFileTell(uint32_t file);

}  // namespace tavo::sound::streams
