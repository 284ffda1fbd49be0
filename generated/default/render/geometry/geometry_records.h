// The material record with its texture stages and animation frames, and the material clock that
// every time-based material animation reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::resources {
struct TextureRecord;
}  // namespace tavo::render::resources

namespace tavo::render::geometry {

// One animation frame of a material: the texture it shows and its duration. Frames form a
// singly linked list from Material::frame_list.
struct MaterialFrame {
  vdk::be_ptr<resources::TextureRecord> texture;  // +0
  vdk::be_f32 duration;                           // +4, zero at creation
  vdk::be_ptr<MaterialFrame> next;                // +8, the following frame (0: the end)
};
VDK_RECORD_SIZE(MaterialFrame, 12);
VDK_RECORD_OFFSET(MaterialFrame, duration, 4);
VDK_RECORD_OFFSET(MaterialFrame, next, 8);

// One texture stage of a material, 72 bytes.
struct MaterialStage {
  vdk::be_ptr<resources::TextureRecord> texture;  // +0, none: 0
  vdk::be_u8 blend_mode;                          // +4, kStageNotApplied: the stage is not applied
  vdk::be_u8 blend_param;                         // +5
  vdk::be_u8 stage_option;                        // +6
  vdk::be_u8 motion_flags;                        // +7, kStageScrollU, ... kStageChainNext
  vdk::be_u32 stage_flags;                        // +8, kStageWrapU, ... kStageFlagsTaken
  vdk::be_u32 slot_word;                          // +12, stage 0: a material slot's A entry
  vdk::Pad<4> unused_16;
  // Stage 0's pair is the material's texture-coordinate motion: the scroll speeds per clock unit
  // (kStageScrollU, kStageScrollV) or the static offsets (kStageCoordinateMotion).
  vdk::be_f32 u_motion;             // +20
  vdk::be_f32 v_motion;             // +24
  vdk::be_f32 rot_step_cos;         // +28, the rotation per clock unit (or the static one)
  vdk::be_f32 rot_step_sin;         // +32
  vdk::be_f32 rot_double_step_cos;  // +36, twice that angle
  vdk::be_f32 rot_double_step_sin;  // +40
  vdk::be_f32 u_offset;             // +44, the current texture-coordinate offsets
  vdk::be_f32 v_offset;             // +48
  vdk::be_f32 rot_cos;              // +52, the current rotation
  vdk::be_f32 rot_sin;              // +56
  vdk::be_f32 u_scale;              // +60
  vdk::be_f32 v_scale;              // +64
  vdk::be_u32 displacement_channel;  // +68, stage 0: the shading channel that weights displacement
};
VDK_RECORD_SIZE(MaterialStage, 72);
VDK_RECORD_OFFSET(MaterialStage, blend_mode, 4);
VDK_RECORD_OFFSET(MaterialStage, blend_param, 5);
VDK_RECORD_OFFSET(MaterialStage, stage_option, 6);
VDK_RECORD_OFFSET(MaterialStage, motion_flags, 7);
VDK_RECORD_OFFSET(MaterialStage, stage_flags, 8);
VDK_RECORD_OFFSET(MaterialStage, slot_word, 12);
VDK_RECORD_OFFSET(MaterialStage, u_motion, 20);
VDK_RECORD_OFFSET(MaterialStage, v_motion, 24);
VDK_RECORD_OFFSET(MaterialStage, rot_step_cos, 28);
VDK_RECORD_OFFSET(MaterialStage, rot_double_step_cos, 36);
VDK_RECORD_OFFSET(MaterialStage, u_offset, 44);
VDK_RECORD_OFFSET(MaterialStage, rot_cos, 52);
VDK_RECORD_OFFSET(MaterialStage, u_scale, 60);
VDK_RECORD_OFFSET(MaterialStage, v_scale, 64);
VDK_RECORD_OFFSET(MaterialStage, displacement_channel, 68);

inline constexpr uint32_t kMaterialStageCount = 4;
// The blend mode of a stage that is not applied.
inline constexpr uint8_t kStageNotApplied = 255;

// Motion flags of a stage (+7).
inline constexpr uint8_t kStageScaled = 0x01;  // a scale differs from one
inline constexpr uint8_t kStageScrollU = 0x02;
inline constexpr uint8_t kStageScrollV = 0x04;
inline constexpr uint8_t kStageRotates = 0x08;
inline constexpr uint8_t kStageCoordinateMotion = 0x10;  // a static coordinate transform
inline constexpr uint8_t kStageChainNext = 0x40;         // the next stage is in use

// Stage flags (+8): bits 0 and 1 wrap U and V (clear: clamp) and are read together as the
// sampler's two-bit address selector; 0x20 and 0x40 steer the blend mode of a stage-0 texture;
// the top bit marks flags taken over from the texture.
inline constexpr uint32_t kStageWrapU = 0x01;
inline constexpr uint32_t kStageWrapV = 0x02;
inline constexpr uint32_t kStageAddressSelector = 0x03;
inline constexpr uint32_t kStageFlagModulate = 0x20;
inline constexpr uint32_t kStageFlagAdditive = 0x40;
inline constexpr uint32_t kStageFlagsTaken = 0x80000000u;

// A material, 392 bytes.
struct Material {
  // +0: the render-state feature bits (kMaterialRender...); the state code ANDs them with the
  // render context's mask into the context's effective flags.
  vdk::be_u32 render_flags;
  vdk::be_f32 colour_a[4];  // +4, written by SetMaterialColor
  vdk::be_f32 colour_b[4];  // +20, written by SetMaterialColor2
  vdk::Pad<16> unused_36;
  vdk::be_f32 colour_d[4];                   // +52, written by SetMaterialColor3
  vdk::be_u32 last_update_tick;              // +68, the clock's tick count at the last animation
  vdk::be_ptr<MaterialFrame> frame_list;     // +72, the first frame (0: none)
  vdk::be_ptr<MaterialFrame> current_frame;  // +76, the frame stage 0 shows
  vdk::be_u32 frame_count;                   // +80, animation runs from 2 frames
  vdk::be_f32 frame_time;  // +84, the current frame's start on the clock's time line
  vdk::Pad<2> unused_88;
  vdk::be_u16 option_flags;    // +90, kMaterialFlag1, ...
  vdk::be_u32 change_counter;  // +92, one more on every colour change
  vdk::be_u32 reserved_96;
  vdk::be_u32 stage_count;                    // +100, the texture stages in use
  MaterialStage stages[kMaterialStageCount];  // +104
};
VDK_RECORD_SIZE(Material, 392);
VDK_RECORD_OFFSET(Material, colour_a, 4);
VDK_RECORD_OFFSET(Material, colour_b, 20);
VDK_RECORD_OFFSET(Material, colour_d, 52);
VDK_RECORD_OFFSET(Material, last_update_tick, 68);
VDK_RECORD_OFFSET(Material, frame_list, 72);
VDK_RECORD_OFFSET(Material, current_frame, 76);
VDK_RECORD_OFFSET(Material, frame_count, 80);
VDK_RECORD_OFFSET(Material, frame_time, 84);
VDK_RECORD_OFFSET(Material, option_flags, 90);
VDK_RECORD_OFFSET(Material, change_counter, 92);
VDK_RECORD_OFFSET(Material, stage_count, 100);
VDK_RECORD_OFFSET(Material, stages, 104);

// Render flag bits (+0); a new material has every bit set.
// Render alpha ignored: a draw is not deferred for a low render alpha.
inline constexpr uint32_t kMaterialRenderIgnoreAlpha = 0x00000008;
// Face culling on; when clear the state code turns culling off.
inline constexpr uint32_t kMaterialRenderCull = 0x00000400;
// The culled winding: set culls counter-clockwise faces, clear clockwise ones.
inline constexpr uint32_t kMaterialRenderCullWinding = 0x00080000;
// Depth writes off.
inline constexpr uint32_t kMaterialRenderNoDepthWrite = 0x08000000;
// Bit 22: set while frame 0 is asked for.
inline constexpr vdk::Lsb0Bit<uint32_t, 22> kMaterialFrameBit;

// Option flag bits (+90): bit 0 stops the frame animation; bit 1 is set at creation; bit 2 marks
// a scatter-sprite material, bits 3 and 4 its variants.
inline constexpr vdk::Lsb0Bit<uint16_t, 0> kMaterialFlag1;
inline constexpr vdk::Lsb0Bit<uint16_t, 1> kMaterialFlag2;
inline constexpr uint16_t kMaterialScatter = 0x0004;
inline constexpr uint16_t kMaterialScatterVariantA = 0x0008;
inline constexpr uint16_t kMaterialScatterVariantB = 0x0010;

// The material clock at its image address: the sum of the frame steps and the number of
// advances (MaterialClockTicks). A new material copies both. The step of the last advance is kept
// apart: the image's word after the tick count is the animation's finished flag.
struct MaterialClock {
  vdk::be_f32 time;
  vdk::be_u32 ticks;
};
VDK_RECORD_SIZE(MaterialClock, 8);
inline constexpr vdk::GuestPtr<MaterialClock> kMaterialClock{0x82AABB0C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMaterialClockStep{placed::kMaterialClockStep.first};
static_assert(sizeof(vdk::be_f32) <= placed::kMaterialClockStep.size);

// ---- The font material and the collected texture names

// The font texture's record and the material text is drawn with (0 until the font is set up).
inline constexpr vdk::GuestPtr<vdk::be_u32> kFontMaterial{0x82AABB58};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFontTexture{0x82AABB5C};
// The image's word after the font texture's, cleared together with it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFontTextureNextWord{0x82AABB60};

struct FontWords {
  vdk::be_u32 available;    // 1 when the font texture was found
  vdk::be_u32 initialised;  // 1 after the first font set-up
  vdk::be_u32 query_model;  // the object whose model the part material query reads
};
VDK_RECORD_SIZE(FontWords, 12);
inline constexpr vdk::GuestPtr<FontWords> kFontWords{placed::kFontWords.first};
static_assert(sizeof(FontWords) <= placed::kFontWords.size);

// The distinct texture names collected from materials, in the order found; never emptied.
inline constexpr uint32_t kCollectedNameCapacity = 50;
inline constexpr uint32_t kCollectedNameBytes = 255;  // 254 characters and the terminator
struct CollectedTextureNames {
  vdk::be_u8 names[kCollectedNameCapacity][kCollectedNameBytes];
  vdk::Pad<2> unused_12750;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(CollectedTextureNames, 12756);
inline constexpr vdk::GuestPtr<CollectedTextureNames> kCollectedTextureNames{
    placed::kCollectedTextureNames.first};
static_assert(sizeof(CollectedTextureNames) <= placed::kCollectedTextureNames.size);

}  // namespace tavo::render::geometry
