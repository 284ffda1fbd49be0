// The state folder's plain-file services the scripts call: a file check that says whether save
// data is present, the folder's file list with the names cut at their last dot, and the name the
// loading-frame thread saves under. Paths are built from the state folder text and the name into
// a bounded local buffer (a longer path is cut there); list walks are bounded by the list's count.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/files/stdio.h>

#include "frontend/menus/data_files_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_path_api.h"
#include "frontend/services/save_content_api.h"
#include "resource/image/image_api.h"

namespace tavo::frontend::menus {
namespace {

namespace image = resource::image;
namespace services = frontend::services;

// The C library's path limit: a path is built into a buffer of this size.
inline constexpr uint32_t kPathBytes = 260;
// The listing pattern after the folder: every entry; ListFiles keeps the files (attribute 0x20).
inline constexpr char kListPattern[] = "*";
inline constexpr uint32_t kFileAttribute = 0x20;
// File names are read up to this length.
inline constexpr uint32_t kMaxNameLength = kPathBytes;

// The file services' folder (the front end's state folder) followed by the text, cut to the
// path buffer.
std::string FolderPath(std::string_view tail) {
  std::string path = vdk::guest::ReadString(movie::GetStateFolderText(), kPathBytes - 1);
  path.append(tail);
  if (path.size() > kPathBytes - 1) path.resize(kPathBytes - 1);
  return path;
}

image::FileListPtr DataFileList() {
  return image::FileListPtr(*kDataFileList);
}

// The entry index of the list, 0 past its count or end.
image::FileListNodePtr EntryAt(image::FileListPtr list, uint32_t index) {
  if (!list || index >= list->count) return {};
  image::FileListNodePtr node = list->head;
  for (uint32_t i = 0; i < index && node; ++i) node = node->next;
  return node;
}

}  // namespace

uint8_t CheckDataFileExists(uint32_t name) {
  vdk::guest::Enter(kCheckDataFileExists);
  const std::string path =
      FolderPath(name != 0 ? vdk::guest::ReadString(name, kMaxNameLength) : std::string());
  vdk::guest::StackLocal<char[kPathBytes]> buffer;
  vdk::guest::WriteString(buffer.address(), path, kPathBytes);
  const uint8_t present = image::kFileExists(buffer.address()) != 0 ? 1 : 0;
  *kSaveDataPresent = present;
  return present;
}
VDK_GUEST_FUNCTION(kCheckDataFileExists, CheckDataFileExists);

// Also the front end's level-unload step.
void FreeDataFileList() {
  vdk::guest::Enter(kFreeDataFileList);
  const image::FileListPtr list = DataFileList();
  if (list) image::FreeFileList(list);
  *kDataFileList = 0;
}
VDK_GUEST_FUNCTION(kFreeDataFileList, FreeDataFileList);

uint32_t ListDataFiles() {
  vdk::guest::Enter(kListDataFiles);
  FreeDataFileList();
  vdk::guest::StackLocal<char[kPathBytes]> pattern;
  vdk::guest::WriteString(pattern.address(), FolderPath(kListPattern), kPathBytes);
  const uint32_t list = image::kListFiles(pattern.address(), kFileAttribute);
  *kDataFileList = list;
  const image::FileListPtr files(list);
  const uint32_t count = files ? uint32_t{files->count} : 0u;
  image::FileListNodePtr node = files ? files->head : image::FileListNodePtr();
  for (uint32_t i = 0; i < count && node; ++i, node = node->next) {
    const uint32_t file_name = node->name;
    if (file_name == 0) continue;
    const std::string text = vdk::guest::ReadString(file_name, kMaxNameLength);
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos) vdk::guest::At<vdk::be_u8>(file_name + dot) = 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kListDataFiles, ListDataFiles);

uint8_t GetDataFileCount() {
  vdk::guest::Enter<"GetDataFileCount">();
  const image::FileListPtr list = DataFileList();
  return list ? static_cast<uint8_t>(image::GetFileListCount(list)) : 0;
}

uint32_t GetDataFileName(uint8_t index) {
  vdk::guest::Enter<"GetDataFileName">();
  const image::FileListNodePtr node = EntryAt(DataFileList(), index);
  return node ? uint32_t{node->name} : 0u;
}

// The name is cut to the buffer (the loading-frame thread reads it as one text).
void SetLoadingSaveName(uint32_t name) {
  vdk::guest::Enter(kSetLoadingSaveName);
  const std::string text =
      name != 0 ? vdk::guest::ReadString(name, kLoadingSaveNameBytes - 1) : std::string();
  vdk::guest::WriteString(kLoadingSaveName.address(), text, kLoadingSaveNameBytes);
}
VDK_GUEST_FUNCTION(kSetLoadingSaveName, SetLoadingSaveName);

// The record is one block of 224 bytes (the saved progress's size); what the console did with
// the extra argument after the read is not known, so it is not used.
uint8_t ReadRecordFile(uint32_t name, uint32_t destination, uint32_t /*extra*/) {
  vdk::guest::Enter<"ReadRecordFile">();
  const std::string path =
      FolderPath(name != 0 ? vdk::guest::ReadString(name, kMaxNameLength) : std::string());
  vdk::guest::StackLocal<char[kPathBytes]> buffer;
  vdk::guest::WriteString(buffer.address(), path, kPathBytes);
  const uint32_t file = vdk::files::Fopen(buffer.address(), tavo::image::kReadModeText);
  if (file == 0) return 0;
  vdk::files::Fread(destination, kSavedProgressBytes, 1, file);
  vdk::files::Fclose(file);
  return 1;
}

// ---- The fixed-result services of the save stubs

uint32_t QuerySaveReserve() {
  vdk::guest::Enter<"QuerySaveReserve">();
  services::QuerySaveBufferUse(kSaveBodyCapacity);
  return 0;
}

uint32_t NoteSaveSize() {
  vdk::guest::Enter<"NoteSaveSize">();
  services::ReserveSaveBuffer(kSaveBodyCapacity);
  return kSaveBodyCapacity;
}

uint32_t ReturnTrueA() {
  return 1;
}
uint32_t ReturnTrueB() {
  return 1;
}
uint32_t ReturnFalse() {
  return 0;
}
void IgnoreCall() {}
void IgnoreEngineCall() {}

int32_t ForwardFormattedPrint(uint32_t format, vdk::guest::VarArgs args) {
  vdk::guest::Enter<"ForwardFormattedPrint">();
  return vdk::crt::FormatToOutput(format, args);
}

}  // namespace tavo::frontend::menus
