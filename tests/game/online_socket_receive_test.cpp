// Arming a datagram socket's receive: the buffer the receive operation holds, the post, a second
// start that changes nothing, and the starts that cannot post, which leave the socket unarmed
// (their lines throttled).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "online/collections/socket_slots.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/shared_objects/logging/log_throttle.h"
#include "online/shared_objects/network/socket_receive.h"
#include "support/log_capture.h"

namespace {

namespace col = tavo::online::collections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;
namespace net = vdk::net;

constexpr uint32_t kSocket = 0x82600000;  // a datagram socket object (288 bytes)
constexpr uint32_t kSet = 0x82600200;
constexpr uint32_t kBindAddress = 0x82600300;
// Datagram socket object fields after the 160-byte socket; operation and buffer fields.
constexpr uint32_t kHandle = 144, kOperationSet = 160, kReceiving = 165, kReceiveOperation = 172,
                   kSourceAddress = 176;
constexpr uint32_t kOpData = 0, kOpLength = 4, kOpTransferred = 8, kOpAddress = 16, kOpStatus = 20,
                   kOpKind = 21, kOpHeld = 24;
constexpr uint32_t kBufCount = 4, kBufData = 8, kBufSize = 12, kBufCapacity = 16;

class OnlineKeysSocketReceiveTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    cr::NetSocketInit(kSocket, 0);
    cr::SocketOperationSetInit(kSet);
    operation_ = cr::AllocateSocketOperation(kSet);
    ASSERT_NE(operation_, 0u);
    PlantU32(kSocket + kOperationSet, kSet);
    PlantU32(kSocket + kReceiveOperation, operation_);
    PlantU8(kSocket + kReceiving, 0);
    PlantU8(kSocket + 164, 0);
  }
  void TearDown() override {
    // As the socket's own teardown goes: closed first, so a posted receive ends; then the slot
    // release waits for it, gives up the held buffer and frees the operation.
    fn::SocketClose(kSocket);
    col::ReleaseSocketIoSlot(kSocket, operation_);
    cr::SocketOperationSetDestroy(kSet);
    cr::NetSocketDestroy(kSocket);
    OnlineNetTest::TearDown();
  }
  void OpenAndBind() {
    ASSERT_EQ(cr::NetSocketOpen(kSocket, 1), 1u);
    PlantAddress(kBindAddress, kLoopback, 0);
    ASSERT_EQ(net::NetDll_bind(1, ReadU32(kSocket + kHandle),
                               vdk::GuestPtr<net::SockAddrIn>(kBindAddress), 16),
              0);
  }
  uint32_t operation_ = 0;
};

TEST_F(OnlineKeysSocketReceiveTest, AStartHoldsANewBufferAndPostsTheReceiveIntoIt) {
  OpenAndBind();
  PlantU32(operation_ + kOpTransferred, 77);
  ASSERT_TRUE(so::SocketStartReceive(kSocket, 1500));
  EXPECT_EQ(ReadU8(kSocket + kReceiving), 1u);
  const uint32_t buffer = ReadU32(operation_ + kOpHeld);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(buffer + kBufCount), 1u);
  EXPECT_EQ(ReadU32(buffer + kBufSize), 0u);
  EXPECT_EQ(ReadU32(buffer + kBufCapacity), 1500u);
  EXPECT_EQ(ReadU32(operation_ + kOpData), ReadU32(buffer + kBufData));
  EXPECT_EQ(ReadU32(operation_ + kOpLength), 1500u);
  EXPECT_EQ(ReadU32(operation_ + kOpTransferred), 0u);
  EXPECT_EQ(ReadU32(operation_ + kOpAddress), kSocket + kSourceAddress);
  EXPECT_EQ(ReadU8(operation_ + kOpKind), 3u);  // a receive in flight
  EXPECT_EQ(ReadU8(operation_ + kOpStatus), 1u);
}

