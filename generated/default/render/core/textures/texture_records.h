// The renderer core's texture globals: the texture archive, the counters and selectors of the
// texture loads and releases, the snapshot buffer and the save-content texture; the bits of the
// renderer settings the texture readers consult; the texture slot record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// The open image archive the image readers read textures from; 0 when none.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTextureArchive{0x829A3E7C};

// Bits of RendererSettings::texture_options. Bit 0: paletted sources are allowed (flag 0x80); bit 3: the option byte's size doublings are
// not applied.
inline constexpr vdk::Lsb0Bit<uint32_t, 0> kSettingsPalettedTextures;
inline constexpr vdk::Lsb0Bit<uint32_t, 3> kSettingsNoSizeDoubling;

// The texture words, one block.
struct TextureCacheWords {
  vdk::be_u32 load_count;          // pixel loads since the last reload
  vdk::be_u32 quality_mode;        // 0..6, passed to the reloads
  vdk::be_u32 release_pass_select;  // the second release pass runs while this is not 0 ...
  vdk::be_u32 release_pass_suspend;  // ... and this is 0
  vdk::be_u32 release_busy;         // 1 while a channel's release pass runs
  vdk::be_u32 snapshot_buffer;
  vdk::be_u32 snapshot_size;
  vdk::be_u32 content_image_texture;  // the GPU texture of the last save-content image
};
VDK_RECORD_SIZE(TextureCacheWords, 32);
inline constexpr vdk::GuestPtr<TextureCacheWords> kTextureCacheWords{
    placed::kTextureCacheWords.first};
static_assert(sizeof(TextureCacheWords) <= placed::kTextureCacheWords.size);

// The texture size check and the DDS reader report under the spatial module's error number.
inline constexpr uint16_t kTextureErrorFatalBelow = 4;
inline constexpr uint16_t kTextureErrorSize = 6;

// The largest size a texture record holds (its fields are 16-bit).
inline constexpr uint32_t kMaxTextureSize = 0xFFFF;

// Pixel format codes of the texture records.
inline constexpr uint32_t kTextureFormat8 = 8;
inline constexpr uint32_t kTextureFormat565 = 565;
inline constexpr uint32_t kTextureFormat888 = 888;
inline constexpr uint32_t kTextureFormat1555 = 1555;
inline constexpr uint32_t kTextureFormat4444 = 4444;
inline constexpr uint32_t kTextureFormat8888 = 8888;
// The format of a DDS record whose file did not open or lacked the magic: no alpha flag.
inline constexpr uint32_t kTextureFormatNone = 0;

// The save-content image: a 512 x 512 DXT1 texture, one level of 131,072 bytes.
inline constexpr uint32_t kContentImageSize = 512;
inline constexpr uint32_t kContentImageBytes = 131072;
inline constexpr uint32_t kContentImageFormat = 0x1A200152;

// One texture slot of the renderer settings' slot array (156 bytes): a mode, four parameters, a
// value and a texture descriptor.
struct TextureSlot {
  vdk::Pad<4> unused_0;
  vdk::be_u8 mode;
  vdk::Pad<3> unused_5;
  vdk::be_f32 parameters[4];
  vdk::be_u32 value;
  vdk::be_u8 descriptor[128];
};
VDK_RECORD_SIZE(TextureSlot, 156);
VDK_RECORD_OFFSET(TextureSlot, mode, 4);
VDK_RECORD_OFFSET(TextureSlot, parameters, 8);
VDK_RECORD_OFFSET(TextureSlot, value, 24);
VDK_RECORD_OFFSET(TextureSlot, descriptor, 28);
// The parameters a reset gives a slot: the first two, and the last two. The console's values are
// not known; these are the neutral scale and offset.
inline constexpr float kTextureSlotResetA = 1.0f;
inline constexpr float kTextureSlotResetB = 0.0f;

}  // namespace tavo::render::core
