// The level's render cache files, shared by the level render data's set-up and tear-down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavo::render::core::level_cache {

// The three files of a level's cache: the index data pool's image, the vertex-data pool's image
// and the mark table.
enum class CacheFile { kIndexPool, kVertexPool, kMarks };

// The path of a cache file of the current level: the data path, the folder, the level name, the
// level name again and the file's extension. Nothing when it would not fit a path.
std::optional<std::string> CachePath(CacheFile file);

// True when every pool image the cache stores has its file, of exactly its region's size (a file
// of another size counts as absent, so the level builds without it); false too when no pool is
// at its place.
bool PoolImagesPresent();
// Reads every pool image from its file into its region (after PoolImagesPresent).
void LoadPoolImages();
// Writes every pool image at its place to its file.
void SavePoolImages();

// True when the file at the guest path opens for reading.
bool FileOpens(const std::string& path);

// Reads and writes the marks (LoadLevelResourceMarks, SaveLevelResourceMarks) on a host path.
void LoadMarks(const std::string& path);
void SaveMarks(const std::string& path);

// The number of list entries the renderer walks: the count, within the 16-bit counter.
uint32_t WalkedResourceCount();

}  // namespace tavo::render::core::level_cache
