// The receive reorder buffer: the packets of a connection's sequenced stream that arrived ahead
// of the next one it expects, kept by sequence number until the connection takes them out.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// A plain record (no method table), allocated by its connection (category 3).
struct ReceiveReorderBuffer {
  // Ordered map u16 sequence number -> packet address (strings::SequenceMapElement nodes), in
  // wrap-around order; the buffer holds one reference on every packet it maps.
  strings::OrderedTree entries;
  vdk::be_u16 next_expected;  // 1 after construction; the connection advances it
  vdk::Pad<2> pad;
  vdk::be_u32 refused;  // packets refused because the buffer held kReorderBufferMaxPackets
};
VDK_RECORD_SIZE(ReceiveReorderBuffer, 16);
VDK_RECORD_OFFSET(ReceiveReorderBuffer, next_expected, 8);
VDK_RECORD_OFFSET(ReceiveReorderBuffer, refused, 12);

// The most packets one buffer holds; the packet with the next expected number is always taken,
// as the connection takes it out at once.
inline constexpr uint32_t kReorderBufferMaxPackets = 512;

}  // namespace tavo::online::serialisation
