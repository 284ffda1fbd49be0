// The connection request operation: no target (0x80050003, finished at once), the default
// transfer that does not start (0x8001000D, reported on the next run), a transfer started (its
// arguments, the transfer object taken with a reference, the wait, the end kept as the final
// result), the time limit without, before and after the deadline, and forged header lists.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/held.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"

namespace connection_request_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal offsets of the operation.
constexpr uint32_t kOpState = 28;
constexpr uint32_t kOpPhase = 56;
constexpr uint32_t kOpRequestStream = 60;
constexpr uint32_t kOpReplyStream = 64;
constexpr uint32_t kOpCall = 68;
constexpr uint32_t kOpAddress = 144;
constexpr uint32_t kOpFinalCode = 152;
constexpr uint32_t kOpTransfer = 176;
constexpr uint32_t kOpSize = 200;
// Of a bit stream: its buffer +4; of a pooled buffer: its bytes +8.
constexpr uint32_t kStreamBuffer = 4;
constexpr uint32_t kStreamBytePosition = 8;
constexpr uint32_t kBufferBytes = 8;

constexpr uint32_t kOp = 0x827B0000;
constexpr uint32_t kOwner = 0x827B0400;
constexpr uint32_t kManager = 0x827B0500;
constexpr uint32_t kTarget = 0x827B0600;
constexpr uint32_t kLines = 0x827B0700;
constexpr uint32_t kTexts = 0x827B0800;
constexpr uint32_t kBody = 0x827B1000;
constexpr uint32_t kTransfer = 0x827B1100;
constexpr uint32_t kTransferTable = 0x827B1200;

constexpr uint32_t Double(uint32_t n) { return rc::kTitleServerMethods.Address(54 + n); }

// What the transfer double was handed.
struct Asked {
  int calls = 0;
  uint32_t manager = 0, call = 0, request = 0, reply = 0, address = 0, time = 0, slot = 0;
  std::vector<std::string> lines;
};

class OnlineConnectionRequestTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    PlantU32(kOwner, kManager);
    PlantText(kBody, "BODY");
    // The transfer object: a class whose slots 1 and 2 count references.
    PlantU32(kTransfer, kTransferTable);
    PlantU32(kTransfer + 4, 1);
    PlantU32(kTransferTable + 4, Double(1));
    PlantU32(kTransferTable + 8, Double(2));
    RegisterDouble<void(uint32_t)>(Double(1), [this](uint32_t) { ++addrefs_; });
    RegisterDouble<void(uint32_t)>(Double(2), [this](uint32_t) { ++releases_; });
  }
  void PlantText(uint32_t at, const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i)
      vdk::guest::At<uint8_t>(at + static_cast<uint32_t>(i)) =
          i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
  void Construct(uint32_t target, uint64_t deadline, uint32_t lines, uint32_t count) {
    for (uint32_t i = 0; i < kOpSize; i += 4) PlantU32(kOp + i, 0);
    rc::ConstructConnectionRequestOperation(kOp, kOwner, target, 0x0A000001, deadline, lines,
                                            count, kBody, 4);
    PlantU32(kOp + 4, 1);
    live_ = true;
  }
  void Delete() {
    if (live_) rc::DeleteConnectionRequestOperation(kOp, 0);
    live_ = false;
  }
  // A transfer double that answers `started`, begins the call and puts the transfer object in
  // the slot when it starts.
  void InstallTransfer(bool started) {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t)>(
        rc::kStartManagedTransferEntry.kAddress,
        [this, started](uint32_t manager, uint32_t call, uint32_t request, uint32_t reply,
                        uint32_t list, uint32_t address, uint32_t time, uint32_t slot) {
          ++asked_.calls;
          asked_ = Asked{asked_.calls, manager, call, request, reply, address, time, slot, {}};
          const uint32_t count = ReadU32(list + 4);
          for (uint32_t i = 0; i < count; ++i)
            asked_.lines.push_back(ReadString(ReadU32(ReadU32(list) + 4 * i)));
          if (!started) return 0u;
          on::connections::BeginCall(call);
          PlantU32(slot, kTransfer);
          return 1u;
        });
  }
  void Run() { rc::RunConnectionRequestPhase(kOp); }
  void EndCall(bool succeeded, uint32_t code) {
    const uint32_t result = 0x827B1300;
    on::foundation::StoreResult(result, code);
    if (succeeded) {
      on::connections::MarkCallSucceeded(kOp + kOpCall, result);
    } else {
      on::connections::MarkCallFailed(kOp + kOpCall, result);
    }
  }
  void TearDown() override {
    Delete();
    OnlineCallsTest::TearDown();
  }

  Asked asked_;
  int addrefs_ = 0;
  int releases_ = 0;
  bool live_ = false;
};

