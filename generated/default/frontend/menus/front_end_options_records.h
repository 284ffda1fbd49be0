// The volume and controller options: the three volume levels the volume page edits and their
// backup, the four controller option words and their backup, the volume page's row-3 choice and
// the pad device waiting to be handed to the pad input.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_page_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

inline constexpr uint32_t kVolumeLevelCount = 3;
inline constexpr uint32_t kControllerOptionCount = 4;
inline constexpr uint8_t kMaxVolumeLevel = 10;

// The layout of the options' part of the page block (+0x900).
struct FrontEndOptionWords {
  vdk::be_u32 controller_options[kControllerOptionCount];  // +0 word 0 = 1 by default
  vdk::be_u32 controller_backup[kControllerOptionCount];   // +16
  vdk::be_u32 pending_option_word3;                        // +32 also word 3's backup
  vdk::be_s32 pending_pad_device;                          // +36 -1: none waiting
  vdk::be_u8 volume_levels[kVolumeLevelCount];             // +40 levels 0..10
  vdk::be_u8 volume_backup[kVolumeLevelCount];             // +43
};
VDK_RECORD_OFFSET(FrontEndOptionWords, pending_pad_device, 36);
VDK_RECORD_OFFSET(FrontEndOptionWords, volume_backup, 43);
VDK_RECORD_SIZE(FrontEndOptionWords, 46);
inline constexpr uint32_t kFrontEndOptionBase = placed::kFrontEndPageGlobals.first + 0x900;
static_assert(sizeof(FrontEndOptionWords) <= 0x100);

// Controller option words 0..3 (word 0 switches the pad input; word 2 also comes from the
// profile when the pause menu opens). The save keeps them as ControllerOption (word 0) and
// MenuOptionA..C (words 1..3).
inline constexpr auto kControllerOptionWords = FrontEndBlockField<vdk::be_u32>(
    kFrontEndOptionBase, offsetof(FrontEndOptionWords, controller_options));
inline constexpr auto kControllerBackup = FrontEndBlockField<vdk::be_u32>(
    kFrontEndOptionBase, offsetof(FrontEndOptionWords, controller_backup));
inline constexpr auto kPendingOptionWord3 = FrontEndBlockField<vdk::be_u32>(
    kFrontEndOptionBase, offsetof(FrontEndOptionWords, pending_option_word3));
inline constexpr auto kPendingPadDevice = FrontEndBlockField<vdk::be_s32>(
    kFrontEndOptionBase, offsetof(FrontEndOptionWords, pending_pad_device));
inline constexpr auto kVolumeLevels = FrontEndBlockField<vdk::be_u8>(
    kFrontEndOptionBase, offsetof(FrontEndOptionWords, volume_levels));
inline constexpr auto kVolumeBackup = FrontEndBlockField<vdk::be_u8>(
    kFrontEndOptionBase, offsetof(FrontEndOptionWords, volume_backup));

}  // namespace tavo::frontend::menus
