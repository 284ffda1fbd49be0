/*
 * Links key messages and stored key names to the records of the model's key table. A pressed key
 * is turned into scan code text and searched for in the table; a stored name is found by its id
 * and turned into display text. The returned pointers lead into that table, so they hold only
 * while it is unchanged.
 */
#include "window/key_names.h"

#include <cwchar>
#include <cwctype>

#include "app_state.h"
#include "localized_text.h"

namespace tavo::launcher {
namespace {

constexpr int kKeyNameChars = 64;

// "E0%02X" for an extended key, "%02X" otherwise.
std::wstring ScanCodeText(unsigned scan_code, bool extended) {
  wchar_t text[8] = {};
  swprintf(text, 8, extended ? L"E0%02X" : L"%02X", scan_code & 0xFF);
  return text;
}

// The hexadecimal digits at the start of `text` (stopping at the first other character; none
// give 0).
unsigned LeadingHex(const std::wstring& text) {
  unsigned value = 0;
  for (wchar_t c : text) {
    if (!std::iswxdigit(c)) break;
    const unsigned digit = std::iswdigit(c) ? static_cast<unsigned>(c - L'0')
                                            : static_cast<unsigned>(std::towupper(c) - L'A' + 10);
    value = (value << 4) | digit;
    // Checked after each digit, which keeps the value far below the range of unsigned however long
    // the text is.
    if (value > 0xFFFF) break;  // longer than any scan code text
  }
  return value;
}

}  // namespace

const KeyNameEntry* FindKeyForVirtualKey(WPARAM virtual_key, LPARAM lparam) {
  // Pause sends a longer scan code sequence that begins with E1, which neither text form built
  // here can express.
  if (virtual_key == VK_PAUSE) return nullptr;
  const auto bits = static_cast<uint32_t>(lparam);
  // Bits 16 to 23 hold the scan code and bit 24 the extended flag: 0x01480001 gives 48 with the
  // flag, so the text is E048.
  unsigned scan_code = (bits >> 16) & 0xFF;
  bool extended = (bits & 0x01000000) != 0;
  if (scan_code == 0) {
    const UINT mapped = MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_VSC_EX);
    scan_code = mapped & 0xFF;
    extended = ((mapped >> 8) & 0xFF) == 0xE0;
  }
  const std::wstring code = ScanCodeText(scan_code, extended);
  for (const KeyNameEntry& key : g_app_state.model.keyNames) {
    for (const std::wstring& candidate : key.scanCodes) {
      if (_wcsicmp(candidate.c_str(), code.c_str()) == 0) return &key;
    }
  }
  return nullptr;
}

const KeyNameEntry* FindKeyName(const std::wstring& name) {
  for (const KeyNameEntry& key : g_app_state.model.keyNames) {
    if (key.id == name) return &key;
  }
  return nullptr;
}

std::wstring KeyDisplayName(const std::wstring& name) {
  if (name.empty()) return L"-";
  const KeyNameEntry* key = FindKeyName(name);
  if (key == nullptr) return name;
  // What is printed on a letter key depends on the keyboard layout, so the system is asked for its
  // name.
  if (!key->scanCodes.empty() && (key->id.size() == 1 || key->name.size() == 1)) {
    const std::wstring& first = key->scanCodes.front();
    const bool extended = first.size() == 4;
    const unsigned scan_code = LeadingHex(extended ? first.substr(2) : first);
    // GetKeyNameTextW expects the bit layout of a key message: 1E becomes 0x001E0000. If it
    // returns no text, the localized label is used.
    const LONG lparam =
        static_cast<LONG>(((scan_code & 0xFF) << 16) | (extended ? 0x01000000u : 0u));
    wchar_t text[kKeyNameChars] = {};
    const int length = GetKeyNameTextW(lparam, text, kKeyNameChars);
    if (length > 0) return std::wstring(text, static_cast<size_t>(length));
  }
  return LocalizeText(key->name);
}

}  // namespace tavo::launcher
