// The endpoint-list job: its start (the passes its starter asks for, the time per attempt, a job
// that cannot be made), the restart, try, advance and rearm steps, and the candidate steps (the
// re-plan, the peer ids given before probing, the pick by round trip, the attempt and its
// check) with the probe service, the manager and the platform hooks as doubles.
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_address_list_texts.h"
#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_refused_blocks.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_list_job/candidate_attempts.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;

// The job's fields.
constexpr uint32_t kStartTime = 56, kStepFunction = 68, kStepTag = 76, kStepData = 88,
                   kResult = 104, kStarterField = 116, kDeadlineField = 120, kSlice = 128,
                   kProbeWaitEnd = 136, kQueue = 144, kQueueCount = 148, kSecondCall = 232,
                   kCallIdField = 304, kExtra = 316, kSecondPass = 320, kCandidates = 324,
                   kCandidateCount = 328, kWorking = 332, kWorkingCount = 336, kCursor = 340;
// The allocation double that refuses blocks tells them apart by this size, so it has to match what
// the start really allocates for a job.
constexpr uint32_t kJobSize = 352;
// A list node's element.
constexpr uint32_t kElement = 8;
// The core's ready list: its count.
constexpr uint32_t kReadyCount = 92;
// The starter: class, scheduler owner, lifecycle member (24 bytes, no class), the option bytes.
constexpr uint32_t kStarter = 0x82760000;
constexpr uint32_t kSchedulerOwner = 0x1234;
// Nothing is planted at this address or at the manager's: the steps under test hand them on to the
// doubles, which need no contents. A null value stands for "there is none".
constexpr uint32_t kService = 0x82761000;
constexpr uint32_t kManager = 0x82762000;
constexpr uint32_t kAddress = 0x82763000;
constexpr uint32_t kList = 0x82764000;
// The bytes just below this address are scratch: the word at -4 takes the job a start gives out or
// a list value, the eight bytes at -8 hold a deadline, and the sixteen at -16 a queue record.
// These uses overlap, so a test must not need two of them at the same time.
constexpr uint32_t kTexts = 0x82765000;

// Numbers 60 to 63 of this run serve the tests as addresses for doubles: the two allocator hooks,
// the handler's routine and the routine of the attempt's owner.
constexpr auto kRun = cm::kEndpointListJobMethods;
// The allocator hooks' doubles.
constexpr uint32_t kAllocHook = kRun.Address(60);
constexpr uint32_t kReleaseHook = kRun.Address(61);

// Holds the answers of the doubles as plain members. The doubles read them when they are called,
// so a test can change an answer between two steps of the same job. With the defaults there is no
// probe service, no manager, no measured round trip and no port heard.
class OnlineEndpointListJobTest : public RefusedBlocks<OnlineCallsTest>, protected CallFields {
 protected:
  void SetUp() override {
    RefusedBlocks::SetUp();
    // Made after the fixture's framework reset, which removes a counter source.
    clock_ = std::make_unique<DrivenCounter>();
    // Every time expected below is counted from 10000: a timeout of 6000 gives the deadline 16000,
    // and a slice of 700 ends at 10700.
    clock_->SetFrameworkTime(10000);
    RegisterDouble(cm::kCurrentProbeServiceEntry, [this]() { return service_; });
    RegisterDouble(cm::kHostConnectionManagerEntry, [this]() { return manager_; });
    RegisterDouble(cm::kManagerKnowsAddressEntry,
                   [this](uint32_t, uint32_t) { return knows_; });
    // Records the ports of the list it is handed, which lets a test check that the whole working
    // list is probed and not just the current candidate.
    RegisterDouble(cm::kProbeAddressesEntry, [this](uint32_t service, uint32_t list) {
      EXPECT_EQ(service, kService);
      probed_ = Ports(list);
      return will_probe_ ? 1u : 0u;
    });
    // The table is indexed by port, so its entry 0 is a filler. A port past its end reads as
    // 0xFFFFFFFF, no round trip, and an empty table therefore means that no peer has answered.
    RegisterDouble(cm::kLookupPeerRoundTripEntry,
                   [this](uint32_t, uint32_t address, uint32_t finished) {
                     PlantU8(finished, finished_ ? 1 : 0);
                     const uint16_t port = cm::GetAddressPort(address);
                     return port < round_trips_.size() ? round_trips_[port] : 0xFFFFFFFFu;
                   });
    // Port 0 stands for a peer the service cannot translate, and the out address is then left
    // alone. Otherwise the out address is a copy with just the port replaced.
    RegisterDouble(cm::kTranslateThroughProbedPeerEntry,
                   [this](uint32_t, uint32_t address, uint32_t out) {
                     if (heard_port_ == 0) return false;
                     cm::AssignEndpointAddress(out, address);
                     cm::SetAddressPort(out, heard_port_);
                     return true;
                   });
    // Records the attempt but leaves the second call's state as it is, so a test that uses this
    // double plants the outcome itself before it runs the check.
    RegisterDouble(cm::kStartCandidateAttemptEntry,
                   [this](uint32_t call, uint32_t address, uint32_t owner) {
                     attempts_.push_back({call, cm::GetAddressPort(address), owner});
                   });
    // Clears the lifecycle member's class and both option bytes as well. The owner is planted
    // after the loop, which would otherwise wipe it.
    for (uint32_t i = 0; i < 64; ++i) PlantU8(kStarter + i, 0);
    PlantU32(kStarter + 4, kSchedulerOwner);
  }

