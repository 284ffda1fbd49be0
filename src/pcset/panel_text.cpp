/*
 * Substitutes a value for a named marker in a copy of the text, so translations can place the
 * marker freely.
 */
#include "pcset/panel_text.h"

namespace tavo_pcset {

std::string FillPlaceholder(std::string_view text, std::string_view name, std::string_view value) {
  const std::string marker = "{" + std::string(name) + "}";
  std::string result(text);
  const size_t position = result.find(marker);
  if (position != std::string::npos) result.replace(position, marker.size(), value);
  return result;
}

}  // namespace tavo_pcset
