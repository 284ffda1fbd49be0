// A stream's connection table under closes that outnumber the opens and removals from its middle.
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/endpoint_address.h"
#include "online/connection_manager/transport_connections.h"

namespace {

namespace cm = tavo::online::connection_manager;

// Exercises the connection table through guest-style 32-bit addresses: the fixture plants a stream
// and its address records at fixed places, and the tests read and write connection fields by
// offset. Connections come from a lookup that takes no user or from an open that takes one, and
// closes then decide whether they stay. Each test ends with an empty table, and teardown destroys
// the table before the address records.
constexpr uint32_t kStream = 0x82600000;     // 52-byte stream
constexpr uint32_t kAddresses = 0x82600100;  // 76-byte address records, 0x80 apart
constexpr uint32_t kTexts = 0x82601000;
constexpr uint32_t kStreamType = 4;
// Connection fields: user count, state.
constexpr uint32_t kUsers = 100, kState = 136;

class OnlineTransportConnectionsReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kStream, 0);
    PlantU32(kStream + kStreamType, 2);
    // The second argument bounds the number of connections; with 0 the table still accepts the
    // three opened below.
    cm::InitConnectionTable(kStream, 0);
  }
  void TearDown() override {
    cm::DestroyConnectionTable(kStream);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(Address(i));
    OnlineTest::TearDown();
  }
  static uint32_t Address(uint32_t i) { return kAddresses + 0x80 * i; }
  uint32_t MakeAddress(const std::string& text) {
    // Text slots are 64 bytes apart, so a longer string would run into the next one; the longest
    // here takes 30 with its terminator.
    const uint32_t at = kTexts + 0x40 * made_;
    PlantString(at, text);
    cm::ConstructEndpointAddressFromText(Address(made_), at);
    return Address(made_++);
  }
  uint32_t made_ = 0;
};

TEST_F(OnlineTransportConnectionsReviewTest, AClosedConnectionWithoutUsersKeepsNoUsersAndLeaves) {
  const uint32_t address = MakeAddress("udp://address=10.0.0.2;port=9");
  // Unlike OpenConnection, this adds no user, so the first close already finds the count at 0.
  const uint32_t c = cm::FindOrCreateConnection(kStream, address, 1);
  ASSERT_NE(c, 0u);
  ASSERT_EQ(ReadU32(c + kUsers), 0u);
  // Connected: the close with no user to take leaves the count at 0 and the connection in place.
  PlantU32(c + kState, 2);
  cm::CloseConnection(kStream, c);
  EXPECT_EQ(ReadU32(c + kUsers), 0u);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
  // Idle again: the next close removes it.
  PlantU32(c + kState, 0);
  cm::CloseConnection(kStream, c);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
}

TEST_F(OnlineTransportConnectionsReviewTest, RemovingAMiddleConnectionKeepsTheOthersFound) {
  // The rounds remove the first, middle and last connection in turn. made_ keeps growing across
  // them, so nine address records are used, ending at 0x82600580, below kTexts.
  for (uint32_t removed = 0; removed < 3; ++removed) {
    std::array<uint32_t, 3> addresses{}, connections{};
    for (uint32_t i = 0; i < 3; ++i) {
      addresses[i] = MakeAddress("udp://address=10.0.1." + std::to_string(i + 1) + ";port=9");
      connections[i] = cm::OpenConnection(kStream, addresses[i], 1);
      ASSERT_NE(connections[i], 0u);
    }
    cm::CloseConnection(kStream, connections[removed]);
    EXPECT_EQ(cm::CountStreamConnections(kStream), 2u) << removed;
    for (uint32_t i = 0; i < 3; ++i) {
      if (i == removed) continue;
      // Found again, not made anew.
      EXPECT_EQ(cm::FindOrCreateConnection(kStream, addresses[i], 1), connections[i]) << removed;
      // The lookup left the count at 1, so a single close per survivor empties the table for the
      // next round.
      EXPECT_EQ(ReadU32(connections[i] + kUsers), 1u);
    }
    EXPECT_EQ(cm::CountStreamConnections(kStream), 2u) << removed;
    for (uint32_t i = 0; i < 3; ++i) {
      if (i != removed) cm::CloseConnection(kStream, connections[i]);
    }
    EXPECT_EQ(cm::CountStreamConnections(kStream), 0u) << removed;
  }
}

}  // namespace
