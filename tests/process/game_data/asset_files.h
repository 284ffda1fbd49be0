// Writing the data set's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavo::test::game_data {

// Writes the bytes to the file (its folders made first); false when it cannot.
bool WriteAssetFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace tavo::test::game_data
