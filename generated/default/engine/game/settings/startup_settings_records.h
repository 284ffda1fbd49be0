// Globals and console-image texts of the start-up settings values and the level option.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// The section of the start-up settings file that holds the four values (at most seven
// characters); also the sound data folder name.
inline constexpr uint32_t kStartupSection = 0x820052F4;
inline constexpr uint32_t kStartupSectionCopyBytes = 8;
// The keys and the default folder text.
inline constexpr uint32_t kRendererFolderAKey = 0x82005488;
inline constexpr uint32_t kRendererFolderBKey = 0x82005478;
inline constexpr uint32_t kLevelSettingAKey = 0x82005498;
inline constexpr uint32_t kLevelSettingBKey = 0x820054A8;
// (The default folder text is the image's empty text, resource::image::kEmptyString.)
// The values kept: the two folder buffers (255 bytes each) and the two cached integers (A: -1
// not read yet; B: -2 not read yet, so that a stored -1 counts as read).
inline constexpr uint32_t kRendererFolderBytes = 255;
inline constexpr vdk::GuestPtr<vdk::be_u8> kRendererFolderA{0x82BFE260};
inline constexpr vdk::GuestPtr<vdk::be_u8> kRendererFolderB{0x82BFE380};
inline constexpr vdk::GuestPtr<vdk::be_s32> kLevelSettingA{0x82836F34};
inline constexpr vdk::GuestPtr<vdk::be_s32> kLevelSettingB{0x82836F38};
inline constexpr int32_t kLevelSettingANotRead = -1;
inline constexpr int32_t kLevelSettingBNotRead = -2;
inline constexpr int32_t kLevelSettingADefault = 1;
inline constexpr int32_t kLevelSettingBDefault = -1;
// The 9-byte name of the data file LoadStartupSettings builds the path of.
inline constexpr uint32_t kStartupDataFileName = 0x820054B0;
inline constexpr uint32_t kStartupDataFileNameBytes = 9;

// The level option of the launch string (7 characters, the level name follows it) and the two
// bytes the 40-byte scan buffer starts with. (The scan format is the image's name format,
// resource::image::kPathFormatName.)
inline constexpr uint32_t kLevelOptionText = 0x82005394;
inline constexpr uint32_t kLevelOptionLength = 7;
inline constexpr uint32_t kLevelOptionInitialBytes = 0x820A7480;
inline constexpr uint32_t kLevelOptionBufferBytes = 40;
// 1 when the launch string named a start level.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLevelOptionFlag{0x82C06094};

// The volume name buffer (128 bytes) and the root path whose volume it names.
inline constexpr vdk::GuestPtr<vdk::be_u8> kVolumeNameBuffer{0x82875BE8};
inline constexpr uint32_t kVolumeNameBytes = 128;
inline constexpr uint32_t kVolumeRootPath = 0x82BFE510;

}  // namespace tavo::engine::game
