// The scene render passes' globals: the immediate vertex batch, its vertex, the deferred
// primitives, the default immediate material and the image constants only the passes read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/geometry/sprites/sprite_batch_records.h"

namespace tavo::render::passes {

// ---- The immediate vertex batch

// Vertices of each of the two batch buffers.
inline constexpr uint32_t kImmediateBufferVertices = 8000;

// One vertex of the batch: a world position, the caller's colour word, a texture coordinate.
struct ImmediateVertex {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_u32 colour;  // 0xAARRGGBB, stored as given
  vdk::be_f32 u;
  vdk::be_f32 v;
};
VDK_RECORD_SIZE(ImmediateVertex, 24);
VDK_RECORD_OFFSET(ImmediateVertex, colour, 12);
VDK_RECORD_OFFSET(ImmediateVertex, u, 16);

inline constexpr uint32_t kImmediateBufferBytes = kImmediateBufferVertices * sizeof(ImmediateVertex);
static_assert(kImmediateBufferBytes == 0x2EE00);

// The batch's words. The pending run is vertices start .. count - 1 of the current buffer, all
// drawn with the material; start <= count <= 8000.
struct ImmediateBatch {
  vdk::be_u32 count;         // vertices written since the current buffer was last locked whole
  vdk::be_u32 buffer_index;  // 0 or 1: the current buffer
  vdk::be_u32 material;      // the material of the pending vertices
  vdk::be_u32 texture;       // that material's stage-0 texture, kept by the reservation
  vdk::be_u32 start;         // the first vertex of the pending run
  vdk::be_u32 buffers[2];    // the two vertex buffers
};
VDK_RECORD_SIZE(ImmediateBatch, 28);
VDK_RECORD_OFFSET(ImmediateBatch, start, 16);
VDK_RECORD_OFFSET(ImmediateBatch, buffers, 20);
inline constexpr vdk::GuestPtr<ImmediateBatch> kImmediateBatch{0x82B38308};
// The locked data of the current batch buffer.
inline constexpr vdk::GuestPtr<vdk::be_u32> kImmediateVertexData{0x82B27FD0};

// The shared 16-bit quad index buffer: quad q is 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3.
inline constexpr auto kQuadIndexBuffer = geometry::kSpriteIndexBuffer;

// ---- The deferred primitives

inline constexpr uint32_t kDeferredPrimitiveCapacity = 1024;
// The kinds of the record's first byte.
inline constexpr uint8_t kDeferredBillboard = 1;
inline constexpr uint8_t kDeferredOrientedQuad = 2;
inline constexpr uint8_t kDeferredQuad = 3;
// The draw-list kind the records are queued as.
inline constexpr uint32_t kDeferredPrimitiveItemKind = 128;

// One translucent primitive recorded for the draw list. A quad holds its four corners in
// points; a billboard its centre in points[0], its half extents in the first two words of
// points[1], and for an oriented quad its two axis vectors from the third word of points[1].
// Words a kind does not write keep what the record held.
struct DeferredPrimitive {
  vdk::be_u8 kind;
  vdk::Pad<3> unused_1;
  vdk::be_u32 material;
  vdk::be_u32 points[4][3];  // moved word for word
  vdk::be_u32 colour;        // the packed colour word
};
VDK_RECORD_SIZE(DeferredPrimitive, 60);
VDK_RECORD_OFFSET(DeferredPrimitive, material, 4);
VDK_RECORD_OFFSET(DeferredPrimitive, points, 8);
VDK_RECORD_OFFSET(DeferredPrimitive, colour, 56);
inline constexpr vdk::GuestPtr<DeferredPrimitive> kDeferredPrimitives{0x82B28968};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredPrimitiveCount{0x82B38334};

// ---- The immediate material state

// The material made current when none is (or the render flags do not keep the current one).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDefaultImmediateMaterial{0x82C3EBD0};
// The offset added to the colour vectors' red, green and blue.
inline constexpr vdk::GuestPtr<vdk::be_f32> kColourVectorOffset{0x829A3E4C};

// ---- Image constants only the passes read

// Four floats the full batch flush puts in pixel shader constant c4.
inline constexpr vdk::GuestPtr<vdk::be_f32> kFlushPixelConstant{0x82838CD8};

}  // namespace tavo::render::passes
