// The reference a datagram socket object's send operation holds on the buffer it sends: taken
// when the send starts, dropped when the send completes (at once, through the operation set's
// wait, or refused), when a later send finds it still there, and when the operation is released;
// a send still in flight keeps it against a later send; and the send that gives up the caller's
// reference in the same call.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/packets/buffer_send.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/operation.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace net = vdk::net;

constexpr uint32_t kSender = 0x82600000;  // a datagram socket object (288 bytes)
constexpr uint32_t kSet = 0x82600200;
constexpr uint32_t kPayload = 0x82600300;
constexpr uint32_t kOther = 0x82600340;
constexpr uint32_t kTo = 0x82600380;
constexpr uint32_t kData = 0x82601000;
// Datagram socket object fields after the 160-byte socket; operation fields.
constexpr uint32_t kSendPosted = 164, kSendOperation = 168;
constexpr uint32_t kOpStatus = 20, kOpKind = 21, kOpSpareWord = 24, kOpOverlappedStatus = 28,
                   kOpSocket = 56;
constexpr uint32_t kSetEvents = 56;

class SendBufferTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    cr::NetSocketInit(kSender, 0);
    ASSERT_EQ(cr::NetSocketOpen(kSender, 1), 1u);
    cr::SocketOperationSetInit(kSet);
    operation_ = cr::AllocateSocketOperation(kSet);
    ASSERT_NE(operation_, 0u);
    PlantU32(kSender + kSendOperation, operation_);
    PlantU8(kSender + kSendPosted, 0);
    // The destination: a loopback port of a socket bound for the case.
    peer_ = net::NetDll_socket(1, 2, net::kSockDgram, 17);
    ASSERT_NE(peer_, 0xFFFFFFFFu);
    PlantAddress(kTo, kLoopback, 0);
    ASSERT_EQ(net::NetDll_bind(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kTo), 16), 0);
    PlantU32(kTo + 16, 16);
    ASSERT_EQ(net::NetDll_getsockname(1, peer_, vdk::GuestPtr<net::SockAddrIn>(kTo),
                                      vdk::GuestPtr<vdk::be_s32>(kTo + 16)),
              0);
    PlantString(kData, "datagram");
    // Each buffer: the test's reference plus the one a sender gives up.
    PlantPooledBuffer(kPayload, kData, 8, 16);
    fn::RefCountedAddRefCall(kPayload);
    PlantPooledBuffer(kOther, kData, 8, 16);
    fn::RefCountedAddRefCall(kOther);
  }
  void TearDown() override {
    if (operation_ != 0) cr::ReleaseSocketOperation(kSet, operation_);
    cr::SocketOperationSetDestroy(kSet);
    cr::NetSocketDestroy(kSender);
    net::NetDll_closesocket(1, peer_);
    OnlineNetTest::TearDown();
  }

  // A send in flight as the platform leaves it: pending, kind 2, the buffer held by the word.
  void PlantPendingSend(uint32_t buffer) {
    PlantU8(operation_ + kOpStatus, 1);
    PlantU8(operation_ + kOpKind, 2);
    PlantU32(operation_ + kOpSpareWord, buffer);
    fn::RefCountedAddRefCall(buffer);
  }

  uint32_t operation_ = 0;
  uint32_t peer_ = 0;
};

TEST_F(SendBufferTest, ASendThatCompletesAtOnceDropsTheOperationsReference) {
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 1u);
  EXPECT_EQ(ReadU8(operation_ + kOpStatus), 2u);  // a loopback datagram goes at once
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);  // as before the send

  // A send the platform refuses (the socket closed) completes with its error and drops it too.
  fn::SocketClose(kSender);
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 1u);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
}

TEST_F(SendBufferTest, APendingSendKeepsItsBufferUntilTheSetsWaitCompletesIt) {
  PlantPendingSend(kPayload);
  EXPECT_EQ(ReferenceCount(kPayload), 3u);
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 0u);  // nothing signalled: still in flight
  EXPECT_EQ(ReferenceCount(kPayload), 3u);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), kPayload);

  const uint32_t event = ReadU32(ReadU32(kSet + kSetEvents));  // slot 0's
  net::NetDll_WSASetEvent(1, event);
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 1u);
  EXPECT_EQ(ReadU8(operation_ + kOpStatus), 2u);
  EXPECT_EQ(ReadU8(operation_ + kOpKind), 0u);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
}

