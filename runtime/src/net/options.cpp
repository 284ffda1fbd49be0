/*
 * Answers three questions for the rest of the layer: which addresses may be reached, what time it
 * is, and who resolves names. The Set functions store the program's choices in one InstalledState
 * under its mutex, and the Current functions return a copy or a shared reference, so a caller
 * keeps a steady view while another thread installs something new. Where nothing is installed, the
 * answer comes from the library settings, the guest clock, or a resolver chosen by the policy. The
 * mutex is not recursive, so the fallbacks that ask for the current options do so after releasing
 * it.
 */
#include <algorithm>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <vdkruntime/clock.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/net/options.h>

#include "net_internal.h"

namespace vdk::net {

namespace {

// `network` must have its host bits clear, or nothing matches. For prefix 12 the mask is
// 0xFFF00000: 0xAC140102 masks to 0xAC100000 and so belongs to that network.
bool InRange(uint32_t address, uint32_t network, int prefix) {
  // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined.
  const uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
  return (address & mask) == network;
}

// Besides the private ranges this takes in link-local, multicast and the limited broadcast
// address, so broadcasts follow the local_networks switch and not the internet one.
bool IsLocalNetwork(uint32_t address) {
  return InRange(address, 0x0A000000, 8) || InRange(address, 0xAC100000, 12) ||
         InRange(address, 0xC0A80000, 16) || InRange(address, 0xA9FE0000, 16) ||
         InRange(address, 0xE0000000, 4) || address == 0xFFFFFFFF;
}

// What the program installed: the options, the time source and the resolver. The layer's own
// threads read it (the name lookups' resolver threads and their time-out thread, the I/O thread)
// and are never joined: they may still run while the process exits, after its static objects are
// destroyed. So it is never destroyed.
struct InstalledState {
  std::mutex mutex;
  std::optional<NetworkOptions> options;
  std::shared_ptr<const TimeSource> time_source;  // null: the guest time base
  std::shared_ptr<HostResolver> resolver;         // null: by the policy
  const std::shared_ptr<const TimeSource> guest_time = std::make_shared<const GuestTimeSource>();
};

InstalledState& Installed() {
  static InstalledState* state = new InstalledState;  // lives as long as the process
  return *state;
}

// Names the host knows without asking anyone: "localhost" and dotted addresses.
class LocalResolver final : public HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    if (name == "localhost" || name.ends_with(".localhost")) {
      return std::vector<uint32_t>{0x7F000001};
    }
    in_addr address{};
    if (::inet_pton(AF_INET, name.c_str(), &address) == 1) {
      return std::vector<uint32_t>{ntohl(address.s_addr)};
    }
    // LookUpHostName reports an empty result as kWsaHostNotFound.
    return std::nullopt;
  }
};

// The host's resolver (IPv4 answers only).
class SystemResolver final : public HostResolver {
 public:
  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
    std::vector<uint32_t> addresses;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET) continue;
      sockaddr_in address{};
      std::memcpy(&address, entry->ai_addr, sizeof address);
      const uint32_t value = ntohl(address.sin_addr.s_addr);
      // Drops repeats but keeps the resolver's order, which matters because LookUpHostName cuts
      // the list at kDnsMaxAddresses.
      if (std::find(addresses.begin(), addresses.end(), value) == addresses.end()) {
        addresses.push_back(value);
      }
    }
    ::freeaddrinfo(found);
    if (addresses.empty()) return std::nullopt;
    return addresses;
  }
};

}  // namespace

// The order decides: a listed address is reachable whatever the switches say, even address 0. With
// local_networks off and only 0xC0A80105 listed, that address passes and 0xC0A80106 does not.
bool ReachabilityPolicy::MayReach(uint32_t address) const {
  if (std::find(addresses.begin(), addresses.end(), address) != addresses.end()) return true;
  if (address == 0) return false;
  if (InRange(address, 0x7F000000, 8)) return loopback;
  if (IsLocalNetwork(address)) return local_networks;
  return internet;
}

bool ReachabilityPolicy::ReachesBeyondLoopback() const {
  if (local_networks || internet) return true;
  // Listed loopback addresses do not count, and an empty list gives false.
  return std::any_of(addresses.begin(), addresses.end(),
                     [](uint32_t address) { return !InRange(address, 0x7F000000, 8); });
}

