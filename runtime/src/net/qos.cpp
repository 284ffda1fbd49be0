// Secure addresses as IPv4 addresses, and QoS probes answered from the options' table: a target
// the policy reaches and the table lists answers at once with its round trip; the others stay
// pending until the lookup's time has passed on the layer's time source, then become unanswered.
// A lookup's record stays registered until the guest releases it.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <vdk/guest/adapter.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "net_internal.h"
#include "timed_records.h"

namespace vdk::net {

namespace {

using QosLookup = TimedRecord;

// Makes the record final: the pending targets unanswered, then the pending count 0.
void Finish(QosLookup& lookup) {
  lookup.final = true;
  auto& record = *reinterpret_cast<QosResult*>(mem::Host(lookup.base, lookup.record));
  const uint32_t count = std::min<uint32_t>(record.count, kQosMaxTargets);
  for (uint32_t i = 0; i < count; ++i) {
    if (record.targets[i].flags == 0) record.targets[i].flags = kQosTargetUnanswered;
  }
  PublishFinalWord(lookup.base, lookup.record + static_cast<uint32_t>(offsetof(QosResult, pending)),
                   0, lookup.event);
}

class QosService final : public TimedGuestRecords<QosLookup> {
 public:
  static QosService& Get() {
    static QosService* service = new QosService;  // lives as long as the process
    return *service;
  }

  // Registers the lookup; one with no pending target is final at once.
  void Start(std::shared_ptr<QosLookup> lookup, bool pending) {
    std::lock_guard lock(mutex_);
    RegisterLocked(lookup);
    if (!pending) Finish(*lookup);
  }

 private:
  void Expire(QosLookup& lookup) override { Finish(lookup); }
};

// The round trip the table gives an address the policy reaches; none for the others.
std::optional<uint16_t> Answer(const NetworkOptions& options, uint32_t address) {
  if (address == 0 || !options.reach.MayReach(address)) return std::nullopt;
  for (const NetworkOptions::QosAnswer& answer : options.qos_answers) {
    if (answer.address == address) return answer.round_trip_ms;
  }
  return std::nullopt;
}

// The IPv4 address of the title address record at `record`; none when it leaves guest memory.
std::optional<uint32_t> TitleAddressIp(uint32_t record) {
  if (record == 0 || GuestRange(guest::Base(), record, sizeof(TitleAddress)) == nullptr) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(guest::At<TitleAddress>(record).address);
}

// Whether a guest array of `count` elements of `size` bytes lies in guest memory (a null array
// passes when `optional`).
bool ArrayInMemory(uint32_t address, uint32_t count, uint32_t size, bool optional) {
  if (address == 0) return optional || count == 0;
  return count == 0 || GuestRange(guest::Base(), address, count * size) != nullptr;
}

}  // namespace

bool WaitForQosTimerScan(std::chrono::milliseconds bound) {
  return QosService::Get().WaitForTimerScan(bound);
}

int32_t NetDll_XNetXnAddrToInAddr(uint32_t /*caller*/, uint32_t address, uint32_t key_id,
                                  GuestPtr<be_u32> out) {
  if (!XNetStarted()) return static_cast<int32_t>(kWsaNotInitialised);
  const std::optional<uint32_t> ip = TitleAddressIp(address);
  if (!ip || !out || GuestRange(guest::Base(), out.address(), 4) == nullptr) {
    return static_cast<int32_t>(kWsaEfault);
  }
  if (key_id != 0 && GuestRange(guest::Base(), key_id, kKeyIdSize) == nullptr) {
    return static_cast<int32_t>(kWsaEfault);
  }
  if (*ip == 0 || !MayReachNow(*ip)) return static_cast<int32_t>(kWsaEnetunreach);
  *out = *ip;
  return 0;
}

int32_t NetDll_XNetQosLookup(uint32_t /*caller*/, uint32_t secure_count, uint32_t addresses,
                             uint32_t key_ids, uint32_t keys, uint32_t plain_count,
                             uint32_t plain_addresses, uint32_t /*service_ids*/, uint32_t probes,
                             uint32_t /*bits_per_second*/, uint32_t /*flags*/, uint32_t event,
                             GuestPtr<be_u32> result) {
  if (!XNetStarted()) return static_cast<int32_t>(kWsaNotInitialised);
  if (!result || GuestRange(guest::Base(), result.address(), 4) == nullptr) {
    return static_cast<int32_t>(kWsaEfault);
  }
  if (secure_count > kQosMaxTargets || plain_count > kQosMaxTargets - secure_count ||
      secure_count + plain_count == 0) {
    return static_cast<int32_t>(kWsaEinval);
  }
  if (!ArrayInMemory(addresses, secure_count, 4, false) ||
      !ArrayInMemory(key_ids, secure_count, 4, true) || !ArrayInMemory(keys, secure_count, 4, true) ||
      !ArrayInMemory(plain_addresses, plain_count, 4, false)) {
    return static_cast<int32_t>(kWsaEfault);
  }
  // The targets' IPv4 addresses, secure ones first.
  std::vector<uint32_t> targets;
  for (uint32_t i = 0; i < secure_count; ++i) {
    const std::optional<uint32_t> ip =
        TitleAddressIp(guest::At<be_u32>(addresses + 4 * i));
    if (!ip) return static_cast<int32_t>(kWsaEfault);
    targets.push_back(*ip);
  }
  for (uint32_t i = 0; i < plain_count; ++i)
    targets.push_back(guest::At<be_u32>(plain_addresses + 4 * i));

  const uint32_t record = crt::Malloc(sizeof(QosResult));
  if (record == 0) return static_cast<int32_t>(kWsaEnobufs);
  const NetworkOptions options = CurrentNetworkOptions();
  const uint8_t requested = static_cast<uint8_t>(std::min<uint32_t>(probes, 0xFF));
  QosResult initial{};
  initial.count = static_cast<uint32_t>(targets.size());
  uint32_t pending = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    QosTarget& target = initial.targets[i];
    target.probes_requested = requested;
    if (const std::optional<uint16_t> round_trip = Answer(options, targets[i])) {
      target.flags = kQosTargetComplete;
      target.probes_answered = requested;
      target.median_round_trip_ms = *round_trip;
    } else {
      ++pending;
    }
  }
  initial.pending = pending;
  guest::At<QosResult>(record) = initial;
  auto lookup = std::make_shared<QosLookup>();
  lookup->record = record;
  lookup->event = event;
  lookup->base = guest::Base();
  lookup->deadline_ms = CurrentTimeSource()->NowMilliseconds() + options.qos_timeout_ms;
  QosService::Get().Start(std::move(lookup), pending != 0);
  *result = record;
  return 0;
}

int32_t NetDll_XNetQosRelease(uint32_t /*caller*/, uint32_t result) {
  return QosService::Get().Release(result) ? 0 : static_cast<int32_t>(kWsaEinval);
}

}  // namespace vdk::net

VDK_DEFINE_EXPORT(NetDll_XNetXnAddrToInAddr, vdk::net::NetDll_XNetXnAddrToInAddr)
VDK_DEFINE_EXPORT(NetDll_XNetQosLookup, vdk::net::NetDll_XNetQosLookup)
VDK_DEFINE_EXPORT(NetDll_XNetQosRelease, vdk::net::NetDll_XNetQosRelease)
