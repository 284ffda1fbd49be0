// The readers of the engine's small settings files: sections in square brackets, key lines of
// the form key, one separator character, value; ';' starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Reads one line of the open file into out (at least 256 bytes): 0 when a line was stored, 1 at
// the end of the file. The line end (CR LF, LF or CR) and any comment are not part of the line.
inline constexpr vdk::guest::Entry<0x82805A08, uint32_t(uint32_t handle, uint32_t out)>
    kReadProfileLine;
// The decimal value of the key in the section of the settings file at path, or the default
// (absent or unreadable file, missing section or key, a value that does not parse).
inline constexpr vdk::guest::Entry<0x82805B90, int32_t(uint32_t section, uint32_t key,
                                                       int32_t default_value, uint32_t path)>
    kGetProfileInt;
// Copies the 3-byte drive prefix (two characters and the terminator) into out.
inline constexpr vdk::guest::Entry<0x828059E0, void(uint32_t out)> kCopyDrivePrefix;

// kGetProfileString (0x82805E00) is declared in game_api.h.

// The next line of the open file as host text (nothing at the end of the file); the reading
// behind ReadProfileLine.
std::optional<std::string> ReadProfileLineText(uint32_t handle);
int32_t GetProfileInt(uint32_t section, uint32_t key, int32_t default_value, uint32_t path);
void GetProfileString(uint32_t section, uint32_t key, uint32_t default_text, uint32_t out,
                      uint32_t size, uint32_t path);

}  // namespace tavo::engine::game
