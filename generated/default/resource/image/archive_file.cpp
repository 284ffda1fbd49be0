// The archive file stream: one file read through a buffer, from inside an archive (its words
// XORed with the entry's key, their sum checked against the entry's checksum when the file was
// read through to its end) or from the disk. Every refill starts on a word boundary of the data
// and asks for the buffer's capacity (cut at the end), so every whole word of the data is decoded
// however the file was sought; a refill that brings no byte ends the read.
#include <vdk/guest/frame.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::image {

namespace {

namespace files = vdk::files;

uint32_t NewArchiveFile(uint32_t in_archive, uint32_t file, uint32_t start, uint32_t size,
                        uint32_t key, uint32_t checksum) {
  const ArchiveFilePtr stream(AllocImageBuffer(sizeof(ArchiveFile)));
  if (!stream) return 0;
  const uint32_t capacity = size < kArchiveBufferCapacity ? size : kArchiveBufferCapacity;
  stream->in_archive = static_cast<uint8_t>(in_archive);
  stream->verify_on_close = 1;
  stream->refill_needed = 1;
  stream->unused_3 = {};
  stream->file = file;
  stream->size = size;
  stream->start = start;
  stream->position = start;
  stream->file_position = start;
  stream->end = start + size;
  stream->key = key;
  stream->checksum = checksum;
  stream->buffer_index = capacity;
  stream->buffer_fill = capacity;
  stream->sum = 0;
  stream->buffer = capacity != 0 ? AllocImageBuffer(capacity) : 0;
  if (capacity != 0 && stream->buffer == 0) {
    FreeImageBuffer(stream.address());
    return 0;
  }
  return stream.address();
}

uint32_t Capacity(ArchiveFilePtr stream) {
  return stream->size < kArchiveBufferCapacity ? stream->size : kArchiveBufferCapacity;
}

// Refills the buffer from the word boundary at or before file_position; false when it brought no
// byte past the position (the end of the data, or a file shorter than its index claims).
bool Refill(ArchiveFilePtr stream) {
  const uint32_t misalign = (stream->file_position - stream->start) & 3;
  const uint32_t from = stream->file_position - misalign;
  stream->file_position = from;
  if (from > 0x7FFFFFFF) return false;
  files::Fseek(stream->file, static_cast<int32_t>(from), files::kSeekSet);
  const uint32_t left = stream->end - from;
  const uint32_t capacity = Capacity(stream);
  const uint32_t want = left < capacity ? left : capacity;
  const uint32_t got = want == 0 ? 0 : files::Fread(stream->buffer, 1, want, stream->file);
  stream->buffer_index = misalign;
  stream->buffer_fill = got;
  stream->refill_needed = 0;
  stream->file_position = from + got;
  const uint32_t key = stream->key;
  if (key != 0 || stream->checksum != 0) {
    for (uint32_t i = 0; i + 4 <= got; i += 4) {
      vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(stream->buffer + i);
      if (key != 0) word = word ^ key;
      if (stream->checksum != 0) stream->sum = stream->sum + word;
    }
  }
  return got > misalign;
}

void RaiseFileSumError() {
  script::errors::kClearError(0);
  script::errors::kRaiseError(kArchiveErrorThreshold, *kImageErrorModule, 0, kErrorArchiveFileSum,
                              0xFFFFFFFF, 255, 255, 0);
}

}  // namespace