  void Fill(uint32_t list, const std::vector<std::string>& texts) { texts_.Fill(list, texts); }
  static std::vector<uint16_t> Ports(uint32_t list) { return AddressListTexts::Ports(list); }
  static std::string Port(uint16_t port) { return "udp://port=" + std::to_string(port); }

  // These two bytes decide which passes a start puts in the queue, and their number is also a
  // divisor of the time per attempt.
  void Options(bool normal, bool direct) {
    PlantU8(kStarter + 32, normal ? 1 : 0);
    PlantU8(kStarter + 33, direct ? 1 : 0);
  }

  // A job built from the starter and the candidates of `texts`, deadline `deadline` (0: none).
  uint32_t NewJob(const std::vector<std::string>& texts, uint64_t deadline = 0) {
    Fill(kList, texts);
    const uint32_t job = on::core_runtime::FrameworkAllocate(
        kJobSize, on::core_runtime::AllocationCategory::kObject);
    // The constructor takes the deadline by address, as a 64-bit value, and so it needs eight
    // bytes of guest memory.
    PlantU64(kTexts - 8, deadline);
    // The call id 77 belongs to no call context, which is enough for tests that drive single steps
    // and do not end the call. Request, reply and option are 0 here.
    cm::ConstructEndpointListJob(job, kSchedulerOwner, kStarter, 77, 0, 0, kList, 0, kTexts - 8);
    // The job has its own copy of the candidates by now, so the list can go at once and its
    // address can be filled again for the next job.
    cm::DestroyAddressList(kList);
    jobs_.push_back(job);
    return job;
  }
  void TearDown() override {
    // Jobs go first, while the fixture's framework memory they were allocated from still exists.
    // The clock goes last, after the base teardown. Jobs made by a start are not in this list,
    // because the scheduler holds them.
    for (const uint32_t job : jobs_) cm::DeleteEndpointListJob(job, 1);
    RefusedBlocks::TearDown();
    clock_.reset();
  }
  // The working list a restart makes, the cursor on its first address.
  void Restart(uint32_t job) { cm::EndpointListJobRestart(job); }
  // The step a job will run next is a guest function address in its record. Comparing it with an
  // entry's address shows what a step decided without running the next one.
  uint32_t Armed(uint32_t job) { return ReadU32(job + kStepFunction); }
  uint16_t CurrentPort(uint32_t job) {
    const uint32_t address = cm::EndpointListCurrentCandidate(job);
    // 0 means that the cursor is at the end of the working list. The tests number their ports from
    // 1, so it cannot be mistaken for a candidate.
    return address == 0 ? 0 : cm::GetAddressPort(address);
  }

  struct Attempt {
    uint32_t call;
    uint16_t port;
    uint32_t owner;
  };

  std::unique_ptr<DrivenCounter> clock_;
  uint32_t service_ = 0;
  uint32_t manager_ = 0;
  bool knows_ = false;
  bool will_probe_ = true;
  bool finished_ = false;
  uint16_t heard_port_ = 0;
  std::vector<uint32_t> round_trips_;  // by port
  std::vector<uint16_t> probed_;
  std::vector<Attempt> attempts_;
  std::vector<uint32_t> jobs_;
  AddressListTexts texts_{kTexts, kAddress};
};

// The slice is the time left divided by candidates times passes: 6000 / (3 x 2) = 1000. A product
// of zero gives a slice of 0 instead of a division, and the product has to be formed in 64 bits,
// as the last two cases show.
TEST_F(OnlineEndpointListJobTest, TheSliceDividesTheTimeLeftAmongCandidatesAndPasses) {
  struct Case {
    uint32_t remaining, candidates, passes, slice;
  };
  const Case cases[] = {
      {6000, 3, 2, 1000},
      {0xFFFFFFFF, 3, 1, 1431655765},
      {6000, 0, 2, 0},
      {6000, 3, 0, 0},
      // 0x10000 x 0x10001 wraps to 0x10000 in 32 bits; the whole product leaves no time.
      {0xFFFFFFFF, 0x10000, 0x10001, 0},
      // ... and 0x10000 x 0x10000 wraps to 0, which must not be a divisor.
      {0xFFFFFFFF, 0x10000, 0x10000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cm::EndpointListSlice(c.remaining, c.candidates, c.passes), c.slice)
        << c.remaining << " " << c.candidates << " " << c.passes;
  }
}

