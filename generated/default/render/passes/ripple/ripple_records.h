// Ripple surfaces: a damped height-field wave laid over the flat x/y rectangle of one mesh part,
// with its own vertex and index buffers; the record, its height buffers, the two surface lists
// and the console-image constants only this module reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::passes::ripple {

// A block of the engine allocator and its size in bytes; element i (a float) lies at data + 4i.
struct SizedBuffer {
  vdk::be_u32 data;
  vdk::be_s32 size;
};
VDK_RECORD_SIZE(SizedBuffer, 8);

inline constexpr uint32_t kHeightBufferCount = 2;

// One surface: 276 bytes from operator new.
struct RippleSurface {
  vdk::Pad<12> reserved_0;
  SizedBuffer heights[kHeightBufferCount];  // +12; disturbances and drops write buffer 0
  vdk::be_f32 working_min[4];  // +28: x, y, z and the unit constant
  vdk::be_f32 working_max[4];  // +44
  vdk::be_f32 base_min[3];     // +60, as the build measured
  vdk::Pad<4> reserved_72;
  vdk::be_f32 base_max[3];  // +76
  vdk::Pad<4> reserved_88;
  vdk::be_f32 cell_width;        // +92
  vdk::be_f32 cell_height;       // +96
  vdk::be_s32 columns;           // +100, cells across + 1
  vdk::be_s32 rows;              // +104, cells down + 1
  vdk::be_s32 cells_across;      // +108, a multiple of 16
  vdk::be_s32 cells_down;        // +112
  vdk::be_s32 current_buffer;    // +116, the height buffer the latest step wrote
  vdk::be_u32 part_material;     // +120, the part's first word when built
  vdk::be_u32 part;              // +124, the key of the part look-up
  vdk::be_u32 mesh;              // +128, the key of the mesh look-up
  vdk::be_u32 colour_source;     // +132, may be 0
  vdk::be_u32 drop_word;         // +136, non-zero: every step adds random drops
  vdk::be_f32 drop_amplitude;    // +140
  vdk::be_u8 half_rate;          // +144, flipped by every step call
  vdk::Pad<3> reserved_145;
  vdk::be_f32 world[16];         // +148, row-major; the translation row from +196
  vdk::be_u32 active;            // +212, 1 from the first simulated step
  vdk::be_u32 parked;            // +216, 1 while a drop request is parked here
  vdk::be_f32 offset[3];         // +220, the displacement of the latest move
  vdk::be_f32 parked_point[2];   // +232
  vdk::Pad<4> reserved_240;
  vdk::be_f32 parked_amplitude;  // +244
  vdk::be_u32 parked_word;       // +248
  vdk::be_s32 vertex_count;      // +252, rows x columns
  vdk::be_s32 primitive_count;   // +256, triangles of the index strip
  vdk::be_s32 index_counter;     // +260, indices the last index fill wrote
  vdk::be_u32 vertex_buffer;     // +264, 24 bytes a vertex; 0 when absent
  vdk::be_u32 index_buffer;      // +268, 16-bit indices; 0 when absent
  vdk::be_u32 vertex_cursor;     // +272, CPU address of the locked vertex data
};
VDK_RECORD_SIZE(RippleSurface, 276);
VDK_RECORD_OFFSET(RippleSurface, heights, 12);
VDK_RECORD_OFFSET(RippleSurface, working_min, 28);
VDK_RECORD_OFFSET(RippleSurface, working_max, 44);
VDK_RECORD_OFFSET(RippleSurface, base_min, 60);
VDK_RECORD_OFFSET(RippleSurface, base_max, 76);
VDK_RECORD_OFFSET(RippleSurface, cell_width, 92);
VDK_RECORD_OFFSET(RippleSurface, columns, 100);
VDK_RECORD_OFFSET(RippleSurface, current_buffer, 116);
VDK_RECORD_OFFSET(RippleSurface, part, 124);
VDK_RECORD_OFFSET(RippleSurface, drop_word, 136);
VDK_RECORD_OFFSET(RippleSurface, half_rate, 144);
VDK_RECORD_OFFSET(RippleSurface, world, 148);
VDK_RECORD_OFFSET(RippleSurface, active, 212);
VDK_RECORD_OFFSET(RippleSurface, offset, 220);
VDK_RECORD_OFFSET(RippleSurface, parked_point, 232);
VDK_RECORD_OFFSET(RippleSurface, parked_amplitude, 244);
VDK_RECORD_OFFSET(RippleSurface, vertex_count, 252);
VDK_RECORD_OFFSET(RippleSurface, vertex_buffer, 264);
VDK_RECORD_OFFSET(RippleSurface, vertex_cursor, 272);
// Element 12 of the world matrix: the translation row.
inline constexpr uint32_t kWorldTranslation = 12;

// A grid point's vertex: index row x columns + column.
struct RippleVertex {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;        // height times the height-to-z scale
  vdk::be_u32 colour;   // ARGB; alpha 0 marks a point outside the part
  vdk::be_f32 slope_x;
  vdk::be_f32 slope_y;
};
VDK_RECORD_SIZE(RippleVertex, 24);
VDK_RECORD_OFFSET(RippleVertex, colour, 12);

// A list node (8 bytes of the engine allocator); lists keep insertion order.
struct RippleListNode {
  vdk::be_u32 surface;
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(RippleListNode, 8);

// The head words of the two lists: every live surface (owns them), and the surfaces queued for
// stepping and drawing (owns none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRippleSurfaces{0x82B385D8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRippleDrawQueue{0x82B385D4};
// The OR of every surface's parked word.
inline constexpr vdk::GuestPtr<vdk::be_u32> kParkedRequestFlag{0x82B385D0};

// A mesh colour table entry: red, green and blue as signed 16-bit values (+6 not read).
struct MeshColourEntry {
  vdk::be_s16 red;
  vdk::be_s16 green;
  vdk::be_s16 blue;
  vdk::Pad<2> unused_6;
};
VDK_RECORD_SIZE(MeshColourEntry, 8);

// The substring of a texture name that marks a ripple material (text of the image).
inline constexpr uint32_t kRippleTextureMarker = 0x82014D40;
inline constexpr uint32_t kRippleTextureMarkerLength = 64;

// Console-image constants read by this module alone.
inline constexpr vdk::GuestPtr<vdk::be_f32> kGridDensity{0x82010B48};     // cells per unit
inline constexpr vdk::GuestPtr<vdk::be_f32> kWeightTolerance{0x8200FFA0};
inline constexpr vdk::GuestPtr<vdk::be_f64> kActivationHeightLimit{0x82010B60};
inline constexpr vdk::GuestPtr<vdk::be_f32> kCentreWeight{0x82010B50};
inline constexpr vdk::GuestPtr<vdk::be_f32> kHeightMax{0x82010B54};
inline constexpr vdk::GuestPtr<vdk::be_f32> kHeightMin{0x82010B58};
inline constexpr vdk::GuestPtr<vdk::be_f32> kSlopeScale{0x82010B4C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kHeightToZ{0x82838CF8};

// Device values of the build and the draw.
inline constexpr uint32_t kRippleVertexStride = 24;
inline constexpr uint32_t kBufferUsageWriteOnly = 8;
inline constexpr uint32_t kPrimitiveTriangleStrip = 6;
// The most grid points a surface may have: its strip indexes them in 16 bits.
inline constexpr int64_t kMostGridPoints = 65536;

}  // namespace tavo::render::passes::ripple
