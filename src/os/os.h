// The few Windows-only mechanisms the shell uses, behind one interface. On Linux there is no COM
// and no Windows fonts folder: the apartment calls succeed without doing anything, and the font
// candidates fall back to installed fonts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavo::os {

// The UI thread's single-threaded COM apartment. Always succeeds on Linux.
bool InitializeComApartment();
void UninitializeComApartment();

// A font file to try, with the name the log gives it.
struct FontCandidate {
  std::string file_name;
  std::filesystem::path path;
};

// The UI font candidates in the order they are tried: segoeui.ttf, tahoma.ttf and arial.ttf in
// the Windows fonts folder ($WINDIR/Fonts, only when WINDIR is set), then installed fonts
// (DejaVu Sans, Liberation Sans, Noto Sans).
std::vector<FontCandidate> UiFontCandidates();

}  // namespace tavo::os
