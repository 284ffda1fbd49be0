// The shader cache files: an 8-byte header, then records up to the end of the file, each a
// big-endian name length n, n name bytes, the source checksum, the microcode size m and m bytes
// of microcode. One file for the vertex shaders and one for the pixel shaders, in the shader
// folder under the game's data root.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "frontend/movie/movie_api.h"
#include "render/parameters/shader_cache_api.h"
#include "render/parameters/shader_cache_internal.h"

namespace tavo::render::parameters {

namespace {

constexpr const char kVertexCacheFileName[] = "vertex_shaders.cache";
constexpr const char kPixelCacheFileName[] = "pixel_shaders.cache";
// A cache file is written under its name with this suffix, then takes the name.
constexpr const char kPendingSuffix[] = ".new";
constexpr const char kOpenModes[][4] = {"rb", "r", "wb"};  // read, its fallback, write

constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kDirectoryCapacity = 256;  // the data root and the folder suffix

const char* FileNameOf(ShaderStage stage) {
  return stage == ShaderStage::kVertex ? kVertexCacheFileName : kPixelCacheFileName;
}

// The cache file calls' locals in a guest frame: the path, the pending path, the name buffer, a
// word, the open modes and the replacing rename's records.
class CacheFileFrame {
 public:
  CacheFileFrame() : frame_(kSize) {
    for (uint32_t i = 0; i < std::size(kOpenModes); ++i) {
      vdk::guest::WriteString(mode(i), kOpenModes[i], kModeSize);
    }
  }

  uint32_t path() const { return frame_.locals(); }
  uint32_t pending_path() const { return path() + kCachePathCapacity; }
  uint32_t name() const { return pending_path() + kPendingPathCapacity; }
  uint32_t word() const { return name() + kShaderNameCapacity; }
  uint32_t mode(uint32_t i) const { return word() + 16 + i * kModeSize; }
  uint32_t rename() const { return mode(std::size(kOpenModes)); }
  uint32_t io_status() const { return rename() + sizeof(vdk::files::FileRenameInformation); }

  static constexpr uint32_t kPendingPathCapacity = kCachePathCapacity + 8;

 private:
  static constexpr uint32_t kModeSize = 4;
  static constexpr uint32_t kSize = kCachePathCapacity + kPendingPathCapacity +
                                    kShaderNameCapacity + 16 + std::size(kOpenModes) * kModeSize +
                                    sizeof(vdk::files::FileRenameInformation) +
                                    sizeof(vdk::files::IoStatusBlock);
  static_assert(sizeof(kPendingSuffix) <= kPendingPathCapacity - kCachePathCapacity);

