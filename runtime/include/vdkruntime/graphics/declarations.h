// Vertex declarations: the element lists the game builds, parsed and checked at creation and kept
// in the declaration's record, which the draw-time flush and a later host renderer read.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdkruntime/graphics/resource.h>

namespace vdk::graphics {

// One element as the game writes it (12 bytes); the list ends with stream 0xFF, type 0xFFFFFFFF.
struct VertexElement {
  be_u16 stream;      // +0
  be_u16 offset;      // +2 bytes into the stream's vertex
  be_u32 type;        // +4 element type code
  be_u8 method;       // +8
  be_u8 usage;        // +9
  be_u8 usage_index;  // +10
  be_u8 pad;          // +11
};
VDK_RECORD_SIZE(VertexElement, 12);

inline constexpr uint16_t kEndStream = 0xFF;
inline constexpr uint32_t kEndType = 0xFFFFFFFF;
inline constexpr uint32_t kMaxDeclarationElements = 64;  // before the end marker
inline constexpr uint8_t kMaxUsage = 13;
inline constexpr uint8_t kMaxUsageIndex = 15;
inline constexpr uint32_t kDeclarationStreams = 16;

// The declaration's record: the header, the element count and the elements without the end
// marker (16 + 8 + 12 x count bytes).
struct DeclarationHeader {
  ResourceHeader header;  // +0
  be_u32 element_count;   // +16
  be_u32 stream_mask;     // +20 bit s set when an element reads stream s
  // +24: element_count VertexElement records
};
VDK_RECORD_SIZE(DeclarationHeader, 24);

// Bytes of an element type code; 0 for a code the layer does not know.
uint32_t ElementTypeBytes(uint32_t type);

// Parses the list at elements: every element before the end marker must name a stream below 16,
// a known type, method 0, a usage up to 13 with an index up to 15, an offset on a 4-byte boundary
// whose element ends by byte 0xFFFF, and a (usage, index) pair no other element has; at most 64
// elements. The new declaration, or 0 (logged, nothing allocated) for a refused list.
uint32_t CreateVertexDeclaration(uint32_t elements);

struct DeclarationElement {
  uint32_t stream;
  uint32_t offset;
  uint32_t type;
  uint32_t bytes;
  uint32_t usage;
  uint32_t usage_index;
  bool operator==(const DeclarationElement&) const = default;
};
// The declaration's elements (empty for anything that is no declaration).
std::vector<DeclarationElement> DeclarationElements(uint32_t declaration);

}  // namespace vdk::graphics
