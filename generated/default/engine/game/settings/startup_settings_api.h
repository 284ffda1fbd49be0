// The values module initialisation and the boot routines read once: the renderer folders and the
// two level settings of the start-up settings file, the start level named on the launch string,
// and the volume name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The renderer folder settings: the address of the 255-byte buffer holding the value (the file
// is read again on every call).
inline constexpr vdk::guest::Entry<0x821023B0, uint32_t()> kGetRendererFolderA;
inline constexpr vdk::guest::Entry<0x82102348, uint32_t()> kGetRendererFolderB;
// The level settings, read once and cached (A: default 1, B: default -1).
inline constexpr vdk::guest::Entry<0x82102418, int32_t()> kGetLevelSettingA;
inline constexpr vdk::guest::Entry<0x82102478, int32_t()> kGetLevelSettingB;
// Builds the data-file path of the settings file, then reads both level settings; the result is
// level setting B.
inline constexpr vdk::guest::Entry<0x821024D8, int32_t()> kLoadStartupSettings;
// Stores the start level the launch string's level option names (the level-option flag says
// whether it named one).
inline constexpr vdk::guest::Entry<0x82102280, void()> kApplyLevelOption;
// The address of the 128-byte volume name buffer, filled from the root path's volume.
inline constexpr vdk::guest::Entry<0x82102668, uint32_t()> kGetVolumeName;

// Reads the start level name from the launch string's level option when it has one; the address
// of the start level name (the engine state block's +0x3D) in every case.
inline constexpr vdk::guest::Entry<0x82101D38, uint32_t()> kGetStartLevelName;
// Copies the name into the start level name (at most 29 characters and the terminator).
inline constexpr vdk::guest::Entry<0x82101D08, void(uint32_t name)> kSetStartLevelName;

void SetStartLevelName(uint32_t name);
uint32_t GetRendererFolderA();
uint32_t GetRendererFolderB();
// When the launch string holds the level option: the name after it (at most 39 characters, as
// the 40-byte scan buffer holds) stored as the start level name, and true.
bool ReadLevelOption();

}  // namespace tavo::engine::game
