// Save content storage: the save package on the storage device, found by its file name, written
// and read as one file with an eight-byte header, and its device's free space.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/text_conversion.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/storage_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/signin_api.h"

namespace tavo::frontend::services {
namespace {

namespace menus = tavo::frontend::menus;

using vdk::GuestPtr;
using vdk::be_u32;
using vdk::be_u64;
using vdk::system::XContentData;

constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kShareRead = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kAttributeNormal = 0x80;
constexpr uint32_t kWideNameUnits = kSavePathCapacity;
// One unit below the record's field, which leaves room for the terminator; WriteSaveGameContent
// checks names against these two limits before it creates a package.
constexpr uint32_t kLongestFileName = vdk::system::kContentFileNameBytes - 1;   // 41
constexpr uint32_t kLongestDisplayName = vdk::system::kContentDisplayNameUnits - 1;  // 127
// Failures reach the player as the front end's save errors (read failed, no space, write
// failed); 0 is none. A requested saving notice shows at least this long.
constexpr uint32_t kNoError = 0;
constexpr uint32_t kSavingNoticeMilliseconds = 1200;

// The image's content names, for a run whose placed words nobody planted: each one that is empty
// is written. The main thread and the storage worker both come here, so one writes at a time
// and neither reads a name the other is still writing (the root's name set but not yet the path's
// format gave an empty path).
void EnsureContentNames() {
  static std::mutex writing;
  const std::lock_guard<std::mutex> lock(writing);
  struct Name {
    uint32_t address;
    const char* text;
    uint32_t capacity;
  };
  for (const Name& name : {Name{kContentRootName, "save", 16}, Name{kSavePathFormat, "%s:\\%s", 16},
                           Name{kPicturePrefix, "#", 4}, Name{kPictureNameFormat, "#%s", 16}}) {
    if (*vdk::guest::HostOf(name.address) == 0)
      vdk::guest::WriteString(name.address, name.text, name.capacity);
  }
}

// The file name of a path: what follows its last backslash; the path itself without one.
std::string FileNameOf(uint32_t path) {
  // For example, save:\slot1 gives slot1, and slot1 alone is returned unchanged.
  const std::string text = vdk::guest::ReadString(path, kSavePathCapacity - 1);
  const size_t slash = text.rfind('\\');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The message text of a path: its file name, or empty when it has no backslash.
void MessageTextOf(uint32_t path, uint32_t text_out) {
  // The path is copied into a host string before text_out is written, so both arguments may be the
  // same guest buffer. WriteSaveGameContent relies on this when it builds its path in the message
  // buffer.
  const std::string text = vdk::guest::ReadString(path, kSavePathCapacity - 1);
  const size_t slash = text.rfind('\\');
  vdk::guest::WriteString(text_out, slash == std::string::npos ? "" : text.substr(slash + 1),
                          kSavePathCapacity);
}

// Joins the content root and the file name: with the root save, the name slot1 becomes
// save:\slot1. The result is 1 in all cases, so callers learn nothing from it about whether the
// file exists.
uint32_t FormatPath(uint32_t path_out, uint32_t file_name) {
  EnsureContentNames();
  // The format call gets one byte less than the buffer holds, and the last byte is then zeroed by
  // hand, so a path that is cut short still ends in a terminator.
  vdk::crt::Snprintf(path_out, kSavePathCapacity - 1, kSavePathFormat,
                     {kContentRootName, file_name});
  *vdk::guest::HostOf(path_out + kSavePathCapacity - 1) = 0;
  return 1;
}

// Lists the first batch of at most 100 saved-game packages into list (a 30800-byte block);
// the count, or nullopt when the enumerator could not be made. The handle is closed.
std::optional<uint32_t> ListFirstBatch(uint32_t list) {
  vdk::guest::StackLocal<be_u32> handle;
  vdk::guest::StackLocal<be_u32> buffer_size;
  vdk::guest::StackLocal<be_u32> items;
  if (vdk::system::XamContentCreateEnumerator(
          menus::kStorageState->active_user, menus::kStorageState->device_id,
          vdk::system::kContentTypeSavedGame, 0, kContentListBatch, buffer_size.ptr(),
          handle.ptr()) != 0) {
    return std::nullopt;
  }
  // An enumeration that fails leaves the count at 0, which callers treat as an empty device; only
  // a failed creation gives nullopt.
  uint32_t count = 0;
  if (vdk::system::XamEnumerate(*handle, 0, list, kContentListBytes, items.ptr(),
                                GuestPtr<vdk::files::XOverlapped>{0}) == 0) {
    count = *items;
    // The clamp keeps FindListed inside the block, which has room for kContentListBatch records
    // and no more.
    if (count > kContentListBatch) count = kContentListBatch;
  }
  vdk::kernel::CloseHandle(*handle);
  return count;
}

// The index of the first listed record whose file name equals name (byte by byte).
std::optional<uint32_t> FindListed(uint32_t list, uint32_t count, const std::string& name) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = list + i * sizeof(XContentData);
    // The read is bounded by the field's size, so a name that fills the field without a terminator
    // does not run on into what follows it.
    const std::string listed = vdk::guest::ReadString(record + offsetof(XContentData, file_name),
                                                      vdk::system::kContentFileNameBytes);
    if (listed == name) return i;
  }
  return std::nullopt;
}

// A read that succeeds but returns fewer bytes counts as a failure: asking for 8 bytes and getting
// 5 gives false.
bool ReadExactly(uint32_t handle, uint32_t buffer, uint32_t length) {
  vdk::guest::StackLocal<be_u32> done;
  return vdk::files::ReadFile(handle, buffer, length, done.ptr(),
                              GuestPtr<vdk::files::Overlapped>{0}) != 0 &&
         *done == length;
}

bool WriteAll(uint32_t handle, uint32_t buffer, uint32_t length) {
  vdk::guest::StackLocal<be_u32> done;
  return vdk::files::WriteFile(handle, buffer, length, done.ptr(),
                               GuestPtr<vdk::files::Overlapped>{0}) != 0;
}

}  // namespace

