// The graphics device record in guest memory: the layout the game's code reads and writes
// directly. The game writes shader constants and fetch constants straight into the record and
// sets the matching pending bit; the device's setters do the same, and the draw-time flush reads
// what a pending bit marks and clears the bit. Pending masks count from the top: group 0 is bit
// 63 of the 64-bit word (bit 31 of its first 32-bit word).
//
//   +0      u64 vertex shader constant pending mask, one bit per four registers
//   +8      u64 pixel shader constant pending mask, one bit per four registers
//   +16     u64 render-state pending mask, one bit per two render-state codes
//   +24     u64 fetch-constant pending mask, one bit per fetch constant
//   +64     render-state setter table (code = byte offset, 101 codes 0..400)
//   +468    sampler-state setter table (20 codes 0..76)
//   +548    render-state getter table
//   +952    sampler-state getter table
//   +1152   32 fetch constants of 24 bytes (fetch constant s serves sampler s, s < 16)
//   +1920   256 vertex shader constant registers of four floats
//   +6016   256 pixel shader constant registers of four floats
// Past +10112 the record holds the layer's own state: render-state values, the sampler states
// that no fetch constant holds, and the device's bookkeeping words. The four tables fill +64 to
// +1032 without a gap; the table entries are guest code addresses (the routines' own where the
// console image knows one, otherwise one of ours from vdkruntime/own_entries.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>

