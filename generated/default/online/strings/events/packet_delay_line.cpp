// Packet delay lines: moving due entries to the ready queue and handing out the ready front.
#include "online/strings/events/packet_delay_line.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::strings {
namespace {

using core_runtime::PacketEntry;
using vdk::guest::At;

// Runs packets through a two-stage line: DelayLinePush queues an entry in the delay stage, which
// sits at the line's own address, and DelayLineTakeReady moves entries that have come due to the
// ready queue and lends out its front. DelayLinePopReady then removes that front, so it belongs
// after the consumer has finished with the buffer. Each local entry copy owns one buffer
// reference, which DestroyEntry gives back; the socket functions do the same on the receive line
// inside a socket.
uint32_t ReadyQueue(uint32_t line) {
  return line + offsetof(core_runtime::PacketDelayLineRecord, ready_table);
}

void Push(uint32_t queue, uint32_t entry, uint64_t now) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint64_t)>(core_runtime::kPacketQueuePushSlot,
                                                             queue, entry, now);
}

bool HasReady(uint32_t queue, uint64_t now) {
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint64_t)>(
             core_runtime::kPacketQueueHasReadySlot, queue, now) != 0;
}

// The front entry is returned by value: the result's address goes first, the queue after it.
void Front(uint32_t result, uint32_t queue, uint64_t now) {
  const uint32_t code = vdk::guest::MethodAddress(queue, core_runtime::kPacketQueueFrontSlot);
  vdk::guest::Call<void(uint32_t, uint32_t, uint64_t)>(code, result, queue, now);
}

void Pop(uint32_t queue, uint32_t entry) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(core_runtime::kPacketQueuePopSlot, queue, entry);
}

// A copy's end: its reference on the buffer dropped.
void DestroyEntry(uint32_t entry) {
  const uint32_t buffer = At<PacketEntry>(entry).buffer;
  // Clearing the field first keeps the entry from naming a buffer whose reference is being given
  // up.
  At<PacketEntry>(entry).buffer = 0;
  if (buffer != 0) foundation::RefCountedReleaseCall(buffer);
}

}  // namespace

bool DelayLineTakeReady(uint32_t line, uint32_t out_buffer, uint32_t out_address) {
  vdk::guest::Enter<"DelayLineTakeReady">();
  const uint32_t stage = line;
  const uint32_t ready = ReadyQueue(line);
  bool due = HasReady(stage, CurrentTime());
  for (uint32_t moved = 0; due; ++moved) {
    // Tested only while another entry is due: exactly 65536 due entries move without a warning,
    // and a further one stays in the stage for a later take.
    if (moved == kMaxDueEntriesPerTake) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "delay line {:#x}: still due after {} entries, move stopped", line, moved);
      break;
    }
    {
      vdk::guest::StackLocal<PacketEntry> entry;
      const uint64_t pushed = CurrentTime();
      Front(entry.address(), stage, CurrentTime());
      // The ready queue gets its copy before the stage pops its own, so the buffer does not go
      // without a reference in between.
      Push(ready, entry.address(), pushed);
      DestroyEntry(entry.address());
    }
    {
      vdk::guest::StackLocal<PacketEntry> entry;
      // A second front copy is fetched for the pop because DestroyEntry has zeroed the buffer
      // field of the first.
      Front(entry.address(), stage, CurrentTime());
      Pop(stage, entry.address());
      DestroyEntry(entry.address());
    }
    due = HasReady(stage, CurrentTime());
  }
  if (!HasReady(ready, CurrentTime())) return false;
  vdk::guest::StackLocal<PacketEntry> entry;
  Front(entry.address(), ready, CurrentTime());
  if (out_buffer != 0) At<vdk::be_u32>(out_buffer) = static_cast<uint32_t>(entry->buffer);
  if (out_address != 0) {
    foundation::CopyAddressBlock(out_address, entry.address() + offsetof(PacketEntry, address));
  }
  // Drops only this copy's reference; the pointer at out_buffer stays good through the entry still
  // in the ready queue.
  DestroyEntry(entry.address());
  return true;
}

void DelayLinePush(uint32_t line, uint32_t buffer, uint32_t address) {
  vdk::guest::Enter<"DelayLinePush">();
  vdk::guest::StackLocal<PacketEntry> entry;
  entry->address.address.family = foundation::kAddressFamilyInet;
  foundation::CopyAddressBlock(entry.address() + offsetof(PacketEntry, address), address);
  entry->buffer = buffer;
  // The local entry owns this reference until DestroyEntry below, so the caller's own is left as
  // it was.
  if (buffer != 0) foundation::RefCountedAddRefCall(buffer);
  Push(line, entry.address(), CurrentTime());
  DestroyEntry(entry.address());
}

void DelayLinePopReady(uint32_t line) {
  vdk::guest::Enter<"DelayLinePopReady">();
  const uint32_t ready = ReadyQueue(line);
  vdk::guest::StackLocal<PacketEntry> entry;
  Front(entry.address(), ready, CurrentTime());
  Pop(ready, entry.address());
  DestroyEntry(entry.address());
}

bool TakeReadyReceived(uint32_t socket, uint32_t out_buffer, uint32_t out_address) {
  vdk::guest::Enter<"TakeReadyReceived">();
  return DelayLineTakeReady(socket + offsetof(core_runtime::ConnectionSocketRecord, receive_line),
                            out_buffer, out_address);
}

void PopReadyReceived(uint32_t socket) {
  vdk::guest::Enter<"PopReadyReceived">();
  DelayLinePopReady(socket + offsetof(core_runtime::ConnectionSocketRecord, receive_line));
}

}  // namespace tavo::online::strings
