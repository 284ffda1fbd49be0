// The checksum lists: four files read whole at start-up, each a run of entries (a name with its
// terminating zero, then the big-endian checksum, unaligned) up to the end marker; the data-root
// path chooses the list a lookup reads. List files are data: a walk stays inside its list's
// block, and a list not read whole keeps no block.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/unbuffered_io.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/helpers/helpers_api.h"
#include "resource/level/data_files_internal.h"
#include "resource/level/level_api.h"

namespace tavo::resource::level {

namespace {

// The list files, the texts of the data-root path that choose a list, and the end marker: texts
// of the console image that no description gives, so these are the program's own (the data set's
// lists follow them).
constexpr std::array<std::string_view, kChecksumListCount> kListFiles = {
    "game:\\data\\checksums0.lst", "game:\\data\\checksums1.lst", "game:\\data\\checksums2.lst",
    "game:\\data\\checksums3.lst"};
struct ListChoice {
  std::string_view text;
  uint32_t list;
};
constexpr std::array<ListChoice, 5> kListChoices = {{
    {"\\release", 0}, {"\\retail", 0}, {"\\demo", 1}, {"\\review", 2}, {"\\master", 3}}};
constexpr std::string_view kEndMarker = "@end";
// A name is read into a local buffer of this size.
constexpr uint32_t kNameCapacity = 256;

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

vdk::GuestPtr<ChecksumListSlot> Slot(uint32_t index) {
  return kChecksumLists + static_cast<int32_t>(index);
}

// Reads the file into a new C runtime heap block: the block at *block and, when every byte was
// read, 1 at *loaded; a short read frees the block and leaves 0 at *block.
void ReadWholeFile(const std::string& name, uint32_t index) {
  vdk::guest::StackFrame frame(kNameCapacity);
  vdk::guest::WriteString(frame.locals(), name, kNameCapacity);
  const int32_t handle = vdk::files::Open(frame.locals(), vdk::files::kOpenBinary);
  if (handle < 0) return;
  const int32_t length = engine::helpers::FileLength(handle);
  const uint32_t size = length > 0 ? static_cast<uint32_t>(length) : 0;
  const uint32_t block = length >= 0 ? vdk::crt::Malloc(size) : 0;
  Slot(index)->block = block;
  if (block != 0) {
    if (vdk::files::Read(handle, block, size) == static_cast<int32_t>(size)) {
      Slot(index)->loaded = 1;
      kChecksumListSizes[static_cast<int32_t>(index)] = size;
    } else {
      vdk::crt::Free(block);
      Slot(index)->block = 0;
    }
  }
  vdk::files::Close(handle);
}

}  // namespace

void LoadChecksumLists() {
  vdk::guest::Enter<"LoadChecksumLists">();
  for (uint32_t i = 0; i < kChecksumListCount; ++i)
    ReadWholeFile(std::string(kListFiles[i]), i);
}

uint32_t LookupFileChecksum(uint32_t name) {
  vdk::guest::Enter<"LookupFileChecksum">();
  // The data-root path is lower-cased in place, then searched for each text in order.
  // Only the bytes read are written back: a path without its terminator in the buffer gets none.
  const uint32_t root = kGetDataPathBuffer();
  const std::string path = Lower(vdk::guest::ReadString(root, kPathBufferSize));
  for (uint32_t i = 0; i < path.size(); ++i)
    vdk::guest::At<vdk::be_u8>(root + i) = static_cast<uint8_t>(path[i]);
  int32_t index = -1;
  for (const ListChoice& choice : kListChoices) {
    if (path.find(choice.text) != std::string::npos) index = static_cast<int32_t>(choice.list);
  }
  if (index < 0) return 0;
  const vdk::GuestPtr<ChecksumListSlot> slot = Slot(static_cast<uint32_t>(index));
  if (slot->loaded == 0 || slot->block == 0) return 0;
  const std::string key = Lower(vdk::guest::ReadString(name, kNameCapacity));
  // A name that does not fit the name buffer names no listed file (compared cut, it could match
  // another file's entry).
  if (key.size() >= kNameCapacity) return 0;
  const uint32_t block = slot->block;
  const uint32_t size = kChecksumListSizes[index];
  uint32_t at = 0;
  while (at < size) {
    const uint32_t room = size - at;
    const std::string entry = vdk::guest::ReadString(block + at, room);
    // An entry whose name or value runs past the list ends the walk.
    if (entry.size() >= room || room - entry.size() - 1 < 4) break;
    const std::string lowered = Lower(entry);
    if (lowered == kEndMarker) return 0;
    const uint32_t value_at = at + static_cast<uint32_t>(entry.size()) + 1;
    if (lowered == key) return vdk::guest::At<vdk::be_u32>(block + value_at);
    at = value_at + 4;
  }
  return 0;
}

}  // namespace tavo::resource::level
