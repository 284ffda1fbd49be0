// The forwarding connection in front of a transport connection: the defaults of an unbound one,
// every kind of slot passed through to a bound real connection (queries, setters, the data send),
// the attached value set once and pushed to the delegate, unbinding (registrations of both sides
// withdrawn from their owners in order, the front word cleared, the owner told), the one-shot
// notification of the dispatcher's unbinding, and the wrapping transport destroying a bound one
// while its former delegate survives.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_connection_fixture.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using namespace connection_fixture;
namespace ch = tavo::online::call_handlers;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kSuccess = 0x00010001, kConnectionGone = 0x80010004, kAlreadySet = 0x8001000E;
constexpr uint32_t kResult = kScratch;
constexpr uint32_t kBytes = kScratch + 0x100;
constexpr uint32_t kOwner = kScratch + 0x400;        // the forwarding connection's owner double
constexpr uint32_t kDelegateOwner = kScratch + 0x440;  // a stream double with release slots
// Forwarding connection fields: attached value +84, front +88, registrations A +92 and B +96,
// delegate +104, notification +108, notification context +112.
constexpr uint32_t kAttached = 84, kFront = 88, kRegA = 92, kRegB = 96, kDelegate = 104,
                   kNotification = 108, kNotificationContext = 112;
constexpr uint32_t kOwnerWord = 4;

// Doubles: the owner's registration notices (slots 10, 11, 14, 15) and departure (18), the
// delegate's stream's releases (6, 7), the notification.
constexpr uint32_t kAnnounceB = DoubleAddress(0), kWithdrawB = DoubleAddress(1),
                   kAnnounceA = DoubleAddress(2), kWithdrawA = DoubleAddress(3),
                   kLeaves = DoubleAddress(4), kReleaseFirst = DoubleAddress(5),
                   kReleaseSecond = DoubleAddress(6), kNotify = DoubleAddress(7);
constexpr std::array<uint32_t, 19> kOwnerSlots{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kAnnounceB,
                                               kWithdrawB, 0, 0, kAnnounceA, kWithdrawA, 0, 0,
                                               kLeaves};
constinit const fn::FrameworkClass kOwnerDouble{"TransportOwnerDouble", kOwnerSlots};
constexpr std::array<uint32_t, 8> kDelegateOwnerSlots{0, 0, 0, 0, 0, 0, kReleaseFirst,
                                                      kReleaseSecond};
constinit const fn::FrameworkClass kDelegateOwnerDouble{"StreamReleaseDouble",
                                                        kDelegateOwnerSlots};

using Query = uint32_t(uint32_t);

class OnlineForwardingConnectionTest : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    PlantU32(kOwner, kOwnerDouble.Table());
    PlantU32(kDelegateOwner, kDelegateOwnerDouble.Table());
    using U = uint32_t;
    const auto record = [this](const char* what) {
      return [this, what](U owner, U value, U connection) -> U {
        notices_.push_back({what, owner, value, connection});
        return 0;
      };
    };
    RegisterDouble<U(U, U, U)>(kAnnounceB, record("announce B"));
    RegisterDouble<U(U, U, U)>(kWithdrawB, record("withdraw B"));
    RegisterDouble<U(U, U, U)>(kAnnounceA, record("announce A"));
    RegisterDouble<U(U, U, U)>(kWithdrawA, record("withdraw A"));
    RegisterDouble<void(U, U)>(kLeaves, [this](U owner, U connection) {
      notices_.push_back({"leaves", owner, 0, connection});
    });
    RegisterDouble<void(U, U, U)>(kReleaseFirst, [this](U owner, U value, U connection) {
      notices_.push_back({"release first", owner, value, connection});
    });
    RegisterDouble<void(U, U, U)>(kReleaseSecond, [this](U owner, U value, U connection) {
      notices_.push_back({"release second", owner, value, connection});
    });
    RegisterDouble<void(U, U, U, U)>(kNotify, [this](U connection, U first, U second, U cell) {
      notified_.push_back({connection, first, second, cell});
    });
    forwarding_ = ch::CreateForwardingConnection(kOwner, MakeAddress("udp://address=10.9.8.7;port=5"));
    ASSERT_NE(forwarding_, 0u);
  }
  void TearDown() override {
    if (forwarding_ != 0) {
      ch::DetachDelegate(forwarding_);
      ch::DeleteForwardingConnection(forwarding_, 1);
    }
    for (const uint32_t b : payloads_) fn::RefCountedReleaseCall(b);
    ConnectionFixture::TearDown();
  }
  uint32_t Ask(uint32_t connection, uint32_t slot) {
    return vdk::guest::CallMethod<Query>(slot, connection);
  }
  uint32_t Payload(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) PlantU8(kBytes + static_cast<uint32_t>(i), bytes[i]);
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 256);
    so::PooledBufferWrite(b, kBytes, static_cast<uint32_t>(bytes.size()), so::kPooledBufferAppend);
    payloads_.push_back(b);
    return b;
  }
  // The send through the connection's class (slot 23), as the call-sending path makes it.
  uint32_t Send(uint32_t connection, uint32_t payload) {
    PlantU32(kResult, 0);
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(connection, cm::kSendConnectionDataSlot), kResult, connection,
        payload, 1);
    return ReadU32(kResult);
  }
  uint32_t SetAttached(uint32_t connection, uint32_t value) {
    PlantU32(kResult, 0);
    ch::SetConnectionAttachedValue(kResult, connection, value);
    return ReadU32(kResult);
  }

  struct Notice {
    std::string what;
    uint32_t owner, value, connection;
    bool operator==(const Notice&) const = default;
  };
  uint32_t forwarding_ = 0;
  std::vector<Notice> notices_;
  std::vector<std::array<uint32_t, 4>> notified_;
  std::vector<uint32_t> payloads_;
};

