// The files a UI test run leaves in its output folder: screenshots of the window's client area as
// 24-bit bitmaps, and UTF-8 text files (state dumps and the run's log).
#pragma once

#include <string>

namespace tavo::launcher {

// Writes the client area of the main window to `path` as an uncompressed 24-bit bitmap, bottom row
// first. True when the file was created and written completely.
bool SaveWindowScreenshot(const std::wstring& path);

// Writes the text to `path` as UTF-8 without a byte-order mark, replacing the file; nothing when
// it cannot be created.
void WriteUtf8File(const std::wstring& path, const std::wstring& text);

// True when `name` names a file inside the output folder: not empty, not absolute, no drive or
// stream marker, and no ".." part. Subfolders are allowed.
bool IsOutputFileName(const std::wstring& name);

}  // namespace tavo::launcher
