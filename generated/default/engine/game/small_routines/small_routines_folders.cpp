// The folder-name collector: the folders a directory search of the image's pattern finds, in the
// order the search returns them, into the module's folder-name table.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/handles.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/small_routines/small_routines_records.h"

namespace tavo::engine::game {
namespace {

// Whether the found entry is a folder the table keeps: a directory, not "." or ".." or another
// name beginning with a full stop, not the excluded name (letter case ignored), and short enough
// for a table entry. A longer name is skipped rather than cut, since a cut name would name a
// folder that does not exist.
bool KeepsFolder(vdk::GuestPtr<vdk::files::FindData> found) {
  if ((found->file_attributes & vdk::files::kFileAttributeDirectory) == 0) return false;
  const uint32_t name = found.Field(&vdk::files::FindData::file_name).address();
  if (vdk::guest::At<vdk::be_u8>(name) == '.') return false;
  if (vdk::crt::Stricmp(name, kExcludedFolderText) == 0) return false;
  return vdk::crt::Strnlen(name, kFolderNameBytes) < kFolderNameBytes;
}

}  // namespace

void CollectSubfolderNames() {
  vdk::guest::Enter(kCollectSubfolderNames);
  kFolderNameTable->count = 0;
  const vdk::guest::StackFrame frame(kFolderPatternBytes + sizeof(vdk::files::FindData));
  const uint32_t pattern = frame.locals();
  vdk::crt::Snprintf(pattern, kFolderPatternBytes, kFolderPatternText, {});
  vdk::guest::At<vdk::be_u8>(pattern + kFolderPatternBytes - 1) = 0;
  const vdk::GuestPtr<vdk::files::FindData> found(pattern + kFolderPatternBytes);
  const uint32_t search = vdk::files::FindFirstFileA(pattern, found);
  if (search != vdk::kernel::kInvalidHandleValue) {
    do {
      if (!KeepsFolder(found)) continue;
      const uint8_t count = kFolderNameTable->count;
      const uint32_t entry = kFolderNameTable.Field(&FolderNameTable::names).address() +
                             kFolderNameBytes * count;
      vdk::crt::Strcpy(entry, found.Field(&vdk::files::FindData::file_name).address());
      kFolderNameTable->count = static_cast<uint8_t>(count + 1);
      // A full table ends the search: the folders after the 150th are not kept.
      if (count + 1u == kFolderNameSlots) break;
    } while (vdk::files::FindNextFileA(search, found) != 0);
  }
  vdk::files::FindClose(search);
}
VDK_GUEST_FUNCTION(kCollectSubfolderNames, CollectSubfolderNames);

}  // namespace tavo::engine::game