uint32_t SaveContentRootName() {
  EnsureContentNames();
  return kContentRootName;
}

bool IsSaveDeviceUnavailable() {
  vdk::guest::Enter<"IsSaveDeviceUnavailable">();
  return menus::IsSaveUnavailable() != 0;
}

uint32_t GetSaveBufferSize() {
  vdk::guest::Enter<"GetSaveBufferSize">();
  return kSaveBufferSize;
}

uint32_t GetSaveDeviceFreeBlocks() {
  vdk::guest::Enter<"GetSaveDeviceFreeBlocks">();
  const uint32_t device = menus::kStorageState->device_id;
  if (device == 0) return 0;
  vdk::guest::StackLocal<vdk::system::XDeviceData> data;
  vdk::system::XamContentGetDeviceData(device, data.ptr());
  const uint64_t free_bytes = data->free_bytes;
  // Above the limit a fixed cap is returned, because the shifted 64-bit count has to fit the
  // 32-bit result. QuerySaveDeviceFreeBlocks gives the count uncapped.
  if (free_bytes > kFreeBytesCapLimit) return kFreeBlocksCap;
  return static_cast<uint32_t>(free_bytes >> kSaveBlockShift);
}

bool QuerySaveDeviceFreeBlocks(GuestPtr<be_u64> free_blocks) {
  vdk::guest::Enter<"QuerySaveDeviceFreeBlocks">();
  const uint32_t device = menus::kStorageState->device_id;
  // With no device selected, free_blocks is left unwritten, so its value means something only
  // after a true result.
  if (device == 0) return false;
  vdk::guest::StackLocal<vdk::system::XDeviceData> data;
  vdk::system::XamContentGetDeviceData(device, data.ptr());
  const uint64_t free_bytes = data->free_bytes;
  *free_blocks = free_bytes >> kSaveBlockShift;
  return true;
}

bool HasSaveSpace(uint32_t blocks) {
  vdk::guest::Enter<"HasSaveSpace">();
  if (IsSaveDeviceUnavailable()) return false;
  vdk::guest::StackLocal<be_u64> free_blocks;
  QuerySaveDeviceFreeBlocks(free_blocks.ptr());
  const uint64_t available = *free_blocks;
  // The comparison is made in 64 bits, so a very large free count is not cut down to a small one.
  // With 12 blocks asked for and 5 free, the record gets missing_blocks 7 and requested_blocks 12.
  if (uint64_t{blocks} > available) {
    // The record lives in the shared save state and not on this call's stack, because its address
    // is handed to the error report and may be read after this function returns.
    SpaceShortfallRecord& shortfall = kSaveContent->space_shortfall;
    // The narrowing loses nothing: in this branch available is below blocks, which is itself a
    // 32-bit value.
    shortfall.missing_blocks = blocks - static_cast<uint32_t>(available);
    shortfall.requested_blocks = blocks;
    menus::ReportSaveError(menus::kSaveErrorNoSpace, vdk::guest::AddressOf(&shortfall));
    return false;
  }
  return true;
}