// Drives the real start and reads back the record it leaves. Three candidates and two passes share
// 6000 ms as 1000 each. A timeout of -1 means no deadline, stored as 0, and the slice is then
// 0xFFFFFFFF / 3 = 1431655765. Without a pass or without a candidate the slice is 0, but the job
// is still made and queued.
TEST_F(OnlineEndpointListJobTest, AStartedJobHoldsTheCallThePassesAndTheSlice) {
  struct Case {
    bool normal, direct;
    int32_t timeout;
    size_t candidates;
    uint32_t slice;
  };
  const Case cases[] = {
      {true, true, 6000, 3, 1000},
      {true, false, -1, 3, 1431655765},
      {false, false, 6000, 3, 0},
      {true, true, 6000, 0, 0},
  };
  for (const Case& c : cases) {
    Options(c.normal, c.direct);
    std::vector<std::string> texts;
    for (size_t i = 0; i < c.candidates; ++i) texts.push_back(Port(static_cast<uint16_t>(i + 1)));
    Fill(kList, texts);
    const uint32_t call = NewContext();
    // Taken before the start, because the jobs of the earlier cases stay on the ready list and the
    // count grows by one with each case.
    const uint32_t ready = ReadU32(core_ + kReadyCount);
    // Cleared first, so that a job address found here later must have been written by this start.
    PlantU32(kTexts - 4, 0);
    ASSERT_TRUE(cm::StartEndpointListJob(kStarter, call, 0, 0, kList, 0x55, c.timeout,
                                         kTexts - 4));
    // Destroyed before the candidates are counted, which shows that the job does not lean on the
    // caller's list.
    cm::DestroyAddressList(kList);
    const uint32_t job = ReadU32(kTexts - 4);
    ASSERT_NE(job, 0u);
    EXPECT_EQ(ReadU32(call + kState), kInProgress);
    EXPECT_EQ(ReadU32(job + kCallIdField), ReadU32(call + kCallId));
    EXPECT_EQ(ReadU32(core_ + kReadyCount), ready + 1);
    EXPECT_EQ(ReadU32(job + kJobOwnerWord), kSchedulerOwner);
    EXPECT_EQ(ReadU32(job + kStepData), 0x4000u);
    EXPECT_EQ(ReadU32(job + kResult), 0x00010001u);
    EXPECT_EQ(ReadU32(job + kResult + 8), 27u);
    EXPECT_EQ(ReadU32(job + kStarterField), kStarter);
    EXPECT_EQ(ReadU32(job + kExtra), 0x55u);
    // The deadline is the current time plus the timeout, 10000 + 6000 = 16000, while a negative
    // timeout is kept as 0.
    EXPECT_EQ(ReadU64(job + kDeadlineField), c.timeout < 0 ? 0u : 10000u + c.timeout);
    EXPECT_EQ(ReadU32(job + kSlice), c.slice);
    // The end of the probe wait stays 0 until the probing step starts a probe and sets it.
    EXPECT_EQ(ReadU64(job + kProbeWaitEnd), 0u);
    EXPECT_EQ(ReadU32(job + kCandidateCount), c.candidates);
    EXPECT_EQ(ReadU32(job + kWorkingCount), 0u);
    // The first step is the host's; the passes wait in the queue, normal before direct.
    EXPECT_EQ(Armed(job), cm::kEndpointListJobHostStepEntry.kAddress);
    EXPECT_EQ(ReadU32(job + kStepTag), 17u);
    EXPECT_EQ(ReadU64(job + kStartTime), 10000u);
    std::vector<uint32_t> queued;
    const uint32_t head = ReadU32(job + kQueue);
    // The queue is a ring with a head node that carries no element. The walk starts at the head's
    // next node and ends on coming back to the head, so an empty queue yields nothing.
    for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
      queued.push_back(ReadU32(node + kElement));
    std::vector<uint32_t> expected;
    if (c.normal) expected.push_back(cm::kEndpointListJobRestartEntry.kAddress);
    if (c.direct) expected.push_back(cm::kEndpointListJobRestartRetryEntry.kAddress);
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(ReadU32(job + kQueueCount), expected.size());
  }
  // The scheduler's references go with the core at the fixture's end.
}

TEST_F(OnlineEndpointListJobTest, AJobThatCannotBeMadeFailsItsCall) {
  // The refusal goes by block size, so the address list and the call context made after it still
  // get their memory and it is the job's allocation that fails.
  RefuseBlocksOf(kJobSize, kAllocHook, kReleaseHook);
  Options(true, false);
  Fill(kList, {Port(1)});
  const uint32_t call = NewContext();
  const uint32_t ready = ReadU32(core_ + kReadyCount);
  PlantU32(kTexts - 4, 0);
  // A failed start has to leave no trace but the failed call: the out word stays 0 and the ready
  // list does not grow, so nothing is left for the scheduler to run.
  EXPECT_FALSE(cm::StartEndpointListJob(kStarter, call, 0, 0, kList, 0, 6000, kTexts - 4));
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
  EXPECT_EQ(ReadU32(kTexts - 4), 0u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready);
  // The caller still owns its list after a failed start and has to destroy it, just as after a
  // successful one.
  cm::DestroyAddressList(kList);
}

