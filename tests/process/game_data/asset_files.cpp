/*
 * Puts a byte vector on disk as one file, replacing what was there.
 */
#include "game_data/asset_files.h"

#include <fstream>
#include <system_error>

namespace tavo::test::game_data {

bool WriteAssetFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream buffers, so a failed write may show only once flushed.
  return static_cast<bool>(out.flush());
}

}  // namespace tavo::test::game_data
