// The sound engine's wrappers of the C runtime's file calls, and the table entries beside them
// that only answer 0.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/logging.h>

#include "sound/streams/crt_files_api.h"

namespace tavo::sound::streams {

namespace {

// The longest part of a path a failed open shows in its log line.
constexpr size_t kLoggedPathLength = 259;

vdk::LogCategoryId SoundFilesLog() {
  // The function-local static registers the category on the first call only; later failures reuse
  // the id.
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("sound");
  return id;
}

}  // namespace

uint32_t SoundOpenFile(uint32_t path, uint32_t mode) {
  vdk::guest::Enter(kSoundOpenFile);
  const uint32_t file = vdk::files::Fopen(path, mode);
  if (file == 0) {
    // Path 0 is replaced by a fixed text, so the log line never reads a string at guest address 0.
    const std::string shown =
        path == 0 ? "(null)" : vdk::guest::ReadString(path, kLoggedPathLength);
    VDK_LOG_DEBUG(SoundFilesLog(), "sound file {} cannot be opened", shown);
  }
  return file;
}
VDK_GUEST_FUNCTION(kSoundOpenFile, SoundOpenFile);

int32_t SoundCloseFile(uint32_t file) {
  vdk::guest::Enter(kSoundCloseFile);
  // File 0 answers kEof without reaching Fclose.
  return file == 0 ? vdk::files::kEof : vdk::files::Fclose(file);
}
VDK_GUEST_FUNCTION(kSoundCloseFile, SoundCloseFile);

int32_t SoundFileSetPos(uint32_t file, uint32_t position) {
  vdk::guest::Enter(kSoundFileSetPos);
  // The position is the guest address of the value, not the value itself: RewindCachedFile passes
  // the address of a stack local to go to the start.
  return vdk::files::Fsetpos(file, position);
}
VDK_GUEST_FUNCTION(kSoundFileSetPos, SoundFileSetPos);

int32_t SoundFileSeekTell(uint32_t file, int32_t offset, int32_t origin) {
  vdk::guest::Enter(kSoundFileSeekTell);
  // The seek's own result is dropped. Callers learn whether it worked by comparing the returned
  // position with their target, as PlaceFile does; with kSeekEnd and offset 0 the answer is the
  // file's size, which SoundFileStreamOpen uses.
  vdk::files::Fseek(file, offset, origin);
  return vdk::files::Ftell(file);
}
VDK_GUEST_FUNCTION(kSoundFileSeekTell, SoundFileSeekTell);

// Called directly rather than through a table entry; PlaceFile uses it to skip a seek when the
// file already stands at the right offset.
int32_t SoundFileTell(uint32_t file) {
  vdk::guest::Enter<"SoundFileTell">();
  return vdk::files::Ftell(file);
}

uint32_t SoundFileRead(uint32_t buffer, uint32_t size, uint32_t count, uint32_t file) {
  vdk::guest::Enter(kSoundFileRead);
  // Returning before Fread leaves the file's position where it was.
  if (buffer == 0) return 0;
  return vdk::files::Fread(buffer, size, count, file);
}
VDK_GUEST_FUNCTION(kSoundFileRead, SoundFileRead);

int32_t SoundFileAtEnd(uint32_t file) {
  vdk::guest::Enter(kSoundFileAtEnd);
  return vdk::files::Feof(file);
}
VDK_GUEST_FUNCTION(kSoundFileAtEnd, SoundFileAtEnd);

// Entries of the wrappers' table that take nothing and answer 0, and one that does nothing.
inline constexpr vdk::guest::Entry<0x8216AAF8, uint32_t()> kSoundFileZeroEntry;
// Seven addresses, 8 bytes apart from 0x8216AAF8 to 0x8216AB28, share the one body below.
inline constexpr vdk::guest::EntrySet<kSoundFileZeroEntry, 0x8216AB00, 0x8216AB08, 0x8216AB10,
                                      0x8216AB18, 0x8216AB20, 0x8216AB28>
    kSoundFileZeroEntries;
inline constexpr vdk::guest::Entry<0x8216AB30, void()> kSoundFileNoOpEntry;

uint32_t SoundFileAnswerZero() {
  vdk::guest::Enter(kSoundFileZeroEntries);
  return 0;
}
VDK_GUEST_FUNCTION(kSoundFileZeroEntries, SoundFileAnswerZero);

void SoundFileNoOp() {
  vdk::guest::Enter(kSoundFileNoOpEntry);
}
VDK_GUEST_FUNCTION(kSoundFileNoOpEntry, SoundFileNoOp);

}  // namespace tavo::sound::streams
