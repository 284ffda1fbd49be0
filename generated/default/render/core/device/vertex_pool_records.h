// The vertex memory pools: a header pool (32-byte vertex-buffer headers, ordinary memory) and a
// vertex-data pool (GPU-visible physical memory), each cut into four channels with a bump cursor
// of their own, so that a channel is emptied at once by resetting its cursor.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

inline constexpr uint32_t kVertexChannelCount = 4;

// Bytes per channel; a channel's region starts where the ones before it end.
inline constexpr uint32_t kHeaderChannelSizes[kVertexChannelCount] = {0x1800, 0x5000, 0x1800,
                                                                      0x1800};
inline constexpr uint32_t kVertexDataChannelSizes[kVertexChannelCount] = {0x800000, 0x1400000,
                                                                          0x200000, 0x200000};
inline constexpr uint32_t kHeaderPoolBytes = 0x9800;
inline constexpr uint32_t kVertexDataPoolBytes = 0x2000000;
static_assert(kHeaderChannelSizes[0] + kHeaderChannelSizes[1] + kHeaderChannelSizes[2] +
                  kHeaderChannelSizes[3] ==
              kHeaderPoolBytes);
static_assert(kVertexDataChannelSizes[0] + kVertexDataChannelSizes[1] +
                  kVertexDataChannelSizes[2] + kVertexDataChannelSizes[3] ==
              kVertexDataPoolBytes);

// The header a pooled vertex buffer takes from its header channel.
inline constexpr uint32_t kVertexBufferHeaderBytes = 32;

// Results of CreateVertexBuffer.
inline constexpr uint32_t kVertexBufferPoolExhausted = 0xFFFFFFFF;
inline constexpr uint32_t kVertexBufferOutOfMemory = 0x8007000E;

// Nonzero: vertex buffers come from the pools. The game's start-up sets it (the launch option
// word the renderer reads); the index-buffer pools follow the same word.
inline constexpr vdk::GuestPtr<vdk::be_u32> kVertexPoolsEnabled{0x829A3E90};

// The pools' words. Not placed by the console image's known data: placed by this port.
struct VertexPoolState {
  vdk::be_u32 header_base;  // 0 until created
  vdk::be_u32 data_base;    // 0 until created
  vdk::be_u32 header_cursors[kVertexChannelCount];
  vdk::be_u32 data_cursors[kVertexChannelCount];
  vdk::be_u32 restored[kVertexChannelCount];  // nonzero: the channel's data came from a file
};
VDK_RECORD_SIZE(VertexPoolState, 56);
inline constexpr vdk::GuestPtr<VertexPoolState> kVertexPoolState{placed::kVertexPoolState.first};
static_assert(sizeof(VertexPoolState) <= placed::kVertexPoolState.size);

}  // namespace tavo::render::core
