// The endpoint-list job's lookup step (the directory's target for the candidate that answered,
// its request), the request step (finish, retry, move on), the completion routine and the job's
// success finish, with the directory, the target, its owner and the reply object as doubles.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_address_list_texts.h"
#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_lookup.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;
namespace fn = tavo::online::foundation;
using on::MethodGroup;
using on::MethodRun;

// The job's fields: step function +68, count +4, state +28, callback +16, flag word +100, result
// code +104, attempt +152, reply +312, working list count +336.
constexpr uint32_t kStepFunction = 68, kWordA = 100, kJobResultCode = 104, kAttempt = 152,
                   kReply = 312, kWorkingCount = 336;
constexpr uint32_t kJobSize = 352;
// The job's run: TryCurrent +4, Rearm +6, the lookup +18, the request step +19, the finish +22.
constexpr vdk::own::Block kJobRun = MethodRun(50, MethodGroup::kTasks);
// Each address is a place in the job's run of methods. The tests compare them with the armed step
// to see where the lookup or the request step sends the job.
constexpr uint32_t kTryCurrent = kJobRun.Address(4), kRearm = kJobRun.Address(6),
                   kRequestStep = kJobRun.Address(19), kFinish = kJobRun.Address(22);
// The address the job gives a target as its completion routine. The target calls it with the job
// and a result, which the tests do by hand.
constexpr uint32_t kRequestDone = MethodRun(50, MethodGroup::kRemoteCalls).Address(42);

// The job's starter also plays the directory: the lookup calls the starter's class to find the
// target for a candidate.
constexpr uint32_t kStarter = 0x82780000;   // class, owner, lifecycle (no class), options
constexpr uint32_t kTarget = 0x82781000;    // class, owner
constexpr uint32_t kOwner = 0x82781100;     // class
constexpr uint32_t kReplyObject = 0x82781200;  // class, held 0, ..., registration A +56
constexpr uint32_t kRequest = 0x82781300;   // class
constexpr uint32_t kLocation = 0x82781400;  // where the reply is handed
// Three words, of which the tests set the first to the result code and the other two to 0.
constexpr uint32_t kResult = 0x82781500;    // a FrameworkResult the completion is given
constexpr uint32_t kList = 0x82782000;
constexpr uint32_t kTexts = 0x82783000;

constexpr vdk::own::Block kRun = MethodRun(50, MethodGroup::kRemoteCalls);
constexpr uint32_t kFindTarget = kRun.Address(48), kTransportValue = kRun.Address(49),
                   kDirectoryRetries = kRun.Address(50), kStartRequest = kRun.Address(51),
                   kTargetRetries = kRun.Address(52), kRetry = kRun.Address(53),
                   kAbandon = kRun.Address(54), kAddRef = kRun.Address(55),
                   kRelease = kRun.Address(56), kCallback = kRun.Address(57);
// The position in the array is the slot the job calls. Slot 0 is left empty because these tests do
// not reach it.
constexpr std::array<uint32_t, 4> kDirectorySlots{0, kFindTarget, kTransportValue,
                                                  kDirectoryRetries};
constinit const fn::FrameworkClass kDirectoryClass{"DirectoryDouble", kDirectorySlots};
constexpr std::array<uint32_t, 4> kTargetSlots{0, kStartRequest, kTargetRetries, kRetry};
constinit const fn::FrameworkClass kTargetClass{"TargetDouble", kTargetSlots};
constexpr std::array<uint32_t, 3> kOwnerSlots{0, 0, kAbandon};
constinit const fn::FrameworkClass kOwnerClass{"TargetOwnerDouble", kOwnerSlots};
// The request and the reply share this class, so the release double tells them apart by the object
// it is given.
constexpr std::array<uint32_t, 3> kCountedSlots{0, kAddRef, kRelease};
constinit const fn::FrameworkClass kCountedClass{"CountedDouble", kCountedSlots};

// What the start call was given, without the out address where the double writes its result code.
struct Request {
  uint32_t target, request, reply, transport, completion, job, option;
};
struct Retry {
  uint32_t target, completion, job, directory_retries;
};

