// Console-image texts of the settings file readers.
#pragma once

#include <cstdint>

namespace tavo::engine::game {

// The section header texts (an opening and a closing text around the section name): the string
// reader's and the integer reader's own.
inline constexpr uint32_t kStringSectionOpen = 0x82874CF0;
inline constexpr uint32_t kStringSectionClose = 0x82874CF4;
inline constexpr uint32_t kIntSectionOpen = 0x82874CF8;
inline constexpr uint32_t kIntSectionClose = 0x82874CFC;
// The scan format of an integer value.
inline constexpr uint32_t kProfileIntFormat = 0x82874D00;
// The drive prefix: two characters and the terminator.
inline constexpr uint32_t kDrivePrefix = 0x82874D04;
inline constexpr uint32_t kDrivePrefixBytes = 3;

// A stored line holds at most this many characters (the line buffers are 256 bytes).
inline constexpr uint32_t kProfileLineChars = 255;
// GetProfileString writes at most this many bytes, the terminator included.
inline constexpr uint32_t kProfileStringMaxSize = 255;

}  // namespace tavo::engine::game