NetworkOptions CurrentNetworkOptions() {
  {
    InstalledState& installed = Installed();
    std::lock_guard lock(installed.mutex);
    if (installed.options) return *installed.options;
  }
  cvar::LibraryFlags& settings = cvar::Library();
  NetworkOptions options;
  // Without installed options loopback is on whatever the settings say; only installed options can
  // turn it off.
  options.reach.loopback = true;
  options.reach.local_networks = settings.net_reach_local.Get();
  options.reach.internet = settings.net_reach_internet.Get();
  options.dns_timeout_ms = settings.net_dns_timeout_ms.Get();
  options.qos_answers = ParseQosAnswers(settings.net_qos_round_trips.Get());
  options.qos_timeout_ms = settings.net_qos_timeout_ms.Get();
  return options;
}

bool MayReachNow(uint32_t address) {
  {
    InstalledState& installed = Installed();
    std::lock_guard lock(installed.mutex);
    if (installed.options) return installed.options->reach.MayReach(address);
  }
  // The settings: no address list to copy.
  return CurrentNetworkOptions().reach.MayReach(address);
}

// Passing nothing goes back to the library settings. Callers that already took a copy keep the old
// values.
void SetNetworkOptions(std::optional<NetworkOptions> options) {
  InstalledState& installed = Installed();
  std::lock_guard lock(installed.mutex);
  installed.options = std::move(options);
}

uint64_t GuestTimeSource::NowMilliseconds() const {
  // Divides by the ticks in a millisecond rather than multiplying the tick count by 1000, which
  // could overflow.
  return chrono::Clock::QueryGuestTickCount() / (chrono::Clock::kGuestTickFrequency / 1000);
}

std::chrono::milliseconds GuestTimeSource::SleepSlice(uint64_t remaining_ms) const {
  return std::chrono::milliseconds(remaining_ms);
}

// Ignores the time left and has waiters read the time again after a millisecond of real sleep.
std::chrono::milliseconds ManualTimeSource::SleepSlice(uint64_t /*remaining_ms*/) const {
  return std::chrono::milliseconds(1);
}

std::shared_ptr<const TimeSource> CurrentTimeSource() {
  InstalledState& installed = Installed();
  std::lock_guard lock(installed.mutex);
  // The returned reference keeps a source alive for the deadlines that hold it, even after it is
  // replaced.
  return installed.time_source ? installed.time_source : installed.guest_time;
}

void SetTimeSource(std::shared_ptr<const TimeSource> source) {
  InstalledState& installed = Installed();
  std::lock_guard lock(installed.mutex);
  installed.time_source = std::move(source);
}

std::shared_ptr<HostResolver> CurrentHostResolver() {
  {
    InstalledState& installed = Installed();
    std::lock_guard lock(installed.mutex);
    // One installed resolver serves all lookups, and each lookup runs on its own thread, so its
    // Resolve may be called from several threads at once.
    if (installed.resolver) return installed.resolver;
  }
  if (CurrentNetworkOptions().reach.internet) return std::make_shared<SystemResolver>();
  return std::make_shared<LocalResolver>();
}

void SetHostResolver(std::shared_ptr<HostResolver> resolver) {
  InstalledState& installed = Installed();
  std::lock_guard lock(installed.mutex);
  installed.resolver = std::move(resolver);
}

std::vector<NetworkOptions::QosAnswer> ParseQosAnswers(const std::string& text) {
  std::vector<NetworkOptions::QosAnswer> answers;
  size_t start = 0;
  // The last entry ends at text.size(), which moves start one past it and stops the loop. An empty
  // text makes one pass with an empty entry, which is skipped.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string entry = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    in_addr address{};
    if (::inet_pton(AF_INET, entry.substr(0, equals).c_str(), &address) != 1) continue;
    const std::string digits = entry.substr(equals + 1);
    // With digits only and at most five of them, stoul below cannot throw. Five are enough for
    // 65535, but "000030" is refused for its length.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const unsigned long round_trip = std::stoul(digits);
    if (round_trip > 0xFFFF) continue;
    answers.push_back({ntohl(address.s_addr), static_cast<uint16_t>(round_trip)});
  }
  return answers;
}

}  // namespace vdk::net