// Plays the whole far side of the lookup. The members choose whether there is a target, what its
// start and its retry answer, and whether it completes at once, and the vectors keep what the job
// asked of it.
class OnlineEndpointListLookupTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    clock_ = std::make_unique<DrivenCounter>();
    clock_->SetFrameworkTime(10000);
    // Clears both objects before their classes are planted, so the reply starts without a
    // registration and the starter's lifecycle member has no class.
    for (uint32_t i = 0; i < 64; ++i) {
      PlantU8(kStarter + i, 0);
      PlantU8(kReplyObject + i, 0);
    }
    PlantU32(kStarter, kDirectoryClass.Table());
    PlantU32(kTarget, kTargetClass.Table());
    PlantU32(kTarget + 4, kOwner);
    PlantU32(kOwner, kOwnerClass.Table());
    PlantU32(kReplyObject, kCountedClass.Table());
    PlantU32(kRequest, kCountedClass.Table());
    PlantU32(kLocation, 0);
    // Returning 0 means that the directory has no target for this address.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kFindTarget, [this](uint32_t, uint32_t address) {
      asked_.push_back(cm::GetAddressPort(address));
      return target_;
    });
    RegisterDouble<uint32_t(uint32_t)>(kTransportValue, [](uint32_t) { return 0x55u; });
    RegisterDouble<uint32_t(uint32_t)>(kDirectoryRetries,
                                       [this](uint32_t) { return directory_retries_ ? 1u : 0u; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        kStartRequest, [this](uint32_t target, uint32_t out, uint32_t request, uint32_t reply,
                              uint32_t transport, uint32_t completion, uint32_t job,
                              uint32_t option) {
          requests_.push_back({target, request, reply, transport, completion, job, option});
          PlantU32(out, request_code_);
          // Calls the completion before the start itself has returned, so the job's state and
          // count change under the lookup while it is still inside its call.
          if (complete_at_once_) {
            PlantU32(kResult, request_code_);
            PlantU32(kResult + 4, 0);
            PlantU32(kResult + 8, 0);
            cm::EndpointListRequestDone(job, kResult);
          }
        });
    RegisterDouble<uint32_t(uint32_t)>(kTargetRetries,
                                       [this](uint32_t) { return target_retries_ ? 1u : 0u; });
    // The retry answers in two ways: a result code that says whether it was accepted, and an out
    // word that is not 0 when it is already done and no completion will follow.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kRetry, [this](uint32_t target, uint32_t out, uint32_t completion, uint32_t job,
                       uint32_t directory, uint32_t out_word, uint32_t) {
          retries_.push_back({target, completion, job, directory});
          PlantU32(out, retry_code_);
          PlantU32(out_word, retry_word_);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kAbandon, [this](uint32_t owner, uint32_t target) {
      EXPECT_EQ(owner, kOwner);
      abandoned_.push_back(target);
    });
    RegisterDouble<uint32_t(uint32_t)>(kAddRef, [](uint32_t object) { return object; });
    RegisterDouble<void(uint32_t)>(kRelease,
                                   [this](uint32_t object) { released_.push_back(object); });
    RegisterDouble<void(uint32_t, uint32_t)>(kCallback,
                                             [this](uint32_t, uint32_t) { ++finished_; });
  }
  void TearDown() override {
    // The jobs are deleted while the doubles are still registered, since a job that goes may
    // release the request and the reply it holds.
    for (const uint32_t job : jobs_) cm::DeleteEndpointListJob(job, 1);
    OnlineCallsTest::TearDown();
    clock_.reset();
  }
  // A job for call `call_id` over the candidates of `ports`, its first pass begun (cursor on the
  // first candidate).
  uint32_t NewJob(const std::vector<uint16_t>& ports, uint32_t call_id = 77,
                  uint32_t option = 0) {
    std::vector<std::string> texts;
    for (const uint16_t port : ports) texts.push_back("udp://address=10.0.0.1;port=" +
                                                      std::to_string(port));
    texts_.Fill(kList, texts);
    const uint32_t job = on::core_runtime::FrameworkAllocate(
        kJobSize, on::core_runtime::AllocationCategory::kObject);
    // The request, the reply and the place for the reply are passed as plain addresses. The last
    // argument, the deadline's address, is 0, so this job has none.
    cm::ConstructEndpointListJob(job, 0x1234, kStarter, call_id, kRequest, kReplyObject, kList,
                                 option, 0);
    cm::DestroyAddressList(kList);
    // The lookup works on the current candidate, and there is none until a restart has filled the
    // working list and set the cursor.
    cm::EndpointListJobRestart(job);
    jobs_.push_back(job);
    return job;
  }
  uint16_t CurrentPort(uint32_t job) {
    const uint32_t address = cm::EndpointListCurrentCandidate(job);
    return address == 0 ? 0 : cm::GetAddressPort(address);
  }

  std::unique_ptr<DrivenCounter> clock_;
  AddressListTexts texts_{kTexts, kTexts + 0x800};
  std::vector<uint32_t> jobs_;
  uint32_t target_ = kTarget;
  uint32_t request_code_ = 0x00010001;
  uint32_t retry_code_ = 0x00010001;
  uint32_t retry_word_ = 0;
  bool complete_at_once_ = false;
  bool target_retries_ = true;
  bool directory_retries_ = true;
  std::vector<uint16_t> asked_;
  std::vector<Request> requests_;
  std::vector<Retry> retries_;
  std::vector<uint32_t> abandoned_;
  std::vector<uint32_t> released_;
  uint32_t finished_ = 0;
};

