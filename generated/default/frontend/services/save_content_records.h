// The save content storage's records: the save file header, the module state, and the front
// end's storage state as this layer reads it.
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

// Storage message codes.
inline constexpr uint32_t kStorageMessageNone = 0;
inline constexpr uint32_t kStorageMessageReadFailed = 1;
inline constexpr uint32_t kStorageMessageNoSpace = 8;
inline constexpr uint32_t kStorageMessageWriteFailed = 64;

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

// The fields of the front end's storage state this layer reads and writes, and what it posts to
// the front end (the last storage message and save notice, read by the front end's flow).
struct FrontEndStorageState {
  vdk::Pad<6> unused_0;            // +0 (the chosen device and its user are the front end's
                                   // StorageState)
  vdk::be_u8 no_save_yet;          // +6
  vdk::Pad<1> padding;             // +7
  vdk::be_u32 message_code;        // +8 the last storage message posted
  vdk::be_u32 message_argument;    // +12 its text or detail address
  vdk::be_u32 message_count;       // +16 storage messages posted
  char message_text[kSavePathCapacity];  // +20 its text as posted
  vdk::be_u32 notice_flags;        // +280 the last save notice started
  vdk::be_u32 notice_milliseconds;  // +284
  vdk::be_u32 notice_count;        // +288
};
VDK_RECORD_SIZE(FrontEndStorageState, 292);

// The renderer's captured frame as the picture save reads it: a 4-bits-per-texel surface.
struct CapturedFrameRecord {
  vdk::be_u32 bits;    // +0 texel data, 0 when no frame was captured
  vdk::be_u32 width;   // +4
  vdk::be_u32 height;  // +8
};
VDK_RECORD_SIZE(CapturedFrameRecord, 12);

// Placed words of the module (kSaveContentGlobals).
inline constexpr vdk::GuestPtr<SaveContentState> kSaveContent{placed::kSaveContentGlobals.first};
inline constexpr vdk::GuestPtr<FrontEndStorageState> kFrontEndStorage{
    placed::kSaveContentGlobals.first + 0x420};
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
static_assert(0x420 + sizeof(FrontEndStorageState) <= 0x548);
static_assert(kSaveContentPlacedEnd <= placed::kSaveContentGlobals.first +
                                           placed::kSaveContentGlobals.size);

}  // namespace tavo::frontend::services