TEST_F(OnlineKeysSocketReceiveTest, ASecondStartOnAnArmedSocketChangesNothing) {
  OpenAndBind();
  ASSERT_TRUE(so::SocketStartReceive(kSocket, 512));
  const uint32_t buffer = ReadU32(operation_ + kOpHeld);
  EXPECT_TRUE(so::SocketStartReceive(kSocket, 2048));
  EXPECT_EQ(ReadU32(operation_ + kOpHeld), buffer);
  EXPECT_EQ(ReadU32(buffer + kBufCapacity), 512u);
  EXPECT_EQ(ReadU32(buffer + kBufCount), 1u);
}

TEST_F(OnlineKeysSocketReceiveTest, AFailedPostLeavesTheSocketUnarmedWithNothingHeld) {
  // Never opened: the platform refuses the receive.
  EXPECT_FALSE(so::SocketStartReceive(kSocket, 1024));
  EXPECT_EQ(ReadU8(kSocket + kReceiving), 0u);
  EXPECT_EQ(ReadU32(operation_ + kOpHeld), 0u);
  // Once the socket is open a new start arms it.
  OpenAndBind();
  EXPECT_TRUE(so::SocketStartReceive(kSocket, 1024));
  EXPECT_EQ(ReadU8(kSocket + kReceiving), 1u);
}

TEST_F(OnlineKeysSocketReceiveTest, AStartWithoutABufferLeavesTheSocketUnarmed) {
  OpenAndBind();
  for (const uint32_t capacity : {0u, 0xFFFFFFF0u}) {
    EXPECT_FALSE(so::SocketStartReceive(kSocket, capacity)) << capacity;
    EXPECT_EQ(ReadU8(kSocket + kReceiving), 0u);
    EXPECT_EQ(ReadU32(operation_ + kOpHeld), 0u);
    EXPECT_EQ(ReadU8(operation_ + kOpStatus), 0u);
  }
}

TEST_F(OnlineKeysSocketReceiveTest, ASocketWithoutAReceiveOperationIsNotArmed) {
  PlantU32(kSocket + kReceiveOperation, 0);
  EXPECT_FALSE(so::SocketStartReceive(kSocket, 1024));
  EXPECT_EQ(ReadU8(kSocket + kReceiving), 0u);
  PlantU32(kSocket + kReceiveOperation, operation_);
}

// A stranger who makes every post fail (datagrams larger than the buffer) gets one line per
// interval, each with the count of the refused posts since the line before.
TEST_F(OnlineKeysSocketReceiveTest, RefusedPostsAreLoggedOncePerIntervalWithTheirCount) {
  DrivenCounter clock;
  const auto refusal_lines = [](const tavo::test::LogCapture& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines())
      if (line.find("could not be posted") != std::string::npos) lines.push_back(line);
    return lines;
  };
  // The line's throttle lives for the process: what earlier cases counted is reported first,
  // by posts an interval apart until one is logged (the second at the latest once the time has
  // passed an earlier case's line).
  {
    tavo::test::LogCapture earlier;
    for (int i = 0; i < 4 && refusal_lines(earlier).empty(); ++i) {
      clock.Advance(so::kHostileInputLogIntervalMs);
      EXPECT_FALSE(so::SocketStartReceive(kSocket, 1024));
    }
    ASSERT_EQ(refusal_lines(earlier).size(), 1u);
  }
  clock.Advance(so::kHostileInputLogIntervalMs);

  tavo::test::LogCapture log;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_FALSE(so::SocketStartReceive(kSocket, 1024));
    if (i % 100 == 99) clock.Advance(so::kHostileInputLogIntervalMs / 25);  // 8 s in all
  }
  std::vector<std::string> lines = refusal_lines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("; 1 refused post(s)"), std::string::npos) << lines[0];

  clock.Advance(so::kHostileInputLogIntervalMs);
  EXPECT_FALSE(so::SocketStartReceive(kSocket, 1024));
  lines = refusal_lines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("; 2000 refused post(s)"), std::string::npos) << lines[1];
  EXPECT_EQ(ReadU8(kSocket + kReceiving), 0u);
  EXPECT_EQ(ReadU32(operation_ + kOpHeld), 0u);
}

}  // namespace
