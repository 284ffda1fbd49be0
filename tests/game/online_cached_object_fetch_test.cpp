// The cached object fetch: the request of method 3 of protocol 10 (its bytes on the wire), a good
// reply decoded, cached and answered (the next fetch of the key answered from the cache without a
// request), a key cached with a null object fetched again, a proxy without a link (Failed at once,
// nothing sent), a lower call that fails (Succeeded, slot 0), replies that are truncated, carry an
// oversized count, an empty string or a failure code, and a caller that has gone before the reply.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_proxy_calls_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;
using Bytes = std::vector<uint8_t>;

// Literal offsets: the pooled buffer object (count +4, data +8, size +12); the owner (cache tree
// {head, size} +8, proxy +16, 20 bytes); the endpoint's bound connection +28.
constexpr uint32_t kObjectCount = 4, kObjectData = 8, kObjectSize = 12;
constexpr uint32_t kOwnerSize = 20;
constexpr uint32_t kEpBoundConnection = 28;
constexpr uint32_t kSlot = 0x82A2E000;
constexpr uint32_t kKey = 0x0000000B, kArgument = 0x000000A1;

class OnlineCachedObjectFetchTest : public OnlineProxyCallsTest {
 protected:
  void SetUp() override {
    OnlineProxyCallsTest::SetUp();
    proxy_ = NewProxy(10);
    PlantU32(proxy_ + kEpBoundConnection, connection_);
    PlantU32(proxy_ + kEpTag1, 0x11111111);
    PlantU32(proxy_ + kEpTag2, 0x22222222);
    // The proxy's reply reader: the fetch's own.
    PlantU32(ReadU32(proxy_) + 4 * 22, rc::kCachedObjectReplyReaderEntry.kAddress);
    owner_ = Allocate(kOwnerSize);
    rc::ConstructCachedObjectOwner(owner_, 0, proxy_);
    PlantU32(kSlot, 0x5A5A5A5A);
  }
  void TearDown() override {
    for (const uint32_t object : held_) on::foundation::RefCountedReleaseCall(object);
    rc::DestroyCachedObjectOwner(owner_);
    for (const uint32_t call : callers_) {
      if (ReadU32(call + 12) == 1) conn::MarkCallFailed(call, call + 36);
      conn::DestroyCallContext(call);
    }
    OnlineProxyCallsTest::TearDown();
  }

  uint32_t Caller() {
    const uint32_t call = NewContext();
    callers_.push_back(call);
    return call;
  }
  void Run() { conn::RunReadyJobs(core_, 0, 0); }
  // The call id of the last request sent (after its one-byte header).
  uint32_t SentCallId() const {
    const Bytes sent = LastSent();
    if (sent.size() < 5) return 0;
    return sent[1] | sent[2] << 8 | sent[3] << 16 | uint32_t(sent[4]) << 24;
  }
  // A reply to call `id` through the proxy's reply path on the test connection.
  void AnswerId(uint32_t id, const Bytes& body) {
    on::serialisation::CallMessageInit(kReplyMessage);
    EXPECT_TRUE(on::serialisation::StreamWriteHostBytes(
        kReplyMessage, online_wire::Concat({{1}, online_wire::Le32(id), body})));
    on::client_proxies::HandleProxyReply(proxy_, kReplyMessage, connection_);
    on::foundation::DetachAndReleaseHeld(kReplyMessage);
  }
  // The reply body: 0x8003, the result code, the counted bytes.
  static Bytes Reply(uint32_t code, uint32_t count, const Bytes& bytes) {
    return online_wire::Concat(
        {online_wire::Le32(0x8003), online_wire::Le32(code), online_wire::Le32(count), bytes});
  }
  Bytes ObjectBytes(uint32_t object) const {
    return ReadBytes(ReadU32(object + kObjectData), ReadU32(object + kObjectSize));
  }
  // Fetches `key`, runs the first step and answers with `body`, then runs the decode step.
  uint32_t FetchAnswered(const Bytes& body) {
    const uint32_t caller = Caller();
    EXPECT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
    Run();
    AnswerId(SentCallId(), body);
    Run();
    return caller;
  }

  uint32_t proxy_ = 0, owner_ = 0;
  std::vector<uint32_t> callers_;
  std::vector<uint32_t> held_;
};