TEST_F(OnlineEndpointListJobTest, RestartsCopyTheCandidatesAndChooseTheNextStep) {
  // An empty list goes straight to the next pass.
  const uint32_t empty = NewJob({});
  Restart(empty);
  EXPECT_EQ(Armed(empty), cm::kArmNextCallStepEntry.kAddress);
  // A list restarts on its first candidate, then the direct pass marks the second pass.
  const uint32_t job = NewJob({Port(1), Port(2)});
  Restart(job);
  EXPECT_EQ(Ports(job + kWorking), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(CurrentPort(job), 1);
  EXPECT_EQ(ReadU8(job + kSecondPass), 0);
  EXPECT_EQ(Armed(job), cm::kEndpointListJobTryCurrentEntry.kAddress);
  // This restart differs from the plain one by the second-pass flag it sets. The flag is what
  // later makes the try skip the probe.
  cm::EndpointListJobRestartRetry(job);
  EXPECT_EQ(ReadU8(job + kSecondPass), 1);
  EXPECT_EQ(Armed(job), cm::kEndpointListJobTryCurrentEntry.kAddress);
  // With the flag every candidate goes to the attempt, even with a probe service.
  service_ = kService;
  // There is no manager here, so the address does not count as known. Without the flag, an unknown
  // plain address with a probe service would go to probing; the flag alone sends it to the
  // attempt.
  cm::EndpointListJobTryCurrent(job);
  EXPECT_EQ(Armed(job), cm::kAttemptCandidateEntry.kAddress);
  // The candidates themselves never change.
  EXPECT_EQ(Ports(job + kCandidates), (std::vector<uint16_t>{1, 2}));
}

// Probing takes three things together: a probe service, a scheme that is not the secure one, and
// an address the manager does not know. If one of them is missing, the candidate is attempted
// directly. In the last row knows_ is true but there is no manager to ask, so the address counts
// as unknown and is probed.
TEST_F(OnlineEndpointListJobTest, TryCurrentChoosesBetweenProbingAndAttempting) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t service, manager;
    bool knows;
    uint32_t expected;
  };
  const Case cases[] = {
      {"a known address", Port(1), kService, kManager, true, cm::kAttemptCandidateEntry.kAddress},
      {"unknown, probe service", Port(1), kService, kManager, false,
       cm::kProbeCandidatesStepEntry.kAddress},
      {"unknown, secure scheme", "udps://port=1", kService, kManager, false,
       cm::kAttemptCandidateEntry.kAddress},
      {"no probe service", Port(1), 0, kManager, false, cm::kAttemptCandidateEntry.kAddress},
      {"no manager", Port(1), kService, 0, true, cm::kProbeCandidatesStepEntry.kAddress},
  };
  for (const Case& c : cases) {
    service_ = c.service;
    manager_ = c.manager;
    knows_ = c.knows;
    const uint32_t job = NewJob({c.text});
    Restart(job);
    cm::EndpointListJobTryCurrent(job);
    EXPECT_EQ(Armed(job), c.expected) << c.name;
  }
  // At the end of the working list the next pass comes.
  const uint32_t job = NewJob({});
  // No restart is needed here: the working list of a new job is empty and its cursor is already at
  // the end.
  cm::EndpointListJobTryCurrent(job);
  EXPECT_EQ(Armed(job), cm::kArmNextCallStepEntry.kAddress);
}

// Without a probe service there is no fresh port to hope for, so the rearm removes the current
// candidate and moves the cursor to the one after it: {1, 2} becomes {2}, then {}. It arms the try
// even when the list is empty, and it is the try that notices the end and asks for the next pass.
TEST_F(OnlineEndpointListJobTest, RearmWithoutProbeServiceDropsEachCandidateInTurn) {
  const uint32_t job = NewJob({Port(1), Port(2)});
  Restart(job);
  cm::EndpointListJobRearm(job);
  EXPECT_EQ(Ports(job + kWorking), (std::vector<uint16_t>{2}));
  EXPECT_EQ(CurrentPort(job), 2);
  EXPECT_EQ(Armed(job), cm::kEndpointListJobTryCurrentEntry.kAddress);
  cm::EndpointListJobRearm(job);
  EXPECT_EQ(ReadU32(job + kWorkingCount), 0u);
  cm::EndpointListJobTryCurrent(job);
  EXPECT_EQ(Armed(job), cm::kArmNextCallStepEntry.kAddress);
  // With a probe service the rearm goes to the advance.
  service_ = kService;
  const uint32_t probed = NewJob({Port(1)});
  Restart(probed);
  // Here the rearm drops nothing itself. It leaves that to the advance, which first looks whether
  // the probe service heard the peer on another port.
  cm::EndpointListJobRearm(probed);
  EXPECT_EQ(Armed(probed), cm::kEndpointListJobAdvanceEntry.kAddress);
}

