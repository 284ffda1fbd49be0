// The lookup-then-open operation: the start (a caller already in progress refused with nothing
// made), the lookup and its ends (not started, failed with its own result), the open step (the
// endpoint's request time-out from the deadline, kept when set, the deadline passed, the start
// refused, the arguments handed to the open-link start), the one repeat of the lookup after
// 0x80030064, and a caller gone before the end.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdk/guest/strings.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/time/performance_clock.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace lookup_open_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace con = tavo::online::connections;

// Literal offsets: the operation's state +28, armed step +68, descriptor +76, call id +88,
// account name +96, password +100, link out +104, open call +116, lookup call +188, host +264, port +268,
// deadline +272, endpoint +280; the endpoint's time-outs +88 and +136.
constexpr uint32_t kOpState = 28;
constexpr uint32_t kOpStep = 68;
constexpr uint32_t kOpDescriptor = 76;
constexpr uint32_t kOpCallId = 88;
constexpr uint32_t kOpAccount = 96;
constexpr uint32_t kOpPassword = 100;
constexpr uint32_t kOpLinkOut = 104;
// Both calls are contexts embedded in the operation, so a field of one is reached by adding its
// own offset, as in op + kOpOpenCall + kState.
constexpr uint32_t kOpOpenCall = 116;
constexpr uint32_t kOpLookupCall = 188;
constexpr uint32_t kOpHost = 264;
constexpr uint32_t kOpPort = 268;
// Eight bytes wide, high word first: the tests that move the deadline write +272 and then +276,
// which is why the endpoint comes at +280.
constexpr uint32_t kOpDeadline = 272;
constexpr uint32_t kOpEndpoint = 280;
constexpr uint32_t kEndpointTimeout = 88;
constexpr uint32_t kEndpointRequestTimeout = 136;

// The planted objects are spaced so that none overlaps another: the endpoint's 228 cleared bytes
// end at 0x827900E4, below the service at 0x82790400.
constexpr uint32_t kEndpoint = 0x82790000;
constexpr uint32_t kService = 0x82790400;
constexpr uint32_t kServiceTable = 0x82790440;
constexpr uint32_t kTexts = 0x82790800;
constexpr uint32_t kLinkOut = 0x82790C00;

// One record for each time the open-link start is called. The texts are held as host strings
// because the password argument is a temporary copy that the operation lets go after the open.
struct OpenArguments {
  uint32_t endpoint;
  uint32_t caller;
  std::string account;
  std::string password;
  std::string host;
  uint16_t port;
  uint32_t link_out;
};
// Points at the running fixture's opened_ from SetUp to TearDown and is null outside a test.
std::vector<OpenArguments>* g_opened = nullptr;
bool g_open_accepts = true;