// Looks for a package with this file name on the selected device and, when it is listed, builds
// its path. path_out may be 0 for a plain existence check, and it is left untouched when the
// result is false.
bool FindSaveGameContent(uint32_t path_out, uint32_t file_name) {
  vdk::guest::Enter<"FindSaveGameContent">();
  if (IsSaveDeviceUnavailable()) return false;
  vdk::guest::StackFrame frame(kContentListBytes);
  const uint32_t list = frame.locals();
  const std::optional<uint32_t> count = ListFirstBatch(list);
  if (!count) return false;
  const std::string name = vdk::guest::ReadString(file_name, kSavePathCapacity - 1);
  if (!FindListed(list, *count, name)) return false;
  if (path_out != 0) FormatPath(path_out, file_name);
  return true;
}

bool FindSaveGameContentEx(uint32_t path_out, uint32_t /*ignored*/, uint32_t file_name) {
  vdk::guest::Enter<"FindSaveGameContentEx">();
  return FindSaveGameContent(path_out, file_name);
}

bool SaveGameContentExists(uint32_t file_name) {
  vdk::guest::Enter<"SaveGameContentExists">();
  // The path built here is scratch and is dropped with the frame; only the answer matters.
  vdk::guest::StackFrame frame(kSavePathCapacity);
  return FindSaveGameContent(frame.locals(), file_name);
}

bool BuildSaveContentPath(uint32_t path_out, uint32_t file_name) {
  vdk::guest::Enter<"BuildSaveContentPath">();
  FormatPath(path_out, file_name);
  return true;
}

uint32_t FormatSaveContentPath(uint32_t path_out, uint32_t file_name) {
  vdk::guest::Enter<"FormatSaveContentPath">();
  return FormatPath(path_out, file_name);
}

