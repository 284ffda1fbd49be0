// Outgoing datagram assembly and the send throttle.
#include "online/connections/packets/datagram_assembly.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/connections/packets/connections_transport_records.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/connections/packets/packet_grouping.h"
#include "online/connections/packets/transport_codec.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/strings/memory/counted_reference_holders.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/rate_meter_adapters.h"

namespace tavo::online::connections {

namespace {

using vdk::guest::At;

// The bytes a stream's buffer holds, its size cut to its capacity (0 for none).
uint32_t HeldBytes(uint32_t stream) {
  if (stream == 0) return 0;
  const uint32_t buffer = At<foundation::MessageStreamRecord>(stream).buffer;
  return buffer == 0 ? 0 : foundation::PooledBufferSize(buffer);
}

// The time the assembly counts at: the caller's reading, else one of the framework clock.
uint64_t CountTime(const DatagramAssembly& assembly) {
  return assembly.now ? *assembly.now : strings::CurrentTime();
}

// An attempt that built no datagram: only its attempt meter counts.
void CountAttemptOnly(const DatagramAssembly& assembly) {
  if (assembly.attempt_meter != 0)
    core_runtime::RateMeterAdd(assembly.attempt_meter, CountTime(assembly), 1);
}

// The attempt meter and the two sent-traffic meters of a built datagram of `size` bytes, counted
// together.
void CountBuilt(const DatagramAssembly& assembly, uint32_t size) {
  if (assembly.meters == 0 && assembly.attempt_meter == 0) return;
  const std::array<core_runtime::RateMeterAddition, 3> additions{{
      {assembly.attempt_meter, 1},
      {assembly.meters != 0 ? strings::TrafficStatsMeter(assembly.meters, kSentBitsMeter) : 0,
       (size + serialisation::kDatagramHeaderBytes) * 8},
      {assembly.meters != 0 ? strings::TrafficStatsMeter(assembly.meters, kSentDatagramsMeter) : 0,
       1},
  }};
  core_runtime::RateMeterAddEach(additions, CountTime(assembly));
}

// The packets one datagram has taken off its group: a datagram takes a few dozen at most, held
// inline and searched in order; a longer run (a group of packets that do not encode) goes on
// in a hash set.
class TakenPackets {
 public:
  void Insert(uint32_t packet) {
    if (inline_count_ < inline_.size()) {
      inline_[inline_count_++] = packet;
      return;
    }
    more_.insert(packet);
  }
  bool Contains(uint32_t packet) const {
    const auto end = inline_.begin() + inline_count_;
    return std::find(inline_.begin(), end, packet) != end ||
           (!more_.empty() && more_.count(packet) != 0);
  }

 private:
  std::array<uint32_t, 96> inline_{};
  size_t inline_count_ = 0;
  std::unordered_set<uint32_t> more_;
};

// The group's first packet taken off it (its next becomes first) and its reference released.
// `taken` holds the packets taken off so far: a next link naming one of them (links that loop)
// would pack and release it again, so the group ends there, emptied, its links not followed.
void TakeFirstPacket(uint32_t group, TakenPackets& taken) {
  OutgoingPacketGroup& record = At<OutgoingPacketGroup>(group);
  if (const uint32_t first = record.first; first != 0) {
    taken.Insert(first);
    vdk::be_u32& next = At<TransportPacketRecord>(first).plain.word0;
    if (next != 0 && taken.Contains(next)) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "outgoing group {:#x}: its links loop, group emptied",
                    group);
      next = 0;
    }
  }
  if (const uint32_t packet = TakeFirstFromGroup(group); packet != 0) {
    foundation::RefCountedReleaseCall(packet);
  }
}

// The stream's bytes cut back to `size` and its error flag cleared (a packet taken out again).
void CutStream(uint32_t stream, uint32_t size) {
  foundation::PooledBufferSetSize(At<foundation::MessageStreamRecord>(stream).buffer, size);
  At<foundation::MessageStreamRecord>(stream).error = 0;
}

bool IsTrailing(uint32_t packet) {
  return (At<TransportPacketRecord>(packet).plain.type_flags & kPacketOption) != 0;
}

// The length of the rest in the first two bytes (little-endian), the datagram at least 2 long.
void WriteLengthHeader(uint32_t stream) {
  const uint32_t buffer = At<foundation::MessageStreamRecord>(stream).buffer;
  if (foundation::PooledBufferSize(buffer) < kDatagramLengthHeaderBytes) {
    foundation::PooledBufferSetSize(buffer, 0);
    vdk::guest::StackLocal<vdk::be_u16> zero;
    if (!serialisation::StreamWriteBytes(stream, zero.address(), kDatagramLengthHeaderBytes))
      return;
  }
  const uint32_t rest = foundation::PooledBufferSize(buffer) - kDatagramLengthHeaderBytes;
  const uint32_t data = foundation::PooledBufferData(buffer);
  At<uint8_t>(data) = static_cast<uint8_t>(rest);
  At<uint8_t>(data + 1) = static_cast<uint8_t>(rest >> 8);
}

}  // namespace

