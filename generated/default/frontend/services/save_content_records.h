// The save content storage's records: the save file header and the module state. The device,
// its user and the save errors are the front end's (frontend/menus/storage_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/system/content.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

inline constexpr uint32_t kSaveFileMagic = 0x41414141;  // "AAAA"
inline constexpr uint32_t kSavePathCapacity = 260;
inline constexpr uint32_t kContentListBatch = 100;
inline constexpr uint32_t kContentListBytes = kContentListBatch * sizeof(vdk::system::XContentData);
static_assert(kContentListBytes == 30800);
inline constexpr uint32_t kSaveBlockShift = 16;        // blocks of 64 KiB
inline constexpr uint32_t kFreeBlocksCap = 50001;
inline constexpr uint64_t kFreeBytesCapLimit = 0xC351FFFF;
inline constexpr uint32_t kSaveBufferSize = 4096;

// The header of the one file in a save package.
struct SaveFileHeader {
  vdk::be_u32 magic;  // +0 kSaveFileMagic
  vdk::be_u32 size;   // +4 payload bytes
};
VDK_RECORD_SIZE(SaveFileHeader, 8);

// The detail record of storage message 8.
struct SpaceShortfallRecord {
  vdk::be_u32 missing_blocks;    // +0
  vdk::be_u32 requested_blocks;  // +4
};
VDK_RECORD_SIZE(SpaceShortfallRecord, 8);

// The module's state; zero at load.
struct SaveContentState {
  vdk::be_u32 save_notice_request;          // +0
  char read_file_name[kSavePathCapacity];   // +4
  char read_message_text[kSavePathCapacity];   // +264
  char write_file_name[kSavePathCapacity];     // +524
  char write_message_text[kSavePathCapacity];  // +784
  SpaceShortfallRecord space_shortfall;        // +1044
};
VDK_RECORD_SIZE(SaveContentState, 1052);
VDK_RECORD_OFFSET(SaveContentState, space_shortfall, 1044);

// The renderer's captured frame as the picture save reads it: a 4-bits-per-texel surface.
struct CapturedFrameRecord {
  vdk::be_u32 bits;    // +0 texel data, 0 when no frame was captured
  vdk::be_u32 width;   // +4
  vdk::be_u32 height;  // +8
};
VDK_RECORD_SIZE(CapturedFrameRecord, 12);

// Placed words of the module (kSaveContentGlobals).
inline constexpr vdk::GuestPtr<SaveContentState> kSaveContent{placed::kSaveContentGlobals.first};
inline constexpr vdk::GuestPtr<CapturedFrameRecord> kCapturedFrame{
    placed::kSaveContentGlobals.first + 0x548};
// Constants of the game image: the content root name, the path format (root, file name), the
// picture prefix character and the picture file-name format (save name).
inline constexpr uint32_t kContentRootName = placed::kSaveContentGlobals.first + 0x560;
inline constexpr uint32_t kSavePathFormat = placed::kSaveContentGlobals.first + 0x570;
inline constexpr uint32_t kPicturePrefix = placed::kSaveContentGlobals.first + 0x580;
inline constexpr uint32_t kPictureNameFormat = placed::kSaveContentGlobals.first + 0x584;
inline constexpr uint32_t kSaveContentPlacedEnd = placed::kSaveContentGlobals.first + 0x5A0;
static_assert(sizeof(SaveContentState) <= 0x420);
static_assert(kSaveContentPlacedEnd <= placed::kSaveContentGlobals.first +
                                           placed::kSaveContentGlobals.size);

}  // namespace tavo::frontend::services
