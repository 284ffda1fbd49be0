// Filling a named placeholder in one of the panel's texts (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace tavo_pcset {

// The text with the first "{name}" replaced by the value; unchanged when it holds no such marker.
std::string FillPlaceholder(std::string_view text, std::string_view name, std::string_view value);

}  // namespace tavo_pcset
