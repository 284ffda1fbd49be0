// Globals and console-image texts of the engine boot.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_component_records.h"
#include "engine/helpers/helpers_records.h"

namespace tavo::engine::game {

// The word after the boot's start local time (kStartLocalTime), cleared by the boot.
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartLocalTimeTail{0x82BFE500};
// The sector-follow flag, cleared by the boot (the object layer's collision hold byte).
inline constexpr auto kSectorFollowFlag = objects::kCollisionHoldByte;
// Set to 255 by the boot and by every level load.
inline constexpr vdk::GuestPtr<vdk::be_u8> kBootByte{0x82C05F40};
// The global material word the boot creates.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGlobalMaterial{0x82B3C288};
inline constexpr uint32_t kGlobalMaterialFrameNumber = 0x4DDC47F6;

// The limit table's row 0 defaults: 20-byte entries, the limit word at +8.
inline constexpr uint32_t kLimitEntryBytes = 20;
inline constexpr uint32_t kLimitEntryWord = 8;
inline constexpr uint32_t kLimitDefaultCount = 13;
inline constexpr uint32_t kLimitDefaults[kLimitDefaultCount] = {
    1500, 65534, 60000, 5000, 40000, 30000, 30000, 52000, 230000, 70000, 10000, 30000, 3000};

// Movie names of the image.
inline constexpr uint32_t kRegionMovieName = 0x82005364;
inline constexpr uint32_t kStartupMovieName = 0x82005380;
inline constexpr uint32_t kStartupMovieOptions = 0x4000;

// The loading animation's commands and first delays (launch option word C set: the short one).
inline constexpr uint32_t kLoadingDelayCommand = 2;
inline constexpr uint32_t kLoadingLanguageCommand = 3;
inline constexpr uint32_t kBootLanguageCommand = 7;
inline constexpr uint32_t kLoadingDelayShort = 4000;
inline constexpr uint32_t kLoadingDelayLong = 15000;

// The level folder patterns: the first folder pattern (data prefix), the second one (data prefix
// and second data root), the level-file path formats of each (the second root, the data prefix,
// the folder name twice and the extension; the data prefix, the folder twice and the extension)
// and the extension text.
inline constexpr uint32_t kFolderPatternFirst = 0x82005448;
inline constexpr uint32_t kFolderPatternSecond = 0x82005430;
inline constexpr uint32_t kLevelFilePathFirst = 0x8200543C;
inline constexpr uint32_t kLevelFilePathSecond = 0x82005420;
inline constexpr uint32_t kLevelFileExtension = 0x82005438;
inline constexpr uint32_t kDirectoryAttribute = 0x10;
// The second data root (the helpers' module folder text).
inline constexpr uint32_t kSecondDataRoot = helpers::kModuleFolder;
inline constexpr uint32_t kFolderListEntryWord = 0x00FF00FF;

}  // namespace tavo::engine::game
