// The engine helper routines' records that other subsystems read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::helpers {

// One level of a vertex light set: per vertex four signed 16-bit colour channels and one float
// intensity. A pointer of 0 is an array not allocated.
struct VertexLightLevel {
  vdk::be_u16 vertex_count;
  vdk::Pad<2> unused_2;
  vdk::be_u32 colours;      // vertex_count elements of four be_s16
  vdk::be_u32 intensities;  // vertex_count floats
};
VDK_RECORD_SIZE(VertexLightLevel, 12);
VDK_RECORD_OFFSET(VertexLightLevel, colours, 4);
VDK_RECORD_OFFSET(VertexLightLevel, intensities, 8);

// A mesh's vertex lights, one level per level of detail.
struct VertexLightSet {
  vdk::be_u16 level_count;
  vdk::Pad<2> unused_2;
  vdk::be_u32 levels;  // level_count VertexLightLevel records
};
VDK_RECORD_SIZE(VertexLightSet, 8);
VDK_RECORD_OFFSET(VertexLightSet, levels, 4);

// Sizes of a colour element and of an intensity.
inline constexpr uint32_t kVertexColourSize = 8;
inline constexpr uint32_t kVertexIntensitySize = 4;

// The loaded-block table: start and end addresses of the whole-file blocks by block slot (0 when
// the slot is free).
inline constexpr uint32_t kLoadedBlockSlots = 250;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoadedBlockStarts{0x82C5E280};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoadedBlockEnds{0x82C5E680};

}  // namespace tavo::engine::helpers