// Creates the package, writes the header and the data into one file, and closes the package to
// commit it. The result is true when the write succeeded, and also when there was nothing to write
// to, so true does not prove that a save exists.
bool WriteSaveGameContent(uint32_t data, uint32_t size, uint32_t name, uint32_t path) {
  vdk::guest::Enter<"WriteSaveGameContent">();
  // Without a signed-in user or a usable device the save is skipped quietly: no notice, no error,
  // and the caller carries on as after a success.
  if (!IsActiveUserSignedIn()) return true;
  if (IsSaveDeviceUnavailable()) return true;
  EnsureContentNames();
  const GuestPtr<SaveContentState> state = kSaveContent;
  if (state->save_notice_request != 0) menus::BeginSavingNotice(1, kSavingNoticeMilliseconds);
  // The result starts as a failure and is cleared only after both writes succeed, so names that do
  // not fit, a package that cannot be created and a file that cannot be opened all end in the same
  // report.
  uint32_t result = menus::kSaveErrorWriteFailed;
  const uint32_t message_text = state.address() + offsetof(SaveContentState, write_message_text);
  const uint32_t file_name_buffer = state.address() + offsetof(SaveContentState, write_file_name);
  // Without a path, the full path is built in the message buffer and used from there. That buffer
  // must keep it until the file has been opened; MessageTextOf replaces it with the bare file name
  // at the end.
  if (path == 0) {
    FormatPath(message_text, name);
    path = message_text;
  }
  // The display name, and the file name of the path; names the content record cannot hold are
  // refused rather than cut into another package's name.
  vdk::guest::StackFrame wide_frame(kWideNameUnits * 2);
  const uint32_t wide = wide_frame.locals();
  // The conversion is given the text's length without its terminator and so writes none; the
  // zeroed buffer supplies it for the length check and the copy below.
  std::memset(vdk::guest::HostOf(wide), 0, kWideNameUnits * 2);
  AnsiToWide(wide, name);
  const std::string file_name = FileNameOf(path);
  vdk::guest::WriteString(file_name_buffer, file_name, kSavePathCapacity);
  // A file name of 41 characters is accepted and one of 42 is refused; the display name may have
  // up to 127 units. A refused name skips the whole write and ends as a failed write.
  const bool names_fit = file_name.size() <= kLongestFileName &&
                         vdk::guest::WideStringLength(wide, kWideNameUnits) <= kLongestDisplayName;
  if (names_fit) {
    vdk::guest::StackLocal<XContentData> record;
    record->device_id = menus::kStorageState->device_id;
    record->content_type = vdk::system::kContentTypeSavedGame;
    vdk::guest::CopyWideString(record.address() + offsetof(XContentData, display_name), wide,
                               vdk::system::kContentDisplayNameUnits);
    vdk::guest::WriteString(record.address() + offsetof(XContentData, file_name), file_name,
                            vdk::system::kContentFileNameBytes);
    // Opening the package makes its root name usable in paths, so the file can be created only
    // between this call and XamContentClose. The create-always mode also covers a package that
    // already exists.
    if (vdk::system::XamContentCreateEx(menus::kStorageState->active_user, SaveContentRootName(),
                                        record.ptr(), vdk::system::kContentCreateAlways,
                                        GuestPtr<be_u32>{0}, GuestPtr<be_u32>{0}, 0, 0,
                                        GuestPtr<vdk::files::XOverlapped>{0}) == 0) {
      const uint32_t file = vdk::files::CreateFileA(path, kGenericWrite, 0, 0, kCreateAlways,
                                                    kAttributeNormal, 0);
      if (file != vdk::kernel::kInvalidHandleValue) {
        vdk::guest::StackLocal<SaveFileHeader> header;
        header->magic = kSaveFileMagic;
        header->size = size;
        // The header goes first, as LoadSaveGameContent reads it first and checks its magic and
        // size before the payload. The size stored is that of the data alone, without the eight
        // header bytes.
        if (WriteAll(file, header.address(), sizeof(SaveFileHeader)) &&
            WriteAll(file, data, size)) {
          result = kNoError;
        }
        // The file handle has to be closed before the package that holds it is closed below.
        vdk::kernel::CloseHandle(file);
      }
      // The close commits the package: a commit that fails leaves the previous save and fails
      // the write.
      if (vdk::system::XamContentClose(kContentRootName, GuestPtr<vdk::files::XOverlapped>{0}) !=
          0) {
        result = menus::kSaveErrorWriteFailed;
      }
      // The first save written: the package the front end found missing now exists.
      if (result == kNoError && menus::kStorageState->save_content_missing == 1) {
        menus::kStorageState->save_content_missing = 0;
      }
    }
  }
  // Path and message text may be the same buffer here, so from this line on path can no longer be
  // used to open the file.
  MessageTextOf(path, message_text);
  if (result != kNoError) menus::ReportSaveError(result, message_text);
  return result == kNoError;
}

bool LoadSaveGameContent(uint32_t buffer, uint32_t capacity, uint32_t path,
                         uint32_t check_content) {
  // This form suits callers that do not need the payload's size; everything else is the same.
  return LoadSaveGameContent(buffer, capacity, path, check_content, nullptr);
}