// Drives the operation by hand. Start takes it off the scheduler, RunArmed calls whichever step is
// armed, and AnswerLookup and EndCall play the two awaited calls. A test alternates these, so it
// can look at the operation between any two steps.
class OnlineLookupOpenTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    g_opened = &opened_;
    // SetUp puts this back to true, so a refusal asked for by one test does not carry over into
    // the next.
    g_open_accepts = true;
    // The open-link start: records what the operation hands it and begins the open call.
    RegisterDouble(rc::kOpenLinkForLookupEntry, [this](uint32_t op, uint32_t password) -> uint32_t {
      g_opened->push_back({ReadU32(op + kOpEndpoint), op + kOpOpenCall,
                           vdk::guest::ReadString(ReadU32(op + kOpAccount), 64),
                           vdk::guest::ReadString(password, 64),
                           vdk::guest::ReadString(ReadU32(op + kOpHost), 64),
                           vdk::guest::At<vdk::be_u16>(op + kOpPort), ReadU32(op + kOpLinkOut)});
      // A refused start has already been recorded, so opened_ counts attempts and not only
      // accepted opens. The open call is not begun, which leaves TearDown nothing to end for it.
      if (!g_open_accepts) return 0;
      return con::BeginCall(op + kOpOpenCall) ? 1 : 0;
    });
    // Clears the request time-out at +136 too. Zero there means not set, which is the condition
    // for the open step to fill it from the deadline.
    for (uint32_t i = 0; i < 228; i += 4) PlantU32(kEndpoint + i, 0);
    // Larger than the 20000 ms that Start uses by default, so a request time-out of at most 20000
    // can be told apart from this value.
    PlantU32(kEndpoint + kEndpointTimeout, 30000);
    PlantU32(kService, kServiceTable);
    // The service's first word leads to its method table, and the operation starts the lookup
    // through the entry at +4, which is the double registered below.
    PlantU32(kServiceTable + 4, DoubleAddress(0));
    RegisterDouble<bool(uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(0), [this](uint32_t service, uint32_t call, uint32_t host, uint32_t port) {
          EXPECT_EQ(service, kService);
          ++lookups_;
          lookup_host_ = host;
          lookup_port_ = port;
          // When lookup_starts_ is false the call is not begun at all, so a refused lookup leaves
          // its context idle.
          return lookup_starts_ && con::BeginCall(call);
        });
    // The texts lie 0x40 apart, the same 64 bytes that PlantText passes as its limit, so each has
    // a slot of its own.
    PlantText(kTexts, "player");
    PlantText(kTexts + 0x40, "secret");
    PlantText(kTexts + 0x80, "10.0.0.5");
  }
  void TearDown() override {
    // A call the operation still waits for ends first, so its wait lets go of the operation
    // before the test's own reference goes.
    for (const uint32_t op : taken_) {
      // Only a call still in progress is ended here; one that was not begun, or has already
      // finished, stays as it is.
      for (const uint32_t call : {op + kOpOpenCall, op + kOpLookupCall})
        if (ReadU32(call + kState) == kInProgress) EndCall(call, 0x80010004);
      on::shared_objects::ReleaseJob(op);
    }
    g_opened = nullptr;
    OnlineCallsTest::TearDown();
  }
  void PlantText(uint32_t at, const std::string& text) { vdk::guest::WriteString(at, text, 64); }

  // Starts the operation for `caller` and takes it from the scheduler with a reference of the
  // test's own.
  uint32_t Start(uint32_t caller, int32_t timeout_ms = 20000) {
    EXPECT_TRUE(rc::StartLookupAndOpenLink(kEndpoint, caller, kService, kTexts, kTexts + 0x40,
                                           kLinkOut, 0, 0, timeout_ms));
    // Reads the first entry of the ready list, so the new operation must be at its head when Start
    // is called.
    const uint32_t op = ReadU32(core_ + con::kCoreReadyJobs);
    EXPECT_NE(op, 0u);
    // Taken before the cancel, so the operation outlives whatever hold the scheduler gives up.
    on::shared_objects::AddJobReference(op);
    EXPECT_TRUE(on::shared_objects::CancelJob(core_, op));
    taken_.push_back(op);
    return op;
  }
  // The step's address is read afresh on each call. Since a step arms its successor at +68,
  // repeating RunArmed walks the operation forward.
  void RunArmed(uint32_t op) { vdk::guest::Call<void(uint32_t)>(ReadU32(op + kOpStep), op); }
  void EndCall(uint32_t call, uint32_t code) {
    vdk::guest::StackLocal<on::foundation::FrameworkResult> result;
    on::foundation::StoreResult(result.address(), code);
    con::MarkCallCompleted(call, result.address());
  }
  // The lookup answers with the host text and port, then ends Succeeded.
  void AnswerLookup(uint32_t op) {
    // Shows that the service was given the operation's own host and port fields, so the writes
    // below land where the open step will read them. The lookup step must have run first, or both
    // addresses are still 0.
    ASSERT_EQ(lookup_host_, op + kOpHost);
    ASSERT_EQ(lookup_port_, op + kOpPort);
    // Host and port are in place before the call is ended, because the completion is what lets the
    // operation go on to use them.
    on::strings::StringAssignCStr(lookup_host_, kTexts + 0x80);
    vdk::guest::At<vdk::be_u16>(lookup_port_) = 3074;
    EndCall(op + kOpLookupCall, 0x00010001);
  }

  std::vector<OpenArguments> opened_;
  // Operations on which the test holds a reference, each released once by TearDown. A test that
  // releases its operation itself must clear this list first.
  std::vector<uint32_t> taken_;
  int lookups_ = 0;
  bool lookup_starts_ = true;
  uint32_t lookup_host_ = 0;
  uint32_t lookup_port_ = 0;
};