uint32_t BuildGroupDatagram(uint32_t group, DatagramAssembly assembly) {
  vdk::guest::Enter<"BuildGroupDatagram">();
  uint32_t packet = At<OutgoingPacketGroup>(group).first;
  if (packet == 0 || !IsPacketDueAt(packet, assembly.now)) {
    CountAttemptOnly(assembly);
    return 0;
  }

  vdk::guest::StackLocal<foundation::MessageStreamRecord> datagram;
  if (assembly.into != 0) {
    // The caller's buffer, emptied, in a stream holding its own reference as a new one would.
    foundation::PooledBufferSetSize(assembly.into, 0);
    *datagram = foundation::MessageStreamRecord{};
    datagram->buffer = foundation::RefCountedAddRefCall(assembly.into);
  } else {
    serialisation::MessageStreamInit(datagram.address());
  }
  if (datagram->buffer == 0) {
    CountAttemptOnly(assembly);
    return 0;
  }
  if (assembly.length_header) {
    vdk::guest::StackLocal<vdk::be_u16> placeholder;
    serialisation::StreamWriteBytes(datagram.address(), placeholder.address(),
                                    kDatagramLengthHeaderBytes);
  }
  vdk::guest::StackLocal<foundation::MessageStreamRecord> trailer;
  bool has_trailer = false;

  // Each packet is encoded straight into the stream it belongs to; a packet that does not fit
  // (or does not encode) is cut off again, so the stream keeps only whole packets.
  // Each round takes the first packet off the group, so the walk ends within its count.
  const uint32_t bound = At<OutgoingPacketGroup>(group).count;
  TakenPackets taken;
  for (uint32_t round = 0; packet != 0 && round < bound; ++round) {
    if (assembly.length_header && IsTrailing(packet) && !has_trailer) {
      serialisation::MessageStreamInit(trailer.address());
      has_trailer = trailer->buffer != 0;
    }
    const uint32_t target = assembly.length_header && IsTrailing(packet) && has_trailer
                                ? trailer.address()
                                : datagram.address();
    const uint32_t kept = HeldBytes(target);
    if (!EncodeTransportPacket(packet, target)) {
      CutStream(target, kept);
      VDK_LOG_WARN(foundation::OnlineLog(), "outgoing packet {:#x} does not encode: dropped",
                   packet);
      TakeFirstPacket(group, taken);
      packet = At<OutgoingPacketGroup>(group).first;
      continue;
    }
    const uint64_t total =
        uint64_t{HeldBytes(datagram.address())} + (has_trailer ? HeldBytes(trailer.address()) : 0);
    if (total > assembly.budget) {
      CutStream(target, kept);
      break;
    }
    TakeFirstPacket(group, taken);
    packet = At<OutgoingPacketGroup>(group).first;
  }

  if (assembly.length_header) WriteLengthHeader(datagram.address());
  if (has_trailer) {
    serialisation::StreamAppendStream(datagram.address(), trailer.address());
    strings::MessageStreamDelete(trailer.address(), 0);
  }
  const uint32_t buffer = datagram->buffer;
  const uint32_t size = foundation::PooledBufferSize(buffer);
  CountBuilt(assembly, size);
  foundation::RefCountedAddRefCall(buffer);
  strings::MessageStreamDelete(datagram.address(), 0);
  return buffer;
}

bool MayFollowInDatagram(uint32_t packet, uint32_t previous) {
  vdk::guest::Enter<"MayFollowInDatagram">();
  if (IsPacketGroupable(packet)) return CanShareDatagram(previous, packet);
  return !IsPacketGroupable(previous);
}

void UpdateSendThrottle(uint32_t type, uint32_t queued, uint32_t flag) {
  vdk::guest::Enter<"UpdateSendThrottle">();
  const uint32_t settings = serialisation::GetPacketKindSettings(type & 0xF);
  if (settings == 0) {  // no settings in guest memory: no marks
    At<uint8_t>(flag) = 0;
    return;
  }
  const uint32_t high = At<vdk::be_u32>(settings + kHighWaterMarkOffset);
  const uint32_t low = At<vdk::be_u32>(settings + kLowWaterMarkOffset);
  if (high == 0) {
    At<uint8_t>(flag) = 0;
    return;
  }
  if (queued >= high) At<uint8_t>(flag) = 1;
  if (queued <= low) At<uint8_t>(flag) = 0;
}

}  // namespace tavo::online::connections