TEST_F(OnlineForwardingConnectionTest, AnUnboundConnectionAnswersItsDefaultsAndSendsNothing) {
  EXPECT_TRUE(ch::IsForwardingConnection(forwarding_));
  EXPECT_EQ(ch::GetDelegate(forwarding_), 0u);
  EXPECT_EQ(ReadU32(forwarding_ + kOwnerWord), kOwner);
  // Idle and disconnect done answer 1, every other query 0.
  const std::vector<std::pair<uint32_t, uint32_t>> answers{
      {cm::kConnectionIsOpeningSlot, 0}, {cm::kConnectionIsClosingSlot, 0},
      {cm::kConnectionIsDisconnectingSlot, 0}, {cm::kConnectionIsFaultedSlot, 0},
      {cm::kConnectionIsEstablishedSlot, 0}, {cm::kConnectionIsActiveSlot, 0},
      {cm::kConnectionIsDisconnectDoneSlot, 1}, {cm::kConnectionIsDeadSlot, 0},
      {cm::kConnectionIsIdleSlot, 1}, {cm::kConnectionAcceptRequestSlot, 0},
      {cm::kConnectionKeepAliveIntervalSlot, 0}, {cm::kConnectionInactivityTimeoutSlot, 0},
      {cm::kGetConnectionFlagSlot, 0}, {cm::kIsConnectionFlagClearSlot, 0},
      {cm::kGetConnectionPeerFlagSlot, 0}, {cm::kGetConnectionRoundTripSlot, 0},
      {cm::kGetConnectionLastRoundTripSlot, 0}, {cm::kGetConnectionLastReceiveTimeSlot, 0},
      {cm::kGetConnectionPeerSocketBlockSlot, 0}, {cm::kGetConnectionStateSlot, 0}};
  for (const auto& [slot, expected] : answers) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(Ask(forwarding_, slot), expected);
  }
  // The operations without a result do nothing.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cm::kSetConnectionInactivityTimeoutSlot,
                                                   forwarding_, 5);
  vdk::guest::CallMethod<void(uint32_t)>(cm::kFlushSendWindowSlot, forwarding_);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cm::kSetConnectionStateSlot, forwarding_, 2);
  EXPECT_EQ(Ask(forwarding_, cm::kGetConnectionStateSlot), 0u);
  // Send fails as a connection gone and nothing goes out.
  EXPECT_EQ(Send(forwarding_, Payload({1, 2, 3})), kConnectionGone);
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(notices_.empty());
}

