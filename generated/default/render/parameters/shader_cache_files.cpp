// The shader cache files: an 8-byte header, then records up to the end of the file, each a
// big-endian name length n, n name bytes, the source checksum, the microcode size m and m bytes
// of microcode. One file for the vertex shaders and one for the pixel shaders, in the shader
// folder under the game's data root.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/movie/movie_api.h"
#include "render/parameters/parameters_api.h"
#include "render/parameters/shader_cache_internal.h"

namespace tavo::render::parameters {

namespace {

// The texts of the file format, written into the reader's frame for the C runtime.
constexpr const char kShaderFolderSuffix[] = "shaders";
constexpr const char kCachePathFormat[] = "%s\\%s";
constexpr const char kVertexCacheFileName[] = "vertex_shaders.cache";
constexpr const char kPixelCacheFileName[] = "pixel_shaders.cache";
constexpr const char kOpenMode[] = "rb";
constexpr const char kFallbackOpenMode[] = "r";

constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kDirectoryCapacity = 256;  // the data root and the folder suffix

// The reader's locals in a guest frame.
class ReaderFrame {
 public:
  ReaderFrame() : frame_(kSize) {
    vdk::guest::WriteString(Text(0), kCachePathFormat, kTextSize);
    vdk::guest::WriteString(Text(1), kOpenMode, kTextSize);
    vdk::guest::WriteString(Text(2), kFallbackOpenMode, kTextSize);
    vdk::guest::WriteString(Text(3), kVertexCacheFileName, kTextSize);
    vdk::guest::WriteString(Text(4), kPixelCacheFileName, kTextSize);
  }

  uint32_t path() const { return frame_.locals(); }
  uint32_t name() const { return frame_.locals() + kCachePathCapacity; }
  uint32_t word() const { return frame_.locals() + kCachePathCapacity + kShaderNameCapacity; }
  uint32_t format() const { return Text(0); }
  uint32_t mode() const { return Text(1); }
  uint32_t fallback_mode() const { return Text(2); }
  uint32_t file_name(ShaderStage stage) const {
    return Text(stage == ShaderStage::kVertex ? 3 : 4);
  }

 private:
  static constexpr uint32_t kTexts = kCachePathCapacity + kShaderNameCapacity + 16;
  static constexpr uint32_t kTextSize = 32;
  static constexpr uint32_t kSize = kTexts + 5 * kTextSize;
  static_assert(sizeof(kVertexCacheFileName) <= kTextSize && sizeof(kPixelCacheFileName) <= kTextSize);

  uint32_t Text(uint32_t i) const { return frame_.locals() + kTexts + i * kTextSize; }

  vdk::guest::StackFrame frame_;
};

bool ReadExactly(uint32_t buffer, uint32_t bytes, uint32_t stream) {
  return bytes == 0 || vdk::files::Fread(buffer, 1, bytes, stream) == bytes;
}

// The records from the stream's current position to the end of the file. A record cut short by
// the end of the file, or one that cannot be held (a name over 127 bytes, no memory), ends the
// reading; the complete records before it stay. Each length is checked against the bytes the
// file has left before anything is allocated for it.
void ReadRecords(uint32_t stream, uint32_t end, ShaderStage stage, const ReaderFrame& f) {
  for (;;) {
    const int32_t position = vdk::files::Ftell(stream);
    if (position < 0 || static_cast<uint32_t>(position) > end) return;
    uint32_t left = end - static_cast<uint32_t>(position);
    if (!ReadExactly(f.word(), 4, stream)) return;
    left -= 4;
    const uint32_t name_length = vdk::guest::At<vdk::be_u32>(f.word());
    if (name_length >= kShaderNameCapacity || name_length > left) return;
    vdk::crt::Memset(f.name(), 0, kShaderNameCapacity);
    if (!ReadExactly(f.name(), name_length, stream)) return;
    left -= name_length;
    if (left < 8) return;
    left -= 8;
    const uint32_t entry = vdk::crt::Malloc(sizeof(ShaderCacheEntry));
    if (entry == 0) return;
    const vdk::GuestPtr<ShaderCacheEntry> record(entry);
    record->microcode = 0;
    if (!ReadExactly(vdk::guest::AddressOf(&record->source_crc), 8, stream) ||
        record->microcode_size > left) {
      FreeShaderCacheEntry(entry);
      return;
    }
    const uint32_t size = record->microcode_size;
    const uint32_t microcode = vdk::crt::Malloc(size);
    record->microcode = microcode;
    if ((microcode == 0 && size != 0) || !ReadExactly(microcode, size, stream)) {
      FreeShaderCacheEntry(entry);
      return;
    }
    // The key ends at the first zero byte of the name.
    SetCachedShader(stage, vdk::guest::ReadString(f.name(), kShaderNameCapacity - 1), entry);
  }
}

void LoadCacheFile(uint32_t directory, ShaderStage stage, const ReaderFrame& f) {
  const int32_t written = vdk::crt::Snprintf(f.path(), kCachePathCapacity, f.format(),
                                             {directory, f.file_name(stage)});
  // A path that does not fit would name another file.
  if (written < 0 || static_cast<uint32_t>(written) >= kCachePathCapacity) return;
  uint32_t stream = vdk::files::Fopen(f.path(), f.mode());
  if (stream == 0) stream = vdk::files::Fopen(f.path(), f.fallback_mode());
  if (stream == 0) return;
  vdk::files::Fseek(stream, 0, vdk::files::kSeekEnd);
  const int32_t end = vdk::files::Ftell(stream);
  vdk::files::Fseek(stream, 0, vdk::files::kSeekSet);
  // The header's content is not examined.
  if (end >= 0 && ReadExactly(f.name(), kHeaderBytes, stream))
    ReadRecords(stream, static_cast<uint32_t>(end), stage, f);
  vdk::files::Fclose(stream);
}

}  // namespace

void LoadShaderCaches(uint32_t /*owner*/, uint32_t directory) {
  vdk::guest::Enter<"LoadShaderCaches">();
  const ReaderFrame f;
  LoadCacheFile(directory, ShaderStage::kVertex, f);
  LoadCacheFile(directory, ShaderStage::kPixel, f);
}

void LoadShaderCachesFromDataRoot(uint32_t owner) {
  vdk::guest::Enter<"LoadShaderCachesFromDataRoot">();
  vdk::guest::StackFrame frame(kDirectoryCapacity + 16);
  const uint32_t directory = frame.locals();
  const uint32_t suffix = directory + kDirectoryCapacity;
  vdk::guest::WriteString(suffix, kShaderFolderSuffix, 16);
  vdk::crt::Memset(directory, 0, kDirectoryCapacity);
  frontend::movie::kCopyDataRootPath(directory);
  const uint32_t root_length = vdk::crt::Strnlen(directory, kDirectoryCapacity);
  if (root_length + sizeof(kShaderFolderSuffix) > kDirectoryCapacity) return;
  vdk::crt::Strcat(directory, suffix);
  LoadShaderCaches(owner, directory);
}

}  // namespace tavo::render::parameters
