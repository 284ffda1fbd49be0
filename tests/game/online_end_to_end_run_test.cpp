// The client's sequence end to end against a second framework instance: the service client
// prepared and logged in (its ticket from the test's ticket issuer, its ticket request run by the
// client's scheduler), then client tasks of methods 4 and 26 served on the other instance, a call
// back from it, a cached object fetched over protocol 10 (then answered from the cache), a held
// request cut by a disconnect and an open-link to the listed title server; and both instances
// shut down, twice from fresh starts, the second run leaving no block more than the first and the
// heap's checking mode reporting nothing.
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_end_to_end_links.h"
#include "game/online_ticket_server.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/framework_lifetime.h"
#include "online/call_handlers/client/service_client_methods.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/service_client.h"

namespace end_to_end {
namespace {

namespace rc = tavo::online::remote_calls;

// The service client's logged-in byte (+68).
constexpr uint32_t kLoggedIn = 68;

class OnlineEndToEndRunTest : public OnlineEndToEndLinksTest {
 public:
  // The service client prepared under "e2e" and logged in as the ticket issuer's principal; the
  // login call (the client owns it) once it ended, 0 when it did not start.
  uint32_t LogIn() {
    uint32_t call = 0;
    bool started = false;
    In(kClient, [&] {
      rc::PrepareServiceClient(Text("e2e"));
      client_ = rc::GetServiceClient();
      call = tavo::online::core_runtime::FrameworkNew(96, 0, 0);
      tavo::online::client_proxies::ConstructClientCall(call, 0);
      started = rc::ServiceClientLogin(client_, call, Text("player"),
                                       Text(ticket_server::kCredential), -1);
    });
    if (!started) return 0;
    return Run([&] { return Ended(call); }) ? call : 0;
  }
  void RunOnce() {
    ASSERT_NE(LogIn(), 0u);
    service_.SetOut(26, {s30::U32(0xCAFE0026)});
    const uint32_t first = Caller(), second = Caller();
    const uint32_t word = Place(0);
    bool started = false;
    In(kClient, [&] {
      started = rc::StartMethod4Task(facade_, first, Text("req 4")) &&
                rc::StartMethod26Task(facade_, second, Text("in"), Text("req"), 26, Text("arg"),
                                      Holder(0x2601), word);
    });
    ASSERT_TRUE(started);
    const uint32_t back = CallClient(1, 7, Place(0));
    ASSERT_NE(back, 0u);
    ASSERT_TRUE(Run([&] { return Ended(first) && Ended(second) && Ended(back); }));
    EXPECT_EQ(State(first), kSucceeded);
    EXPECT_EQ(State(second), kSucceeded);
    EXPECT_EQ(ReadU32(word), 0xCAFE0026u);
    EXPECT_EQ(State(back), kSucceeded);
    ASSERT_NO_FATAL_FAILURE(FetchTwice());
    serve_mode_ = ServeMode::kHold;
    served_.clear();
    const uint32_t held = Caller();
    In(kClient, [&] { started = rc::StartMethod4Task(facade_, held, Text("held")); });
    ASSERT_TRUE(started);
    ASSERT_TRUE(Run([&] { return served_.size() == 1; }));
    EXPECT_EQ(DisconnectServerEnd(), 0x00010001u);
    ASSERT_TRUE(Run([&] { return Ended(held); }));
    EXPECT_EQ(Code(held), kConnectionGone);
    serve_mode_ = ServeMode::kServe;
    ASSERT_NO_FATAL_FAILURE(OpenAndReleaseTheLink());
    EndLinks();
    EndTheRun();
  }