// Walks the whole path in four runs: lookup, looked up, open, opened. State 2 is seen while a call
// is awaited and state 5 once the operation has ended.
TEST_F(OnlineLookupOpenTest, LooksUpThenOpensTheLinkWithTheTimeLeftAndEndsTheCaller) {
  const uint32_t caller = NewContext();
  const uint32_t op = Start(caller);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(ReadU32(op + kOpCallId), ReadU32(caller + kCallId));
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kLookupAndOpenLinkLookupEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540610u);
  RunArmed(op);
  EXPECT_EQ(lookups_, 1);
  EXPECT_EQ(ReadU32(op + kOpState), 2u);  // waiting for the lookup
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kLookupAndOpenLinkLookedUpEntry.kAddress);
  AnswerLookup(op);
  RunArmed(op);
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kLookupAndOpenLinkOpenEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540612u);
  RunArmed(op);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].endpoint, kEndpoint);
  EXPECT_EQ(opened_[0].caller, op + kOpOpenCall);
  EXPECT_EQ(opened_[0].account, "player");
  EXPECT_EQ(opened_[0].password, "secret");
  EXPECT_EQ(opened_[0].host, "10.0.0.5");
  EXPECT_EQ(opened_[0].port, 3074);
  EXPECT_EQ(opened_[0].link_out, kLinkOut);
  const uint32_t left = ReadU32(kEndpoint + kEndpointRequestTimeout);
  // A range and not an exact figure, because the real clock moves between Start and the open:
  // 20000 less the time spent, and above 0 because 0 would read as not set.
  EXPECT_GT(left, 0u);
  EXPECT_LE(left, 20000u);
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kLookupAndOpenLinkOpenedEntry.kAddress);
  EndCall(op + kOpOpenCall, 0x00010001);
  RunArmed(op);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x00010001u);
}

TEST_F(OnlineLookupOpenTest, ARequestTimeOutAlreadySetIsKept) {
  // Shorter than the 20000 ms left before the deadline, so an overwrite by the open step would
  // show.
  PlantU32(kEndpoint + kEndpointRequestTimeout, 5000);
  const uint32_t op = Start(NewContext());
  RunArmed(op);
  AnswerLookup(op);
  RunArmed(op);
  RunArmed(op);
  EXPECT_EQ(ReadU32(kEndpoint + kEndpointRequestTimeout), 5000u);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(OnlineLookupOpenTest, ADeadlinePassedBeforeTheOpenEndsWith8001000B) {
  const uint32_t caller = NewContext();
  const uint32_t op = Start(caller);
  RunArmed(op);
  AnswerLookup(op);
  RunArmed(op);
  // Moved only after the looked-up step has run, so the open step is the one that finds the
  // deadline 1000 ms behind.
  const uint64_t past = on::strings::CurrentTime() - 1000;
  PlantU32(op + kOpDeadline, static_cast<uint32_t>(past >> 32));
  PlantU32(op + kOpDeadline + 4, static_cast<uint32_t>(past));
  RunArmed(op);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x8001000Bu);
  // Still 0: the operation ends before any remaining time is stored in the endpoint.
  EXPECT_EQ(ReadU32(kEndpoint + kEndpointRequestTimeout), 0u);
}

// The fields matter in the order of the steps: lookup_end is not used when the lookup does not
// start, and open_accepts counts only after a lookup that succeeded.
struct EndCase {
  const char* name;
  bool lookup_starts;
  uint32_t lookup_end;  // 0: the lookup succeeds
  bool open_accepts;
  uint32_t result;
};

class OnlineLookupOpenEndTest : public OnlineLookupOpenTest,
                                public testing::WithParamInterface<EndCase> {};

TEST_P(OnlineLookupOpenEndTest, EndsTheCallerWithTheStepsCode) {
  const EndCase& c = GetParam();
  lookup_starts_ = c.lookup_starts;
  g_open_accepts = c.open_accepts;
  const uint32_t caller = NewContext();
  const uint32_t op = Start(caller);
  // The full path takes four steps, so six are enough, and an operation that fails to reach state
  // 5 fails the checks below instead of looping for good.
  for (int step = 0; step < 6 && ReadU32(op + kOpState) != 5; ++step) {
    // Noted before the run, because the step replaces it with the next one.
    const uint32_t armed = ReadU32(op + kOpStep);
    RunArmed(op);
    // State 2 after the lookup step means the lookup was begun and is awaited. In LookupNotStarted
    // this does not hold, so no end is given to a call that did not begin.
    if (armed == rc::kLookupAndOpenLinkLookupEntry.kAddress && ReadU32(op + kOpState) == 2) {
      if (c.lookup_end == 0) {
        AnswerLookup(op);
      } else {
        EndCall(op + kOpLookupCall, c.lookup_end);
      }
    }
  }
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), c.result);
}