namespace vdk::graphics {

inline constexpr uint32_t kRenderStateCount = 101;  // codes 0, 4, ... 400
inline constexpr uint32_t kSamplerStateCount = 20;  // codes 0, 4, ... 76
inline constexpr uint32_t kFetchConstantCount = 32;
inline constexpr uint32_t kSamplerCount = 16;  // samplers 0..15, fetch constants 0..15
inline constexpr uint32_t kShaderConstantRegisters = 256;
inline constexpr uint32_t kConstantGroups = 64;     // four registers a pending bit
inline constexpr uint32_t kRenderStateGroups = 51;  // two codes a pending bit

// The pending bit of group n (shader constant group, render-state group, fetch constant).
constexpr uint64_t PendingBit(uint32_t group) {
  return uint64_t{1} << (63 - group);
}
constexpr uint32_t ConstantGroupOf(uint32_t shader_register) {
  return shader_register / 4;
}
constexpr uint32_t RenderStateGroupOf(uint32_t code) {
  return code / 8;
}

// A fetch constant: six words. For a texture (samplers 0..15):
//   word 0: bits 0..1 kind (2 texture), bits 10..12 U addressing, 13..15 V addressing,
//           16..18 W addressing, 22..30 the pitch of level 0 in units of 32 blocks
//   word 1: bits 0..5 the low six bits of the texture's format code, bits 12..31 the GPU
//           address of level 0 (4 KB aligned)
//   word 2: bits 0..12 width - 1, bits 13..25 height - 1
//   word 3: bits 19..20 magnification filter, 21..22 minification filter, 23..24 mip filter
//   word 4: bits 10 and 11 the two walk flags (sampler states 36 and 40)
//   word 5: bits 0..3 the last level, bits 9..10 dimension (1 2D, 2 volume, 3 cube), bits 12..31
//           the GPU address of level 1 (0 for a single level)
struct FetchConstant {
  be_u32 words[6];
};
VDK_RECORD_SIZE(FetchConstant, 24);

namespace fetch {
inline constexpr uint32_t kKindTexture = 2;
inline constexpr Lsb0Bits<uint32_t, 0, 1> kKind;              // word 0
inline constexpr Lsb0Bits<uint32_t, 10, 12> kAddressU;        // word 0
inline constexpr Lsb0Bits<uint32_t, 13, 15> kAddressV;        // word 0
inline constexpr Lsb0Bits<uint32_t, 16, 18> kAddressW;        // word 0
inline constexpr Lsb0Bits<uint32_t, 0, 5> kFormat;            // word 1
inline constexpr Lsb0Bits<uint32_t, 12, 31> kBasePage;        // word 1 (address >> 12)
inline constexpr Lsb0Bits<uint32_t, 0, 12> kWidthMinusOne;    // word 2
inline constexpr Lsb0Bits<uint32_t, 13, 25> kHeightMinusOne;  // word 2
inline constexpr Lsb0Bits<uint32_t, 19, 20> kMagFilter;       // word 3
inline constexpr Lsb0Bits<uint32_t, 21, 22> kMinFilter;       // word 3
inline constexpr Lsb0Bits<uint32_t, 23, 24> kMipFilter;       // word 3
inline constexpr Lsb0Bit<uint32_t, 10> kWalkFlagA;            // word 4
inline constexpr Lsb0Bit<uint32_t, 11> kWalkFlagB;            // word 4
inline constexpr Lsb0Bits<uint32_t, 0, 3> kLastLevel;         // word 5
inline constexpr Lsb0Bits<uint32_t, 9, 10> kDimension;        // word 5
inline constexpr Lsb0Bits<uint32_t, 12, 31> kMipPage;         // word 5 (address >> 12)
static_assert(kAddressU.kMask == 0x1C00 && kAddressV.kMask == 0xE000);
}  // namespace fetch

struct ShaderConstant {
  be_f32 v[4];
};
VDK_RECORD_SIZE(ShaderConstant, 16);

// The viewport as SetViewport and GetViewport pass it (24 bytes).
struct ViewportRecord {
  be_u32 x;
  be_u32 y;
  be_u32 width;
  be_u32 height;
  be_f32 min_z;
  be_f32 max_z;
};
VDK_RECORD_SIZE(ViewportRecord, 24);

inline constexpr uint32_t kDeviceMagic = 0x47445631;  // "GDV1"

struct DeviceRecord {
  be_u64 vertex_constant_pending;                             // +0
  be_u64 pixel_constant_pending;                              // +8
  be_u64 render_state_pending;                                // +16
  be_u64 fetch_pending;                                       // +24
  Pad<32> reserved_masks;                                     // +32
  be_u32 render_state_setters[kRenderStateCount];             // +64
  be_u32 sampler_state_setters[kSamplerStateCount];           // +468
  be_u32 render_state_getters[kRenderStateCount];             // +548
  be_u32 sampler_state_getters[kSamplerStateCount];           // +952
  Pad<120> reserved_tables;                                   // +1032
  FetchConstant fetch[kFetchConstantCount];                   // +1152
  ShaderConstant vertex_constants[kShaderConstantRegisters];  // +1920
  ShaderConstant pixel_constants[kShaderConstantRegisters];   // +6016
  // The layer's own state from here.
  be_u32 render_states[kRenderStateCount];                   // +10112
  be_u32 sampler_states[kSamplerCount][kSamplerStateCount];  // +10516
  ViewportRecord viewport;                                   // +11796
  be_u32 magic;               // +11820 kDeviceMagic while the device lives
  be_u32 reference_count;     // +11824
  be_u32 owner_thread;        // +11828 guest thread id of the owning thread, 0 = any
  be_u32 frame_counter;       // +11832 presents so far
  be_u32 back_buffer;         // +11836 the back-buffer surface
  be_u32 depth_stencil;       // +11840 the automatic depth-stencil surface, 0 when none
  be_u32 display_width;       // +11844
  be_u32 display_height;      // +11848
  be_u32 refresh_rate;        // +11852
  be_u32 back_buffer_format;  // +11856
  Pad<12> reserved_tail;      // +11860
};
VDK_RECORD_OFFSET(DeviceRecord, pixel_constant_pending, 8);
VDK_RECORD_OFFSET(DeviceRecord, render_state_pending, 16);
VDK_RECORD_OFFSET(DeviceRecord, fetch_pending, 24);
VDK_RECORD_OFFSET(DeviceRecord, render_state_setters, 64);
VDK_RECORD_OFFSET(DeviceRecord, sampler_state_setters, 468);
VDK_RECORD_OFFSET(DeviceRecord, render_state_getters, 548);
VDK_RECORD_OFFSET(DeviceRecord, sampler_state_getters, 952);
VDK_RECORD_OFFSET(DeviceRecord, fetch, 1152);
VDK_RECORD_OFFSET(DeviceRecord, vertex_constants, 1920);
VDK_RECORD_OFFSET(DeviceRecord, pixel_constants, 6016);
VDK_RECORD_OFFSET(DeviceRecord, render_states, 10112);
VDK_RECORD_SIZE(DeviceRecord, 11872);

}  // namespace vdk::graphics