uint32_t OpenArchiveFile(ArchivePtr archive, uint32_t folder, uint32_t path) {
  vdk::guest::Enter<"OpenArchiveFile">();
  ConvertSlashes(path, 0);
  const uint32_t last = vdk::crt::Strrchr(path, '\\');
  const uint32_t base_name = last != 0 ? last + 1 : path;
  if (archive) {
    const vdk::guest::StackLocal<vdk::be_u8[kPathCapacity]> entry_path;
    const bool coded = archive->scrambled != 0 || archive->checksummed != 0;
    for (uint32_t j = 0; j < archive->entry_count; ++j) {
      const ArchiveEntry& entry = ArchiveEntryAt(archive, j);
      if (entry.name == 0 || vdk::crt::Strcmp(entry.name, base_name) != 0) continue;
      BuildArchiveEntryPath(entry_path.address(), archive, j);
      if (vdk::crt::Strcmp(entry_path.address(), path) != 0) continue;
      return NewArchiveFile(1, archive->file, entry.offset, entry.size, coded ? entry.key : 0,
                            coded ? entry.checksum : 0);
    }
  }
  const vdk::guest::StackLocal<vdk::be_u8[kPathCapacity]> disk_path;
  const int32_t written =
      vdk::crt::Snprintf(disk_path.address(), kPathCapacity, kPathFormatFolderName, {folder, path});
  if (written < 0 || static_cast<uint32_t>(written) >= kPathCapacity) return 0;
  const uint32_t size = GetFileSizeByName(disk_path.address());
  const uint32_t file = files::Fopen(disk_path.address(), kReadModeString);
  if (file == 0) return 0;
  const uint32_t stream = NewArchiveFile(0, file, 0, size, 0, 0);
  if (stream == 0) files::Fclose(file);
  return stream;
}

uint32_t ReadArchiveFile(uint32_t destination, int32_t size, int32_t count, ArchiveFilePtr file) {
  vdk::guest::Enter<"ReadArchiveFile">();
  if (!file || size <= 0 || count <= 0) return 0;
  const uint64_t asked = static_cast<uint64_t>(size) * static_cast<uint64_t>(count);
  // What is left is counted from the position: after a seek the old buffer's bytes are not data.
  const uint32_t left = file->end > file->position ? file->end - file->position : 0;
  uint32_t n = asked < left ? static_cast<uint32_t>(asked) : left;
  uint32_t delivered = 0;
  while (n != 0) {
    if (file->refill_needed != 0) {
      if (!Refill(file)) break;
      continue;
    }
    const uint32_t index = file->buffer_index;
    const uint32_t fill = file->buffer_fill;
    if (fill <= index) {
      if (!Refill(file)) break;
      continue;
    }
    const uint32_t piece = n < fill - index ? n : fill - index;
    vdk::crt::Memcpy(destination + delivered, file->buffer + index, piece);
    file->buffer_index = index + piece;
    file->position = file->position + piece;
    delivered += piece;
    n -= piece;
  }
  return delivered / static_cast<uint32_t>(size);
}

int32_t SeekArchiveFile(ArchiveFilePtr file, int32_t offset, int32_t origin) {
  vdk::guest::Enter<"SeekArchiveFile">();
  int64_t target;
  switch (origin) {
    case 0:
      target = int64_t{file->start} + offset;
      break;
    case 1:
      target = int64_t{file->position} + offset;
      break;
    case 2:
      target = int64_t{file->end} + offset;
      break;
    default:
      return -1;
  }
  if (target < int64_t{file->start} || target >= int64_t{file->end}) return -1;
  file->position = static_cast<uint32_t>(target);
  file->file_position = static_cast<uint32_t>(target);
  file->refill_needed = 1;
  file->verify_on_close = 0;
  return 0;
}

uint32_t GetArchiveFileSize(ArchiveFilePtr file) {
  vdk::guest::Enter<"GetArchiveFileSize">();
  return file->size;
}

void CloseArchiveFile(vdk::GuestPtr<vdk::be_u32> file_ref) {
  vdk::guest::Enter<"CloseArchiveFile">();
  const ArchiveFilePtr file(*file_ref);
  if (!file) return;
  if (file->verify_on_close != 0 && file->file_position == file->end && file->checksum != 0 &&
      file->sum != file->checksum) {
    RaiseFileSumError();
  }
  if (file->in_archive == 0) files::Fclose(file->file);
  if (file->buffer != 0) FreeImageBuffer(file->buffer);
  FreeImageBuffer(file.address());
  *file_ref = 0;
}

}  // namespace tavo::resource::image