// Reads a save into buffer and returns true only when the whole payload arrived. With
// check_content nonzero it finds and opens the package itself; with 0 it opens path directly, so
// the path's root must already be usable.
bool LoadSaveGameContent(uint32_t buffer, uint32_t capacity, uint32_t path, uint32_t check_content,
                         uint32_t* size_read) {
  vdk::guest::Enter<"LoadSaveGameContent">();
  if (size_read != nullptr) *size_read = 0;
  // Without a usable device nothing is read: the caller must not take the buffer as loaded.
  if (IsSaveDeviceUnavailable()) return false;
  EnsureContentNames();
  const GuestPtr<SaveContentState> state = kSaveContent;
  bool opened = false;
  uint32_t result = menus::kSaveErrorReadFailed;
  const uint32_t message_text = state.address() + offsetof(SaveContentState, read_message_text);
  if (check_content != 0) {
    const uint32_t read_name = state.address() + offsetof(SaveContentState, read_file_name);
    // The package is searched for by the bare file name, since the listing holds names without the
    // root.
    vdk::guest::WriteString(read_name, FileNameOf(path), kSavePathCapacity);
    vdk::guest::StackFrame frame(kContentListBytes);
    const uint32_t list = frame.locals();
    const std::optional<uint32_t> count = ListFirstBatch(list);
    const std::string wanted = vdk::guest::ReadString(read_name, kSavePathCapacity - 1);
    bool listed = false;
    if (count) {
      if (const std::optional<uint32_t> at = FindListed(list, *count, wanted)) {
        listed = true;
        // The listed record itself is used for the open, so the device, type and name are those
        // the enumeration returned.
        const GuestPtr<XContentData> record{list + *at * uint32_t{sizeof(XContentData)}};
        opened = vdk::system::XamContentCreateEx(
                     menus::kStorageState->active_user, SaveContentRootName(), record,
                     vdk::system::kContentOpenExisting, GuestPtr<be_u32>{0}, GuestPtr<be_u32>{0},
                     0, 0, GuestPtr<vdk::files::XOverlapped>{0}) == 0;
      }
    }
    if (!opened) {
      // Only a missing save is silent: one listed that will not open is a failed read the
      // player is told of.
      if (listed) {
        MessageTextOf(path, message_text);
        menus::ReportSaveError(result, message_text);
      }
      return false;
    }
  }
  const uint32_t file =
      vdk::files::CreateFileA(path, kGenericRead, kShareRead, 0, kOpenExisting, kAttributeNormal, 0);
  if (file != vdk::kernel::kInvalidHandleValue) {
    // A header cut short is no header: its missing bytes would read as a size.
    vdk::guest::StackLocal<SaveFileHeader> header;
    // A payload that would not fit in guest memory at the buffer is refused as too large.
    if (ReadExactly(file, header.address(), sizeof(SaveFileHeader)) &&
        header->magic == kSaveFileMagic && header->size <= capacity &&
        (header->size == 0 || vdk::guest::HoldsBytes(buffer, header->size))) {
      // The payload goes into a block of this call and reaches the buffer only when whole.
      const uint32_t size = header->size;
      // The size is stored once the header is accepted but before the payload is read, so a
      // nonzero size can come with a false result. Callers must go by the returned bool.
      if (size_read != nullptr) *size_read = size;
      const uint32_t block = size == 0 ? 0 : vdk::crt::Malloc(size);
      // An empty payload needs no block and still counts as a loaded save, provided the
      // zero-length read succeeds.
      if (size == 0) {
        if (ReadExactly(file, buffer, 0)) result = kNoError;
      } else if (block != 0) {
        // A short read leaves the caller's buffer as it was, because the bytes reach it only after
        // the full size has come in.
        if (ReadExactly(file, block, size)) {
          for (uint32_t i = 0; i < size; ++i) {
            *vdk::guest::HostOf(buffer + i) = *vdk::guest::HostOf(block + i);
          }
          result = kNoError;
        }
        vdk::crt::Free(block);
      }
    }
    vdk::kernel::CloseHandle(file);
  }
  // Only a package opened by this call is closed; with check_content 0 the root name is left as
  // the caller had it.
  if (opened) {
    vdk::system::XamContentClose(kContentRootName, GuestPtr<vdk::files::XOverlapped>{0});
  }
  MessageTextOf(path, message_text);
  if (result != kNoError) menus::ReportSaveError(result, message_text);
  return result == kNoError;
}

// Tests whether a save loads by reading it into a temporary engine block and throwing the contents
// away. It runs the full load, so a listed save that is damaged is also reported to the player.
bool ProbeSaveGameContent(uint32_t path) {
  vdk::guest::Enter<"ProbeSaveGameContent">();
  const uint32_t size = GetSaveBufferSize();
  // The block's address is kept in guest memory because the engine's free function takes a pointer
  // to it, not the address itself.
  vdk::guest::StackLocal<be_u32> block;
  *block = engine::memory::kEngineAlloc(size, 1);
  if (*block == 0) return false;
  const bool loaded = LoadSaveGameContent(*block, size, path, 1);
  engine::memory::kEngineFree(block.ptr(), 1);
  return loaded;
}

