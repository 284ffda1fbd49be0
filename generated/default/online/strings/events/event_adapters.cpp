// Event hand-off to sinks, receiving a pending datagram, listener notification, byte source reads
// and the flagged-record test.
#include "online/strings/events/event_adapters.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/packets/datagram_delivery.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/events/strings_event_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;
using vdk::guest::CallMethod;

// Carries sender-and-address records through a sink's two queues and offers small adapters for
// listeners, byte ranges and flagged records. PostToSink builds a record that owns a reference on
// its sender and pushes it into the intake at the sink's own address. ReceivePending drives the
// way out: SinkReceive moves due records to the member queue and lends out its front,
// DeliverDatagram uses it, and SinkPassOn then removes it. That order matters, because the lent
// object is kept alive by the member queue's record.
void AddRef(uint32_t object) {
  CallMethod<uint32_t(uint32_t)>(foundation::kAddRefSlot, object);
}

void Release(uint32_t object) {
  CallMethod<void(uint32_t)>(foundation::kReleaseSlot, object);
}

ConnectionOwnerView& Owner(uint32_t owner) {
  return At<ConnectionOwnerView>(owner);
}

uint32_t PeerAddressOf(uint32_t owner) {
  return owner + static_cast<uint32_t>(offsetof(ConnectionOwnerView, peer_address));
}

// The sink's two packet queues (strings_event_records.h): the intake is the sink itself.
uint32_t QueueMember(uint32_t sink) {
  return sink + kSinkQueueMemberOffset;
}

bool QueueDue(uint32_t queue, uint64_t now) {
  return CallMethod<uint32_t(uint32_t, uint64_t)>(kSinkQueueDueSlot, queue, now) != 0;
}

// The front record for `now`, by value: the result's address first, the queue second.
void QueueFront(uint32_t result, uint32_t queue, uint64_t now) {
  vdk::guest::Call<void(uint32_t, uint32_t, uint64_t)>(
      vdk::guest::MethodAddress(queue, kSinkQueueTakeSlot), result, queue, now);
}

void QueuePush(uint32_t queue, uint32_t record, uint64_t now) {
  CallMethod<void(uint32_t, uint32_t, uint64_t)>(kSinkQueuePushSlot, queue, record, now);
}

void QueuePop(uint32_t queue, uint32_t record) {
  CallMethod<void(uint32_t, uint32_t)>(kSinkQueueGiveBackSlot, queue, record);
}

// A copy's end: the reference in its first word released (when not 0). A word naming no object
// with a readable method table is dropped without a release.
void DropCopy(uint32_t record) {
  const uint32_t held = At<vdk::be_u32>(record);
  // The word is cleared before the release, so the record no longer names the object while its
  // release method runs, and dropping the same record twice releases only once.
  At<vdk::be_u32>(record) = 0;
  if (held != 0 && MethodSlotReadable(held, foundation::kReleaseSlot)) Release(held);
}

// Both of the sink's queues (the intake and the member) have their four slots in readable
// memory.
bool QueuesCallable(uint32_t sink) {
  for (const uint32_t queue : {sink, QueueMember(sink)}) {
    // Slots 1 and 4 are the ends of the range the helpers call, so testing them stands for slots 2
    // and 3 between them.
    if (!MethodSlotReadable(queue, kSinkQueuePushSlot) ||
        !MethodSlotReadable(queue, kSinkQueueGiveBackSlot))
      return false;
  }
  return true;
}

}  // namespace

void PostToSink(uint32_t sink, uint32_t sender, uint32_t address) {
  vdk::guest::Enter<"PostToSink">();
  vdk::guest::StackLocal<SinkEventRecord> record;
  // A null sender has no count to raise: the sink gets the record without one.
  if (sender != 0) AddRef(sender);
  record->sender = sender;
  // Offset 4 is the address field behind the sender word: 4 + 32 bytes fill the 36-byte record.
  vdk::crt::Memcpy(record.address() + 4, address, kPeerAddressBlockSize);
  CallMethod<void(uint32_t, uint32_t, uint64_t)>(kSinkReceiveEventSlot, sink, record.address(),
                                                 CurrentTime());
  DropCopy(record.address());
}

void PostToSinkB(uint32_t owner, uint32_t sender) {
  vdk::guest::Enter<"PostToSinkB">();
  PostToSink(Owner(owner).sink_b, sender, PeerAddressOf(owner));
}

bool PostToSinkAAndRelease(uint32_t owner, uint32_t sender, uint32_t address) {
  vdk::guest::Enter<"PostToSinkAAndRelease">();
  if (sender == 0) return false;
  PostToSink(Owner(owner).sink_a, sender, address);
  Release(sender);
  return true;
}

uint32_t ReceivePending(uint32_t owner) {
  vdk::guest::Enter<"ReceivePending">();
  if (Owner(owner).closed != 0) return 0;
  vdk::guest::StackLocal<vdk::be_u8[kPeerAddressBlockSize]> address;
  At<vdk::be_u16>(address.address()) = kAddressFamilyIpv4;
  vdk::guest::StackLocal<vdk::be_u32> datagram;
  const uint32_t sink = Owner(owner).sink_a;
  if (sink == 0) return 0;
  if (SinkReceive(sink, datagram.address(), address.address()) == 0) return 0;
  // The datagram is borrowed here: SinkReceive dropped its own copy, and the member queue's record
  // holds the reference. Delivery therefore has to finish before SinkPassOn removes that record.
  const uint32_t result = core_runtime::DeliverDatagram(owner, *datagram, address.address());
  SinkPassOn(sink);
  return result;
}