  // A cached object fetched over protocol 10 (argument 0xA1, key 0x0B): the serving double asked
  // once, the object's bytes in the caller's slot; the same key again answered from the cache,
  // nothing sent.
  void FetchTwice() {
    protocol10_objects_[{0xA1, 0x0B}] = {
        online_protocol10::kServedSuccess,
        {'t', 'w', 'e', 'l', 'v', 'e', ' ', 'b', 'y', 't', 'e', 's'}};
    const uint32_t slot = Place(0x5A5A5A5A);
    for (uint32_t round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      const uint32_t caller = Caller();
      bool issued = false;
      In(kClient,
         [&] { issued = rc::IssueCachedObjectFetch(cached_owner_, caller, 0xA1, 0x0B, slot); });
      ASSERT_TRUE(issued);
      ASSERT_TRUE(Run([&] { return Ended(caller); }));
      EXPECT_EQ(State(caller), kSucceeded);
      const uint32_t object = ReadU32(slot);
      ASSERT_NE(object, 0u);
      fetched_.push_back(object);
      // A pooled buffer object: its data +8, size +12.
      EXPECT_EQ(ReadString(ReadU32(object + 8), ReadU32(object + 12)), "twelve bytes");
      EXPECT_EQ(protocol10_calls_[3], 1u);
    }
    protocol10_calls_ = {};
  }

  uint32_t client_ = 0;
};

TEST_F(OnlineEndToEndRunTest, TheServiceClientLogsInThroughTheTicketIssuer) {
  const uint32_t call = LogIn();
  ASSERT_NE(call, 0u);
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(ReadU8(client_ + kLoggedIn), 1u);
  EXPECT_EQ(ticket_server_.logins_, 1);
  EXPECT_EQ(ticket_server_.exchanges_, 1);
  EXPECT_TRUE(ticket_server_.accepted_);
}

// One whole run: logged in, client tasks of methods 4 and 26, a call back and a cached object
// fetch, then a request left held on the serving side while the serving side disconnects (its
// caller ends with the connection gone, an event waited for within the run's bound), an open-link
// to the listed title server and its release, and both instances shut down.
void WholeRun(OnlineEndToEndRunTest& t);

TEST_F(OnlineEndToEndRunTest, TheRunEndsWithBothInstancesDownAndNoBlockLeft) {
  // The first run builds what the framework keeps for its generation (class tables, per-instance
  // cells); a second run from a fresh start of both instances adds nothing to it when the first
  // gave back all of its own.
  ASSERT_NO_FATAL_FAILURE(WholeRun(*this));
  vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  const uint32_t after_first = heap->Stats().live_blocks;
  OpenPair();
  ASSERT_NO_FATAL_FAILURE(StartTheRun());
  ASSERT_NO_FATAL_FAILURE(StartLinks());
  ASSERT_NO_FATAL_FAILURE(WholeRun(*this));
  EXPECT_EQ(heap->Stats().live_blocks, after_first);
  EXPECT_TRUE(heap->Check().empty());
  EXPECT_TRUE(heap->TakeReports().empty());
}

// Both instances torn down for real after a whole run: the run's objects given back, both roots
// released, then the framework's exit steps (the per-instance variables made on first use, the
// pools, registries and settings records, the allocator last) end within the bound, and the
// heap's checking mode finds no fault on the way (no block freed twice, none written past its
// end or after its release).
TEST_F(OnlineEndToEndRunTest, TheExitStepsAfterAWholeRunEndInTimeAndTheHeapFindsNoFault) {
  ASSERT_NO_FATAL_FAILURE(WholeRun(*this));
  vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  const uint32_t before_exit = heap->Stats().live_blocks;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  tavo::online::RunFrameworkExitSteps();
  EXPECT_LT(std::chrono::steady_clock::now(), limit);
  EXPECT_EQ(tavo::online::core_runtime::FrameworkAllocatorInstance(), 0u);
  EXPECT_LT(heap->Stats().live_blocks, before_exit);
  EXPECT_TRUE(heap->Check().empty());
  EXPECT_TRUE(heap->TakeReports().empty());
}

void WholeRun(OnlineEndToEndRunTest& t) {
  t.RunOnce();
}

}  // namespace
}  // namespace end_to_end
