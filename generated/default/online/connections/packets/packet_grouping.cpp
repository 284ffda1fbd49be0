// The stream type's coarse clock and the grouping tests of queued packets.
#include "online/connections/packets/packet_grouping.h"

#include <optional>

#include <vdk/guest/guest.h>

#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/packets/transport_codec.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

// The pair's fields: the period, then the coarse time right behind it.
constexpr uint32_t kCoarsePeriod = 0, kCoarseTime = 4;

vdk::be_u64& CoarseTime(uint32_t clock) {
  return At<vdk::be_u64>(clock + kCoarseTime);
}

// The refresh at `now` with the master lock held by the caller.
void RefreshHeld(uint32_t clock, uint64_t now) {
  // The unsigned subtraction wraps and is then read as signed, so a `now` earlier than the stored
  // time gives a negative lag instead of a huge one.
  const int64_t lag = static_cast<int64_t>(now - uint64_t{CoarseTime(clock)});
  const int64_t period = static_cast<int32_t>(uint32_t{At<vdk::be_u32>(clock + kCoarsePeriod)});
  // The comparison is strict, and the stored value is `now` itself, not a multiple of the period.
  // With a period of 20 and a coarse time of 1000, a `now` of 1020 leaves 1000 in place, while
  // 1021 stores 1021.
  if (lag > period) CoarseTime(clock) = now;
}

}  // namespace

void CoarseClockRefresh(uint32_t clock) {
  vdk::guest::Enter<"CoarseClockRefresh">();
  const MasterLockScope lock;
  RefreshHeld(clock, strings::CurrentTime());
}

uint64_t CoarseClockRead(uint32_t clock) {
  vdk::guest::Enter<"CoarseClockRead">();
  const MasterLockScope lock;
  // Calls RefreshHeld under this function's own lock, so no other holder of the master lock can
  // change the time between the refresh and the read.
  RefreshHeld(clock, strings::CurrentTime());
  return CoarseTime(clock);
}

uint64_t CoarseClockReadAt(uint32_t clock, uint64_t now) {
  vdk::guest::Enter<"CoarseClockReadAt">();
  const MasterLockScope lock;
  RefreshHeld(clock, now);
  return CoarseTime(clock);
}

bool IsPacketGroupable(uint32_t packet) {
  vdk::guest::Enter<"IsPacketGroupable">();
  // The raw type is ruled out first: it goes out as a bare payload with no header or length, so
  // nothing would mark where it ends in a shared datagram.
  const uint8_t type = At<TransportPacketRecord>(packet).plain.type_flags & kPacketTypeBits;
  return type != kPacketRaw && StreamTypeAllowsPacking(packet);
}

bool CanShareDatagram(uint32_t other, uint32_t packet) {
  vdk::guest::Enter<"CanShareDatagram">();
  // Only `packet` is tested here, not `other`. A caller that needs both to be groupable has to
  // test `other` itself.
  if (!IsPacketGroupable(packet)) return false;
  const core_runtime::NetPacketRecord& a = At<TransportPacketRecord>(other).plain;
  const core_runtime::NetPacketRecord& b = At<TransportPacketRecord>(packet).plain;
  return a.address.address.address == b.address.address.address &&
         a.address.address.port == b.address.address.port && a.half0 == b.half0;
}

bool IsPacketDue(uint32_t packet) {
  vdk::guest::Enter<"IsPacketDue">();
  return IsPacketDueAt(packet, std::nullopt);
}

// The tests run from cheapest to dearest, and only the last one touches the clock. That one may
// also advance the coarse time, which the packets of the stream type share, so they come due in
// batches.
bool IsPacketDueAt(uint32_t packet, std::optional<uint64_t> now) {
  const TransportPacketRecord& record = At<TransportPacketRecord>(packet);
  if ((record.plain.type_flags & kPacketTypeBits) == kPacketRaw) return true;
  if (record.flag_byte_c != 0) return true;
  const uint32_t settings = PacketStreamTypeSettings(packet);
  // Without a settings entry there is no coarse clock to wait for, so the packet goes at once.
  if (settings == 0) return true;
  const uint32_t clock = settings + kCoarseClockOffset;
  const uint64_t coarse = now ? CoarseClockReadAt(clock, *now) : CoarseClockRead(clock);
  // With a period of 20, a coarse time of 1000 and a due time of 1010, the packet still waits at
  // 1015 because the coarse time stays 1000. At 1021 the coarse time becomes 1021 and the packet
  // is due.
  return coarse >= record.plain.sent_time;
}

}  // namespace tavo::online::connections