  vdk::guest::StackFrame frame_;
};

// Writes the stage's cache file path into the frame's path buffer; false when the path would not
// fit (a cut path would name another file).
bool FormatCachePath(uint32_t directory, ShaderStage stage, const CacheFileFrame& f) {
  const std::string path =
      JoinShaderPath(vdk::guest::ReadString(directory, kCachePathCapacity), FileNameOf(stage));
  if (path.size() >= kCachePathCapacity) return false;
  vdk::guest::WriteString(f.path(), path, kCachePathCapacity);
  vdk::guest::WriteString(f.pending_path(), path + kPendingSuffix, f.kPendingPathCapacity);
  return true;
}

bool ReadExactly(uint32_t buffer, uint32_t bytes, uint32_t stream) {
  return bytes == 0 || vdk::files::Fread(buffer, 1, bytes, stream) == bytes;
}

bool WriteExactly(uint32_t buffer, uint32_t bytes, uint32_t stream) {
  return bytes == 0 || vdk::files::Fwrite(buffer, 1, bytes, stream) == bytes;
}

// The records from the stream's current position to the end of the file. A record cut short by
// the end of the file, or one that cannot be held (a name over 127 bytes, no memory), ends the
// reading; the complete records before it stay. Each length is checked against the bytes the
// file has left before anything is allocated for it.
void ReadRecords(uint32_t stream, uint32_t end, ShaderStage stage, const CacheFileFrame& f) {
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

void LoadCacheFile(uint32_t directory, ShaderStage stage, const CacheFileFrame& f) {
  if (!FormatCachePath(directory, stage, f)) return;
  uint32_t stream = vdk::files::Fopen(f.path(), f.mode(0));
  if (stream == 0) stream = vdk::files::Fopen(f.path(), f.mode(1));
  if (stream == 0) return;
  vdk::files::Fseek(stream, 0, vdk::files::kSeekEnd);
  const int32_t end = vdk::files::Ftell(stream);
  vdk::files::Fseek(stream, 0, vdk::files::kSeekSet);
  // The header's content is not examined.
  if (end >= 0 && ReadExactly(f.name(), kHeaderBytes, stream))
    ReadRecords(stream, static_cast<uint32_t>(end), stage, f);
  vdk::files::Fclose(stream);
}

// The header and the stage's records in the cache's order; false when a write fell short.
bool WriteRecords(uint32_t stream, ShaderStage stage, const CacheFileFrame& f) {
  vdk::crt::Memset(f.name(), 0, kHeaderBytes);
  if (!WriteExactly(f.name(), kHeaderBytes, stream)) return false;
  for (const CachedShader& shader : CachedShaders(stage)) {
    // The caches hold no longer name (the reader and the add operations refuse one).
    const uint32_t name_length = static_cast<uint32_t>(shader.name.size());
    if (name_length >= kShaderNameCapacity) continue;
    vdk::guest::At<vdk::be_u32>(f.word()) = name_length;
    vdk::guest::WriteString(f.name(), shader.name, kShaderNameCapacity);  // keys hold no zero
    const vdk::GuestPtr<ShaderCacheEntry> entry(shader.entry);
    const uint32_t size = entry->microcode_size;
    const uint32_t microcode = entry->microcode;
    if (microcode == 0 && size != 0) return false;
    if (!WriteExactly(f.word(), 4, stream) || !WriteExactly(f.name(), name_length, stream) ||
        !WriteExactly(vdk::guest::AddressOf(&entry->source_crc), 8, stream) ||
        !WriteExactly(microcode, size, stream)) {
      return false;
    }
  }
  return true;
}

// Gives the pending file the cache file's name, replacing the old file in one step.
bool ReplaceWithPending(const CacheFileFrame& f) {
  const uint32_t handle = vdk::files::CreateFileA(
      f.pending_path(), vdk::files::kDelete,
      vdk::files::kFileShareRead | vdk::files::kFileShareWrite | vdk::files::kFileShareDelete, 0,
      vdk::files::kOpenExisting, vdk::files::kFileAttributeNormal, 0);
  if (handle == vdk::kernel::kInvalidHandleValue) return false;
  const vdk::GuestPtr<vdk::files::FileRenameInformation> rename(f.rename());
  rename->replace_if_exists = 1;
  rename->root_directory = 0;
  const uint32_t length = vdk::crt::Strnlen(f.path(), kCachePathCapacity);
  rename->file_name.length = static_cast<uint16_t>(length);
  rename->file_name.maximum_length = static_cast<uint16_t>(kCachePathCapacity);
  rename->file_name.buffer = f.path();
  const uint32_t status = vdk::files::NtSetInformationFile(
      handle, vdk::GuestPtr<vdk::files::IoStatusBlock>(f.io_status()), f.rename(),
      sizeof(vdk::files::FileRenameInformation), vdk::files::kFileRenameInformationClass);
  vdk::kernel::CloseHandle(handle);
  return status == vdk::files::kStatusSuccess;
}

// A write that falls short, or a replacement that fails, leaves the old file as it was and
// removes the pending one.
void SaveCacheFile(uint32_t directory, ShaderStage stage, const CacheFileFrame& f) {
  if (!FormatCachePath(directory, stage, f)) return;
  const uint32_t stream = vdk::files::Fopen(f.pending_path(), f.mode(2));
  if (stream == 0) return;
  const bool records_written = WriteRecords(stream, stage, f);
  const bool written = vdk::files::Fclose(stream) == 0 && records_written;
  if (!written || !ReplaceWithPending(f)) vdk::files::Remove(f.pending_path());
}

}  // namespace

std::string JoinShaderPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += '\\';
  path += name;
  return path;
}

std::string ShaderFolderPath() {
  vdk::guest::StackFrame frame(kDirectoryCapacity);
  const uint32_t root = frame.locals();
  vdk::crt::Memset(root, 0, kDirectoryCapacity);
  frontend::movie::kCopyDataRootPath(root);
  std::string folder = vdk::guest::ReadString(root, kDirectoryCapacity);
  folder += kShaderFolderSuffix;
  return folder.size() < kDirectoryCapacity ? folder : std::string();
}

void LoadShaderCaches(uint32_t /*owner*/, uint32_t directory) {
  vdk::guest::Enter<"LoadShaderCaches">();
  const CacheFileFrame f;
  LoadCacheFile(directory, ShaderStage::kVertex, f);
  LoadCacheFile(directory, ShaderStage::kPixel, f);
}

void SaveShaderCaches(uint32_t /*owner*/, uint32_t directory) {
  vdk::guest::Enter<"SaveShaderCaches">();
  const CacheFileFrame f;
  SaveCacheFile(directory, ShaderStage::kVertex, f);
  SaveCacheFile(directory, ShaderStage::kPixel, f);
}

void LoadShaderCachesFromDataRoot(uint32_t owner) {
  vdk::guest::Enter<"LoadShaderCachesFromDataRoot">();
  const std::string folder = ShaderFolderPath();
  if (folder.empty()) return;
  vdk::guest::StackFrame frame(kDirectoryCapacity);
  vdk::guest::WriteString(frame.locals(), folder, kDirectoryCapacity);
  LoadShaderCaches(owner, frame.locals());
}

}  // namespace tavo::render::parameters
