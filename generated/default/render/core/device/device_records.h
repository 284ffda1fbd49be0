// The render device's globals: the device, the back buffer's size and surface, the next free
// tile of the GPU's embedded frame memory, and the frame surfaces and full-screen quad made
// right after the device.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// The device every renderer routine draws with.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRenderDevice{0x829A45D0};
// The renderer's copies of the device address (ShareDevicePointer fills them): the one the mesh
// drawing and skinning passes use, the render-state snapshots' and the deferred draw records'.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameDevice{0x82B398B0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSnapshotDevice{0x82B399DC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDrawRecordDevice{0x82B397B8};

// The values of the depth range (the image's depth constants).
inline constexpr float kDepthMin = 0.0f;
inline constexpr float kDepthMax = 1.0f;

// The device's formats.
inline constexpr uint32_t kFormatArgb8 = 0x18280186;
inline constexpr uint32_t kFormatDepth24Stencil8 = 0x2D200196;
inline constexpr uint32_t kFormatDepthFallback = 0x1A220158;

// Tiles of the embedded frame memory: 80 x 16 pixels of 32 bits, 5120 bytes.
inline constexpr uint32_t kEdramTileWidth = 80;
inline constexpr uint32_t kEdramTileHeight = 16;
inline constexpr uint32_t kEdramTileBytes = 5120;

// The device's globals. Not placed by the console image's known data: placed by this port.
struct RenderDeviceGlobals {
  vdk::be_u32 display_width;                // the back buffer's size last given
  vdk::be_u32 display_height;
  vdk::be_u32 frame_render_target_surface;  // the device's back buffer
  vdk::be_u32 edram_tile_cursor;            // the tile the next renderer surface is placed at
  vdk::be_u32 creation_ticks;               // milliseconds at the device's creation
  vdk::be_u32 use_given_size;
  vdk::be_u32 device_created;               // 1 once a device was asked for
  vdk::be_u32 colour_depth;
  vdk::be_u32 focus_window;
  vdk::Pad<28> unused_36;
};
VDK_RECORD_SIZE(RenderDeviceGlobals, 64);
inline constexpr vdk::GuestPtr<RenderDeviceGlobals> kRenderDeviceGlobals{
    placed::kRenderDeviceGlobals.first};
static_assert(sizeof(RenderDeviceGlobals) <= placed::kRenderDeviceGlobals.size);

// A vertex of the full-screen quad: x, y, z, w, u, v.
struct FullScreenQuadVertex {
  vdk::be_f32 x, y, z, w, u, v;
};
VDK_RECORD_SIZE(FullScreenQuadVertex, 24);

// The frame surfaces: made once after the device, never released.
struct FrameSurfaceGlobals {
  vdk::be_u32 frame_depth_surface;         // 1280 x 720, 24-bit depth and 8-bit stencil
  vdk::be_u32 screen_copy_source_texture;  // the captured view's colour
  vdk::be_u32 screen_depth_copy_texture;   // the captured view's depth
  vdk::be_u32 frame_start_surface;         // the back buffer when the surfaces were made
  FullScreenQuadVertex full_screen_quad[4];
  vdk::be_u32 full_screen_quad_declaration;
  vdk::be_u32 aux_render_target;           // the 1240-byte render-target object, 0 when none
  vdk::be_u16 full_screen_quad_indices[6];
  vdk::Pad<28> unused_132;
};
VDK_RECORD_SIZE(FrameSurfaceGlobals, 160);
VDK_RECORD_OFFSET(FrameSurfaceGlobals, full_screen_quad, 16);
VDK_RECORD_OFFSET(FrameSurfaceGlobals, full_screen_quad_declaration, 112);
inline constexpr vdk::GuestPtr<FrameSurfaceGlobals> kFrameSurfaceGlobals{
    placed::kFrameSurfaceGlobals.first};
static_assert(sizeof(FrameSurfaceGlobals) <= placed::kFrameSurfaceGlobals.size);

// The full-screen quad's corners and its six indices (the image's data).
inline constexpr float kQuadX1 = -1.0f;
inline constexpr float kQuadX2 = 1.0f;
inline constexpr float kQuadY1 = 1.0f;
inline constexpr float kQuadY2 = -1.0f;
inline constexpr uint16_t kFullScreenQuadIndices[6] = {0, 1, 2, 2, 1, 3};

}  // namespace tavo::render::core
