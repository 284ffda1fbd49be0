// Path texts, the framework's files under its root, and the line log file.
#include "online/collections/file_paths.h"

#include <filesystem>
#include <memory>
#include <string>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/path_mapper.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_file_records.h"
#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/classes/platform_file.h"
#include "online/foundation/framework/state.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::collections {
namespace {

namespace fs = std::filesystem;
using vdk::guest::At;

// Longest text these routines take from a string (a longer one is cut there).
constexpr uint32_t kPathTextMax = 0x10000;
// Desired access: GENERIC_READ | GENERIC_WRITE | GENERIC_ALL; readers may share the file.
constexpr uint32_t kFileAccess = 0xD0000000;
constexpr uint32_t kShareRead = 1;
constexpr uint32_t kNormalAttributes = 0x80;
constexpr uint32_t kOpenLine = 162;
constexpr uint32_t kCreateLine = 134;
// The platform file's positioned write (classes_methods.h).
constexpr uint32_t kPlatformFileWriteSlot = 2;

uint32_t CharsOf(uint32_t string) {
  return At<strings::FrameworkString>(string).chars;
}

std::string TextOf(uint32_t string) {
  return HostTextOfString(string, kPathTextMax);
}

// Writes a copy of the source with each character passed through `map` into the result.
template <typename Map>
uint32_t MappedCopy(uint32_t result, uint32_t source, Map map) {
  if (CharsOf(source) == 0) {
    At<strings::FrameworkString>(result).chars = 0;
    return result;
  }
  std::string text = TextOf(source);
  map(text);
  StringFromHostText(result, text);
  return result;
}

bool StartsWithRoot(std::string_view path) {
  return path.size() > kFrameworkFileRoot.size() &&
         vdk::files::EqualsIgnoreCase(path.substr(0, kFrameworkFileRoot.size()),
                                      kFrameworkFileRoot);
}

// The framework's folder: the root without its closing separator.
constexpr std::string_view kFrameworkFolder =
    kFrameworkFileRoot.substr(0, kFrameworkFileRoot.size() - 1);

// Whether the mapped host path lies inside the framework's folder as the mapper resolves it. The
// mapper follows links and keeps their targets inside the drive; a link inside the framework's
// folder could still lead to the drive's other files, which this refuses.
bool InsideFrameworkFolder(const vdk::files::PathMapper& mapper,
                           const vdk::files::MappedPath& mapped) {
  const vdk::files::MapResult folder = mapper.Map(kFrameworkFolder, vdk::files::Intent::kRead);
  if (!folder.ok()) return false;
  const fs::path relative = mapped.host.lexically_relative(folder.path.host);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Whether a completed path may reach the platform: under the root, every component accepted by
// the path mapper, and its host path inside the framework's folder (links followed).
bool MayUsePath(const std::string& path, vdk::files::Intent intent) {
  if (!StartsWithRoot(path)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "framework file path outside {} refused",
                 kFrameworkFileRoot);
    return false;
  }
  const std::shared_ptr<vdk::files::PathMapper> mapper = vdk::files::FileSystem::Get().mapper();
  if (mapper == nullptr) return false;
  const vdk::files::MapResult mapped = mapper->Map(path, intent);
  if (!mapped.ok() || mapped.path.is_root) {
    VDK_LOG_WARN(foundation::OnlineLog(), "framework file path refused by the mapper ({:#x})",
                 mapped.status);
    return false;
  }
  if (!InsideFrameworkFolder(*mapper, mapped.path)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "framework file path through a link refused");
    return false;
  }
  return true;
}

// PathWithDefaultPrefix into a string of its own; 0 characters when the path may not be used.
uint32_t UsablePath(uint32_t path, uint32_t source, vdk::files::Intent intent) {
  PathWithDefaultPrefix(path, source);
  const uint32_t chars = CharsOf(path);
  if (chars != 0 && MayUsePath(TextOf(path), intent)) return chars;
  strings::StringDestroy(path);
  At<strings::FrameworkString>(path).chars = 0;
  return 0;
}

