// A connection whose peer falls silent mid-stream (its socket closed: nothing more arrives): the
// keep-alive Ping armed by a new keep-alive interval comes due, the inactivity check ends the
// connection, and the listener told of the termination ends every call sent on it with
// 0x80010004, leaving the calls of another connection in progress.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_connection_fixture.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/keep_alive/keep_alive_control.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

using namespace connection_fixture;
namespace conn = tavo::online::connections;

constexpr uint32_t kCalls = kScratch + 0x400;  // call contexts, 0x80 apart
// Call context fields: state +12, result code +36.
constexpr uint32_t kCallState = 12, kCallResult = 36;

class OnlineDroppedConnectionTest : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    ASSERT_NE(cm::AcquireFrameworkRoot(), 0u);
    // The layer above the listener ends the calls of a terminated connection.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kListenerTerminated, [this](uint32_t, uint32_t c, uint32_t reason) {
          terminated_.push_back({c, reason});
          conn::FailCallsOnConnection(tavo::online::remote_calls::GetPendingCallTable(), c, 0);
        });
  }
  void TearDown() override {
    for (uint32_t i = 0; i < calls_; ++i) conn::DestroyCallContext(Call(i));
    tavo::online::serialisation::ReleaseFrameworkRoot();
    ConnectionFixture::TearDown();
  }
  static uint32_t Call(uint32_t i) { return kCalls + 0x80 * i; }
  // A call in progress sent on `connection`.
  uint32_t CallOn(uint32_t connection) {
    const uint32_t call = Call(calls_++);
    conn::ConstructCallContext(call);
    EXPECT_TRUE(conn::BeginCall(call));
    conn::BindCallToConnection(call, connection, 1);
    return call;
  }
  uint32_t calls_ = 0;
};

TEST_F(OnlineDroppedConnectionTest, ASilentPeerEndsItsCallsWithConnectionGone) {
  const uint32_t dropped = MakeConnection(1, 2);
  const uint32_t kept = MakeConnection(2, 2);
  cm::CloseConnection(kStream, dropped);
  PlantU32(dropped + kListenerField, kListener);
  const std::vector<uint32_t> on_dropped{CallOn(dropped), CallOn(dropped)};
  const uint32_t on_kept = CallOn(kept);
  // Both peers were heard from now; only `kept` keeps talking.
  PlantU64(dropped + kLastReceive, Now());
  conn::SetKeepAliveInterval(dropped, 1000);
  ASSERT_NE(ReadU32(dropped + kPing), 0u);
  for (uint32_t tick = 0; tick < 10 && terminated_.empty(); ++tick) {
    Advance(1001);
    PlantU64(kept + kLastReceive, Now());
    cm::ScanResendList(kStream + kStreamResendList);
  }
  ASSERT_EQ(terminated_.size(), 1u);
  EXPECT_EQ(terminated_[0].first, dropped);
  for (const uint32_t call : on_dropped) {
    EXPECT_EQ(ReadU32(call + kCallState), 3u);  // Failed
    EXPECT_EQ(ReadU32(call + kCallResult), 0x80010004u);
  }
  EXPECT_EQ(ReadU32(on_kept + kCallState), 1u);  // in progress
  EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
}

}  // namespace
