// The screen vertex ring: two vertex buffers of pre-transformed 36-byte vertices that the screen
// drawers append quads to, switching buffers when the current one has no room; and the gauge
// fan buffer beside it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/core/views/view_records.h"

namespace tavo::render::passes {

// The view description the screen drawers map their rectangles through: height +8 and width +0xC
// (pixels, unsigned), origin +0x58 and +0x5C (signed); the letterbox bars also read word +0, the
// height their percentages apply to.
using ScreenMetrics = core::RenderView;

struct ScreenVertex {
  vdk::be_f32 x;       // +0, in the units of the drawer's vertex shader
  vdk::be_f32 y;       // +4
  vdk::be_f32 z;       // +8, the depth: filled when the buffers are made
  vdk::be_f32 w;       // +12, filled when the buffers are made, never written by the drawers
  vdk::be_u32 colour;  // +16, 0xAARRGGBB
  vdk::be_f32 u;       // +20
  vdk::be_f32 v;       // +24
  vdk::Pad<8> unused_28;
};
VDK_RECORD_SIZE(ScreenVertex, 36);
VDK_RECORD_OFFSET(ScreenVertex, z, 8);
VDK_RECORD_OFFSET(ScreenVertex, w, 12);
VDK_RECORD_OFFSET(ScreenVertex, colour, 16);
VDK_RECORD_OFFSET(ScreenVertex, u, 20);
VDK_RECORD_OFFSET(ScreenVertex, v, 24);

// Vertices the ring uses of each buffer, and the bytes each buffer has (room for 16,000).
inline constexpr uint32_t kScreenRingVertices = 4000;
inline constexpr uint32_t kScreenRingBufferBytes = 0x8CA00;
inline constexpr uint32_t kScreenVertexStride = sizeof(ScreenVertex);
static_assert(kScreenRingVertices * kScreenVertexStride <= kScreenRingBufferBytes);
// The last vertex count at which a single quad still fits without a switch.
inline constexpr int32_t kScreenRingLastQuadStart = 3996;

struct ScreenRingBuffers {
  vdk::be_u32 buffer[2];
};
VDK_RECORD_SIZE(ScreenRingBuffers, 8);

// Vertices used in the current buffer since it was started; which buffer is current (0 or 1); the
// two buffers; the locked data of the current one.
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenRingCount{0x82B37FE4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenRingIndex{0x82B38324};
inline constexpr vdk::GuestPtr<ScreenRingBuffers> kScreenRingBuffers{0x82B38328};
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenRingData{0x82B27FD4};

// The constant the buffers' vertices get at +12 when they are made (the depth +8 gets 0.0).
inline constexpr vdk::GuestPtr<vdk::be_f32> kScreenVertexW{0x820104BC};

// The gauge fan: a buffer of 64 screen vertices, its locked data, and the counter that asks the
// next fan to refill the constant fields (0 or 16).
inline constexpr uint32_t kGaugeFanBufferBytes = 0x900;
inline constexpr vdk::GuestPtr<vdk::be_u32> kGaugeFanBuffer{0x82B38330};
inline constexpr vdk::GuestPtr<vdk::be_u32> kGaugeFanData{0x82B37FD0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kGaugeFanCounter{0x82B27FD8};

}  // namespace tavo::render::passes
