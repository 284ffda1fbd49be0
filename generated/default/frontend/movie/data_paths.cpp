// The data-folder texts: the data-root text, the shared path buffer that file paths are composed
// in, and the folder slots the engine fills at start-up. A text that would not fit its buffer is
// refused and logged and leaves the buffer empty, so no cut path ever names another file.
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"

namespace tavo::frontend::movie {
namespace {

vdk::LogCategoryId PathLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("movie");
  return id;
}

uint32_t SlotAddress(uint32_t slot) {
  return (kPathSlots + static_cast<int32_t>(slot)).address();
}

// Stores the text with its terminator in a path slot, or empties the slot when it would not fit.
bool StoreSlotText(uint32_t slot, std::string_view text, std::string_view what) {
  const uint32_t address = SlotAddress(slot);
  if (text.size() >= kPathSlotBytes) {
    VDK_LOG_ERROR(PathLog(), "{} for path slot {} refused: \"{}...\" does not fit {} bytes", what,
                  slot, text.substr(0, 64), kPathSlotBytes);
    vdk::guest::WriteString(address, {}, kPathSlotBytes);
    return false;
  }
  vdk::guest::WriteString(address, text, kPathSlotBytes);
  return true;
}

// The text at the address, read at most up to one character more than a slot holds.
std::string ReadSlotSource(uint32_t text) {
  return vdk::guest::ReadString(text, kPathSlotBytes);
}

// The data root holds its initial text until a text is set (the buffer itself starts zero).
void FillDataRootDefault() {
  MoviePathWords& words = *kMoviePathWords;
  if (words.data_root_filled != 0) return;
  words.data_root_filled = 1;
  vdk::guest::WriteString(kDataRootPath.address(), kDefaultDataRoot, kDataRootPathBytes);
}

constexpr bool HasSetter(uint32_t slot) {
  return slot >= 1 && slot < kPathSlotCount && slot != 11;
}
constexpr bool HasGetter(uint32_t slot) {
  return slot >= 1 && slot < kPathSlotCount && slot != 2;
}

// The start-up's slot setters, one entry each.
template <auto kEntry, uint32_t kSlot>
void SetSlotAt(uint32_t text) {
  static_assert(HasSetter(kSlot));
  vdk::guest::Enter(kEntry);
  SetPathSlot(kSlot, text);
}

}  // namespace

uint32_t CopyDataRootPath(uint32_t destination) {
  vdk::guest::Enter(kCopyDataRootPath);
  FillDataRootDefault();
  if (destination == 0) return kDataRootPath.address();
  const std::string root = DataRootText();
  vdk::guest::WriteString(destination, root, root.size() + 1);
  return destination;
}
VDK_GUEST_FUNCTION(kCopyDataRootPath, CopyDataRootPath);

std::string DataRootText() {
  FillDataRootDefault();
  return vdk::guest::ReadString(kDataRootPath.address(), kDataRootPathBytes - 1);
}

void SetDataRootPath(uint32_t text) {
  vdk::guest::Enter(kSetDataRootName);
  const std::string root = vdk::guest::ReadString(text, kDataRootPathBytes - 1);
  kMoviePathWords->data_root_filled = 1;
  auto& bytes = kDataRootPath->text;
  for (uint32_t i = 0; i < kDataRootPathBytes - 1; ++i) {
    bytes[i] = i < root.size() ? static_cast<uint8_t>(root[i]) : 0;
  }
}
VDK_GUEST_FUNCTION(kSetDataRootName, SetDataRootPath);

uint32_t BuildDataFilePath(uint32_t name) {
  vdk::guest::Enter(kBuildDataFilePath);
  std::string path = DataRootText();
  path += kDataPathConnector;
  path += ReadSlotSource(name);
  StoreSlotText(0, path, "composed path");
  return SlotAddress(0);
}
VDK_GUEST_FUNCTION(kBuildDataFilePath, BuildDataFilePath);

uint32_t GetDataPathBuffer() {
  vdk::guest::Enter(kGetDataPathBuffer);
  return SlotAddress(0);
}
VDK_GUEST_FUNCTION(kGetDataPathBuffer, GetDataPathBuffer);

bool SetPathSlot(uint32_t slot, uint32_t text) {
  vdk::guest::Enter<"SetPathSlot">();
  if (!HasSetter(slot)) return false;
  return StoreSlotText(slot, ReadSlotSource(text), "text");
}

uint32_t GetPathSlot(uint32_t slot) {
  vdk::guest::Enter<"GetPathSlot">();
  return HasGetter(slot) ? SlotAddress(slot) : 0;
}

uint32_t GetDataPrefix() {
  vdk::guest::Enter(kGetDataPrefix);
  return GetPathSlot(kDataPrefixSlot);
}
VDK_GUEST_FUNCTION(kGetDataPrefix, GetDataPrefix);

uint32_t GetStateFolderText() {
  vdk::guest::Enter<"GetStateFolderText">();
  vdk::guest::WriteString(kStateFolderBuffer, kStateFolderText, kStateFolderTextBytes);
  return kStateFolderBuffer;
}

void DataPathStartupHook() {
  vdk::guest::Enter<"DataPathStartupHook">();
}

// The start-up fills slots 3, 4, 2, 9, 10, 5 and 6 in this order (slot 0's text and a folder
// text each), and slot 14 with a fixed text: the eight setters in the order it calls them.
VDK_GUEST_FUNCTION(kSetDataFolderA, (SetSlotAt<kSetDataFolderA, 3>));
VDK_GUEST_FUNCTION(kSetDataFolderB, (SetSlotAt<kSetDataFolderB, 4>));
VDK_GUEST_FUNCTION(kSetDataFolderC, (SetSlotAt<kSetDataFolderC, 2>));
VDK_GUEST_FUNCTION(kSetDataFolderD, (SetSlotAt<kSetDataFolderD, 9>));
VDK_GUEST_FUNCTION(kSetDataFolderE, (SetSlotAt<kSetDataFolderE, 14>));
VDK_GUEST_FUNCTION(kSetDataFolderF, (SetSlotAt<kSetDataFolderF, 10>));
VDK_GUEST_FUNCTION(kSetDataFolderG, (SetSlotAt<kSetDataFolderG, 5>));
VDK_GUEST_FUNCTION(kSetDataFolderH, (SetSlotAt<kSetDataFolderH, 6>));

}  // namespace tavo::frontend::movie