TEST_F(OnlineConnectionRequestTest, NoTargetEnds80050003AndFinishesAtOnce) {
  InstallTransfer(true);
  Construct(0, 0, 0, 0);
  Run();
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x80050003u);
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 5u);
  EXPECT_EQ(asked_.calls, 0);
  EXPECT_EQ(ReadU32(kOp + kOpRequestStream), 0u);
}

// The operation's address word names no web address, so the managed transfer does not start.
TEST_F(OnlineConnectionRequestTest, ATransferToNoWebAddressDoesNotStartAndTheReportComesNext) {
  Construct(kTarget, 0, 0, 0);
  PlantU32(kOp + kOpPhase, 3);
  rc::ConnectionRequestStep(kOp);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x8001000Du);
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 4u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 4u);
  // The request stream holds the body; a reply stream was made.
  const uint32_t stream = ReadU32(kOp + kOpRequestStream);
  ASSERT_NE(stream, 0u);
  const uint32_t buffer = ReadU32(stream + kStreamBuffer);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadBytes(ReadU32(buffer + kBufferBytes), 4),
            (std::vector<uint8_t>{'B', 'O', 'D', 'Y'}));
  EXPECT_NE(ReadU32(kOp + kOpReplyStream), 0u);
  Run();
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x8001000Du);
}

TEST_F(OnlineConnectionRequestTest, AStartedTransferIsHeldAndItsEndIsTheFinalResult) {
  InstallTransfer(true);
  PlantText(kTexts, "Accept: */*");
  PlantText(kTexts + 0x40, "X-Title: 1");
  PlantU32(kLines, kTexts);
  PlantU32(kLines + 4, kTexts + 0x40);
  Construct(kTarget, 0, kLines, 2);
  Run();
  ASSERT_EQ(asked_.calls, 1);
  EXPECT_EQ(asked_.manager, kManager);
  EXPECT_EQ(asked_.call, kOp + kOpCall);
  EXPECT_EQ(asked_.request, ReadU32(ReadU32(kOp + kOpRequestStream) + kStreamBuffer));
  EXPECT_EQ(asked_.reply, ReadU32(ReadU32(kOp + kOpReplyStream) + kStreamBuffer));
  EXPECT_EQ(asked_.address, kOp + kOpAddress);
  EXPECT_EQ(asked_.time, 0xFFFFFFFFu);  // no deadline
  EXPECT_EQ(asked_.slot, kOp + kOpTransfer);
  EXPECT_EQ(asked_.lines, (std::vector<std::string>{"Accept: */*", "X-Title: 1"}));
  EXPECT_EQ(addrefs_, 1);
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 4u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 2u);  // waiting for the request's end
  EndCall(true, 0x00010001);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x00010001u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 3u);
  Run();
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 5u);
  // The operation's reference on the transfer goes with it.
  Delete();
  EXPECT_EQ(releases_, 1);
  EXPECT_EQ(ReadU32(kOp + kOpTransfer), 0u);
}

TEST_F(OnlineConnectionRequestTest, AFailedTransferLeavesItsFailure) {
  InstallTransfer(true);
  Construct(kTarget, 0, 0, 0);
  Run();
  EndCall(false, 0x80050007);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x80050007u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 3u);
}

TEST_F(OnlineConnectionRequestTest, TheTimeLimitFollowsTheDeadline) {
  InstallTransfer(false);
  // Passed: 0 ms.
  Construct(kTarget, 1, 0, 0);
  Run();
  EXPECT_EQ(asked_.time, 0u);
  Delete();
  // Ahead: the time left, at most the whole wait.
  Construct(kTarget, on::strings::MakeDeadlineValue(60000), 0, 0);
  Run();
  EXPECT_GT(asked_.time, 0u);
  EXPECT_LE(asked_.time, 60000u);
}

