// The text operations that need Windows: its code pages and its files.
#include "text_ops.h"

#include <algorithm>
#include <limits>

#include <windows.h>

namespace tavo::launcher {

std::string EncodeUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::wstring DecodeText(const std::string& bytes, unsigned code_page) {
  if (code_page == kUtf8CodePage) return DecodeUtf8(bytes);
  if (bytes.empty()) return {};
  // The conversion takes an int length. Inputs stay far below that (captured output is bounded);
  // anything longer is cut at the bound rather than wrapping the length.
  const int length = static_cast<int>(
      std::min<size_t>(bytes.size(), static_cast<size_t>(std::numeric_limits<int>::max())));
  const int needed = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring text(static_cast<size_t>(needed), L'\0');
  const int written = MultiByteToWideChar(code_page, 0, bytes.data(), length, text.data(), needed);
  text.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return text;
}

std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read != 0) {
    bytes.append(chunk, read);
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace tavo::launcher
