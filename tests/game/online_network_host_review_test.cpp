// The port handlers' registrations after their destruction: a handler registered under any
// handler number of its class leaves no entry naming it, while the single entry of two handlers
// with one key is still removed by destroying either.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_ports.h"

namespace {

namespace cn = tavo::online::connections;

constexpr uint32_t kRegistry = 1528;  // the host's registry {first, last, end}, 8-byte entries
constexpr uint32_t kNumber = 12;      // the handler's handler number byte
constexpr uint32_t kHost = 0x82600000;
constexpr uint32_t kHandlers = 0x82602000;  // 32 bytes apart

uint32_t Handler(uint32_t i) {
  return kHandlers + 32 * i;
}

class OnlineNetworkHostReviewTest : public OnlineTest {
 protected:
  // The registry's entries as {key, handler}.
  std::vector<std::pair<uint8_t, uint32_t>> Entries() {
    std::vector<std::pair<uint8_t, uint32_t>> entries;
    const uint32_t last = ReadU32(kHost + kRegistry + 4);
    for (uint32_t at = ReadU32(kHost + kRegistry); at < last; at += 8)
      entries.emplace_back(ReadU8(at), ReadU32(at + 4));
    return entries;
  }
};

TEST_F(OnlineNetworkHostReviewTest, ADestroyedHandlerLeavesNoEntryNamingIt) {
  struct Case {
    uint8_t number;       // the handler number given at construction (0: the first free)
    uint8_t key;          // the key it is registered under
  };
  const Case cases[] = {{3, 0x63}, {15, 0x6F}, {0, 0x6F}, {1, 0x61}};
  for (const Case& c : cases) {
    cn::ConstructNetworkHost(kHost);
    cn::ConstructPortHandler(Handler(0), 6, c.number, kHost);
    cn::ConstructPortHandler(Handler(1), 2, 1, kHost);  // another class stays registered
    ASSERT_EQ(Entries(), (std::vector<std::pair<uint8_t, uint32_t>>{{0x21, Handler(1)},
                                                                     {c.key, Handler(0)}}))
        << int(c.number);
    EXPECT_EQ(ReadU8(Handler(0) + kNumber), c.number);
    cn::DestroyPortHandler(Handler(0));
    EXPECT_EQ(Entries(), (std::vector<std::pair<uint8_t, uint32_t>>{{0x21, Handler(1)}}))
        << int(c.number);
    EXPECT_EQ(ReadU32(Handler(0)), cn::PortHandlerBaseTable());
    cn::DestroyPortHandler(Handler(1));
    EXPECT_TRUE(Entries().empty());
    cn::DestroyNetworkHost(kHost);
  }
}

TEST_F(OnlineNetworkHostReviewTest, TwoHandlersOfOneKeyShareTheirSingleEntry) {
  // Destroying the unregistered one still removes the entry (class, 1), as before.
  cn::ConstructNetworkHost(kHost);
  cn::ConstructPortHandler(Handler(0), 5, 1, kHost);
  cn::ConstructPortHandler(Handler(1), 5, 1, kHost);
  EXPECT_EQ(Entries(), (std::vector<std::pair<uint8_t, uint32_t>>{{0x51, Handler(0)}}));
  cn::DestroyPortHandler(Handler(1));
  EXPECT_TRUE(Entries().empty());
  cn::DestroyPortHandler(Handler(0));
  EXPECT_TRUE(Entries().empty());
  cn::DestroyNetworkHost(kHost);
}

}  // namespace