TEST_F(SendBufferTest, OnlyASendsCompletionDropsTheWord) {
  // A completed receive keeps its flags word: it holds no buffer.
  PlantU8(operation_ + kOpStatus, 1);
  PlantU8(operation_ + kOpKind, 3);
  PlantU32(operation_ + kOpSpareWord, kOther);
  fn::SocketOperationSetCompleted(operation_);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), kOther);
  EXPECT_EQ(ReferenceCount(kOther), 2u);
  // A send's empty word stays empty.
  PlantU8(operation_ + kOpKind, 2);
  PlantU32(operation_ + kOpSpareWord, 0);
  fn::SocketOperationSetCompleted(operation_);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), 0u);
}

TEST_F(SendBufferTest, AReferenceLeftByASendThatNeverCompletedGoesWithTheNextSendOrTheRecord) {
  PlantPendingSend(kOther);
  EXPECT_EQ(ReferenceCount(kOther), 3u);
  PlantU8(operation_ + kOpStatus, 0);
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReferenceCount(kOther), 2u);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);

  PlantPendingSend(kPayload);
  EXPECT_EQ(ReferenceCount(kPayload), 3u);
  cr::ReleaseSocketOperation(kSet, operation_);
  operation_ = 0;
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
}

TEST_F(SendBufferTest, ASendStillInFlightKeepsItsBufferAndTheNextDatagramIsNotSent) {
  // The earlier send as the platform leaves it when the socket's send queue was full: pending,
  // its overlapped block's status word 996 (in progress), started by the sender.
  PlantPendingSend(kOther);
  PlantU32(operation_ + kOpSocket, kSender);
  PlantU32(operation_ + kOpOverlappedStatus, 996);
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 1u);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), kOther);
  EXPECT_EQ(ReferenceCount(kOther), 3u);  // still read by its send
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
  EXPECT_EQ(ReadU8(operation_ + kOpStatus), 1u);
  EXPECT_EQ(cr::SendBufferAndRelease(kSender, kPayload, kTo), 1u);
  EXPECT_EQ(ReferenceCount(kOther), 3u);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);  // the test's own
  fn::RefCountedAddRefCall(kPayload);

  // Once the platform has ended it, the next send completes it (its buffer given up) and goes.
  PlantU32(operation_ + kOpOverlappedStatus, 0);
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReferenceCount(kOther), 2u);
  EXPECT_EQ(ReadU8(operation_ + kOpStatus), 2u);
  EXPECT_EQ(ReadU32(operation_ + kOpSpareWord), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
  // An earlier send the platform ended with an error is completed the same way.
  PlantPendingSend(kOther);
  PlantU32(operation_ + kOpSocket, kSender);
  PlantU32(operation_ + kOpOverlappedStatus, 10054);
  EXPECT_EQ(cr::SendBufferTo(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReferenceCount(kOther), 2u);
  EXPECT_EQ(ReferenceCount(kPayload), 2u);
}

TEST_F(SendBufferTest, SendAndReleaseGivesUpTheCallersReferenceWhetherOrNotTheSendStarted) {
  EXPECT_EQ(cr::SendBufferAndRelease(kSender, 0, kTo), 0u);
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 0u);

  EXPECT_EQ(cr::SendBufferAndRelease(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 1u);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);  // the test's own

  fn::SocketClose(kSender);
  EXPECT_EQ(cr::SendBufferAndRelease(kSender, kOther, kTo), 1u);
  EXPECT_EQ(ReferenceCount(kOther), 1u);

  // An empty buffer is not sent, and the caller's reference still goes.
  PlantPooledBuffer(kPayload, kData, 0, 16);
  fn::RefCountedAddRefCall(kPayload);
  PlantU8(kSender + kSendPosted, 0);
  EXPECT_EQ(cr::SendBufferAndRelease(kSender, kPayload, kTo), 0u);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);
  EXPECT_EQ(ReadU8(kSender + kSendPosted), 0u);
}

}  // namespace
