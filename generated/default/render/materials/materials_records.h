// The material record as code outside the material code reads it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/resources/resources_records.h"

namespace tavo::render::materials {

// One texture stage, 72 bytes. Only the fields read outside the material code are named.
struct MaterialStage {
  vdk::be_ptr<resources::TextureRecord> texture;  // 0: none
  vdk::be_u8 blend_mode;                          // 255: the stage is not applied
  vdk::Pad<2> unused_5;
  vdk::be_u8 animation_flags;  // kStageScrollU, kStageScrollV, kStageCoordinateMotion, ...
  vdk::be_u32 stage_flags;
  vdk::Pad<8> unused_12;
  vdk::be_f32 scroll_speed_u;  // stage 0's pair is the material's texture-coordinate motion
  vdk::be_f32 scroll_speed_v;
  vdk::Pad<16> unused_28;
  vdk::be_f32 offset_u;  // the texture-coordinate offsets the scroll speeds advance
  vdk::be_f32 offset_v;
  vdk::Pad<20> unused_52;
};
VDK_RECORD_SIZE(MaterialStage, 72);
VDK_RECORD_OFFSET(MaterialStage, blend_mode, 4);
VDK_RECORD_OFFSET(MaterialStage, animation_flags, 7);
VDK_RECORD_OFFSET(MaterialStage, stage_flags, 8);
VDK_RECORD_OFFSET(MaterialStage, scroll_speed_u, 20);
VDK_RECORD_OFFSET(MaterialStage, scroll_speed_v, 24);
VDK_RECORD_OFFSET(MaterialStage, offset_u, 44);
VDK_RECORD_OFFSET(MaterialStage, offset_v, 48);
// Animation flags of a stage (+7).
inline constexpr uint8_t kStageScrollU = 0x02;
inline constexpr uint8_t kStageScrollV = 0x04;
inline constexpr uint8_t kStageCoordinateMotion = 0x10;

// A material. Only the fields read outside the material code are named.
struct Material {
  vdk::be_u32 flags;  // kMaterialFrameBit
  vdk::be_f32 colour[4];
  vdk::be_f32 second_colour[4];
  vdk::Pad<16> unused_36;
  vdk::be_f32 third_colour[4];
  vdk::Pad<4> unused_68;
  vdk::be_u32 first_layer;  // layer records, linked through their word +8
  vdk::be_u32 last_layer;
  vdk::be_u32 settings;
  vdk::Pad<6> unused_84;
  vdk::be_u16 flags_5a;  // kMaterialFlag1
  vdk::Pad<8> unused_5c;
  vdk::be_u32 stage_count;  // the word just before the stages
  MaterialStage first_stage;
};
VDK_RECORD_OFFSET(Material, colour, 4);
VDK_RECORD_OFFSET(Material, second_colour, 20);
VDK_RECORD_OFFSET(Material, third_colour, 52);
VDK_RECORD_OFFSET(Material, first_layer, 72);
VDK_RECORD_OFFSET(Material, last_layer, 76);
VDK_RECORD_OFFSET(Material, settings, 80);
VDK_RECORD_OFFSET(Material, flags_5a, 90);
VDK_RECORD_OFFSET(Material, stage_count, 100);
VDK_RECORD_OFFSET(Material, first_stage, 104);

// Bit 22 of the flag word: set while frame 0 is asked for; bit 0 of the 16-bit flags at +90.
inline constexpr vdk::Lsb0Bit<uint32_t, 22> kMaterialFrameBit;
inline constexpr vdk::Lsb0Bit<uint16_t, 0> kMaterialFlag1;

// A flag of the render device, read once from its word +144 and kept.
struct CachedDeviceFlag {
  vdk::be_u32 filled;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(CachedDeviceFlag, 8);
inline constexpr uint32_t kDeviceCapabilityWord = 144;
inline constexpr vdk::GuestPtr<CachedDeviceFlag> kCachedRenderFlagA{placed::kCachedRenderFlagA.first};
static_assert(sizeof(CachedDeviceFlag) <= placed::kCachedRenderFlagA.size);

// The image's two level-name texts: a level whose name holds either takes no extra parameter
// uploads. The level name is read up to kLevelNameLength characters.
inline constexpr uint32_t kExtraUploadTextCount = 2;
inline constexpr uint32_t kExtraUploadTextCapacity = 32;
inline constexpr uint32_t kExtraUploadLevelTexts = placed::kExtraUploadLevelTexts.first;
static_assert(kExtraUploadTextCount * kExtraUploadTextCapacity <= placed::kExtraUploadLevelTexts.size);
inline constexpr uint32_t kLevelNameLength = 30;

}  // namespace tavo::render::materials
