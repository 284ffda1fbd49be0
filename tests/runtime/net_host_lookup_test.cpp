// Host-side name lookups of the network layer: the layer's resolver, its policy and its time-out.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/net/host_lookup.h>
#include <vdkruntime/net/options.h>
#include <vdkruntime/net/records.h>

#include "runtime/net_fixture.h"

namespace {

namespace net = vdk::net;

// Answers every name with `answer` once `gate` is ready; counts the names it is asked.
class GatedResolver final : public net::HostResolver {
 public:
  GatedResolver(std::optional<std::vector<uint32_t>> answer, std::shared_future<void> gate)
      : answer_(std::move(answer)), gate_(std::move(gate)) {}
  std::optional<std::vector<uint32_t>> Resolve(const std::string& /*name*/) override {
    ++asked_;
    // The count rises before the wait, so a lookup that gives up while the gate is shut still
    // counts. asked_ is atomic because this call can then be blocked on another thread while the
    // test reads it.
    gate_.wait();
    return answer_;
  }
  int asked() const { return asked_.load(); }

 private:
  std::optional<std::vector<uint32_t>> answer_;
  std::shared_future<void> gate_;
  std::atomic<int> asked_{0};
};

class NetHostLookupTest : public NetTest {
 protected:
  // Call it once per case: open_ hands out its future a single time, and a second get_future
  // throws. The caller keeps the resolver to read asked() later.
  std::shared_ptr<GatedResolver> Install(std::optional<std::vector<uint32_t>> answer) {
    auto resolver = std::make_shared<GatedResolver>(std::move(answer), open_.get_future().share());
    net::SetHostResolver(resolver);
    return resolver;
  }
  void TearDown() override {
    // Releases a resolver still blocked on the gate; opened_ guards this because setting a promise
    // twice throws.
    if (!opened_) open_.set_value();
    NetTest::TearDown();
  }
  void Open() {
    open_.set_value();
    opened_ = true;
  }

  std::promise<void> open_;
  bool opened_ = false;
};

TEST_F(NetHostLookupTest, AnswersAreTheResolversAddressesThePolicyReaches) {
  struct Case {
    std::optional<std::vector<uint32_t>> answer;
    uint32_t error;
    std::vector<uint32_t> addresses;
  };
  const Case cases[] = {
      {std::vector<uint32_t>{0x08080808, kLoopback, 0x0A000001, 0x7F000002},
       0,
       {kLoopback, 0x7F000002}},
      {std::vector<uint32_t>{0x08080808}, net::kWsaHostNotFound, {}},  // beyond the policy
      {std::nullopt, net::kWsaHostNotFound, {}},                       // unknown
  };
  for (const Case& c : cases) {
    // Each case needs its own answer, so Install with its single gate does not serve here. The
    // value is set before the local promise dies, so Resolve returns without waiting.
    net::SetHostResolver(std::make_shared<GatedResolver>(c.answer, [] {
      std::promise<void> ready;
      ready.set_value();
      return ready.get_future().share();
    }()));
    const net::HostLookupResult found = net::LookUpHostName("master.example");
    EXPECT_EQ(found.error, c.error);
    EXPECT_EQ(found.addresses, c.addresses);
  }
}

TEST_F(NetHostLookupTest, ADottedAddressIsItsOwnAnswerStillCheckedByThePolicy) {
  auto resolver = Install(std::vector<uint32_t>{kLoopback});
  Open();
  EXPECT_EQ(net::LookUpHostName("127.0.0.9").addresses, std::vector<uint32_t>{0x7F000009});
  EXPECT_EQ(net::LookUpHostName("10.1.2.3").error, net::kWsaHostNotFound);
  EXPECT_EQ(resolver->asked(), 0);
  // A name of 256 characters is refused before the resolver is asked, as the count below shows.
  EXPECT_EQ(net::LookUpHostName(std::string(256, 'a')).error, net::kWsaHostNotFound);
  EXPECT_EQ(resolver->asked(), 0);
}

TEST_F(NetHostLookupTest, ALookupTimesOutOnTheDrivenClockAndItsLateAnswerIsDropped) {
  auto clock = std::make_shared<net::ManualTimeSource>(50);
  net::SetTimeSource(clock);
  auto resolver = Install(std::vector<uint32_t>{kLoopback});
  ClockDriver driver(*clock, 3000);  // the fixture's time-out
  const net::HostLookupResult found = net::LookUpHostName("slow.example");
  EXPECT_FALSE(driver.Returned());
  EXPECT_EQ(found.error, net::kWsaEtimedout);
  EXPECT_TRUE(found.addresses.empty());
  // The resolver was entered and is still behind the gate, so it was the time-out that ended the
  // lookup.
  EXPECT_EQ(resolver->asked(), 1);
  Open();  // the late answer goes nowhere
}

}  // namespace
