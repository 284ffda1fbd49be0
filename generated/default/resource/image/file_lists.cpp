// File lists (doubly linked lists of names from the directory scan) and the small file utilities:
// the existence test, the size query and the slash converter.
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/trap.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

// The longest text ConvertSlashes walks (a path and more).
constexpr uint32_t kMaxConvertedText = 4096;

// The result is a guest address, 0 when the allocation fails. The callers test it before they scan
// and pass the 0 on to their own caller.
uint32_t NewEmptyList() {
  const FileListPtr list(AllocImageBuffer(sizeof(FileList)));
  if (list) {
    list->head = FileListNodePtr();
    list->tail = FileListNodePtr();
    list->count = 0;
  }
  return list.address();
}

// Works in place and keeps the length: "a/b/c" becomes "a\b\c". A null text is skipped, and the
// walk ends at the terminator or after kMaxConvertedText bytes, whichever comes first.
void ReplaceSlashes(uint32_t text) {
  if (text == 0) return;
  for (uint32_t i = 0; i < kMaxConvertedText; ++i) {
    vdk::be_u8& c = vdk::guest::At<vdk::be_u8>(text + i);
    if (c == 0) return;
    if (c == '/') c = '\\';
  }
}

}  // namespace

// A result of 0 means that the list could not be allocated. A scan that adds nothing still gives a
// list, with count 0, which the caller releases through FreeFileList.
uint32_t ListFiles(uint32_t pattern, uint32_t mask) {
  vdk::guest::Enter(kListFiles);
  const uint32_t list = NewEmptyList();
  if (list != 0) ScanDirectory(FileListPtr(list), pattern, mask);
  return list;
}
VDK_GUEST_FUNCTION(kListFiles, ListFiles);

uint32_t ListFilesRecursive(uint32_t pattern, uint32_t mask) {
  vdk::guest::Enter<"ListFilesRecursive">();
  const uint32_t list = NewEmptyList();
  if (list != 0) ScanDirectoryRecursive(FileListPtr(list), kEmptyString, pattern, mask);
  return list;
}

// Scans into a list the caller already holds, so the names of several scans can gather in one
// list.
void AppendFilesRecursive(uint32_t pattern, uint32_t mask, FileListPtr list) {
  vdk::guest::Enter<"AppendFilesRecursive">();
  if (list) ScanDirectoryRecursive(list, kEmptyString, pattern, mask);
}

// Unlinks the node, then frees both its name and the node itself, so neither address may be used
// after the call. A node without an owner is still unlinked from its neighbours.
void RemoveFileListNode(FileListNodePtr node) {
  vdk::guest::Enter(kRemoveFileListNode);
  if (!node) return;
  const FileListNodePtr next = node->next;
  const FileListNodePtr previous = node->previous;
  if (next) next->previous = previous;
  if (previous) previous->next = next;
  if (const FileListPtr owner = node->owner) {
    owner->count = owner->count - 1;
    // Head and tail are tested separately because one node can be both: removing the sole node
    // finds next and previous null, so both ends become null and the count goes from 1 to 0.
    if (owner->head == node) owner->head = next;
    if (owner->tail == node) owner->tail = previous;
  }
  node->next = FileListNodePtr();
  node->previous = FileListNodePtr();
  node->owner = FileListPtr();
  // The name goes first, as its address is read from the node that the next call frees.
  FreeImageBuffer(node->name);
  FreeImageBuffer(node.address());
}
VDK_GUEST_FUNCTION(kRemoveFileListNode, RemoveFileListNode);

void FreeFileList(FileListPtr list) {
  vdk::guest::Enter<"FreeFileList">();
  if (!list) return;
  for (FileListNodePtr node = list->head; node;) {
    // The successor is read before the removal, which clears the node's links and frees it.
    const FileListNodePtr next = node->next;
    RemoveFileListNode(node);
    node = next;
  }
  FreeImageBuffer(list.address());
}

uint32_t GetFileListCount(FileListPtr list) {
  vdk::guest::Enter<"GetFileListCount">();
  return list->count;
}

// A file counts as existing when it can be opened for reading; one that is there but cannot be
// opened gives 0.
uint32_t FileExists(uint32_t path) {
  vdk::guest::Enter(kFileExists);
  const uint32_t file = vdk::files::Fopen(path, kReadModeString);
  if (file == 0) return 0;
  vdk::files::Fclose(file);
  return 1;
}
VDK_GUEST_FUNCTION(kFileExists, FileExists);

uint32_t GetFileSizeByName(uint32_t path) {
  vdk::guest::Enter<"GetFileSizeByName">();
  const uint32_t handle =
      vdk::files::CreateFileA(path, vdk::files::kGenericRead, vdk::files::kFileShareRead, 0,
                              vdk::files::kOpenExisting, vdk::files::kFileAttributeNormal, 0);
  if (handle == vdk::kernel::kInvalidHandleValue) vdk::guest::Trap(vdk::trap::kDebugBreak);
  // The null second argument means that the upper half of a 64-bit size is not asked for.
  const uint32_t size = vdk::files::GetFileSize(handle, vdk::GuestPtr<vdk::be_u32>());
  if (size == vdk::files::kInvalidFileSize) vdk::guest::Trap(vdk::trap::kDebugBreak);
  if (handle != vdk::kernel::kInvalidHandleValue) vdk::kernel::CloseHandle(handle);
  return size;
}

// Either text may be 0, and the result is 1 whether or not anything was replaced.
uint32_t ConvertSlashes(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ConvertSlashes">();
  ReplaceSlashes(a);
  ReplaceSlashes(b);
  return 1;
}

uint32_t DebugBreakReturnZero() {
  vdk::guest::Enter<"DebugBreakReturnZero">();
  vdk::guest::Trap(vdk::trap::kDebugBreak);
  return 0;
}

}  // namespace tavo::resource::image
