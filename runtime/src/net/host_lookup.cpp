// Host-side name lookups: the resolver runs on a thread of its own, the caller waits on the
// layer's time source and leaves at the time-out; the state they share outlives whichever of
// them finishes last, so a late answer lands in a state nobody reads any more.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>

#include <vdkruntime/net/host_lookup.h>
#include <vdkruntime/net/options.h>
#include <vdkruntime/net/records.h>

namespace vdk::net {
namespace {

// Most resolver threads of host lookups alive at once (a timed-out lookup keeps its thread until
// the resolver returns).
constexpr uint32_t kMaxHostLookupThreads = 16;
std::atomic<uint32_t> g_lookup_threads{0};

struct PendingLookup {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::optional<std::vector<uint32_t>> found;
};

HostLookupResult Reachable(const std::vector<uint32_t>& found) {
  const ReachabilityPolicy reach = CurrentNetworkOptions().reach;
  HostLookupResult result;
  for (uint32_t address : found) {
    if (reach.MayReach(address) && result.addresses.size() < kDnsMaxAddresses) {
      result.addresses.push_back(address);
    }
  }
  if (result.addresses.empty()) result.error = kWsaHostNotFound;
  return result;
}

}  // namespace

HostLookupResult LookUpHostName(const std::string& name) {
  in_addr dotted{};
  if (inet_pton(AF_INET, name.c_str(), &dotted) == 1) return Reachable({ntohl(dotted.s_addr)});
  if (name.empty() || name.size() > kDnsMaxNameLength) return {kWsaHostNotFound, {}};

  if (g_lookup_threads.fetch_add(1) >= kMaxHostLookupThreads) {
    g_lookup_threads.fetch_sub(1);
    return {kWsaEnobufs, {}};
  }
  const std::shared_ptr<const TimeSource> time = CurrentTimeSource();
  const uint64_t deadline = time->NowMilliseconds() + CurrentNetworkOptions().dns_timeout_ms;
  auto pending = std::make_shared<PendingLookup>();
  std::thread([pending, name, resolver = CurrentHostResolver()] {
    std::optional<std::vector<uint32_t>> found = resolver->Resolve(name);
    {
      std::lock_guard lock(pending->mutex);
      pending->found = std::move(found);
      pending->done = true;
    }
    pending->answered.notify_all();
    g_lookup_threads.fetch_sub(1);
  }).detach();

  std::unique_lock lock(pending->mutex);
  for (;;) {
    if (pending->done) {
      if (!pending->found) return {kWsaHostNotFound, {}};
      return Reachable(*pending->found);
    }
    const uint64_t now = time->NowMilliseconds();
    if (now >= deadline) return {kWsaEtimedout, {}};
    pending->answered.wait_for(lock, time->SleepSlice(deadline - now));
  }
}

}  // namespace vdk::net
