/*
 * Writes the test run's output and checks the names it may use. A screenshot is painted into a
 * 24-bit DIB section, whose memory then goes to disk behind two headers; text is encoded to UTF-8
 * and written in one call. IsOutputFileName only examines the string, so a caller has to ask it
 * before joining a name to a folder.
 */
#include "ui_test/test_files.h"

#include <cstdint>

#include <windows.h>

#include "app_state.h"
#include "scoped_handle.h"
#include "text_ops.h"

namespace tavo::launcher {
namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;

#pragma pack(push, 1)
// The structure is written to disk byte for byte, so it must be packed: normal alignment would put
// two padding bytes after the signature and make it 16 bytes instead of 14.
struct BitmapFileHeader {
  uint8_t signature[2] = {'B', 'M'};
  uint32_t fileSize = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;
};
#pragma pack(pop)
static_assert(sizeof(BitmapFileHeader) == kFileHeaderSize);

bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  // WriteFile can report success after writing fewer bytes than asked, so the count is compared as
  // well.
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// True when every pixel equals the first: what the window's class background alone gives.
bool IsUniform(const uint8_t* pixels, int width, int height, size_t stride) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    // Stops at the last colour byte, since padding at the end of a row is no part of the picture.
    // The remainder by 3 compares blue with blue, green with green and red with red.
    for (int x = 0; x < width * 3; ++x) {
      if (row[x] != pixels[x % 3]) return false;
    }
  }
  return true;
}

}  // namespace

bool SaveWindowScreenshot(const std::wstring& path) {
  HWND window = g_app_state.window.mainWindow;
  RECT client = {};
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  // Bitmap rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes: 15 + 3 is 18,
  // and clearing the low two bits gives 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t image_size = stride * static_cast<size_t>(height);

  BITMAPINFOHEADER info = {};
  info.biSize = kInfoHeaderSize;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;

  HDC window_dc = GetDC(window);
  HDC memory_dc = CreateCompatibleDC(window_dc);
  // This memory belongs to the DIB section, so it has to be written out before the section is
  // deleted.
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(window_dc, reinterpret_cast<BITMAPINFO*>(&info),
                                     DIB_RGB_COLORS, &bits, nullptr, 0);
  bool written = false;
  if (section != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(memory_dc, section);
    PrintWindow(window, memory_dc, PW_CLIENTONLY);
    // GDI may batch drawing calls; the flush completes them before the code reads the pixels
    // directly.
    GdiFlush();
    // Some systems (Wine) print only the class background and no child control; the window's
    // own device context then holds the picture.
    if (width > 0 && height > 0 &&
        IsUniform(static_cast<const uint8_t*>(bits), width, height, stride)) {
      BitBlt(memory_dc, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
      GdiFlush();
    }
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory_dc, previous);

    BitmapFileHeader header;
    header.fileSize = static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + image_size);
    ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    written = file.valid() && WriteAll(file.get(), &header, kFileHeaderSize) &&
              WriteAll(file.get(), &info, kInfoHeaderSize) &&
              WriteAll(file.get(), bits, static_cast<DWORD>(image_size));
  }
  if (section != nullptr) DeleteObject(section);
  DeleteDC(memory_dc);
  ReleaseDC(window, window_dc);
  return written;
}

void WriteUtf8File(const std::wstring& path, const std::wstring& text) {
  ScopedHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file.valid()) return;
  const std::string bytes = EncodeUtf8(text);
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool IsOutputFileName(const std::wstring& name) {
  if (name.empty() || name.front() == L'\\' || name.front() == L'/') return false;
  if (name.find(L':') != std::wstring::npos) return false;
  // Both separators are split, so "a\b/../c" is refused. Only a part that is exactly ".." counts,
  // and a name like "a..b" passes.
  for (const std::wstring& part : SplitText(name, L'\\')) {
    for (const std::wstring& piece : SplitText(part, L'/')) {
      if (piece == L"..") return false;
    }
  }
  return true;
}

}  // namespace tavo::launcher
