// SoundFileStream: the stream over a section of a file taken from the open-file cache (the
// engine's file region stream is this class too).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/streams/file_stream_records.h"

namespace tavo::sound::streams {

// Builds the stream over [start, start + length) of the file at the path (C text; 0 for none),
// opened through the open-file cache with the read mode of the console image; position 0. When
// the file cannot be opened the stream has no file and reads nothing. construct_base sets up the
// virtual base too (nonzero for a complete object).
// also: SoundFileRegionStream's constructor, SoundRangeFileStream's open
inline constexpr vdk::guest::Entry<0x82160380, void(uint32_t stream, uint32_t path, uint32_t start,
                                                    uint32_t length, uint32_t construct_base)>
    kSoundFileStreamConstruct;
// 1 when the position is at or past the section length, else 0.
inline constexpr vdk::guest::Entry<0x82160270, uint32_t(uint32_t stream)> kSoundFileStreamAtEnd;
// Slot 1 of the primary table: whole elements from the section, never past its end; the count.
// also: SoundFileRegionStreamRead
inline constexpr vdk::guest::Entry<0x821604E8, uint32_t(uint32_t stream, uint32_t destination,
                                                        uint32_t size, uint32_t count)>
    kSoundFileStreamRead;
// The position (base part).  also: SoundFileRegionStreamTell
inline constexpr vdk::guest::Entry<0x82160268, int32_t(uint32_t base_part)> kSoundFileStreamTell;
// Slot 1 of the base table: applies the displacement word, then kSoundFileStreamTell.
// also: SoundFileRegionStream's tell thunk
inline constexpr vdk::guest::Entry<0x82160288, int32_t(uint32_t base_part)>
    kSoundFileStreamTellThunk;
// Moves the position inside the section (the engine's origins); the position after the call.
// also: SoundFileRegionStreamSeek
inline constexpr vdk::guest::Entry<0x82160580,
                                   int32_t(uint32_t base_part, int32_t offset, uint32_t origin)>
    kSoundFileStreamSeek;
// Slot 2 of the base table: applies the displacement word, then kSoundFileStreamSeek.
// also: SoundFileRegionStreamSeekThunk
inline constexpr vdk::guest::Entry<0x82160678,
                                   int32_t(uint32_t base_part, int32_t offset, uint32_t origin)>
    kSoundFileStreamSeekThunk;
// Restores the class's tables and gives the file back to the cache.
// also: SoundFileRegionStreamDestruct
inline constexpr vdk::guest::Entry<0x82160200, void(uint32_t base_part)> kSoundFileStreamDestruct;
// kSoundFileStreamDestruct, kSoundStreamBaseDestruct, then kSoundFree of the whole object when
// bit 0 of the flags is set; the whole object.  also: SoundFileRegionStreamDeletingDestruct
inline constexpr vdk::guest::Entry<0x82160688, uint32_t(uint32_t base_part, uint32_t flags)>
    kSoundFileStreamDelete;
// Slot 0 of the base table: applies the displacement word, then kSoundFileStreamDelete.
inline constexpr vdk::guest::Entry<0x82160298, uint32_t(uint32_t base_part, uint32_t flags)>
    kSoundFileStreamDeleteThunk;

// Cached-file operations that first make a file taken from the cache usable again (position 0
// and the fresh flag 1 when the flag is 0).
inline constexpr vdk::guest::Entry<0x821601B8, void(uint32_t cached_file)> kSoundCachedFileRewind;
// origin in the C runtime's numbering; the new absolute position.
inline constexpr vdk::guest::Entry<0x821602B0,
                                   int32_t(uint32_t cached_file, int32_t offset, int32_t origin)>
    kSoundCachedFileSeek;
inline constexpr vdk::guest::Entry<0x82160318, uint32_t(uint32_t destination, uint32_t size,
                                                        uint32_t count, uint32_t cached_file)>
    kSoundCachedFileRead;

// Opens the whole file at the path on a constructed stream: a file it held goes back to the
// cache first; the section is the file from 0 to its size, position 0. 1 when open, else 0 (the
// stream then has no file).
uint32_t SoundFileStreamOpen(uint32_t stream, uint32_t path);
// Gives the file back to the cache; the stream then has no file. Harmless without one.
void SoundFileStreamClose(uint32_t stream);
// The stream when it has a file, else 0.  also: SoundFileRegionStreamIsOpen
uint32_t SoundFileStreamIsOpen(uint32_t stream);

}  // namespace tavo::sound::streams
