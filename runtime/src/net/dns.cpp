// Name lookups on threads of the layer, with a time-out on the layer's time source. A lookup's
// record stays registered until the guest releases it; an answer for a record that is final
// already (timed out) or released is dropped.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include <vdk/guest/adapter.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "net_internal.h"
#include "timed_records.h"

namespace vdk::net {

namespace {

// Most resolver threads alive at once (a lookup that timed out keeps its thread until the
// resolver returns).
constexpr uint32_t kMaxResolverThreads = 16;

using Lookup = TimedRecord;

class DnsService final : public TimedGuestRecords<Lookup> {
 public:
  static DnsService& Get() {
    static DnsService* service = new DnsService;  // lives as long as the process
    return *service;
  }

  // 0, or the error when no thread may start.
  uint32_t Start(std::shared_ptr<Lookup> lookup, std::string name) {
    std::lock_guard lock(mutex_);
    if (resolver_threads_ >= kMaxResolverThreads) return kWsaEnobufs;
    ++resolver_threads_;
    RegisterLocked(lookup);
    std::thread([this, lookup, name = std::move(name), resolver = CurrentHostResolver()] {
      Resolve(lookup, name, *resolver);
    }).detach();
    return 0;
  }

 private:
  void Resolve(const std::shared_ptr<Lookup>& lookup, const std::string& name,
               HostResolver& resolver) {
    std::optional<std::vector<uint32_t>> found = resolver.Resolve(name);
    std::vector<uint32_t> addresses;
    if (found) {
      const ReachabilityPolicy reach = CurrentNetworkOptions().reach;
      for (uint32_t address : *found) {
        if (reach.MayReach(address) && addresses.size() < kDnsMaxAddresses) {
          addresses.push_back(address);
        }
      }
    }
    std::lock_guard lock(mutex_);
    Finish(*lookup, addresses.empty() ? kWsaHostNotFound : 0, addresses);
    --resolver_threads_;
    resolvers_done_.notify_all();
  }

 public:
  // Waits (at most `bound`) until at most `running` resolver threads run: the answers of the
  // others have been written into their records or dropped.
  bool WaitForResolversAtMost(uint32_t running, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return resolvers_done_.wait_for(lock, bound, [&] { return resolver_threads_ <= running; });
  }

 private:

  // Under the lock: makes the record final unless it is final or released already.
  void Finish(Lookup& lookup, uint32_t status, const std::vector<uint32_t>& addresses) {
    if (lookup.final || !RegisteredLocked(lookup)) return;
    lookup.final = true;
    auto& record = *reinterpret_cast<DnsResult*>(mem::Host(lookup.base, lookup.record));
    record.count = static_cast<uint32_t>(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i)
      record.addresses[i] = addresses[i];
    PublishFinalWord(lookup.base,
                     lookup.record + static_cast<uint32_t>(offsetof(DnsResult, status)), status,
                     lookup.event);
  }

  void Expire(Lookup& lookup) override { Finish(lookup, kWsaEtimedout, {}); }

  uint32_t resolver_threads_ = 0;
  std::condition_variable resolvers_done_;
};

}  // namespace

bool WaitForDnsTimerScan(std::chrono::milliseconds bound) {
  return DnsService::Get().WaitForTimerScan(bound);
}
bool WaitForDnsResolversAtMost(uint32_t running, std::chrono::milliseconds bound) {
  return DnsService::Get().WaitForResolversAtMost(running, bound);
}

int32_t NetDll_XNetDnsLookup(uint32_t /*caller*/, uint32_t name, uint32_t event,
                             GuestPtr<be_u32> result) {
  if (!XNetStarted()) return static_cast<int32_t>(kWsaNotInitialised);
  if (!result) return static_cast<int32_t>(kWsaEfault);
  std::string text;
  if (!ReadGuestText(name, kDnsMaxNameLength, text) || text.empty()) {
    return static_cast<int32_t>(kWsaEinval);
  }
  const uint32_t record = crt::Malloc(sizeof(DnsResult));
  if (record == 0) return static_cast<int32_t>(kWsaEnobufs);
  DnsResult initial{};
  initial.status = static_cast<int32_t>(kWsaEinprogress);
  guest::At<DnsResult>(record) = initial;
  auto lookup = std::make_shared<Lookup>();
  lookup->record = record;
  lookup->event = event;
  lookup->base = guest::Base();
  lookup->deadline_ms =
      CurrentTimeSource()->NowMilliseconds() + CurrentNetworkOptions().dns_timeout_ms;
  if (const uint32_t error = DnsService::Get().Start(lookup, std::move(text)); error != 0) {
    crt::Free(record);
    return static_cast<int32_t>(error);
  }
  *result = record;
  return 0;
}

int32_t NetDll_XNetDnsRelease(uint32_t /*caller*/, GuestPtr<DnsResult> result) {
  return DnsService::Get().Release(result.address()) ? 0 : static_cast<int32_t>(kWsaEinval);
}

}  // namespace vdk::net

VDK_DEFINE_EXPORT(NetDll_XNetDnsLookup, vdk::net::NetDll_XNetDnsLookup)
VDK_DEFINE_EXPORT(NetDll_XNetDnsRelease, vdk::net::NetDll_XNetDnsRelease)
