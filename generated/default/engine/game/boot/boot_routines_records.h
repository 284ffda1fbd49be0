// Console-image texts and the static table of the boot routines.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/settings/startup_settings_records.h"

namespace tavo::engine::game {

// The data root name, and the folder names each data folder setter receives after the data path
// (setters A to D and F to H); setter E receives the fixed 7-byte path as it is.
inline constexpr uint32_t kDataRootName = 0x82005360;
inline constexpr uint32_t kDataFolderNameA = 0x82005358;
inline constexpr uint32_t kDataFolderNameB = 0x82005348;
inline constexpr uint32_t kDataFolderNameC = 0x8200533C;
inline constexpr uint32_t kDataFolderNameD = 0x82005330;
inline constexpr uint32_t kDataFolderFixedPathE = 0x82005328;
inline constexpr uint32_t kDataFolderFixedPathBytes = 7;
inline constexpr uint32_t kDataFolderNameF = 0x8200531C;
inline constexpr uint32_t kDataFolderNameG = 0x8200530C;
inline constexpr uint32_t kDataFolderNameH = 0x820052FC;
// The sound data folder name is the start-up settings section's text.
inline constexpr auto kSoundDataFolderName = kStartupSection;

// The texts of the two auxiliary paths: a global path text (the folder separator stands in when
// it is empty), and a format with the text it joins to the data path.
inline constexpr uint32_t kAuxiliaryPathText = 0x82875CF0;
inline constexpr uint32_t kFolderSeparatorText = 0x820051A0;
inline constexpr uint32_t kAuxiliaryPathFormat = 0x820052DC;
inline constexpr uint32_t kAuxiliaryPathName = 0x820052F0;

// The static table the boot checks: six words that hold 1 to 6.
inline constexpr vdk::GuestPtr<vdk::be_u32> kStaticTable{0x82836E00};
inline constexpr uint32_t kStaticTableWords = 6;

}  // namespace tavo::engine::game
