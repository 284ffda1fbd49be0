// The image stream: a C file or a bounded block of guest memory behind fread-shaped calls, and the
// readers' choice between a file path and a file image in memory.
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "engine/helpers/helpers_api.h"
#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

bool IsFile(StreamPtr stream) {
  return stream->kind == kStreamFile;
}

// The whole elements of size bytes (at most count) that fit between the position and the end.
uint32_t ElementsLeft(StreamPtr stream, uint32_t size, uint32_t count) {
  const uint32_t handle = stream->handle;
  const uint32_t end = stream->end;
  if (size == 0 || count == 0 || handle >= end) return 0;
  const uint32_t fit = (end - handle) / size;
  return fit < count ? fit : count;
}

}  // namespace

uint32_t ImageStreamOpen(StreamPtr stream, uint32_t path_or_block, uint32_t mode, uint8_t is_memory,
                         uint32_t length) {
  vdk::guest::Enter<"ImageStreamOpen">();
  if (is_memory != 0) {
    stream->kind = kStreamMemory;
    stream->handle = path_or_block;
    stream->base = path_or_block;
    // The block ends where the caller says, or where guest addresses end.
    const uint32_t room = 0xFFFFFFFFu - path_or_block;
    stream->end = path_or_block + (length < room ? length : room);
    return path_or_block;
  }
  stream->kind = kStreamFile;
  stream->base = 0;
  stream->end = 0;
  stream->handle = vdk::files::Fopen(path_or_block, mode);
  return stream->handle;
}

void ImageStreamClose(StreamPtr stream) {
  vdk::guest::Enter<"ImageStreamClose">();
  if (IsFile(stream)) vdk::files::Fclose(stream->handle);
}

uint32_t ImageStreamRead(uint32_t destination, uint32_t size, uint32_t count, StreamPtr stream) {
  vdk::guest::Enter<"ImageStreamRead">();
  if (IsFile(stream)) return vdk::files::Fread(destination, size, count, stream->handle);
  const uint32_t elements = ElementsLeft(stream, size, count);
  const uint32_t bytes = elements * size;
  vdk::crt::Memcpy(destination, stream->handle, bytes);
  stream->handle = stream->handle + bytes;
  return elements;
}

uint32_t ImageStreamWrite(uint32_t source, uint32_t size, uint32_t count, StreamPtr stream) {
  vdk::guest::Enter<"ImageStreamWrite">();
  if (IsFile(stream)) return vdk::files::Fwrite(source, size, count, stream->handle);
  const uint32_t elements = ElementsLeft(stream, size, count);
  const uint32_t bytes = elements * size;
  vdk::crt::Memcpy(stream->handle, source, bytes);
  stream->handle = stream->handle + bytes;
  return elements;
}

void ImageStreamSeek(StreamPtr stream, uint32_t offset) {
  vdk::guest::Enter<"ImageStreamSeek">();
  if (IsFile(stream)) {
    // fseek takes a signed offset: one past 2 GB is no position of any image file.
    if (offset <= 0x7FFFFFFFu) {
      vdk::files::Fseek(stream->handle, static_cast<int32_t>(offset), vdk::files::kSeekSet);
    }
    return;
  }
  const uint32_t length = stream->end - stream->base;
  stream->handle = stream->base + (offset < length ? offset : length);
}

void EmptyStreamFunction() {
  vdk::guest::Enter<"EmptyStreamFunction">();
}

uint32_t OpenImageSource(StreamPtr stream, uint32_t folder_or_data, uint32_t name,
                         uint32_t data_length, uint32_t path_buffer) {
  if (name == 0) {
    if (data_length == 0) {
      // No length given: the image reaches as far as the loaded data module that holds it.
      const engine::helpers::LoadedBlock block = engine::helpers::FindLoadedBlock(folder_or_data);
      data_length = block.found ? block.end - folder_or_data : 0;
    }
    return ImageStreamOpen(stream, folder_or_data, kReadModeString, 1, data_length);
  }
  int32_t written;
  if (folder_or_data != 0 && vdk::guest::At<vdk::be_u8>(folder_or_data) != 0) {
    written = vdk::crt::Snprintf(path_buffer, kImagePathCapacity, kPathFormatFolderName,
                                 {folder_or_data, name});
  } else {
    written = vdk::crt::Snprintf(path_buffer, kImagePathCapacity, kPathFormatName, {name});
  }
  if (written < 0 || static_cast<uint32_t>(written) >= kImagePathCapacity) {
    // Too long for the buffer: refused, with an empty path and a closed stream.
    vdk::guest::At<vdk::be_u8>(path_buffer) = 0;
    stream->kind = kStreamFile;
    stream->handle = 0;
    stream->base = 0;
    stream->end = 0;
    return 0;
  }
  return ImageStreamOpen(stream, path_buffer, kReadModeString, 0, 0);
}

}  // namespace tavo::resource::image
