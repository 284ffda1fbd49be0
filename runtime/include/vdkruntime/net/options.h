// What the network layer may reach, the clock its waits and name lookups read, and the resolver
// behind its name lookups.
//
// Reachability: every destination (connect, sendto, overlapped sends) and every local address a
// socket binds to is checked against the policy; a refused destination fails with
// kWsaEnetunreach, a refused local address with kWsaEaddrnotavail. Datagrams from addresses the
// policy does not reach are dropped unseen, and such peers' connections are turned away. A bind to
// the any-address binds to loopback alone while the policy reaches nothing beyond loopback. The
// program's default comes from two settings: net_reach_local (true: private, link-local, multicast
// and broadcast addresses) and net_reach_internet (false: every other address, and name lookups
// through the host's resolver). Loopback is always reachable by default.
//
// Time: the layer's waits (event waits, select, the overlapped-result wait) and the name-lookup
// time-out read the current time source; by default the guest time base in milliseconds (the same
// base as the kernel's tick count and performance counter). A test installs a ManualTimeSource and
// advances it; real waits then sleep in short slices and read the time source again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vdk::net {

struct ReachabilityPolicy {
  bool loopback = true;         // 127.0.0.0/8
  bool local_networks = false;  // 10/8, 172.16/12, 192.168/16, 169.254/16, 224/4, 255.255.255.255
  bool internet = false;        // every other address except 0.0.0.0
  std::vector<uint32_t> addresses;  // reachable whatever the classes say

  bool MayReach(uint32_t address) const;
  // Whether anything beyond loopback is reachable (a bind to the any-address binds to all
  // interfaces only then).
  bool ReachesBeyondLoopback() const;
};

struct NetworkOptions {
  ReachabilityPolicy reach;
  // How long a name lookup may take before it reports kWsaEtimedout (time-source milliseconds).
  uint32_t dns_timeout_ms = 5000;
  // QoS probes: the round trip each listed address answers with; a target that is not listed, or
  // that the policy does not reach, stays unanswered until the lookup's time (time-source
  // milliseconds) has passed.
  struct QosAnswer {
    uint32_t address = 0;
    uint16_t round_trip_ms = 0;
  };
  std::vector<QosAnswer> qos_answers;
  uint32_t qos_timeout_ms = 1000;
};

// The QoS answers of the setting net_qos_round_trips: "a.b.c.d=ms" entries separated by commas
// (round trips up to 65535 ms); a malformed entry is skipped.
std::vector<NetworkOptions::QosAnswer> ParseQosAnswers(const std::string& text);

// The options in force: the override when one is set, else the settings net_reach_local,
// net_reach_internet, net_dns_timeout_ms, net_qos_round_trips and net_qos_timeout_ms.
NetworkOptions CurrentNetworkOptions();
// Replaces the settings (tests); nothing goes back to them.
void SetNetworkOptions(std::optional<NetworkOptions> options);

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual uint64_t NowMilliseconds() const = 0;
  // The longest real-time sleep before a waiter reads the time again, for a deadline that is
  // remaining_ms away.
  virtual std::chrono::milliseconds SleepSlice(uint64_t remaining_ms) const = 0;
};

// The guest time base in milliseconds.
class GuestTimeSource final : public TimeSource {
 public:
  uint64_t NowMilliseconds() const override;
  std::chrono::milliseconds SleepSlice(uint64_t remaining_ms) const override;
};

// A time that moves only when told to.
class ManualTimeSource final : public TimeSource {
 public:
  explicit ManualTimeSource(uint64_t start_ms = 0) : now_(start_ms) {}
  uint64_t NowMilliseconds() const override { return now_.load(); }
  std::chrono::milliseconds SleepSlice(uint64_t remaining_ms) const override;
  void Advance(uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<uint64_t> now_;
};

// The time source in force; SetTimeSource(nullptr) goes back to the guest time base. A waiter
// holds the source it read, so a replaced source lives until its last waiter lets it go.
std::shared_ptr<const TimeSource> CurrentTimeSource();
void SetTimeSource(std::shared_ptr<const TimeSource> source);

// Name lookups: Resolve blocks for as long as the answer takes (a lookup's time-out does not wait
// for it) and gives the IPv4 addresses found, or nothing when the name is unknown.
class HostResolver {
 public:
  virtual ~HostResolver() = default;
  virtual std::optional<std::vector<uint32_t>> Resolve(const std::string& name) = 0;
};

// The resolver in force: the installed one, else the host's resolver while the policy reaches
// the internet, else one that knows only "localhost" and dotted addresses. The answers are then
// filtered by the policy.
std::shared_ptr<HostResolver> CurrentHostResolver();
void SetHostResolver(std::shared_ptr<HostResolver> resolver);

// Points a caller can wait on (each for at most `bound`; false when it passed): the QoS lookups'
// or the name lookups' timer has judged every open record at the time source's current time (a
// record still open then was not due); at most `running` name lookups' resolvers still run (the
// others' answers have been written into their records or dropped).
bool WaitForQosTimerScan(std::chrono::milliseconds bound);
bool WaitForDnsTimerScan(std::chrono::milliseconds bound);
bool WaitForDnsResolversAtMost(uint32_t running, std::chrono::milliseconds bound);

}  // namespace vdk::net
