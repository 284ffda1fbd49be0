// The records the connection layer's lookups read: the in-order queue, the handler list's owner
// and the elements of the deadline queue (ordered trees and lists of
// online/strings/strings_container_records.h).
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

// An element of the job scheduler's deadline queue (a multimap, unsigned 64-bit order).
struct DeadlineQueueElement {
  vdk::be_u64 deadline;
  vdk::be_u32 job;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(DeadlineQueueElement, 16);

}  // namespace tavo::online::collections