TEST_F(OnlineCachedObjectFetchTest, AGoodReplyIsDecodedCachedAndAnsweredAndTheNextFetchUsesTheCache) {
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
  // The caller's connection binding words hold the proxy's tag; its slot was cleared.
  EXPECT_EQ(ReadU32(caller + 52), 0x11111111u);
  EXPECT_EQ(ReadU32(caller + 56), 0x22222222u);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  Run();
  ASSERT_EQ(sent_.size(), 1u);
  const uint32_t id = SentCallId();
  EXPECT_EQ(LastSent(), Request(10, id, 3, online_wire::Concat({online_wire::Le32(kArgument),
                                                                 online_wire::Le32(kKey)})));
  EXPECT_EQ(ReadU32(caller + 12), 1u);  // still waiting
  AnswerId(id, Reply(0x00010001, 5, {'h', 'e', 'l', 'l', 'o'}));
  Run();
  EXPECT_EQ(ReadU32(caller + 12), 2u);
  EXPECT_EQ(ReadU32(caller + 36), 0x00010001u);
  const uint32_t object = ReadU32(kSlot);
  ASSERT_NE(object, 0u);
  held_.push_back(object);
  EXPECT_EQ(ObjectBytes(object), (Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(rc::FindCachedObject(owner_, kKey), object);
  EXPECT_EQ(ReadU32(object + kObjectCount), 2u);  // the cache's and the caller's
  // The same key again: answered from the cache, nothing sent.
  const uint32_t second = Caller();
  PlantU32(kSlot, 0);
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, second, kArgument, kKey, kSlot));
  Run();
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(ReadU32(second + 12), 2u);
  EXPECT_EQ(ReadU32(kSlot), object);
  held_.push_back(object);
  EXPECT_EQ(ReadU32(object + kObjectCount), 3u);
}

TEST_F(OnlineCachedObjectFetchTest, AKeyCachedWithANullObjectIsFetchedAgainAndTwoFetchesBothSend) {
  ASSERT_TRUE(rc::CacheObject(owner_, kKey, 0));
  const uint32_t a = Caller(), b = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, a, kArgument, kKey, kSlot));
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, b, kArgument, kKey, kSlot + 4));
  Run();
  EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(OnlineCachedObjectFetchTest, AProxyWithoutALinkFailsTheCallerAtOnceAndSendsNothing) {
  PlantU32(proxy_ + kEpBoundConnection, 0);
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
  Run();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReadU32(caller + 12), 3u);
  EXPECT_EQ(ReadU32(caller + 36), 0x80010001u);
  EXPECT_EQ(ReadU32(kSlot), 0u);
}

TEST_F(OnlineCachedObjectFetchTest, ALowerCallThatFailsLeavesTheCallerSucceededWithAnEmptySlot) {
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
  Run();
  // A failure reply: status 0, the code, the call id.
  on::serialisation::CallMessageInit(kReplyMessage);
  EXPECT_TRUE(on::serialisation::StreamWriteHostBytes(
      kReplyMessage,
      online_wire::Concat({{0}, online_wire::Le32(0x80030001), online_wire::Le32(SentCallId())})));
  on::client_proxies::HandleProxyReply(proxy_, kReplyMessage, connection_);
  on::foundation::DetachAndReleaseHeld(kReplyMessage);
  Run();
  EXPECT_EQ(ReadU32(caller + 12), 2u);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  EXPECT_EQ(rc::FindCachedObject(owner_, kKey), 0u);
}

// Replies the reader refuses (the lower call ends Failed: the caller Succeeded, slot 0) and
// replies that read but do not decode (the caller Failed with the default failure, slot 0).
struct BadReply {
  const char* name;
  Bytes body;
  uint32_t caller_state;
  uint32_t caller_code;
};

TEST_F(OnlineCachedObjectFetchTest, HostileRepliesLeaveTheSlotEmptyAndNothingCached) {
  Bytes big(2000, 0x41);
  const std::vector<BadReply> cases = {
      {"truncated bytes", Reply(0x00010001, 10, {1, 2, 3, 4}), 2, 0x00010001},
      {"truncated count", online_wire::Concat({online_wire::Le32(0x8003),
                                               online_wire::Le32(0x00010001), {0x05, 0x00}}),
       2, 0x00010001},
      {"no result", online_wire::Le32(0x8003), 2, 0x00010001},
      {"oversized count", Reply(0x00010001, 2000, big), 2, 0x00010001},
      {"count past the bytes", Reply(0x00010001, 0xFFFFFFFF, {1, 2}), 2, 0x00010001},
      {"another method", online_wire::Concat({online_wire::Le32(0x8004), online_wire::Le32(1)}), 2,
       0x00010001},
      {"empty string", Reply(0x00010001, 0, {}), 3, 0x80010001},
      {"failure code", Reply(0x80030001, 2, {1, 2}), 3, 0x80010001},
  };
  for (const BadReply& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kSlot, 0x5A5A5A5A);
    const uint32_t caller = FetchAnswered(c.body);
    EXPECT_EQ(ReadU32(caller + 12), c.caller_state);
    EXPECT_EQ(ReadU32(caller + 36), c.caller_code);
    EXPECT_EQ(ReadU32(kSlot), 0u);
    EXPECT_EQ(rc::FindCachedObject(owner_, kKey), 0u);
  }
}

