// The shader include-file cache: file name (letters A to Z folded) to IncludeFileEntry, filled on
// first request through the include handler or by preloading a folder tree. Include files are
// outside data: only files of the shader folder are read, and every name and path is bounded by
// the name buffer.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "render/parameters/include_cache_api.h"
#include "render/parameters/shader_cache_internal.h"

namespace tavo::render::parameters {

namespace {

// The renderer's one shader-system object, as its start-up passes it (never read).
constexpr uint32_t kShaderSystemObject = 0;

// Skipped at the start of a requested name, three characters at a time.
constexpr std::string_view kIncludeNamePattern = "..\\";
// A request is read up to this many characters: the pattern many times over and a name that fits
// the name buffer. A longer one is refused.
constexpr uint32_t kRequestLimit = 4 * kIncludeNameCapacity;

struct IncludeCache {
  std::map<std::string, uint32_t, std::less<>> entries;
  // Entries a later load of their name replaced: the compiler may still hold their bytes.
  std::vector<uint32_t> replaced;
};

IncludeCache& Cache() {
  static IncludeCache cache;
  return cache;
}

std::string FoldCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The cache key of the zero-terminated guest name, or nothing when the name does not fit the
// name buffer.
std::optional<std::string> KeyOf(uint32_t name) {
  std::string key = vdk::guest::ReadString(name, kIncludeNameCapacity);
  if (key.size() >= kIncludeNameCapacity) return std::nullopt;
  return FoldCase(std::move(key));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True when the folded path is the shader folder or lies inside it, without a ".." component.
bool InShaderFolder(std::string_view path) {
  const std::string folder = FoldCase(ShaderFolderPath());
  if (folder.empty() || path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (path[i] != folder[i] && !(IsSeparator(path[i]) && IsSeparator(folder[i]))) return false;
  }
  if (path.size() > folder.size() && !IsSeparator(path[folder.size()])) return false;
  size_t start = folder.size();
  while (start < path.size()) {
    size_t end = start + 1;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.substr(start + 1, end - start - 1) == "..") return false;
    start = end;
  }
  return true;
}

// The whole file into a new entry; 0 when it does not open or is 4 GB or larger. An entry whose
// bytes could not be allocated keeps the file's size and no bytes.
uint32_t ReadIncludeFile(uint32_t name) {
  const uint32_t file = vdk::files::CreateFileA(name, vdk::files::kGenericRead,
                                                vdk::files::kFileShareRead, 0,
                                                vdk::files::kOpenExisting,
                                                vdk::files::kFileAttributeNormal, 0);
  if (file == vdk::kernel::kInvalidHandleValue) return 0;
  const vdk::guest::StackLocal<vdk::be_u32[2]> words;  // the size's high word, the bytes read
  const vdk::GuestPtr<vdk::be_u32> high(words.address());
  const uint32_t size = vdk::files::GetFileSize(file, high);
  uint32_t entry = 0;
  if (size != vdk::files::kInvalidFileSize && *high == 0) {
    entry = vdk::crt::Malloc(sizeof(IncludeFileEntry));
  }
  if (entry != 0) {
    const vdk::GuestPtr<IncludeFileEntry> record(entry);
    const uint32_t bytes = vdk::crt::Malloc(size);
    record->bytes = bytes;
    record->size = size;
    // A short read is not noticed: the bytes hold what was read.
    if (bytes != 0) vdk::files::ReadFile(file, bytes, size, high + 1, {});
  }
  vdk::kernel::CloseHandle(file);
  return entry;
}

void FreeIncludeFileEntry(uint32_t entry) {
  if (entry == 0) return;
  vdk::crt::Free(vdk::GuestPtr<IncludeFileEntry>(entry)->bytes);
  vdk::crt::Free(entry);
}

void LoadFromHostPath(uint32_t owner, const std::string& path) {
  const vdk::guest::StackFrame frame(kIncludeNameCapacity);
  vdk::guest::WriteString(frame.locals(), path, kIncludeNameCapacity);
  LoadIncludeFile(owner, frame.locals());
}

// One folder's files, then its subfolders. budget counts the entries the whole preload may still
// visit, so that folders that lead back into themselves end.
void PreloadFolder(uint32_t owner, const std::string& folder, uint32_t& budget) {
  std::vector<std::string> subfolders;
  std::vector<std::string> files;
  {
    const std::string pattern = JoinShaderPath(folder, "*");
    if (pattern.size() >= kIncludeNameCapacity) return;
    const vdk::guest::StackFrame frame(kIncludeNameCapacity + sizeof(vdk::files::FindData));
    vdk::guest::WriteString(frame.locals(), pattern, kIncludeNameCapacity);
    const vdk::GuestPtr<vdk::files::FindData> found(frame.locals() + kIncludeNameCapacity);
    const uint32_t search = vdk::files::FindFirstFileA(frame.locals(), found);
    if (search == vdk::kernel::kInvalidHandleValue) return;
    do {
      if (budget == 0) break;
      --budget;
      const std::string name = vdk::guest::ReadString(
          found.Field(&vdk::files::FindData::file_name).address(), vdk::files::kMaxPath - 1);
      // The walk only goes down.
      if (name.empty() || name == "." || name == "..") continue;
      std::string path = JoinShaderPath(folder, name);
      if (path.size() >= kIncludeNameCapacity) continue;
      const bool is_folder = (found->file_attributes & vdk::files::kFileAttributeDirectory) != 0;
      (is_folder ? subfolders : files).push_back(std::move(path));
    } while (vdk::files::FindNextFileA(search, found) != 0);
    vdk::files::FindClose(search);
  }
  for (const std::string& path : files) LoadFromHostPath(owner, path);
  for (const std::string& path : subfolders) PreloadFolder(owner, path, budget);
}

}  // namespace

uint32_t OpenIncludeFile(uint32_t /*handler*/, uint32_t /*kind*/, uint32_t name,
                         uint32_t /*parent*/, uint32_t out_data, uint32_t out_bytes) {
  vdk::guest::Enter<"OpenIncludeFile">();
  uint32_t entry = 0;
  if (name != 0) {
    const std::string request = vdk::guest::ReadString(name, kRequestLimit);
    uint32_t skip = 0;
    while (request.find(kIncludeNamePattern, skip) != std::string::npos) {
      skip += static_cast<uint32_t>(kIncludeNamePattern.size());
    }
    if (request.size() < kRequestLimit) entry = GetIncludeFile(kShaderSystemObject, name + skip);
  }
  const vdk::GuestPtr<IncludeFileEntry> record(entry);
  const uint32_t bytes = entry != 0 ? uint32_t{record->bytes} : 0;
  const uint32_t size = entry != 0 ? uint32_t{record->size} : 0;
  const bool had = entry != 0 && (bytes != 0 || size == 0);
  if (out_data != 0) vdk::guest::At<vdk::be_u32>(out_data) = had ? bytes : 0;
  if (out_bytes != 0) vdk::guest::At<vdk::be_u32>(out_bytes) = had ? size : 0;
  return had ? 0 : kIncludeNotOpened;
}

uint32_t CloseIncludeFile(uint32_t /*handler*/, uint32_t /*data*/) {
  vdk::guest::Enter<"CloseIncludeFile">();
  return 0;
}

uint32_t GetIncludeFile(uint32_t owner, uint32_t name) {
  vdk::guest::Enter<"GetIncludeFile">();
  if (name == 0) return 0;
  const std::optional<std::string> key = KeyOf(name);
  if (!key) return 0;
  const IncludeCache& cache = Cache();
  const auto hit = cache.entries.find(*key);
  if (hit != cache.entries.end()) return hit->second;
  const vdk::guest::StackFrame frame(kIncludeNameCapacity);
  vdk::guest::WriteString(frame.locals(), *key, kIncludeNameCapacity);
  return LoadIncludeFile(owner, frame.locals());
}

uint32_t LoadIncludeFile(uint32_t /*owner*/, uint32_t name) {
  vdk::guest::Enter<"LoadIncludeFile">();
  if (name == 0) return 0;
  const std::optional<std::string> key = KeyOf(name);
  if (!key) return 0;
  const uint32_t entry = InShaderFolder(*key) ? ReadIncludeFile(name) : 0;
  IncludeCache& cache = Cache();
  uint32_t& held = cache.entries[*key];
  if (held != 0) cache.replaced.push_back(held);
  held = entry;
  return entry;
}

void PreloadIncludeDirectory(uint32_t owner, uint32_t directory) {
  vdk::guest::Enter<"PreloadIncludeDirectory">();
  if (directory == 0) return;
  const std::optional<std::string> key = KeyOf(directory);
  if (!key || !InShaderFolder(*key)) return;
  uint32_t budget = kPreloadEntryLimit;
  PreloadFolder(owner, vdk::guest::ReadString(directory, kIncludeNameCapacity), budget);
}

std::vector<CachedIncludeFile> CachedIncludeFiles() {
  std::vector<CachedIncludeFile> files;
  for (const auto& [name, entry] : Cache().entries) files.push_back({name, entry});
  return files;
}

void ClearIncludeFileCache() {
  IncludeCache& cache = Cache();
  for (const auto& [name, entry] : cache.entries) FreeIncludeFileEntry(entry);
  for (const uint32_t entry : cache.replaced) FreeIncludeFileEntry(entry);
  cache.entries.clear();
  cache.replaced.clear();
}

}  // namespace tavo::render::parameters