TEST_F(OnlineConnectionRequestTest, AHeaderLineOfTheLongestLengthIsKeptAndOneMoreIsLeftOut) {
  InstallTransfer(false);
  constexpr uint32_t kLongLines = 0x827B2000;
  PlantText(kLongLines, std::string(1024, 'a'));
  PlantText(kLongLines + 0x800, std::string(1025, 'b'));
  PlantU32(kLines, kLongLines);
  PlantU32(kLines + 4, kLongLines + 0x800);
  Construct(kTarget, 0, kLines, 2);
  Run();
  ASSERT_EQ(asked_.lines.size(), 1u);
  EXPECT_EQ(asked_.lines[0], std::string(1024, 'a'));
}

TEST_F(OnlineConnectionRequestTest, ForgedHeaderListsAreCutToWhatIsThere) {
  InstallTransfer(false);
  PlantText(kTexts, "Good: 1");
  std::string endless(1500, 'h');
  PlantText(kTexts + 0x100, endless);
  PlantU32(kLines, kTexts);
  PlantU32(kLines + 4, 0);
  PlantU32(kLines + 8, 0xFFFFFFF0);       // not in guest memory
  PlantU32(kLines + 12, kTexts + 0x100);  // longer than a line may be
  PlantU32(kLines + 16, kTexts);
  for (uint32_t i = 5; i < 64; ++i) PlantU32(kLines + 4 * i, kTexts);
  // A count far past the array: at most 32 words are looked at.
  Construct(kTarget, 0, kLines, 0xFFFFFFFF);
  Run();
  ASSERT_EQ(asked_.lines.size(), 29u);
  for (const std::string& line : asked_.lines) EXPECT_EQ(line, "Good: 1");
  Delete();
  // An array outside guest memory: no lines.
  Construct(kTarget, 0, 0xFFFFFFF0, 4);
  Run();
  EXPECT_TRUE(asked_.lines.empty());
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x8001000Du);
}

}  // namespace connection_request_test

namespace connection_request_test {

TEST_F(OnlineConnectionRequestTest, TheSchedulerRunsThePhasesThroughTheClassStep) {
  const uint32_t op = on::core_runtime::FrameworkNew(kOpSize, 0, 0);
  ASSERT_NE(op, 0u);
  rc::ConstructConnectionRequestOperation(op, kOwner, kTarget, 0x0A000001, 0, 0, 0, kBody, 4);
  on::shared_objects::ScheduleJob(core_, op, false);
  // The test's reference keeps the operation readable after the scheduler lets it go.
  on::shared_objects::AddJobReference(op);
  for (int pass = 0; pass < 10 && ReadU32(op + kOpState) != 5; ++pass)
    on::connections::RunScheduler(core_, -1, 0);
  EXPECT_EQ(ReadU32(op + kOpPhase), 5u);
  EXPECT_EQ(ReadU32(op + kOpFinalCode), 0x8001000Du);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  on::shared_objects::ReleaseJob(op);
}

}  // namespace connection_request_test

namespace connection_request_test {

// A callback of the test's own on the request context: it keeps the final result it finds.
uint32_t g_seen_final = 0;

TEST_F(OnlineConnectionRequestTest, TheTransferDoneRoutineRunsBeforeCallbacksAlreadyThere) {
  InstallTransfer(true);
  Construct(kTarget, 0, 0, 0);
  g_seen_final = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(62),
      [this](uint32_t, uint32_t) { g_seen_final = ReadU32(kOp + kOpFinalCode); });
  const uint32_t argument = 0x827B1400;
  PlantU32(argument, 0);
  on::shared_objects::AddCompletionCallback(kOp + kOpCall, rc::kTitleServerMethods.Address(62),
                                            argument, true);
  Run();
  EndCall(true, 0x00010001);
  // Put at the front: the success was kept before the earlier callback looked.
  EXPECT_EQ(g_seen_final, 0x00010001u);
}

TEST_F(OnlineConnectionRequestTest, ARequestEndedWhileItsTransferStartsIsReportedNotWaitedFor) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t)>(
      rc::kStartManagedTransferEntry.kAddress,
      [this](uint32_t, uint32_t call, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
             uint32_t slot) {
        on::connections::BeginCall(call);
        PlantU32(slot, kTransfer);
        const uint32_t result = 0x827B1300;
        on::foundation::StoreResult(result, 0x80050007);
        on::connections::MarkCallFailed(call, result);
        return 1u;
      });
  Construct(kTarget, 0, 0, 0);
  Run();
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x80050007u);
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 4u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 3u);  // ready for the report, not waiting
  Run();
  EXPECT_EQ(ReadU32(kOp + kOpState), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x80050007u);
}