// The result tells whether the current candidate is worth another try: true just when the port
// really changed. If the same port counted as a refresh, the advance would keep a candidate that
// had already failed.
TEST_F(OnlineEndpointListJobTest, ThePortRefreshTakesThePortTheProbedPeerWasHeardOn) {
  const uint32_t job = NewJob({Port(1), Port(2)});
  Restart(job);
  // No probe service, or a peer it does not know: the port stays.
  EXPECT_FALSE(cm::EndpointListJobRefreshPort(job));
  service_ = kService;
  EXPECT_FALSE(cm::EndpointListJobRefreshPort(job));
  EXPECT_EQ(CurrentPort(job), 1);
  // The same port: false.
  heard_port_ = 1;
  EXPECT_FALSE(cm::EndpointListJobRefreshPort(job));
  heard_port_ = 9;
  // The new port is written into the working list's address, so the next try uses 9. The job's own
  // candidates are a separate list, from which a restart copies again.
  EXPECT_TRUE(cm::EndpointListJobRefreshPort(job));
  EXPECT_EQ(CurrentPort(job), 9);
  // The advance keeps a refreshed candidate and drops one it cannot refresh.
  heard_port_ = 0;
  // With no port heard any more the refresh fails, so the advance removes the candidate now on
  // port 9 and {2} is left.
  cm::EndpointListJobAdvance(job);
  EXPECT_EQ(Ports(job + kWorking), (std::vector<uint16_t>{2}));
  EXPECT_EQ(Armed(job), cm::kEndpointListJobTryCurrentEntry.kAddress);
}

