// Paths and UTF-8 texts: flag values and log lines are UTF-8 whatever the locale.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vdk {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vdk