void SaveScreenPicture(uint32_t save_name) {
  vdk::guest::Enter<"SaveScreenPicture">();
  EnsureContentNames();
  // One frame holds three path buffers in a row: the prefixed name, a working buffer, and the
  // final path.
  vdk::guest::StackFrame frame(3 * kSavePathCapacity);
  const uint32_t picture_name = frame.locals();
  const uint32_t local_path = picture_name + kSavePathCapacity;
  const uint32_t picture_path = local_path + kSavePathCapacity;
  const std::string prefix = vdk::guest::ReadString(kPicturePrefix, 1);
  // The save name is limited to kSavePathCapacity - 2 characters, which leaves one byte for the
  // prefix and one for the terminator. With the prefix #, slot1 becomes #slot1.
  vdk::guest::WriteString(picture_name,
                          prefix + vdk::guest::ReadString(save_name, kSavePathCapacity - 2),
                          kSavePathCapacity);
  // A picture that is already stored will be replaced, so the space check is made only for a new
  // one. HasSaveSpace reports a shortfall itself, so this function just returns.
  if (!FindSaveGameContent(local_path, picture_name)) {
    if (!HasSaveSpace(12)) return;
    if (!BuildSaveContentPath(local_path, picture_name)) return;
  }
  const GuestPtr<CapturedFrameRecord> captured = kCapturedFrame;
  const uint32_t bits = captured->bits;
  // Without captured pixels nothing is written and the notice request stays as it was.
  if (bits == 0) return;
  // The working buffer is used again, now for the picture's file name, so the path put there by
  // the lookup above is gone; picture_path is built from this name.
  vdk::crt::Snprintf(local_path, kSavePathCapacity - 1, kPictureNameFormat, {save_name});
  *vdk::guest::HostOf(local_path + kSavePathCapacity - 1) = 0;
  BuildSaveContentPath(picture_path, local_path);
  const uint32_t width = captured->width;
  const uint32_t height = captured->height;
  // WriteSaveGameContent reads the request to decide whether to show the saving notice, so it is
  // set just for this write and cleared afterwards. A value set earlier through
  // SetSaveNoticeRequest does not survive the call.
  kSaveContent->save_notice_request = 1;
  // The size is half a byte per pixel: a 320 by 180 picture has 57600 pixels and takes 28800
  // bytes. The display name is the plain save name; the prefixed one appears only in the path.
  WriteSaveGameContent(bits, ((width * height) >> 1) & 0x1FFFFFFF, save_name, picture_path);
  kSaveContent->save_notice_request = 0;
}

void SaveScreenPictureForSave(uint32_t save_name) {
  vdk::guest::Enter<"SaveScreenPictureForSave">();
  SaveScreenPicture(save_name);
}

uint32_t SetSaveNoticeRequest(uint32_t value) {
  vdk::guest::Enter<"SetSaveNoticeRequest">();
  kSaveContent->save_notice_request = value;
  return value;
}

uint32_t GetSaveNoticeRequest() {
  vdk::guest::Enter<"GetSaveNoticeRequest">();
  return kSaveContent->save_notice_request;
}

// Converts at most kWideNameUnits units and adds no terminator, because the length passed leaves
// it out. The caller must hand in a zeroed buffer, as WriteSaveGameContent does.
bool AnsiToWide(uint32_t wide_out, uint32_t text) {
  vdk::guest::Enter<"AnsiToWide">();
  const auto length =
      static_cast<int32_t>(vdk::guest::ReadString(text, kSavePathCapacity).size());
  vdk::kernel::MultiByteToWideChar(vdk::kernel::kCodePageSystemDefault, 0, text, length, wide_out,
                                   static_cast<int32_t>(kWideNameUnits));
  return true;
}

bool WideToAnsi(uint32_t out, uint32_t out_size, uint32_t wide) {
  vdk::guest::Enter<"WideToAnsi">();
  // The length is measured up to 4096 units and excludes the terminator, so none is written to
  // out; a caller that needs one has to provide it.
  const auto length =
      static_cast<int32_t>(vdk::guest::WideStringLength(wide, 4096));
  vdk::kernel::WideCharToMultiByte(vdk::kernel::kCodePageSystemDefault, 0, wide, length, out,
                                   static_cast<int32_t>(out_size), 0, 0);
  return true;
}

// Reserves nothing: LoadSaveGameContent allocates a block of the payload's size for each call.
void ReserveSaveBuffer(uint32_t /*size*/) { vdk::guest::Enter<"ReserveSaveBuffer">(); }

// The answer is 0 whatever size is passed.
uint32_t QuerySaveBufferUse(uint32_t /*size*/) {
  vdk::guest::Enter<"QuerySaveBufferUse">();
  return 0;
}

void StorageFlowStep() { vdk::guest::Enter<"StorageFlowStep">(); }

uint32_t SaveContentUnusedA() {
  vdk::guest::Enter<"SaveContentUnusedA">();
  return 0;
}

uint32_t SaveContentUnusedB() {
  vdk::guest::Enter<"SaveContentUnusedB">();
  return 0;
}

}  // namespace tavo::frontend::services
