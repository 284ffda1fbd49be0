// The directory scan that fills file lists (one folder, or a folder and all its sub-folders with
// names relative to it) and the deletion of a file or a folder tree. Searches run through the C
// runtime's find routines and every removal through the platform layer, so only paths on the
// drives it maps are touched; every path built must fit the 260-byte path buffers, else that
// search or removal is left out.
#include <optional>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/find.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

using vdk::files::FindRecord;
using FindLocal = vdk::guest::StackLocal<FindRecord>;
using PathLocal = vdk::guest::StackLocal<vdk::be_u8[kPathCapacity]>;

std::string Text(uint32_t address) {
  return vdk::guest::ReadString(address, kPathCapacity);
}

// Writes text into a path buffer; false (nothing usable written) when it does not fit.
bool ToPath(const PathLocal& buffer, const std::string& text) {
  if (text.size() >= kPathCapacity) return false;
  vdk::guest::WriteString(buffer.address(), text, kPathCapacity);
  return true;
}

bool IsFixedName(uint32_t name) {
  return vdk::crt::Strcmp(name, kCurrentFolderName) == 0 ||
         vdk::crt::Strcmp(name, kParentFolderName) == 0;
}

uint32_t EntryName(const FindLocal& entry) {
  return entry.address() + offsetof(FindRecord, name);
}

// Runs visit(entry) for every match of the search path.
template <typename Visit>
void ForEachMatch(uint32_t search, Visit visit) {
  const FindLocal entry;
  const int32_t handle = vdk::files::FindFirst(search, entry.ptr());
  if (handle == -1) return;
  do {
    visit(entry);
  } while (vdk::files::FindNext(handle, entry.ptr()) == 0);
  vdk::files::FindCloseSearch(handle);
}

// The name block of a new node: the bare name, or prefix and name joined.
uint32_t NewName(uint32_t prefix, uint32_t name) {
  const uint32_t name_length = vdk::crt::Strlen(name);
  if (vdk::guest::At<vdk::be_u8>(prefix) == 0) {
    const uint32_t block = AllocImageBuffer(name_length + 1);
    if (block != 0) vdk::crt::Snprintf(block, name_length + 1, kPathFormatName, {name});
    return block;
  }
  const uint32_t size = vdk::crt::Strlen(prefix) + name_length + 2;
  const uint32_t block = AllocImageBuffer(size);
  if (block != 0) vdk::crt::Snprintf(block, size, kPathFormatFolderName, {prefix, name});
  return block;
}

}  // namespace

void AddFileListEntry(FileListPtr list, uint32_t prefix, uint32_t find_record, uint32_t mask) {
  vdk::guest::Enter<"AddFileListEntry">();
  const vdk::GuestPtr<FindRecord> entry(find_record);
  const uint32_t name = find_record + offsetof(FindRecord, name);
  if ((entry->attrib & mask) == 0 || IsFixedName(name)) return;
  const FileListNodePtr node(AllocImageBuffer(sizeof(FileListNode)));
  if (!node) return;
  node->next = FileListNodePtr();
  node->previous = list->tail;
  node->owner = list;
  node->name = NewName(prefix, name);
  if (!list->head) {
    list->head = node;
  } else {
    list->tail->next = node;
  }
  list->tail = node;
  list->count = list->count + 1;
}

void ScanDirectory(FileListPtr list, uint32_t pattern, uint32_t mask) {
  vdk::guest::Enter<"ScanDirectory">();
  ForEachMatch(pattern, [&](const FindLocal& entry) {
    AddFileListEntry(list, kEmptyString, entry.address(), mask);
  });
}

void ScanDirectoryRecursive(FileListPtr list, uint32_t prefix, uint32_t pattern, uint32_t mask) {
  vdk::guest::Enter<"ScanDirectoryRecursive">();
  const std::string pattern_text = Text(pattern);
  const size_t last = pattern_text.rfind('\\');
  // A pattern without a folder part names no folder to descend from: refused.
  if (last == std::string::npos) return;
  const std::string prefix_text = Text(prefix);
  const std::string folder = prefix_text.empty() ? pattern_text.substr(0, last)
                                                 : pattern_text.substr(0, last + 1) + prefix_text;

  const PathLocal search;
  if (ToPath(search, folder + Text(kScanMatchAllSuffix))) {
    ForEachMatch(search.address(), [&](const FindLocal& entry) {
      const uint32_t name = EntryName(entry);
      if ((entry->attrib & kFolderAttribute) == 0 || IsFixedName(name)) return;
      const PathLocal sub_prefix;
      const std::string name_text = Text(name);
      if (!ToPath(sub_prefix, prefix_text.empty() ? name_text : prefix_text + "\\" + name_text))
        return;
      ScanDirectoryRecursive(list, sub_prefix.address(), pattern, mask);
    });
  }

  const PathLocal own;
  if (!ToPath(own, prefix_text.empty() ? pattern_text : folder + pattern_text.substr(last))) return;
  ForEachMatch(own.address(), [&](const FindLocal& entry) {
    AddFileListEntry(list, prefix, entry.address(), mask);
  });
}

uint32_t DeletePathTree(uint32_t path) {
  vdk::guest::Enter<"DeletePathTree">();
  const std::string path_text = Text(path);
  const size_t star = path_text.find('*');
  const size_t last = path_text.rfind('/');
  // Confined to the drives the platform layer maps for writing: anything else is not searched.
  const std::string folder = last == std::string::npos ? path_text : path_text.substr(0, last);
  if (!vdk::files::FileSystem::Get().mapper()->Map(folder, vdk::files::Intent::kWrite).ok())
    return 1;
  ForEachMatch(path, [&](const FindLocal& entry) {
    const uint32_t name = EntryName(entry);
    const PathLocal target;
    const std::string target_text =
        star == std::string::npos ? path_text
                                  : path_text.substr(0, last == std::string::npos ? 0 : last) +
                                        Text(kDeleteSeparator) + Text(name);
    if (!ToPath(target, target_text)) return;
    if (entry->attrib == kFolderAttribute) {
      if (IsFixedName(name)) return;
      const PathLocal contents;
      if (ToPath(contents, target_text + Text(kDeleteMatchAllSuffix)))
        DeletePathTree(contents.address());
      vdk::files::RemoveDirectoryA(target.address());
    } else {
      vdk::files::Remove(target.address());
    }
  });
  return 1;
}

}  // namespace tavo::resource::image