uint8_t SinkReceive(uint32_t sink, uint32_t datagram_out, uint32_t address_out) {
  vdk::guest::Enter<"SinkReceive">();
  if (sink == 0) return 0;
  if (!QueuesCallable(sink)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "sink {:#x}: its queues have no readable method table",
                  sink);
    return 0;
  }
  const uint32_t member = QueueMember(sink);
  for (uint32_t moved = 0; QueueDue(sink, CurrentTime()); ++moved) {
    // The cap is tested only once another item is known to be due: exactly 1024 due items all move
    // and end the loop quietly, while a 1025th brings the warning and stays in the intake.
    if (moved == kMaxSinkItemsPerReceive) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "sink {:#x}: still due after {} items, the rest left for the next receive", sink,
                   moved);
      break;
    }
    {
      vdk::guest::StackLocal<SinkEventRecord> record;
      const uint64_t pushed = CurrentTime();
      QueueFront(record.address(), sink, CurrentTime());
      // Pushing to the member before the intake pops keeps the object referenced throughout. With
      // one reference at the start, held by the intake: front copy 2, member's copy 3, copy
      // dropped 2, second front copy 3, popped 2, dropped 1, now the member's.
      QueuePush(member, record.address(), pushed);
      DropCopy(record.address());
    }
    vdk::guest::StackLocal<SinkEventRecord> record;
    QueueFront(record.address(), sink, CurrentTime());
    QueuePop(sink, record.address());
    DropCopy(record.address());
  }
  // Reached after the cap as well, and also finds an item an earlier call left in the member when
  // the intake had nothing due.
  if (!QueueDue(member, CurrentTime())) return 0;
  vdk::guest::StackLocal<SinkEventRecord> record;
  QueueFront(record.address(), member, CurrentTime());
  // Has to be read before DropCopy zeroes the word.
  if (datagram_out != 0) At<vdk::be_u32>(datagram_out) = static_cast<uint32_t>(record->sender);
  if (address_out != 0) {
    vdk::crt::Memcpy(address_out, record.address() + offsetof(SinkEventRecord, address),
                     kPeerAddressBlockSize);
  }
  DropCopy(record.address());
  return 1;
}

void SinkPassOn(uint32_t sink) {
  vdk::guest::Enter<"SinkPassOn">();
  const uint64_t now = CurrentTime();
  const uint32_t member = QueueMember(sink);
  vdk::guest::StackLocal<SinkEventRecord> record;
  // No due test is made here, so a caller needs a SinkReceive that answered 1 first.
  QueueFront(record.address(), member, now);
  QueuePop(member, record.address());
  DropCopy(record.address());
}

void NotifyListeners(uint32_t owner, uint32_t argument) {
  vdk::guest::Enter<"NotifyListeners">();
  const uint32_t set = owner + static_cast<uint32_t>(offsetof(ListenerOwner, listeners));
  FindInTree(set, [argument](uint32_t node) {
    const uint32_t listener = At<vdk::be_u32>(node + kTreeElement);
    if (listener != 0)
      CallMethod<void(uint32_t, uint32_t)>(kListenerNotifySlot, listener, argument);
    // False means no match, so the search goes on through the whole set instead of stopping at
    // this listener.
    return false;
  });
}

void NotifyListenersLocked(uint32_t owner, uint32_t argument) {
  vdk::guest::Enter<"NotifyListenersLocked">();
  const core_runtime::FrameworkScopedLock lock(
      owner + static_cast<uint32_t>(offsetof(ListenerOwner, lock)));
  NotifyListeners(owner, argument);
}

uint32_t ByteSourceReadAt(uint32_t source, uint32_t offset, uint32_t count, uint32_t destination) {
  vdk::guest::Enter<"ByteSourceReadAt">();
  const ByteSource& bytes = At<ByteSource>(source);
  const uint32_t first = bytes.first;
  const uint32_t last = bytes.last;
  const uint32_t available = last > first ? last - first : 0;
  if (offset > available) return 0;
  // Comparing against what is left avoids adding offset and count, which could wrap. With first
  // 0x1000, last 0x1010, offset 12 and count 8, available is 16 and n is 4; offset 16 passes the
  // test above and gives 0.
  const uint32_t n = available - offset < count ? available - offset : count;
  if (n != 0) vdk::crt::Memmove(destination, first + offset, n);
  return n;
}

bool AnyRecordFlagged(uint32_t holder) {
  vdk::guest::Enter<"AnyRecordFlagged">();
  // The walk ends at the first flagged record, whose non-zero find result becomes true; null
  // entries count as unflagged.
  return FindInWordList(holder, [](uint32_t record) {
           return record != 0 && At<vdk::be_u8>(record + kFlaggedRecordFlagOffset) != 0;
         }) != 0;
}

}  // namespace tavo::online::strings
