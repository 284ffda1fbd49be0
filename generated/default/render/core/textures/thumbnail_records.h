// The save thumbnail: the captured textures and the description the capture writes.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// Width and height of the save thumbnail, and the block-compressed format of every capture.
inline constexpr uint32_t kThumbnailSize = 512;
inline constexpr uint32_t kCaptureFormat = 0x1A200152;
// The format the screen copy is read as: 32-bit XRGB.
inline constexpr uint32_t kCaptureSourceFormat = 0x28280186;

// The description of the save thumbnail (24 bytes; bytes 0 to 7 are left alone).
struct SaveThumbnailInfo {
  vdk::Pad<8> unused_0;
  vdk::be_u8 byte_8;  // 0
  vdk::be_u8 byte_9;  // 3
  vdk::Pad<2> unused_10;
  vdk::be_u32 width;
  vdk::be_u32 height;
  vdk::be_u32 format_word;  // 888
};
VDK_RECORD_SIZE(SaveThumbnailInfo, 24);
VDK_RECORD_OFFSET(SaveThumbnailInfo, width, 12);
VDK_RECORD_OFFSET(SaveThumbnailInfo, format_word, 20);
inline constexpr vdk::GuestPtr<SaveThumbnailInfo> kSaveThumbnailInfo{0x829A4668};

// The captured thumbnail: the texture and its level-0 surface (0 when none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kThumbnailTexture{0x829A46E4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kThumbnailSurface{0x829A46EC};

// A second pair released with the first, and the count of captured textures (up before every
// creation, down for every pair released). Not placed by the console image's known data: placed
// by this port (placed_globals.h).
struct ThumbnailWords {
  vdk::be_u32 second_texture;
  vdk::be_u32 second_surface;
  vdk::be_u32 captured_count;
};
VDK_RECORD_SIZE(ThumbnailWords, 12);
static_assert(sizeof(ThumbnailWords) <= placed::kThumbnailWords.size);
inline constexpr vdk::GuestPtr<ThumbnailWords> kThumbnailWords{placed::kThumbnailWords.first};

}  // namespace tavo::render::core