// A start that is refused, whether lookup or open, gives 0x8001000D, while a lookup that began and
// failed passes on its own code. The names become test name suffixes, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Ends, OnlineLookupOpenEndTest,
    testing::Values(EndCase{"LookupNotStarted", false, 0, true, 0x8001000D},
                    EndCase{"LookupFailed", true, 0x80150007, true, 0x80150007},
                    EndCase{"OpenRefused", true, 0, false, 0x8001000D}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST_F(OnlineLookupOpenTest, LookUpAgainIsTriedOnceThenReported) {
  const uint32_t caller = NewContext();
  const uint32_t op = Start(caller);
  // In the first round the opened step arms the lookup again instead of ending the caller; in the
  // second the same code ends it. That makes two lookups and two opens over eight steps.
  for (int round = 0; round < 2; ++round) {
    RunArmed(op);  // the lookup
    AnswerLookup(op);
    RunArmed(op);  // looked up
    RunArmed(op);  // open
    EndCall(op + kOpOpenCall, 0x80030064);
    RunArmed(op);  // opened
  }
  EXPECT_EQ(lookups_, 2);
  EXPECT_EQ(opened_.size(), 2u);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80030064u);
}

TEST_F(OnlineLookupOpenTest, ACallerInProgressIsRefusedAndNothingIsMade) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(con::BeginCall(caller));
  EXPECT_FALSE(rc::StartLookupAndOpenLink(kEndpoint, caller, kService, kTexts, kTexts + 0x40,
                                          kLinkOut, 0, 0, 1000));
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  // The refusal leaves the caller's own earlier call running; it is not ended as failed.
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  // A null caller is refused as well.
  EXPECT_FALSE(rc::StartLookupAndOpenLink(kEndpoint, 0, kService, kTexts, kTexts + 0x40, kLinkOut,
                                          0, 0, 1000));
}

TEST_F(OnlineLookupOpenTest, ACallerGoneBeforeTheEndIsLeftAlone) {
  const uint32_t caller = NewContext();
  const uint32_t op = Start(caller);
  RunArmed(op);
  con::DestroyCallContext(caller);
  // A marker put where the caller's state was. If the operation still wrote its end there, the
  // last check would no longer read 0x77.
  PlantU32(caller + kState, 0x77);
  AnswerLookup(op);
  RunArmed(op);
  RunArmed(op);
  EndCall(op + kOpOpenCall, 0x00010001);
  RunArmed(op);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(caller + kState), 0x77u);
}

TEST_F(OnlineLookupOpenTest, TheSecretsAreWipedWhenTheOperationGoes) {
  const uint32_t op = Start(NewContext());
  const uint32_t password = ReadU32(op + kOpPassword);
  ASSERT_EQ(vdk::guest::ReadString(password, 16), "secret");
  // Cleared first, since TearDown would otherwise release the same reference a second time.
  taken_.clear();
  on::shared_objects::ReleaseJob(op);
  EXPECT_NE(vdk::guest::ReadString(password, 16), "secret");
}

}  // namespace lookup_open_test

namespace lookup_open_test {

TEST_F(OnlineLookupOpenTest, NoStorageForTheOperationEndsTheCallerFailed8001000D) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(61),
      [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        // Only requests of category 3 are turned down; the others get real storage, so the failure
        // is confined to that one category.
        return category == 3 ? 0u : vdk::crt::Malloc(total);
      });
  const uint32_t caller = NewContext();
  // Installed after the caller is made and taken off right after the start, so only the start's
  // own allocations pass through it.
  on::core_runtime::SetFrameworkAllocHook(rc::kTitleServerMethods.Address(61));
  const bool started = rc::StartLookupAndOpenLink(kEndpoint, caller, kService, kTexts,
                                                  kTexts + 0x40, kLinkOut, 0, 0, 1000);
  on::core_runtime::SetFrameworkAllocHook(0);
  EXPECT_FALSE(started);
  // Unlike a caller already in progress, this one is ended by the failed start, so it learns of
  // the failure from its own context as well as from the return value.
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x8001000Du);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

}  // namespace lookup_open_test