TEST_F(OnlineForwardingConnectionTest, ABoundConnectionPassesEverySlotToItsRealDelegate) {
  const uint32_t real = MakeConnection(1, 2);  // established
  ch::AttachDelegate(forwarding_, real);
  EXPECT_EQ(ch::GetDelegate(forwarding_), real);
  EXPECT_EQ(ReadU32(real + kFront), forwarding_);
  EXPECT_EQ(ch::CarryingConnection(forwarding_), real);
  EXPECT_EQ(ch::CarryingConnection(real), real);
  EXPECT_EQ(Ask(forwarding_, cm::kConnectionIsEstablishedSlot), 1u);
  EXPECT_EQ(Ask(forwarding_, cm::kConnectionIsIdleSlot), 0u);
  EXPECT_EQ(Ask(forwarding_, cm::kGetConnectionStateSlot), 2u);
  EXPECT_EQ(Ask(forwarding_, cm::kConnectionInactivityTimeoutSlot), ReadU32(real + kInactivity));
  EXPECT_EQ(Ask(forwarding_, cm::kGetConnectionLastReceiveTimeSlot), real + kLastReceive);
  // A setter reaches the delegate's field with its argument.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cm::kSetConnectionInactivityTimeoutSlot,
                                                   forwarding_, 4321);
  EXPECT_EQ(ReadU32(real + kInactivity), 4321u);
  // The slot of its own sets no time-out on the delegate.
  ch::ClearForwardingTimeout(forwarding_);
  EXPECT_EQ(ReadU32(real + kInactivity), 0xFFFFFFFFu);
  // The data send goes out on the real connection with the caller's payload.
  const uint32_t payload = Payload({0xA1, 0xB2, 0xC3});
  EXPECT_EQ(Send(forwarding_, payload), kSuccess);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type_flags, 0x32);  // Data, Reliable, NeedAck
  EXPECT_EQ(ReadU32(sent_[0].packet + kPayload), payload);
  EXPECT_EQ(sent_[0].payload_size, 3u);
  // Binding added no registration and told no owner.
  EXPECT_TRUE(notices_.empty());
}

TEST_F(OnlineForwardingConnectionTest, TheAttachedValueIsSetOnceAndReachesTheDelegate) {
  const uint32_t real = MakeConnection(2, 2);
  ch::AttachDelegate(forwarding_, real);  // value 0 passed: nothing changes
  EXPECT_EQ(ReadU32(real + kAttached), 0u);
  EXPECT_EQ(SetAttached(forwarding_, kListener), kSuccess);
  EXPECT_EQ(ReadU32(forwarding_ + kAttached), kListener);
  EXPECT_EQ(ReadU32(real + kAttached), kListener);
  // A second value is refused and does not reach the delegate.
  EXPECT_EQ(SetAttached(forwarding_, kListener + 0x10), kAlreadySet);
  EXPECT_EQ(ReadU32(forwarding_ + kAttached), kListener);
  EXPECT_EQ(ReadU32(real + kAttached), kListener);
  // Even a delegate whose own word is still free is not reached by a refused value.
  PlantU32(real + kAttached, 0);
  EXPECT_EQ(SetAttached(forwarding_, kListener + 0x20), kAlreadySet);
  EXPECT_EQ(ReadU32(real + kAttached), 0u);
  PlantU32(real + kAttached, kListener);
  // The same through the slot of the class (37).
  PlantU32(kResult, 0);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(forwarding_, 37), kResult,
      forwarding_, 7);
  EXPECT_EQ(ReadU32(kResult), kAlreadySet);
  // Unbound again, the listener the connection was given stays its own until it goes.
  ch::DetachDelegate(forwarding_);
  PlantU32(real + kAttached, 0);
}

TEST_F(OnlineForwardingConnectionTest, UnbindingWithdrawsBothSidesRegistrationsInOrder) {
  const uint32_t real = MakeConnection(3, 2);
  const uint32_t stream = ReadU32(real + kOwnerWord);
  PlantU32(real + kOwnerWord, kDelegateOwner);
  ch::AttachDelegate(forwarding_, real);
  ch::ReplaceConnectionRegistrationB(forwarding_, 0xB0B0);
  ch::ReplaceConnectionRegistrationA(forwarding_, 0xA0A0);
  PlantU32(real + kRegA, 0x1A);
  PlantU32(real + kRegB, 0x1B);
  EXPECT_EQ(notices_, (std::vector<Notice>{{"announce B", kOwner, 0xB0B0, forwarding_},
                                          {"announce A", kOwner, 0xA0A0, forwarding_}}));
  notices_.clear();
  ch::DetachDelegate(forwarding_);
  EXPECT_EQ(notices_, (std::vector<Notice>{{"release second", kDelegateOwner, 0x1B, real},
                                          {"release first", kDelegateOwner, 0x1A, real},
                                          {"withdraw B", kOwner, 0xB0B0, forwarding_},
                                          {"withdraw A", kOwner, 0xA0A0, forwarding_}}));
  for (const uint32_t c : {real, forwarding_}) {
    EXPECT_EQ(ReadU32(c + kRegA), 0u);
    EXPECT_EQ(ReadU32(c + kRegB), 0u);
  }
  EXPECT_EQ(ReadU32(real + kFront), 0u);
  EXPECT_EQ(ch::GetDelegate(forwarding_), 0u);
  // Unbound: nothing changes, nothing is told.
  notices_.clear();
  ch::DetachDelegate(forwarding_);
  EXPECT_TRUE(notices_.empty());
  // Bound again, then unbound and unregistered: its owner hears that it leaves.
  ch::AttachDelegate(forwarding_, real);
  ch::DetachAndUnregister(forwarding_);
  EXPECT_EQ(notices_, (std::vector<Notice>{{"leaves", kOwner, 0, forwarding_}}));
  EXPECT_EQ(ReadU32(real + kFront), 0u);
  PlantU32(real + kOwnerWord, stream);
}

