// The named-values file: a small little-endian file of (name, 32-bit value) pairs that start-up
// loads into the subtitle name table, and its reset to an empty file; with the byte-order helpers
// it uses. The file lives with the player's data, so its path (formatted from texts one of which
// lies in writable memory) is used only when it maps into the user data folder, and its contents
// are hostile: a name longer than the reading buffer is skipped and a truncated file stops at its
// last whole entry.
#include <cstdint>
#include <filesystem>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

#include "engine/objects/objects_sound_api.h"
#include "resource/image/image_records.h"

namespace tavo::engine::objects {

namespace {

namespace files = vdk::files;

// The path's format and its three texts (the first in writable memory), and the open modes.
constexpr uint32_t kPathFormat = 0x820097AC;
constexpr uint32_t kPathTexts[3] = {0x82C5E640, 0x820052F0, 0x820097B4};
constexpr uint32_t kReadMode = resource::image::kReadModeString;
constexpr uint32_t kWriteMode = resource::image::kWriteModeString;

constexpr uint32_t kPathSize = 260;
constexpr uint32_t kNameCapacity = 256;  // 255 characters and the terminator

// The reading buffers, on the guest stack.
struct NamedValueBuffers {
  vdk::be_u8 path[kPathSize];
  vdk::be_u8 name[kNameCapacity];
  vdk::be_u16 half;
  vdk::Pad<2> unused;
  vdk::be_u32 word;
};

// True when the host path lies inside the folder. The mapper gives the path with its links
// resolved, so the folder's are resolved too (a folder reached through a link is still itself).
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const std::filesystem::path f = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

// Formats the file's path into the buffer; false when it does not fit or does not map to a
// writable place inside the user data folder.
bool UserDataPath(uint32_t buffer, files::Intent intent) {
  const int32_t length = vdk::crt::Snprintf(buffer, kPathSize, kPathFormat,
                                            {kPathTexts[0], kPathTexts[1], kPathTexts[2]});
  if (length < 0 || static_cast<uint32_t>(length) >= kPathSize) return false;
  const std::shared_ptr<files::PathMapper> mapper = files::FileSystem::Get().mapper();
  if (!mapper || mapper->roots().user_data.empty()) return false;
  const files::MapResult mapped = mapper->Map(vdk::guest::ReadString(buffer, kPathSize), intent);
  if (!mapped.ok() || mapped.path.read_only) return false;
  return LiesInside(mapped.path.host, mapper->roots().user_data);
}

bool ReadExactly(uint32_t buffer, uint32_t size, uint32_t stream) {
  return size == 0 || files::Fread(buffer, 1, size, stream) == size;
}

}  // namespace

void SwapU16InPlace(vdk::GuestPtr<vdk::be_u16> value) {
  vdk::guest::Enter(kSwapU16InPlace);
  const uint16_t v = *value;
  *value = static_cast<uint16_t>((v >> 8) | (v << 8));
}
VDK_GUEST_FUNCTION(kSwapU16InPlace, SwapU16InPlace);

void SwapWordBytes(vdk::GuestPtr<vdk::be_u32> value) {
  vdk::guest::Enter(kSwapWordBytes);
  *value = __builtin_bswap32(*value);
}
VDK_GUEST_FUNCTION(kSwapWordBytes, SwapWordBytes);

void LoadNamedValues() {
  vdk::guest::Enter(kLoadNamedValues);
  vdk::guest::StackLocal<NamedValueBuffers> local;
  const uint32_t path = vdk::guest::AddressOf(&local->path[0]);
  if (!UserDataPath(path, files::Intent::kRead)) return;
  const uint32_t stream = files::Fopen(path, kReadMode);
  if (stream == 0) return;
  const auto half = local.ptr().Field(&NamedValueBuffers::half);
  const auto word = local.ptr().Field(&NamedValueBuffers::word);
  const uint32_t name = vdk::guest::AddressOf(&local->name[0]);
  if (ReadExactly(half.address(), 2, stream)) {
    SwapU16InPlace(half);
    const uint32_t count = *half;
    for (uint32_t i = 0; i < count; ++i) {
      if (!ReadExactly(half.address(), 2, stream)) break;
      SwapU16InPlace(half);
      const uint32_t length = *half;
      if (length >= kNameCapacity) {
        // Too long for the buffer: the name and its value are passed over.
        if (files::Fseek(stream, static_cast<int32_t>(length) + 4, files::kSeekCur) != 0) break;
        continue;
      }
      if (!ReadExactly(name, length, stream)) break;
      local->name[length] = 0;
      if (!ReadExactly(word.address(), 4, stream)) break;
      SwapWordBytes(word);
      kRegisterSubtitleEntry(name, *word);
    }
  }
  files::Fclose(stream);
}
VDK_GUEST_FUNCTION(kLoadNamedValues, LoadNamedValues);

void ResetNamedValuesFile() {
  vdk::guest::Enter(kResetNamedValuesFile);
  vdk::guest::StackLocal<NamedValueBuffers> local;
  const uint32_t path = vdk::guest::AddressOf(&local->path[0]);
  if (!UserDataPath(path, files::Intent::kWrite)) return;
  const uint32_t stream = files::Fopen(path, kWriteMode);
  if (stream == 0) return;
  const auto half = local.ptr().Field(&NamedValueBuffers::half);
  *half = 0;
  files::Fwrite(half.address(), 2, 1, stream);
  files::Fseek(stream, 0, files::kSeekSet);
  files::Fwrite(half.address(), 2, 1, stream);
  files::Fclose(stream);
}
VDK_GUEST_FUNCTION(kResetNamedValuesFile, ResetNamedValuesFile);

}  // namespace tavo::engine::objects