// The deadline 16000 leaves 6000 ms. Dropping the repeated text first leaves two candidates, and
// with three queued records the slice is 6000 / (2 x 3) = 1000. If the slice were taken before the
// repeat is dropped, it would be 6000 / 9 = 666.
TEST_F(OnlineEndpointListJobTest, TheReplanDropsRepeatedTextsAndComputesTheSlice) {
  const uint32_t job = NewJob({Port(1), Port(2), Port(1)}, 16000);
  // Three queued step records.
  for (int i = 0; i < 3; ++i) {
    // Just the record's first word, the step's function, is filled in. The replan needs the number
    // of queued records and does not run them.
    PlantU32(kTexts - 16, cm::kEndpointListJobRestartEntry.kAddress);
    on::collections::ContainerListInsert(job + kQueue, ReadU32(job + kQueue), kTexts - 16, 16);
  }
  cm::ReplanEndpointListJob(job);
  EXPECT_EQ(Ports(job + kCandidates), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(ReadU32(job + kSlice), 1000u);
  EXPECT_EQ(Armed(job), cm::kEndpointListJobHostStepEntry.kAddress);
  // The override takes the place of the computed slice: the same job, with the same time left, now
  // gets 500 instead of 1000.
  cm::SetCandidateTimeoutOverride(500);
  cm::ReplanEndpointListJob(job);
  EXPECT_EQ(ReadU32(job + kSlice), 500u);
}

// One id found among the working addresses is given to all of them before the probe: peerid=7 on
// the first also puts 7 on the second. An id of 0 counts as none and its parameter is removed.
// When the service refuses to probe, the step goes to the attempt instead of waiting for round
// trips that will not come.
TEST_F(OnlineEndpointListJobTest, ProbingGivesTheWorkingAddressesOnePeerId) {
  service_ = kService;
  struct Case {
    std::vector<std::string> texts;
    std::vector<uint32_t> ids;  // numeric peer id after the step, 0: no parameter
    bool will_probe;
    uint32_t expected;
  };
  const Case cases[] = {
      {{Port(1) + ";peerid=7", Port(2)}, {7, 7}, true, cm::kPickProbedCandidateEntry.kAddress},
      {{Port(1) + ";peerid=0", Port(2)}, {0, 0}, false, cm::kAttemptCandidateEntry.kAddress},
  };
  for (const Case& c : cases) {
    will_probe_ = c.will_probe;
    const uint32_t job = NewJob(c.texts);
    Restart(job);
    cm::ProbeCandidatesStep(job);
    EXPECT_EQ(Armed(job), c.expected);
    EXPECT_EQ(probed_, (std::vector<uint16_t>{1, 2}));
    size_t i = 0;
    // The search serves as a plain walk: the callback returns false, meaning not found, so that it
    // goes on through the whole list. The index i keeps pace with the expected ids.
    cm::FindInAddressList(job + kWorking, [&](uint32_t address) {
      if (c.ids[i] == 0) {
        EXPECT_EQ(cm::CountAddressParameters(address, 0), 0u) << i;
      } else {
        EXPECT_EQ(cm::GetAddressPeerId(address), c.ids[i]) << i;
      }
      ++i;
      return false;
    });
    if (c.will_probe) {
      // The wait is set just when a probe started. It bounds how long the pick may keep waiting
      // for answers.
      EXPECT_EQ(ReadU64(job + kProbeWaitEnd), 10000u + cm::kDefaultProbeWaitMs);
    }
  }
}

// The pick has three outcomes: a measured round trip moves the cursor to the smallest one, no
// answer within the wait runs the step again later, and no hope of an answer empties the working
// list.
TEST_F(OnlineEndpointListJobTest, ThePickTakesTheSmallestRoundTripOrGivesUp) {
  service_ = kService;
  const uint32_t job = NewJob({Port(1), Port(2), Port(3), Port(4)});
  Restart(job);
  // Round trips by port: 80, none, 40, 40: the third address, ties keeping the earlier one.
  round_trips_ = {0xFFFFFFFF, 80, 0xFFFFFFFF, 40, 40};
  // The first address gives 80, the third 40. The fourth also gives 40 but is not smaller, so the
  // third stays. The pick moves the cursor and drops nothing, which is why four candidates are
  // still there further down.
  cm::PickProbedCandidate(job);
  EXPECT_EQ(CurrentPort(job), 3);
  EXPECT_EQ(Armed(job), cm::kAttemptCandidateEntry.kAddress);
  // No answer yet, the wait not over: the step runs again in 100 ms.
  round_trips_.clear();
  // 10500 is still ahead of the clock's 10000, so the wait is running. The step function is
  // planted back because the pick above has armed the attempt.
  PlantU64(job + kProbeWaitEnd, 10500);
  PlantU32(job + kStepFunction, cm::kPickProbedCandidateEntry.kAddress);
  cm::PickProbedCandidate(job);
  // State 1 with a delay is how a step asks to be run again. The armed step stays the pick itself.
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
  EXPECT_EQ(Armed(job), cm::kPickProbedCandidateEntry.kAddress);
  EXPECT_EQ(ReadU32(job + kWorkingCount), 4u);
  // Every peer finished: the pass gives up its working list.
  finished_ = true;
  cm::PickProbedCandidate(job);
  // Emptying the list and arming the try leads to the next pass by the ordinary way, since the try
  // finds the cursor at the end.
  EXPECT_EQ(ReadU32(job + kWorkingCount), 0u);
  EXPECT_EQ(Armed(job), cm::kEndpointListJobTryCurrentEntry.kAddress);
  // The wait over: the same.
  finished_ = false;
  const uint32_t late = NewJob({Port(1)});
  Restart(late);
  // 9999 is just behind the clock. The peer is not reported as finished, so it is the time alone
  // that ends the wait.
  PlantU64(late + kProbeWaitEnd, 9999);
  cm::PickProbedCandidate(late);
  EXPECT_EQ(ReadU32(late + kWorkingCount), 0u);
  // The cursor equals the list's head node, which is the end position, and so it does not point to
  // a removed address.
  EXPECT_EQ(ReadU32(late + kCursor), ReadU32(late + kWorking));
}

// An attempt runs on a second call context that lies inside the job and has its own deadline, now
// plus the slice: 10000 + 700 = 10700, well before the job's 16000. The check then reads that
// call's state and waits, drops the candidate or goes on to the lookup.
TEST_F(OnlineEndpointListJobTest, AnAttemptIsTimeBoxedAndItsCheckMovesOn) {
  service_ = kService;
  heard_port_ = 0;
  const uint32_t job = NewJob({Port(1), Port(2)}, 16000);
  PlantU32(job + kSlice, 700);
  Restart(job);
  cm::EndpointListJobRestart(job);
  cm::AttemptCandidate(job);
  ASSERT_EQ(attempts_.size(), 1u);
  EXPECT_EQ(attempts_[0].call, job + kSecondCall);
  EXPECT_EQ(attempts_[0].port, 1);
  EXPECT_EQ(attempts_[0].owner, kSchedulerOwner);
  EXPECT_EQ(ReadU64(job + kSecondCall + kDeadline), 10700u);
  EXPECT_EQ(Armed(job), cm::kCheckCandidateAttemptEntry.kAddress);
  struct Case {
    uint32_t state;
    uint32_t armed;
    std::vector<uint16_t> working;
    uint32_t job_state;
  };
  // The second call's state as the attempt left it.
  const Case cases[] = {
      {kInProgress, cm::kCheckCandidateAttemptEntry.kAddress, {1, 2}, 1},
      {kFailed, cm::kEndpointListJobTryCurrentEntry.kAddress, {2}, 0},
      {kSucceeded, cm::kEndpointListJobLookupStepEntry.kAddress, {2}, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a 1 found afterwards comes from this check and not from the
    // waiting case before.
    PlantU32(job + kJobState, 0);
    PlantU32(job + kSecondCall + kState, c.state);
    cm::CheckCandidateAttempt(job);
    EXPECT_EQ(Armed(job), c.armed) << c.state;
    EXPECT_EQ(Ports(job + kWorking), c.working) << c.state;
    EXPECT_EQ(ReadU32(job + kJobState), c.job_state) << c.state;
    if (c.state != kInProgress) {
      // Once an attempt has ended, the check resets the second call, whatever the result, so that
      // the next attempt can begin on the same context.
      EXPECT_EQ(ReadU32(job + kSecondCall + kState), 0u);
      EXPECT_EQ(CurrentPort(job), 2);
    } else {
      EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
    }
  }
}

// The class step calls the armed function with the job as its argument. If that function leaves
// the state at 4, the class sets it to 1 with no delay, so a step that has merely armed its
// successor still keeps the job running.
TEST_F(OnlineEndpointListJobTest, TheClassRunsTheArmedStepAndKeepsTheJobGoing) {
  const uint32_t job = NewJob({Port(1)});
  uint32_t ran = 0;
  RegisterDouble(cm::kEndpointListJobHostStepEntry, [&](uint32_t which) {
    ran = which;
    cm::ArmEndpointListStep(which, cm::kArmNextCallStepEntry.kAddress);
  });
  PlantU32(job + kJobState, 4);
  cm::RunEndpointListJob(job);
  EXPECT_EQ(ran, job);
  EXPECT_EQ(Armed(job), cm::kArmNextCallStepEntry.kAddress);
  // Left to run on the next pass.
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 0u);
}

TEST_F(OnlineEndpointListJobTest, RemovingAValueNotInTheLockedListChangesNothing) {
  // The lock word comes first and the list follows at +4, so its head is at +4 and its count at
  // +8. A lock word of 0 lets the removal run without a lock.
  PlantU32(kList, 0);  // no lock
  ASSERT_TRUE(on::collections::ContainerListInit(kList + 4));
  for (const uint32_t value : {5u, 6u}) {
    PlantU32(kTexts - 4, value);
    on::collections::ContainerListInsert(kList + 4, ReadU32(kList + 4), kTexts - 4, 4);
  }
  EXPECT_FALSE(cm::RemoveFromLockedList(kList, 7));
  EXPECT_EQ(ReadU32(kList + 8), 2u);
  EXPECT_TRUE(cm::RemoveFromLockedList(kList, 5));
  EXPECT_EQ(ReadU32(kList + 8), 1u);
  // Three reads lead to the value: the list's head node, the first node after it, and that node's
  // element. It is 6, so the removal took the right node.
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(kList + 4)) + kElement), 6u);
  on::collections::ContainerListDestroy(kList + 4);
}

}  // namespace