TEST_F(OnlineConnectionRequestTest, StrayTransferEndsChangeNothing) {
  InstallTransfer(true);
  Construct(kTarget, 0, 0, 0);
  Run();
  const uint32_t argument = 0x827B1400;
  // Not this operation's request context, no argument, an argument outside guest memory, an
  // argument naming no operation.
  PlantU32(argument, kOp);
  rc::ConnectionTransferDone(kOp + kOpCall + 8, argument);
  rc::ConnectionTransferDone(kOp + kOpCall, 0);
  rc::ConnectionTransferDone(kOp + kOpCall, 0xFFFFFFFE);
  PlantU32(argument, 0);
  rc::ConnectionTransferDone(kOp + kOpCall, argument);
  EXPECT_EQ(ReadU32(kOp + kOpState), 2u);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x80010001u);
  EndCall(true, 0x00010001);
  Run();
  ASSERT_EQ(ReadU32(kOp + kOpState), 5u);
  // An end arriving again after the report: the finished operation keeps what it reported.
  const uint32_t result = 0x827B1300;
  on::foundation::StoreResult(result, 0x80050007);
  PlantU32(kOp + kOpCall + kState, kFailed);
  PlantU32(kOp + kOpCall + kResultCode, 0x80050007);
  PlantU32(argument, kOp);
  rc::ConnectionTransferDone(kOp + kOpCall, argument);
  EXPECT_EQ(ReadU32(kOp + kOpState), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x00010001u);
}

TEST_F(OnlineConnectionRequestTest, ARepeatedRequestLetsTheEarlierTransferGo) {
  InstallTransfer(true);
  Construct(kTarget, 0, 0, 0);
  Run();
  EndCall(true, 0x00010001);
  ASSERT_EQ(addrefs_, 1);
  // The owner asks once more: the request context made ready for a new call, phase 3 again.
  ASSERT_TRUE(on::connections::ResetCallContext(kOp + kOpCall));
  PlantU32(kOp + kOpPhase, 3);
  Run();
  EXPECT_EQ(asked_.calls, 2);
  EXPECT_EQ(releases_, 1);
  EXPECT_EQ(addrefs_, 2);
  EXPECT_EQ(ReadU32(kOp + kOpTransfer), kTransfer);
  Delete();
  EXPECT_EQ(releases_, 2);
}

TEST_F(OnlineConnectionRequestTest, ForgedPhaseOwnerAndBodyNeitherCrashNorWriteOutside) {
  InstallTransfer(false);
  // A phase word past the last: finished, nothing asked.
  Construct(kTarget, 0, 0, 0);
  PlantU32(kOp + kOpPhase, 0xFFFFFFFF);
  Run();
  EXPECT_EQ(ReadU32(kOp + kOpPhase), 5u);
  EXPECT_EQ(ReadU32(kOp + kOpState), 5u);
  EXPECT_EQ(asked_.calls, 0);
  Delete();
  // An owner record outside guest memory: no manager; a body far longer than guest memory and
  // one outside it: an empty request stream.
  // A body running past the end of the guest memory it starts in.
  uint32_t mapped = 1;
  for (uint32_t step = 0x40000000; step != 0; step >>= 1)
    if (vdk::guest::HoldsBytes(kBody, mapped + step)) mapped += step;
  ASSERT_LT(mapped, 0x1FFFFFFFu);
  const uint32_t edge = kBody + mapped;
  for (const auto& [owner, body, length] :
       {std::tuple<uint32_t, uint32_t, uint32_t>{0xFFFFFFFC, kBody, 0xFFFFFFFF},
        {kOwner, 0xFFFFFFF0, 64},
        {kOwner, kBody, 0x20000000},
        {kOwner, edge - 8, 64}}) {
    for (uint32_t i = 0; i < kOpSize; i += 4) PlantU32(kOp + i, 0);
    rc::ConstructConnectionRequestOperation(kOp, owner, kTarget, 0x0A000001, 0, 0, 0, body,
                                            length);
    PlantU32(kOp + 4, 1);
    live_ = true;
    Run();
    EXPECT_EQ(asked_.manager, owner == kOwner ? kManager : 0u);
    EXPECT_EQ(ReadU32(kOp + kOpFinalCode), 0x8001000Du);
    const uint32_t stream = ReadU32(kOp + kOpRequestStream);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(ReadU32(stream + kStreamBytePosition), 0u) << length;  // nothing written
    Delete();
  }
}

}  // namespace connection_request_test
