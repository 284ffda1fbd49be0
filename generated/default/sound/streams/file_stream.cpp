// SoundFileStream: the stream over a section of a file taken from the open-file cache, and the
// operations that make a cached file usable again after another user had it.
//
// The section is [section_start, section_start + section_length) of the file; the position is
// kept relative to its start and never passes its length. Before every read the file is moved to
// where the stream stands, so the bytes delivered are the section's whatever another user did to
// the file's position. File offsets are computed in 64 bits and a target the C runtime's 32-bit
// seek cannot reach is refused, so no start, length or offset wraps.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/stdio.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/streams/crt_files_api.h"
#include "sound/streams/file_cache_api.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/sub_stream_api.h"

namespace tavo::sound::streams {

namespace {

using vdk::GuestPtr;
using StreamPtr = GuestPtr<SoundFileStream>;

// The open mode of the console image the stream's files are opened with (binary read).
inline constexpr uint32_t kSoundFileReadMode = image::kReadModeText;

StreamPtr FromBasePart(uint32_t base_part) {
  return StreamPtr(base_part - kSoundFileStreamBasePart);
}

CachedFilePtr FileOf(StreamPtr stream) {
  return CachedFilePtr(stream->file);
}

// Moves a cached file back to its start (the C runtime's set-position with 0) and marks it fresh.
void RewindCachedFile(CachedFilePtr cached) {
  vdk::guest::StackLocal<vdk::be_u64> start;
  kSoundFileSetPos(cached->file, start.address());
  cached->fresh = 1;
}

// The section's file offset of a position, or -1 when the C runtime cannot seek there.
int64_t FileOffset(StreamPtr stream, int64_t position) {
  return WindowOffset(stream->section_start, position);
}

// Puts the file where the stream stands; false when that cannot be done.
bool PlaceFile(StreamPtr stream, CachedFilePtr cached) {
  cached->fresh = 1;
  const int64_t offset = FileOffset(stream, stream->position);
  if (offset < 0) return false;
  if (SoundFileTell(cached->file) == offset) return true;
  return kSoundFileSeekTell(cached->file, static_cast<int32_t>(offset), vdk::files::kSeekSet) ==
         offset;
}

// Installs the class's tables on a stream whose virtual-base offset table is in place.
void InstallTables(StreamPtr stream) {
  const uint32_t base_part = StreamBasePart(stream.address());
  stream->table = kSoundFileStreamTable;
  vdk::guest::At<vdk::be_u32>(base_part) = kSoundFileStreamBaseTable;
  stream->displacement = base_part - stream.address() - kSoundFileStreamBasePart;
}

void ReleaseFile(StreamPtr stream) {
  const CachedFilePtr cached = FileOf(stream);
  if (cached.address() == 0) return;
  stream->file = 0;
  kSoundFileCacheRelease(cached);
}

}  // namespace

void SoundFileStreamConstruct(uint32_t stream_address, uint32_t path, uint32_t start,
                              uint32_t length, uint32_t construct_base) {
  vdk::guest::Enter(kSoundFileStreamConstruct);
  const StreamPtr stream(stream_address);
  if (construct_base != 0) {
    stream->offset_table = kSoundFileStreamOffsetTable;
    vdk::guest::At<vdk::be_u32>(StreamBasePart(stream_address)) = kSoundStreamBaseTable;
  }
  stream->table = kSoundStreamTable;
  vdk::guest::At<vdk::be_u32>(StreamBasePart(stream_address)) = kSoundStreamBasePartTable;
  InstallTables(stream);
  ClearStreamFailure(stream_address);  // a stream built where an undestroyed one lay
  const CachedFilePtr cached =
      path == 0 ? CachedFilePtr(0) : kSoundFileCacheOpen(path, kSoundFileReadMode);
  stream->section_start = start;
  stream->file = cached.address();
  stream->section_length = length;
  stream->position = 0;
  if (cached.address() == 0) return;
  if (cached->fresh == 0) RewindCachedFile(cached);
  const int64_t offset = FileOffset(stream, 0);
  if (offset >= 0) {
    kSoundFileSeekTell(cached->file, static_cast<int32_t>(offset), vdk::files::kSeekSet);
  }
}
VDK_GUEST_FUNCTION(kSoundFileStreamConstruct, SoundFileStreamConstruct);

uint32_t SoundFileStreamOpen(uint32_t stream_address, uint32_t path) {
  vdk::guest::Enter<"SoundFileStreamOpen">();
  const StreamPtr stream(stream_address);
  ReleaseFile(stream);
  stream->section_start = 0;
  stream->section_length = 0;
  stream->position = 0;
  if (path == 0) return 0;
  const CachedFilePtr cached = kSoundFileCacheOpen(path, kSoundFileReadMode);
  if (cached.address() == 0) return 0;
  stream->file = cached.address();
  const int32_t size = kSoundFileSeekTell(cached->file, 0, vdk::files::kSeekEnd);
  stream->section_length = size > 0 ? static_cast<uint32_t>(size) : 0;
  RewindCachedFile(cached);
  return 1;
}

void SoundFileStreamClose(uint32_t stream_address) {
  vdk::guest::Enter<"SoundFileStreamClose">();
  ReleaseFile(StreamPtr(stream_address));
}

uint32_t SoundFileStreamIsOpen(uint32_t stream_address) {
  vdk::guest::Enter<"SoundFileStreamIsOpen">();
  return StreamPtr(stream_address)->file != 0 ? stream_address : 0;
}

uint32_t SoundFileStreamAtEnd(uint32_t stream_address) {
  vdk::guest::Enter(kSoundFileStreamAtEnd);
  const StreamPtr stream(stream_address);
  const CachedFilePtr cached = FileOf(stream);
  // Without a file, at a place the C runtime's seek cannot reach, or once the file itself has
  // ended (a file shorter than its section), there is nothing more to read: a loader reading
  // until the end stops.
  if (cached.address() == 0 || stream->position >= stream->section_length) return 1;
  if (FileOffset(stream, stream->position) < 0) return 1;
  return kSoundFileAtEnd(cached->file) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundFileStreamAtEnd, SoundFileStreamAtEnd);

uint32_t SoundFileStreamRead(uint32_t stream_address, uint32_t destination, uint32_t size,
                             uint32_t count) {
  vdk::guest::Enter(kSoundFileStreamRead);
  const StreamPtr stream(stream_address);
  const CachedFilePtr cached = FileOf(stream);
  const uint32_t position = stream->position;
  count = WindowElements(position, stream->section_length, size, count);
  if (cached.address() == 0 || destination == 0 || count == 0) return 0;
  if (!PlaceFile(stream, cached)) return 0;
  uint32_t read = kSoundFileRead(destination, size, count, cached->file);
  if (read > count) read = count;
  stream->position = position + read * size;
  return read;
}
VDK_GUEST_FUNCTION(kSoundFileStreamRead, SoundFileStreamRead);

int32_t SoundFileStreamTell(uint32_t base_part) {
  vdk::guest::Enter(kSoundFileStreamTell);
  return static_cast<int32_t>(FromBasePart(base_part)->position);
}
VDK_GUEST_FUNCTION(kSoundFileStreamTell, SoundFileStreamTell);

int32_t SoundFileStreamTellThunk(uint32_t base_part) {
  vdk::guest::Enter(kSoundFileStreamTellThunk);
  return SoundFileStreamTell(DisplacedBasePart(base_part));
}
VDK_GUEST_FUNCTION(kSoundFileStreamTellThunk, SoundFileStreamTellThunk);

int32_t SoundFileStreamSeek(uint32_t base_part, int32_t offset, uint32_t origin) {
  vdk::guest::Enter(kSoundFileStreamSeek);
  const StreamPtr stream = FromBasePart(base_part);
  const CachedFilePtr cached = FileOf(stream);
  const uint32_t position = stream->position;
  const WindowTarget target = WindowSeekTarget(position, stream->section_length, offset, origin);
  if (cached.address() == 0 || !target.accepted) return static_cast<int32_t>(position);
  const int64_t file_offset = FileOffset(stream, target.position);
  if (file_offset < 0) return static_cast<int32_t>(position);
  cached->fresh = 1;
  const int32_t reached =
      kSoundFileSeekTell(cached->file, static_cast<int32_t>(file_offset), vdk::files::kSeekSet);
  if (reached == file_offset) stream->position = target.position;
  return static_cast<int32_t>(stream->position);
}
VDK_GUEST_FUNCTION(kSoundFileStreamSeek, SoundFileStreamSeek);

int32_t SoundFileStreamSeekThunk(uint32_t base_part, int32_t offset, uint32_t origin) {
  vdk::guest::Enter(kSoundFileStreamSeekThunk);
  return SoundFileStreamSeek(DisplacedBasePart(base_part), offset, origin);
}
VDK_GUEST_FUNCTION(kSoundFileStreamSeekThunk, SoundFileStreamSeekThunk);

void SoundFileStreamDestruct(uint32_t base_part) {
  vdk::guest::Enter(kSoundFileStreamDestruct);
  const StreamPtr stream = FromBasePart(base_part);
  InstallTables(stream);
  ReleaseFile(stream);
}
VDK_GUEST_FUNCTION(kSoundFileStreamDestruct, SoundFileStreamDestruct);

uint32_t SoundFileStreamDelete(uint32_t base_part, uint32_t flags) {
  vdk::guest::Enter(kSoundFileStreamDelete);
  const uint32_t whole = base_part - kSoundFileStreamBasePart;
  SoundFileStreamDestruct(base_part);
  kSoundStreamBaseDestruct(base_part);
  if ((flags & 1) != 0) SoundStreamFree(whole);
  return whole;
}
VDK_GUEST_FUNCTION(kSoundFileStreamDelete, SoundFileStreamDelete);

uint32_t SoundFileStreamDeleteThunk(uint32_t base_part, uint32_t flags) {
  vdk::guest::Enter(kSoundFileStreamDeleteThunk);
  return SoundFileStreamDelete(DisplacedBasePart(base_part), flags);
}
VDK_GUEST_FUNCTION(kSoundFileStreamDeleteThunk, SoundFileStreamDeleteThunk);

void SoundCachedFileRewind(uint32_t cached_file) {
  vdk::guest::Enter(kSoundCachedFileRewind);
  if (cached_file != 0) RewindCachedFile(CachedFilePtr(cached_file));
}
VDK_GUEST_FUNCTION(kSoundCachedFileRewind, SoundCachedFileRewind);

int32_t SoundCachedFileSeek(uint32_t cached_file, int32_t offset, int32_t origin) {
  vdk::guest::Enter(kSoundCachedFileSeek);
  if (cached_file == 0) return -1;
  const CachedFilePtr cached(cached_file);
  if (cached->fresh == 0) {
    if (origin == vdk::files::kSeekSet) RewindCachedFile(cached);
    cached->fresh = 1;
  }
  return kSoundFileSeekTell(cached->file, offset, origin);
}
VDK_GUEST_FUNCTION(kSoundCachedFileSeek, SoundCachedFileSeek);

uint32_t SoundCachedFileRead(uint32_t destination, uint32_t size, uint32_t count,
                             uint32_t cached_file) {
  vdk::guest::Enter(kSoundCachedFileRead);
  if (cached_file == 0) return 0;
  const CachedFilePtr cached(cached_file);
  if (cached->fresh == 0) RewindCachedFile(cached);
  return kSoundFileRead(destination, size, count, cached->file);
}
VDK_GUEST_FUNCTION(kSoundCachedFileRead, SoundCachedFileRead);

}  // namespace tavo::sound::streams
