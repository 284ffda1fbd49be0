// The subtitle file's texts of the game image whose addresses are not known, as our own
// constants: the time fields' separators, and the file's folder (shared with the game's other
// data files) and name below the text of path slot 0.
#pragma once

namespace tavo::frontend::movie {

inline constexpr char kTimeSeparators[] = ": .,\t";
inline constexpr char kSubtitleFolder[] = "data\\";
inline constexpr char kSubtitleFileName[] = "subtitles.dat";

}  // namespace tavo::frontend::movie