TEST_F(OnlineEndpointListLookupTest, ACandidateWithoutATargetIsSkippedWithoutARequest) {
  target_ = 0;
  const uint32_t job = NewJob({1, 2});
  // With no target for port 1 the lookup drops that candidate and arms the try for port 2. The
  // directory is asked about one address per step, so port 2 has not been looked up yet.
  cm::EndpointListJobLookupStep(job);
  EXPECT_EQ(asked_, std::vector<uint16_t>{1});
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(ReadU32(job + kWorkingCount), 1u);
  EXPECT_EQ(CurrentPort(job), 2);
  EXPECT_EQ(ReadU32(job + kStepFunction), kTryCurrent);
  EXPECT_EQ(ReadU32(job + kAttempt), 0u);
}

// A start that answers with a failure code will send no completion. The lookup therefore has to
// undo its preparations itself: the target goes back through its owner, the attempt field is
// cleared and the job's count returns to its old value. The code is kept as the job's result.
TEST_F(OnlineEndpointListLookupTest, ARefusedRequestAbandonsItsTargetAndDropsTheCandidate) {
  request_code_ = 0x80010001;
  const uint32_t job = NewJob({1, 2});
  const uint32_t count = ReadU32(job + kJobCount);
  cm::EndpointListJobLookupStep(job);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(abandoned_, std::vector<uint32_t>{kTarget});
  EXPECT_EQ(ReadU32(job + kAttempt), 0u);
  EXPECT_EQ(ReadU32(job + kJobResultCode), 0x80010001u);
  EXPECT_EQ(CurrentPort(job), 2);
  EXPECT_EQ(ReadU32(job + kStepFunction), kTryCurrent);
  EXPECT_EQ(ReadU32(job + kJobCount), count);
}

// A target that completes its request within the start call: the job is left ready (3), not
// waiting for a completion that already came, and its count is where it was.
TEST_F(OnlineEndpointListLookupTest, ARequestCompletedWithinItsStartLeavesTheJobReady) {
  complete_at_once_ = true;
  const uint32_t job = NewJob({1, 2});
  const uint32_t count = ReadU32(job + kJobCount);
  cm::EndpointListJobLookupStep(job);
  ASSERT_EQ(requests_.size(), 1u);
  // The completion has already set 3. If the lookup now wrote 2 as for a request under way, the
  // job would wait for a second completion that does not come.
  EXPECT_EQ(ReadU32(job + kJobState), 3u);
  EXPECT_EQ(ReadU32(job + kJobCount), count);
  EXPECT_EQ(ReadU32(job + kJobResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(job + kStepFunction), kRequestStep);
  // The target stays with the job, because the request step still has to judge the result and may
  // ask this target for a retry.
  EXPECT_EQ(ReadU32(job + kAttempt), kTarget);
}

// The flag in the job's word decides whether the directory is asked for a transport value: with 0
// the target is given 0, with 1 it is given the 0x55 of the double.
TEST_F(OnlineEndpointListLookupTest, ARequestUnderWayWaitsForItsCompletionThenFinishes) {
  const struct {
    uint8_t flag;
    uint32_t transport;
  } cases[] = {{0, 0}, {1, 0x55}};
  for (const auto& c : cases) {
    requests_.clear();
    const uint32_t job = NewJob({1, 2}, 77, kLocation);
    // The word is big-endian, so its lowest bits are in the byte at 100 + 3 = 103.
    PlantU8(job + kWordA + 3, c.flag);  // the low byte of the big-endian word
    const uint32_t count = ReadU32(job + kJobCount);
    cm::EndpointListJobLookupStep(job);
    ASSERT_EQ(requests_.size(), 1u);
    const Request& r = requests_[0];
    EXPECT_EQ(r.target, kTarget);
    EXPECT_EQ(r.request, kRequest);
    EXPECT_EQ(r.reply, kReplyObject);
    EXPECT_EQ(r.transport, c.transport);
    EXPECT_EQ(r.completion, kRequestDone);
    EXPECT_EQ(r.job, job);
    EXPECT_EQ(r.option, kLocation);
    EXPECT_EQ(ReadU32(job + kAttempt), kTarget);
    EXPECT_EQ(ReadU32(job + kJobState), 2u);
    // The request under way holds a reference to the job, which keeps it alive until the
    // completion has run. The completion drops it again.
    EXPECT_EQ(ReadU32(job + kJobCount), count + 1);
    EXPECT_EQ(ReadU32(job + kStepFunction), kRequestStep);
    // The completion: the result stored, the job ready, the request's reference dropped.
    PlantU32(kResult, 0x00010001);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 0);
    cm::EndpointListRequestDone(job, kResult);
    EXPECT_EQ(ReadU32(job + kJobState), 3u);
    EXPECT_EQ(ReadU32(job + kJobCount), count);
    // The stored code is a success, so the step arms the finish and does not ask the target about
    // a retry.
    cm::EndpointListJobRequestStep(job);
    EXPECT_EQ(ReadU32(job + kStepFunction), kFinish);
    EXPECT_TRUE(retries_.empty());
  }
}

