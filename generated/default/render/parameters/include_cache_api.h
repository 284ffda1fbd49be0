// The shader include-file cache: the include handler of the run-time shader compiler and the
// cache of file contents behind it, filled on first request or by preloading a directory tree of
// the shader folder. Contents stay cached (and valid) for the rest of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/parameters/parameters_records.h"

namespace tavo::render::parameters {

// ---- Functions without a known guest entry. owner is the shader-system object (never read).

// The include handler's open: hands the compiler the bytes and size of the named file through
// out_data and out_bytes, after skipping the include name pattern ("..\") at the start of the
// name three characters at a time while the name still holds it anywhere. 0 when it handed out
// the file; a file that is not to be had (not found, outside the shader folder, a name too long,
// no memory for its bytes) hands out 0 and 0 and returns kIncludeNotOpened, so that the compiler
// reports the include rather than compiling without it. kind and parent are not read.
inline constexpr uint32_t kIncludeNotOpened = 0x80004005;
uint32_t OpenIncludeFile(uint32_t handler, uint32_t kind, uint32_t name, uint32_t parent,
                         uint32_t out_data, uint32_t out_bytes);
// The include handler's close: the bytes stay cached. Always 0.
uint32_t CloseIncludeFile(uint32_t handler, uint32_t data);

// The cached IncludeFileEntry of name (letters A to Z folded to a to z), loaded on the first
// request; 0 for a file that could not be read (asked again, it is not tried again) and for a
// name of kIncludeNameCapacity characters or more.
uint32_t GetIncludeFile(uint32_t owner, uint32_t name);
// Reads the named file into a new IncludeFileEntry and caches it under its folded name (an
// earlier entry of the name stays valid until the cache is cleared); 0, cached as well, for a
// file that does not open or lies outside the shader folder; 0, not cached, for a null name or one
// of kIncludeNameCapacity characters or more.
uint32_t LoadIncludeFile(uint32_t owner, uint32_t name);
// Loads every file of directory (a folder of the shader folder, or the shader folder itself),
// then walks its subfolders the same way, depth first in the directory search's order. Paths are
// the directory, a backslash and the entry's name; an entry whose path does not fit the name
// buffer, and the entries "." and "..", are passed over, and one preload visits at most
// kPreloadEntryLimit entries.
inline constexpr uint32_t kPreloadEntryLimit = 0x10000;
void PreloadIncludeDirectory(uint32_t owner, uint32_t directory);

// The cache's names and entries in its order.
struct CachedIncludeFile {
  std::string name;
  uint32_t entry;  // IncludeFileEntry, or 0
};
std::vector<CachedIncludeFile> CachedIncludeFiles();

// Empties the cache and frees every entry it made and their bytes (at the end of the guest world).
void ClearIncludeFileCache();

}  // namespace tavo::render::parameters
