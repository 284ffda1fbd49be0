// The records the connection layer's lookups read: the in-order queue and the handler list's
// owner (ordered trees and lists of online/strings/strings_container_records.h). The deadline
// queue's element is collections_storage_records.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/strings_container_records.h"

namespace tavo::online::collections {

// A map from 16-bit sequence numbers to pending 32-bit values (elements
// strings::SequenceMapElement), then the sequence number expected next.
struct InOrderQueue {
  strings::OrderedTree map;
  vdk::be_u16 expected;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(InOrderQueue, 12);
VDK_RECORD_OFFSET(InOrderQueue, expected, 8);

// An owner that refers to an in-order queue keeps the reference as its first word.
inline constexpr uint32_t kInOrderQueueReferenceOffset = 0;

// A list of handler objects ({sentinel, size}; nodes {next, prev, handler}) and the context word
// the resolved objects are told.
struct HandlerListOwner {
  strings::LinkedList handlers;
  vdk::be_u32 context;
};
VDK_RECORD_SIZE(HandlerListOwner, 12);
VDK_RECORD_OFFSET(HandlerListOwner, context, 8);

}  // namespace tavo::online::collections