namespace {

// Runs the job's class step until `until` is armed or the job stops (at most `most` steps).
void RunSteps(uint32_t job, uint32_t until, int most) {
  // The limit keeps a job that goes on waiting from hanging the test. An `until` of 0 matches no
  // step address, so the run then ends by the job's state or by the limit.
  for (int i = 0; i < most; ++i) {
    if (vdk::guest::At<vdk::be_u32>(job + kStepFunction) == until) return;
    // State 5 is a finished job, which must not be run again.
    if (vdk::guest::At<vdk::be_u32>(job + 28) == 5) return;
    // Stands in for the scheduler, which is not running here: it marks the job as running before
    // each step. Delays a step asked for are ignored.
    vdk::guest::At<vdk::be_u32>(job + 28) = 4;
    cm::RunEndpointListJob(job);
  }
}

// With both options off the queue is empty and the slice 0, yet the start succeeds. The failure
// comes later: the first step runs, the next one finds no pass to take, and the job ends the call
// with 0x80050002 and itself with state 5.
TEST_F(OnlineEndpointListJobTest, WithoutPassesTheCallFailsOnceTheFirstStepHasRun) {
  Options(false, false);
  Fill(kList, {Port(1)});
  const uint32_t call = NewContext();
  PlantU32(kTexts - 4, 0);
  ASSERT_TRUE(cm::StartEndpointListJob(kStarter, call, 0, 0, kList, 0, 6000, kTexts - 4));
  cm::DestroyAddressList(kList);
  const uint32_t job = ReadU32(kTexts - 4);
  EXPECT_EQ(ReadU32(job + kSlice), 0u);
  EXPECT_EQ(ReadU32(job + kQueueCount), 0u);
  RunSteps(job, 0, 8);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80050002u);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
}

// Runs the steps in their real sequence with one pass and three candidates, so the slice is 9000 /
// 3 = 3000. Port 1 fails and is dropped, port 2 succeeds and leads to the lookup, and port 3 is
// not attempted.
TEST_F(OnlineEndpointListJobTest, APassAttemptsEachCandidateUntilOneAnswers) {
  Options(true, false);
  // Port 1 fails, port 2 answers.
  RegisterDouble(cm::kStartCandidateAttemptEntry,
                 [this](uint32_t attempt, uint32_t address, uint32_t owner) {
                   attempts_.push_back({attempt, cm::GetAddressPort(address), owner});
                   // The call has to be begun before it can be given an end state. Both happen
                   // inside the start, so the check step finds the attempt already ended.
                   EXPECT_TRUE(tavo::online::connections::BeginCall(attempt));
                   tavo::online::connections::SetCallContextStateDefault(
                       attempt, cm::GetAddressPort(address) == 2 ? kSucceeded : kFailed);
                 });
  uint32_t looked_up = 0;
  // The lookup is replaced so that the run ends here: the starter of this test has no class
  // through which a target could be asked for.
  RegisterDouble(cm::kEndpointListJobLookupStepEntry, [&](uint32_t job) { looked_up = job; });
  Fill(kList, {Port(1), Port(2), Port(3)});
  const uint32_t call = NewContext();
  PlantU32(kTexts - 4, 0);
  ASSERT_TRUE(cm::StartEndpointListJob(kStarter, call, 0, 0, kList, 0, 9000, kTexts - 4));
  cm::DestroyAddressList(kList);
  const uint32_t job = ReadU32(kTexts - 4);
  EXPECT_EQ(ReadU32(job + kSlice), 3000u);
  RunSteps(job, cm::kEndpointListJobLookupStepEntry.kAddress, 20);
  EXPECT_EQ(Armed(job), cm::kEndpointListJobLookupStepEntry.kAddress);
  ASSERT_EQ(attempts_.size(), 2u);
  EXPECT_EQ(attempts_[0].port, 1);
  EXPECT_EQ(attempts_[1].port, 2);
  EXPECT_EQ(ReadU64(job + kSecondCall + kDeadline), 0u);  // reset after its check
  // An answer from a candidate does not yet end the caller's call, because the lookup and the
  // request are still to come.
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  // RunSteps returned as soon as the lookup was armed, without running it. This one step runs it.
  cm::RunEndpointListJob(job);
  EXPECT_EQ(looked_up, job);
}

}  // namespace