namespace lookup_open_test {

TEST_F(OnlineLookupOpenTest, TheSchedulerRunsTheStepsThroughTheClassStep) {
  const uint32_t caller = NewContext();
  // The operation stays with the scheduler here, so taken_ is empty and TearDown has no reference
  // to release.
  ASSERT_TRUE(rc::StartLookupAndOpenLink(kEndpoint, caller, kService, kTexts, kTexts + 0x40,
                                         kLinkOut, 0, 0, 20000));
  const auto run = [this] {
    for (int pass = 0; pass < 10; ++pass) on::connections::RunScheduler(core_, -1, 0);
  };
  run();
  ASSERT_EQ(lookups_, 1);
  // The service was handed the address of the host field, so taking 264 off it gives the operation
  // itself.
  const uint32_t op = lookup_host_ - kOpHost;
  AnswerLookup(op);
  run();
  ASSERT_EQ(opened_.size(), 1u);
  // The lambda runs at once and yields the address of a result laid out by hand at kTexts + 0x100,
  // past the three planted texts, which end at 0xC0.
  con::MarkCallCompleted(op + kOpOpenCall, [this] {
    PlantU32(kTexts + 0x100, 0x00010001);
    PlantU32(kTexts + 0x104, 0);
    PlantU32(kTexts + 0x108, 27);
    return kTexts + 0x100;
  }());
  run();
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

}  // namespace lookup_open_test

namespace lookup_open_test {

TEST_F(OnlineLookupOpenTest, EverySecretTextIsWipedBeforeItsStorageGoes) {
  // Every text block made from here on goes back through a hook of the test's own, which reads
  // what the block held at that moment: the password's temporary copy for the open, the
  // operation's account name and password.
  static std::vector<std::string> released;
  // The list is static and would otherwise keep entries from an earlier run in the same process.
  released.clear();
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(59), [](uint32_t block, uint32_t pointer, uint32_t category) {
        // The text begins 4 bytes past the pointer, and it has to be read here, before the block
        // is freed below.
        if (category == static_cast<uint32_t>(on::core_runtime::AllocationCategory::kText))
          released.push_back(vdk::guest::ReadString(pointer + 4, 64));
        vdk::crt::Free(block);
      });
  on::core_runtime::SetFrameworkReleaseHook(rc::kTitleServerMethods.Address(59));
  const uint32_t op = Start(NewContext());
  RunArmed(op);
  AnswerLookup(op);
  RunArmed(op);
  RunArmed(op);  // the open: the temporary copy made and let go
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].password, "secret");
  // Separates what was released up to the open from the operation's own texts, which go only with
  // the operation.
  const size_t after_open = released.size();
  EndCall(op + kOpOpenCall, 0x00010001);
  RunArmed(op);
  taken_.clear();
  // Done while the hook is still installed, so the account name and password blocks are seen as
  // they go.
  on::shared_objects::ReleaseJob(op);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_GE(after_open, 1u);       // the temporary copy
  EXPECT_GE(released.size(), 3u);  // and the operation's texts
  for (const std::string& text : released) {
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find("player"), std::string::npos) << text;
  }
}

// A counter that stands still: the framework's time does not move while it is installed.
class StillCounter final : public on::foundation::PerformanceCounterSource {
 public:
  // With 1000 counts to the second, one count is one millisecond, and a fixed count gives the same
  // time on each reading.
  uint64_t Counter() const override { return 123456789; }
  uint64_t Frequency() const override { return 1000; }
};

TEST_F(OnlineLookupOpenTest, ADeadlineReachedExactlyLeavesZeroForTheOpen) {
  StillCounter counter;
  // Installed before Start, so the operation and the test read the same still clock. The counter
  // is a local, so it has to be taken out again before the test returns.
  on::foundation::SetPerformanceCounterSource(&counter);
  const uint32_t caller = NewContext();
  const uint32_t op = Start(caller);
  RunArmed(op);
  AnswerLookup(op);
  RunArmed(op);
  const uint64_t now = on::strings::CurrentTime();
  ASSERT_EQ(on::strings::CurrentTime(), now);
  // The deadline equals the present time, so now - now leaves 0 ms. That does not count as passed,
  // in contrast to the test that sets it 1000 ms back and gets 0x8001000B.
  PlantU32(op + kOpDeadline, static_cast<uint32_t>(now >> 32));
  PlantU32(op + kOpDeadline + 4, static_cast<uint32_t>(now));
  RunArmed(op);
  on::foundation::SetPerformanceCounterSource(nullptr);
  // 0 ms left: stored as 0, so the open falls back to the endpoint's own time-out.
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(ReadU32(kEndpoint + kEndpointRequestTimeout), 0u);
  // The open was started and is now awaited, so the caller has not ended; TearDown ends the open
  // call.
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kLookupAndOpenLinkOpenedEntry.kAddress);
}

}  // namespace lookup_open_test
