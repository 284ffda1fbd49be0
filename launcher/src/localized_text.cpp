/*
 * Both functions only read the shared UI text map; placeholders are filled in a copy of the
 * localized template, one pair after another.
 */
#include "localized_text.h"

namespace tavo::launcher {

std::wstring LocalizeText(const std::wstring& text) {
  const auto found = g_ui_text_map.lower_bound(text);
  if (found != g_ui_text_map.end() && found->first == text) return found->second;
  return text;
}

std::wstring ExpandPlaceholders(const std::wstring& template_text,
                                const std::vector<PlaceholderPair>& pairs) {
  std::wstring result = LocalizeText(template_text);
  for (const PlaceholderPair& pair : pairs) {
    const std::wstring token = L"{" + pair.name + L"}";
    size_t position = 0;
    while (position + token.size() <= result.size()) {
      const size_t found = result.find(token, position);
      if (found == std::wstring::npos) break;
      result.replace(found, token.size(), pair.value);
      // With "{n}" set to "{n}!", "a{n}b" matches at 1 and the scan resumes at 1 + 4 = 5, on the
      // "b".
      position = found + pair.value.size();
    }
  }
  return result;
}

}  // namespace tavo::launcher