uint32_t OpenFileObject(uint32_t source, uint32_t disposition, uint32_t line) {
  vdk::guest::StackLocal<strings::FrameworkString> path;
  const uint32_t chars = UsablePath(path.address(), source, vdk::files::Intent::kWrite);
  if (chars == 0) return 0;
  if (disposition == vdk::files::kCreateNew) {
    // The root's folder, made when missing (an existing one answers error 183).
    vdk::guest::StackLocal<strings::FrameworkString> folder;
    StringFromHostText(folder.address(), kFrameworkFolder);
    if (folder->chars != 0) vdk::files::CreateDirectoryA(folder->chars, 0);
    strings::StringDestroy(folder.address());
  }
  const uint32_t handle = vdk::files::CreateFileA(chars, kFileAccess, kShareRead, 0, disposition,
                                                  kNormalAttributes, 0);
  strings::StringDestroy(path.address());
  if (handle == vdk::kernel::kInvalidHandleValue) return 0;
  constexpr auto kObject = static_cast<uint32_t>(core_runtime::AllocationCategory::kObject);
  const uint32_t file = core_runtime::FrameworkAlloc(core_runtime::CurrentFrameworkAllocator(),
                                                     sizeof(foundation::PlatformFileRecord),
                                                     core_runtime::kNoSourceFile, line, kObject);
  if (file == 0) {
    vdk::kernel::CloseHandle(handle);  // no object owns it
    return 0;
  }
  return foundation::PlatformFileInit(file, handle);
}

}  // namespace

uint32_t PathWithDefaultPrefix(uint32_t result, uint32_t source) {
  vdk::guest::Enter<"PathWithDefaultPrefix">();
  const uint32_t chars = CharsOf(source);
  if (chars == 0) {
    At<strings::FrameworkString>(result).chars = 0;
    return result;
  }
  const std::string text = TextOf(source);
  if (text.size() < 2 || text.find(kFrameworkFileRoot) != std::string::npos) {
    StringFromHostText(result, text);
    return result;
  }
  std::string completed(kFrameworkFileRoot);
  completed += text;
  StringFromHostText(result, completed);
  return result;
}

uint32_t PathToForwardSlashes(uint32_t result, uint32_t source) {
  vdk::guest::Enter<"PathToForwardSlashes">();
  return MappedCopy(result, source, [](std::string& text) {
    for (char& c : text)
      if (c == '\\') c = '/';
  });
}

uint32_t PathToDottedName(uint32_t result, uint32_t source) {
  vdk::guest::Enter<"PathToDottedName">();
  return MappedCopy(result, source, [](std::string& text) {
    for (size_t at = text.find(kPathTailMarker); at != std::string::npos;
         at = text.find(kPathTailMarker, at + 1)) {
      if (text.size() - at == 3) {
        text.resize(at);
        break;
      }
    }
    for (char& c : text)
      if (c == '\\' || c == '/') c = '.';
  });
}

uint32_t FileOpenExisting(uint32_t source) {
  vdk::guest::Enter<"FileOpenExisting">();
  return OpenFileObject(source, vdk::files::kOpenExisting, kOpenLine);
}

uint32_t FileCreateNew(uint32_t source) {
  vdk::guest::Enter<"FileCreateNew">();
  return OpenFileObject(source, vdk::files::kCreateNew, kCreateLine);
}

uint32_t CreateNewFileObject(uint32_t /*self*/, uint32_t name) {
  vdk::guest::Enter<"CreateNewFileObject">();
  return FileCreateNew(name);
}
VDK_GUEST_FUNCTION(kCreateNewFileObjectEntry, CreateNewFileObject);

uint32_t FileDelete(uint32_t source) {
  vdk::guest::Enter<"FileDelete">();
  vdk::guest::StackLocal<strings::FrameworkString> path;
  const uint32_t chars = UsablePath(path.address(), source, vdk::files::Intent::kWrite);
  if (chars == 0) return 0;
  const uint32_t deleted = vdk::files::DeleteFileA(chars);
  strings::StringDestroy(path.address());
  return deleted == 1 ? 1 : 0;
}

void FileLogWriteLine(uint32_t log, uint32_t text) {
  vdk::guest::Enter<"FileLogWriteLine">();
  core_runtime::FrameworkScopedLock lock(log + offsetof(FileLogRecord, lock));
  vdk::guest::StackLocal<strings::FrameworkString> copy;
  strings::DuplicateStringUnchecked(copy.address(), CharsOf(text));
  const uint32_t chars = copy->chars;
  FileLogRecord& record = At<FileLogRecord>(log);
  if (chars == 0) return;  // refused by the allocator: nothing written
  const uint32_t count = At<vdk::be_u32>(chars - strings::kCountWordSize);  // length + 1
  At<uint8_t>(chars + count - 1) = '\n';
  const uint32_t file = record.file;
  if (file != 0) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kPlatformFileWriteSlot, file, static_cast<uint32_t>(record.write_position), count, chars);
  }
  record.write_position = record.write_position + count;
  strings::StringDestroy(copy.address());
}
VDK_GUEST_FUNCTION(kFileLogWriteLineEntry, FileLogWriteLine);

}  // namespace tavo::online::collections