TEST_F(OnlineCachedObjectFetchTest, ACallerGoneBeforeTheReplyIsNotTouchedAndTheTaskStillEnds) {
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
  Run();
  const uint32_t id = SentCallId();
  // The caller goes; its memory and its slot now hold something else.
  callers_.pop_back();
  conn::DestroyCallContext(caller);
  for (uint32_t offset = 0; offset < 72; offset += 4) PlantU32(caller + offset, 0xA5A5A5A5);
  PlantU32(kSlot, 0xA5A5A5A5);
  AnswerId(id, Reply(0x00010001, 3, {1, 2, 3}));
  Run();
  for (uint32_t offset = 0; offset < 72; offset += 4)
    EXPECT_EQ(ReadU32(caller + offset), 0xA5A5A5A5u) << offset;
  EXPECT_EQ(ReadU32(kSlot), 0xA5A5A5A5u);
  // The object was cached all the same.
  const uint32_t object = rc::FindCachedObject(owner_, kKey);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU32(object + kObjectCount), 1u);
  EXPECT_EQ(ReadU32(core_ + 92), 0u);  // no job left ready
}

TEST_F(OnlineCachedObjectFetchTest, ACountThatFillsTheBufferIsReadAndOnePastItIsRefused) {
  // 1,025 bytes: one past the reply buffer's 1,024, refused (the lower call Failed), nothing kept.
  const uint32_t refused = FetchAnswered(Reply(0x00010001, 1025, Bytes(1025, 0x42)));
  EXPECT_EQ(ReadU32(refused + 12), 2u);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  EXPECT_EQ(rc::FindCachedObject(owner_, kKey), 0u);
  // 1,024 bytes fill the buffer and are read whole.
  const uint32_t caller = FetchAnswered(Reply(0x00010001, 1024, Bytes(1024, 0x43)));
  EXPECT_EQ(ReadU32(caller + 12), 2u);
  EXPECT_EQ(ReadU32(caller + 36), 0x00010001u);
  const uint32_t object = ReadU32(kSlot);
  ASSERT_NE(object, 0u);
  held_.push_back(object);
  EXPECT_EQ(ObjectBytes(object), Bytes(1024, 0x43));
}

TEST_F(OnlineCachedObjectFetchTest, AReplyRepeatedAfterTheEndChangesNothing) {
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
  Run();
  const uint32_t id = SentCallId();
  AnswerId(id, Reply(0x00010001, 2, {7, 8}));
  Run();
  const uint32_t object = ReadU32(kSlot);
  ASSERT_NE(object, 0u);
  held_.push_back(object);
  // The same call id answered again, with other bytes: no call waits for it any more.
  AnswerId(id, Reply(0x00010001, 3, {1, 2, 3}));
  Run();
  EXPECT_EQ(ReadU32(caller + 12), 2u);
  EXPECT_EQ(ReadU32(kSlot), object);
  EXPECT_EQ(rc::FindCachedObject(owner_, kKey), object);
  EXPECT_EQ(ObjectBytes(object), (Bytes{7, 8}));
  EXPECT_EQ(ReadU32(object + kObjectCount), 2u);
}

// The fetch's request call takes method 3's reply only, even when the call has no method
// recorded (+60) for the reply path to check: another method's reply is refused by the reader.
TEST_F(OnlineCachedObjectFetchTest, AnotherMethodsReplyIsRefusedByTheReaderItself) {
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::IssueCachedObjectFetch(owner_, caller, kArgument, kKey, kSlot));
  Run();
  const uint32_t id = SentCallId();
  const uint32_t request = rc::FindPendingCallContext(id);
  ASSERT_NE(request, 0u);
  PlantU32(request + 60, 0);
  // The task's reply buffer (its view, 96 bytes past the request call) is not written to.
  const uint32_t view = request + 96;
  const Bytes view_before = ReadBytes(view, 20);
  AnswerId(id, online_wire::Concat({online_wire::Le32(0x8001), online_wire::Le32(0x00010001),
                                    online_wire::Le32(7)}));
  EXPECT_EQ(ReadBytes(view, 20), view_before);
  Run();
  EXPECT_EQ(ReadU32(caller + 12), 2u);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  EXPECT_EQ(rc::FindCachedObject(owner_, kKey), 0u);
}

TEST_F(OnlineCachedObjectFetchTest, TheTasksTeardownGivesBackItsReplyBuffer) {
  // The reply buffer at +208 (data +216, capacity +224).
  const uint32_t task = rc::NewCachedObjectFetchTask(7, owner_, kArgument, kKey, kSlot);
  ASSERT_NE(task, 0u);
  EXPECT_EQ(ReadU32(task + 224), 1024u);
  // Slot 0 without bit 0: torn down, the block kept for this test to read.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 0);
  EXPECT_EQ(ReadU32(task + 216), 0u);
  EXPECT_EQ(ReadU32(task + 224), 0u);
  on::core_runtime::FrameworkDelete(task);
}

}  // namespace
