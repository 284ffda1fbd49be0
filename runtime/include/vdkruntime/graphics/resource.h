// The record every graphics resource starts with, in guest memory, and its reference count.
//
// A resource is a header in guest memory whose address is the game's handle for it. It starts
// with ResourceHeader; the kind's own fields follow (vertex and index buffers are 32-byte
// headers, textures 52 bytes, as the game's own pools allocate them). A header the game placed
// in memory of its own (the pools, the texture headers over a pack block) is marked as not the
// layer's: releasing it to zero frees nothing. Level memory follows texture_layout.h.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>

#include "vdkruntime/graphics/device_record.h"

namespace vdk::graphics {

enum class ResourceType : uint32_t {
  kNone = 0,
  kTexture = 1,
  kVolumeTexture = 2,
  kCubeTexture = 3,
  kSurface = 4,
  kVertexBuffer = 5,
  kIndexBuffer = 6,
  kVertexDeclaration = 7,
  kVertexShader = 8,
  kPixelShader = 9,
};
inline constexpr uint32_t kResourceTypeCount = 10;

struct ResourceHeader {
  be_u32 common;           // +0 type and ownership bits (below)
  be_u32 reference_count;  // +4
  be_u32 fence;            // +8 the frame counter when a recorded draw last read it
  be_u32 lock_count;       // +12 locks not yet unlocked
};
VDK_RECORD_SIZE(ResourceHeader, 16);

namespace resource {
inline constexpr Lsb0Bits<uint32_t, 0, 3, ResourceType> kType;
// The header was allocated by the layer (freed when the count reaches zero).
inline constexpr Lsb0Bit<uint32_t, 4> kHeaderOwned;
// The data was allocated by the layer (freed when the count reaches zero).
inline constexpr Lsb0Bit<uint32_t, 5> kDataOwned;
// The data lies in physical memory (GPU address = the physical address).
inline constexpr Lsb0Bit<uint32_t, 6> kPhysicalData;
}  // namespace resource

// A texture header (52 bytes): the header, the texture's fetch constant as SetTexture copies it
// into the device, the format code, the usage and pool as created, and the pitch of level 0.
struct TextureHeader {
  ResourceHeader header;  // +0
  FetchConstant fetch;    // +16
  be_u32 format;          // +40
  be_u16 usage;           // +44
  be_u16 pool;            // +46
  be_u32 pitch;           // +48 bytes per block row of level 0
};
VDK_RECORD_SIZE(TextureHeader, 52);

// A surface (render target, depth-stencil surface or texture level): where its pixels are in the
// tile memory (tile_base, in 80 x 16-pixel tiles) and, for a level of a texture, which one.
struct SurfaceHeader {
  ResourceHeader header;  // +0
  be_u32 format;          // +16
  be_u32 width;           // +20
  be_u32 height;          // +24
  be_u32 tile_base;       // +28 first tile in the tile memory
  be_u32 multisample;     // +32
  be_u32 data;            // +36 guest address of the level's rows (0: tile memory only)
  be_u32 pitch;           // +40 bytes per block row of data
  be_u32 parent;          // +44 the texture the surface is a level of, 0 when none
  be_u32 level;           // +48
};
VDK_RECORD_SIZE(SurfaceHeader, 52);

// Index formats of index buffers and of indexed draws from memory.
namespace index_format {
inline constexpr uint32_t k16Bit = 1;
inline constexpr uint32_t k32Bit = 2;
}  // namespace index_format

// A vertex buffer (32 bytes): the guest address of its data and its size in bytes.
struct VertexBufferHeader {
  ResourceHeader header;  // +0
  be_u32 data;            // +16
  be_u32 size;            // +20
  be_u32 usage;           // +24
  be_u32 pool;            // +28
};
VDK_RECORD_SIZE(VertexBufferHeader, 32);

// An index buffer (32 bytes): as a vertex buffer, with its index format.
struct IndexBufferHeader {
  ResourceHeader header;  // +0
  be_u32 data;            // +16
  be_u32 size;            // +20
  be_u32 usage;           // +24
  be_u16 format;          // +28 index_format::
  be_u16 pool;            // +30
};
VDK_RECORD_SIZE(IndexBufferHeader, 32);

// Writes a fresh header: the type, the ownership bits and a reference count of 1.
void InitResourceHeader(uint32_t resource, ResourceType type, bool header_owned, bool data_owned);
ResourceType TypeOf(uint32_t resource);

// What the count's reaching zero does for a type: frees the layer's memory of the resource (the
// data and the header, each when the layer owns it). Registered once per type by the code that
// creates resources of the type; a type with none frees nothing.
using ResourceDestroyer = void (*)(uint32_t resource);
// Returns the destroyer it replaces.
ResourceDestroyer SetResourceDestroyer(ResourceType type, ResourceDestroyer destroyer);

// The new count. Address 0 gives 0 and changes nothing; a count already 0 stays 0 (logged).
uint32_t AddRef(uint32_t resource);
uint32_t Release(uint32_t resource);

}  // namespace vdk::graphics
