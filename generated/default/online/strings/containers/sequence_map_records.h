// The element of the framework's sequence-keyed maps (ordered trees of
// ../strings_container_records.h keyed by a 16-bit sequence number).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

// A sequence number and its 32-bit value (the sequence-keyed maps).
struct SequenceMapElement {
  vdk::be_u16 key;
  vdk::Pad<2> pad;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(SequenceMapElement, 8);

}  // namespace tavo::online::strings
