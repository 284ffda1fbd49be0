// The UI state dump: the live state of the Settings window as key=value lines, so a UI test can
// compare what the window shows with what it expects. Reads only; writes no file.
#pragma once

#include <string>

#include <windows.h>

namespace tavo::launcher {

std::wstring DumpUiState();

// The sections of the dump, in their order in the text.
void AppendWindowSections(std::wstring& text);     // "profile=" to "key_layout="
void AppendInputMappingLines(std::wstring& text);  // "key_capture=" to "pad_rows_shown="
void AppendLayoutChecks(std::wstring& text);       // "layout_text=" to "text_clipped="

// The window's text as GetWindowTextW reads it into a buffer of `buffer_chars` characters; empty
// for a null window.
std::wstring DumpWindowText(HWND window, int buffer_chars);

// left,top,right,bottom.
std::wstring RectText(const RECT& rect);

}  // namespace tavo::launcher