namespace {

constexpr uint32_t kHolder = 0x82766000;   // {handler}
constexpr uint32_t kHandler = 0x82766100;  // {class}
constexpr uint32_t kHandlerTable = 0x82766200;
constexpr uint32_t kAttempt = 0x82766300;  // {class, owner}
constexpr uint32_t kAttemptOwner = 0x82766400;
constexpr uint32_t kAttemptOwnerTable = 0x82766500;
constexpr uint32_t kLocked = 0x82766600;  // {lock word, list}

// Without a handler the forward returns false and calls nothing. With one, it calls the routine in
// the second slot of the handler's class, puts the handler in front and passes the other arguments
// on unchanged.
TEST_F(OnlineEndpointListJobTest, TheListForwardGoesToTheHoldersHandlerWhenThereIsOne) {
  ASSERT_TRUE(on::collections::ContainerListInit(kList));  // an empty list of records
  PlantU32(kHolder, 0);
  EXPECT_FALSE(cm::ForwardAddressListToHandler(kHolder, 1, kList, 3, 4));
  std::vector<uint32_t> seen;
  PlantU32(kHolder, kHandler);
  PlantU32(kHandler, kHandlerTable);
  PlantU32(kHandlerTable + 4, kRun.Address(62));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kRun.Address(62), [&](uint32_t handler, uint32_t a, uint32_t list, uint32_t c, uint32_t d) {
        seen = {handler, a, list, c, d};
        return 1u;
      });
  EXPECT_TRUE(cm::ForwardAddressListToHandler(kHolder, 1, kList, 3, 4));
  EXPECT_EQ(seen, (std::vector<uint32_t>{kHandler, 1, kList, 3, 4}));
  on::collections::ContainerListDestroy(kList);
}

// The job holds the attempt object at +152, and the object names its owner at +4. The rearm gives
// it back through the third slot of the owner's class and clears the field, so the second rearm
// finds nothing to give back. Two candidates are there so that both rearms have one to drop.
TEST_F(OnlineEndpointListJobTest, TheAttemptObjectGoesBackToItsOwnerOnce) {
  std::vector<std::pair<uint32_t, uint32_t>> released;
  PlantU32(kAttempt, 0);
  PlantU32(kAttempt + 4, kAttemptOwner);
  PlantU32(kAttemptOwner, kAttemptOwnerTable);
  PlantU32(kAttemptOwnerTable + 8, kRun.Address(63));
  RegisterDouble<void(uint32_t, uint32_t)>(kRun.Address(63), [&](uint32_t owner, uint32_t object) {
    released.emplace_back(owner, object);
  });
  const uint32_t job = NewJob({Port(1), Port(2)});
  Restart(job);
  PlantU32(job + 152, kAttempt);
  cm::EndpointListJobRearm(job);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0], std::make_pair(kAttemptOwner, kAttempt));
  EXPECT_EQ(ReadU32(job + 152), 0u);
  cm::EndpointListJobRearm(job);
  EXPECT_EQ(released.size(), 1u);
}

// The list takes a copy of the address, so the original is destroyed before the clear. Clearing
// empties the list but leaves the object usable, and it still has to be destroyed afterwards.
TEST_F(OnlineEndpointListJobTest, ALockedAddressListIsClearedUnderItsLock) {
  cm::ConstructLockedAddressList(kLocked);
  cm::ConstructEndpointAddressFromText(kAddress, texts_.Text(Port(5)));
  ASSERT_TRUE(cm::AppendAddressCopy(kLocked + 4, kAddress));
  cm::DestroyEndpointAddress(kAddress);
  cm::ClearListUnderLock(kLocked);
  EXPECT_EQ(ReadU32(kLocked + 8), 0u);
  cm::DestroyLockedAddressList(kLocked);
}

}  // namespace