// The target's own answer decides whether there is a retry. The directory's answer is just handed
// to it as an argument, as the third row shows. The job waits, with one more reference, when the
// retry is accepted and not yet done. In the other rows it stays in the state 3 that the
// completion left.
TEST_F(OnlineEndpointListLookupTest, AFailedRequestIsRetriedWhenBothSidesAllowItThenMovesOn) {
  const struct {
    bool target_retries, directory_retries;
    uint32_t retry_code, retry_word;
    size_t retried;
    uint32_t state;  // 2: waiting for the retry
    uint32_t extra_count;
  } cases[] = {
      {false, true, 0x00010001, 0, 0, 3, 0},   // the target cannot retry
      {true, true, 0x00010001, 0, 1, 2, 1},    // retried, waiting
      {true, false, 0x00010001, 0, 1, 2, 1},   // retried; the directory's answer passed on
      {true, true, 0x80010001, 0, 1, 3, 0},    // the retry refused
      {true, true, 0x00010001, 1, 1, 3, 0},    // the retry done at once (out word set)
  };
  for (const auto& c : cases) {
    retries_.clear();
    target_retries_ = c.target_retries;
    directory_retries_ = c.directory_retries;
    retry_code_ = c.retry_code;
    retry_word_ = c.retry_word;
    const uint32_t job = NewJob({1});
    cm::EndpointListJobLookupStep(job);
    PlantU32(kResult, 0x80050001);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 0);
    cm::EndpointListRequestDone(job, kResult);
    // Taken after the completion has dropped the first request's reference, so that the difference
    // seen below belongs to the retry alone.
    const uint32_t count = ReadU32(job + kJobCount);
    cm::EndpointListJobRequestStep(job);
    ASSERT_EQ(retries_.size(), c.retried) << c.target_retries << c.directory_retries;
    if (c.retried != 0) {
      EXPECT_EQ(retries_[0].target, kTarget);
      EXPECT_EQ(retries_[0].completion, kRequestDone);
      EXPECT_EQ(retries_[0].job, job);
      EXPECT_EQ(retries_[0].directory_retries, c.directory_retries ? 1u : 0u);
    }
    // The rearm is armed in all rows, also while a retry is under way. When the retry completes,
    // the job goes on from there and does not come back to this step for the same request.
    EXPECT_EQ(ReadU32(job + kStepFunction), kRearm);
    EXPECT_EQ(ReadU32(job + kJobState), c.state);
    EXPECT_EQ(ReadU32(job + kJobCount), count + c.extra_count);
    // Completes the retry that is still under way, which drops its reference before the fixture
    // deletes the job.
    if (c.extra_count != 0) cm::EndpointListRequestDone(job, kResult);
  }
}

// The finish puts the candidate's registration into the reply, writes the reply to the caller's
// location and clears the job's own field. Then the call succeeds, the job reaches state 5 and its
// callback runs once.
TEST_F(OnlineEndpointListLookupTest, TheFinishHandsTheReplyOverAndEndsTheCallSucceeded) {
  const uint32_t call = NewContext();
  ASSERT_TRUE(on::connections::BeginCall(call));
  // The job knows its call by id, so this test needs a real call that has begun, where the others
  // make do with 77.
  const uint32_t job = NewJob({1}, ReadU32(call + kCallId), kLocation);
  cm::SetAddressRegistration(cm::EndpointListCurrentCandidate(job), 9);
  PlantU32(job + kJobCallback, kCallback);
  cm::FinishResolveOperation(job);
  EXPECT_EQ(ReadU32(kReplyObject + 56), 9u);  // the reply's registration
  EXPECT_EQ(ReadU32(kLocation), kReplyObject);
  // The cleared field marks the change of owner: the one reference now belongs to whoever reads
  // the location.
  EXPECT_EQ(ReadU32(job + kReply), 0u);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_EQ(finished_, 1u);
  // The reference passed with the reply: the job's teardown does not release it.
  cm::DeleteEndpointListJob(job, 1);
  // Taken off the fixture's list, since its teardown would otherwise delete the same job a second
  // time.
  jobs_.pop_back();
  // This looks for the reply alone. Releases of other objects, such as the request, do not matter
  // here.
  EXPECT_TRUE(std::find(released_.begin(), released_.end(), kReplyObject) == released_.end());
  on::connections::DestroyCallContext(call);
}

}  // namespace