TEST_F(OnlineForwardingConnectionTest, TheDelegatesUnbindingFiresTheNotificationOnce) {
  const uint32_t real = MakeConnection(4, 2);
  ch::AttachDelegate(forwarding_, real);
  ch::SetForwardingNotification(forwarding_, kNotify, 0x5EED);
  ch::UnbindFrontConnection(real, 7, 9);
  ASSERT_EQ(notified_.size(), 1u);
  EXPECT_EQ(notified_[0], (std::array<uint32_t, 4>{forwarding_, 7, 9,
                                                   forwarding_ + kNotificationContext}));
  EXPECT_EQ(ReadU32(forwarding_ + kNotification), 0u);
  EXPECT_EQ(ReadU32(forwarding_ + kNotificationContext), 0x5EEDu);
  EXPECT_EQ(ch::GetDelegate(forwarding_), 0u);
  EXPECT_EQ(Send(forwarding_, Payload({1})), kConnectionGone);
  // A connection nothing stands in front of: nothing happens.
  ch::UnbindFrontConnection(real, 7, 9);
  ch::UnbindFrontConnection(MakeConnection(5, 2), 1, 1);
  EXPECT_EQ(notified_.size(), 1u);
  // A stale front word naming a forwarding connection bound elsewhere is not followed.
  const uint32_t other = MakeConnection(6, 2);
  ch::AttachDelegate(forwarding_, other);
  PlantU32(real + kFront, forwarding_);
  ch::UnbindFrontConnection(real, 0, 0);
  EXPECT_EQ(ch::GetDelegate(forwarding_), other);
  PlantU32(real + kFront, 0);
}

TEST_F(OnlineForwardingConnectionTest, TheWrappingTransportDestroysABoundConnectionAfterUnbinding) {
  const uint32_t real = MakeConnection(7, 2);
  ch::AttachDelegate(forwarding_, real);
  ch::ReplaceConnectionRegistrationB(forwarding_, 0x77);
  notices_.clear();
  const uint32_t destroyed = forwarding_;
  forwarding_ = 0;
  ch::DestroyTransportConnection(0, destroyed);
  EXPECT_EQ(notices_, (std::vector<Notice>{{"withdraw B", kOwner, 0x77, destroyed}}));
  // The former delegate is there, established, with no front connection.
  EXPECT_EQ(ReadU32(real + kFront), 0u);
  EXPECT_EQ(ReadU32(real + kState), 2u);
  EXPECT_EQ(Send(real, Payload({9})), kSuccess);
}

TEST_F(OnlineForwardingConnectionTest, ABoundConnectionDeletedLeavesNoFrontWordBehind) {
  const uint32_t real = MakeConnection(8, 2);
  ch::AttachDelegate(forwarding_, real);
  ch::DeleteForwardingConnection(forwarding_, 1);
  forwarding_ = 0;
  EXPECT_EQ(ReadU32(real + kFront), 0u);
  // Nothing else of the delegate changed: no registration notice, still established.
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(ReadU32(real + kState), 2u);
  ch::UnbindFrontConnection(real, 0, 0);
  EXPECT_TRUE(notified_.empty());
}

TEST_F(OnlineForwardingConnectionTest, ARealDelegateTornDownUnbindsItsForwardingConnection) {
  const uint32_t real = MakeConnection(9, 0);  // idle: its close lets it go
  ch::AttachDelegate(forwarding_, real);
  ch::SetForwardingNotification(forwarding_, kNotify, 3);
  cm::CloseConnection(kStream, real);
  EXPECT_FALSE(cm::StreamHoldsConnection(kStream, real));
  EXPECT_EQ(ch::GetDelegate(forwarding_), 0u);
  ASSERT_EQ(notified_.size(), 1u);
  EXPECT_EQ(notified_[0], (std::array<uint32_t, 4>{forwarding_, 0, 0,
                                                   forwarding_ + kNotificationContext}));
  EXPECT_EQ(Send(forwarding_, Payload({4})), kConnectionGone);
}

}  // namespace
