// The endpoint-list job's candidate steps against tables of cases: where the cursor stands after a
// failed attempt (the first remaining candidate, whichever candidate failed), the pick by round
// trip over candidates a message named (repeats, unknown peers), and the re-plan of a long list
// with repeated texts.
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
#include "online/connection_manager/endpoint_list_job/candidate_attempts.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;

// The job's fields: the armed step +68, the slice +128, the step queue's count +148, the second
// call +232, the candidates +324 (count +328), the working list +332 (count +336), the cursor +340.
constexpr uint32_t kStepFunction = 68, kSlice = 128, kSecondCall = 232, kCandidates = 324,
                   kWorking = 332, kCursor = 340;
constexpr uint32_t kJobSize = 352;
constexpr uint32_t kStarter = 0x82760000;
constexpr uint32_t kService = 0x82761000;
constexpr uint32_t kAddress = 0x82763000;
constexpr uint32_t kList = 0x82764000;
constexpr uint32_t kTexts = 0x82765000;
constexpr uint32_t kDeadlineWord = 0x8277F000;

class OnlineEndpointCandidatesReviewTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    clock_ = std::make_unique<DrivenCounter>();
    clock_->SetFrameworkTime(10000);
    RegisterDouble(cm::kCurrentProbeServiceEntry, []() { return kService; });
    RegisterDouble(cm::kLookupPeerRoundTripEntry,
                   [this](uint32_t, uint32_t address, uint32_t finished) {
                     PlantU8(finished, 0);
                     const uint16_t port = cm::GetAddressPort(address);
                     return port < round_trips_.size() ? round_trips_[port] : 0xFFFFFFFFu;
                   });
    RegisterDouble(cm::kTranslateThroughProbedPeerEntry,
                   [](uint32_t, uint32_t, uint32_t) { return false; });
    for (uint32_t i = 0; i < 64; ++i)
      PlantU8(kStarter + i, 0);
  }
  void TearDown() override {
    for (const uint32_t job : jobs_)
      cm::DeleteEndpointListJob(job, 1);
    OnlineCallsTest::TearDown();
    clock_.reset();
  }
  static std::string Port(uint16_t port) { return "udp://address=10.0.0.1;port=" + std::to_string(port); }
  uint32_t NewJob(const std::vector<uint16_t>& ports, uint64_t deadline = 0) {
    std::vector<std::string> texts;
    for (const uint16_t port : ports)
      texts.push_back(Port(port));
    texts_.Fill(kList, texts);
    const uint32_t job =
        on::core_runtime::FrameworkAllocate(kJobSize, on::core_runtime::AllocationCategory::kObject);
    PlantU64(kDeadlineWord, deadline);
    cm::ConstructEndpointListJob(job, 0, kStarter, 77, 0, 0, kList, 0, kDeadlineWord);
    cm::DestroyAddressList(kList);
    jobs_.push_back(job);
    cm::EndpointListJobRestart(job);
    return job;
  }
  uint16_t CurrentPort(uint32_t job) {
    const uint32_t address = cm::EndpointListCurrentCandidate(job);
    return address == 0 ? 0 : cm::GetAddressPort(address);
  }

  std::unique_ptr<DrivenCounter> clock_;
  std::vector<uint32_t> round_trips_;  // by port
  std::vector<uint32_t> jobs_;
  AddressListTexts texts_{kTexts, kAddress};
};

// A failed attempt drops its candidate and the pass starts over from the first remaining one,
// wherever the pick had put the cursor.
TEST_F(OnlineEndpointCandidatesReviewTest, AFailedAttemptPutsTheCursorOnTheFirstRemaining) {
  struct Case {
    const char* name;
    std::vector<uint32_t> round_trips;  // by port; the pick puts the cursor on the smallest
    std::vector<uint16_t> working;      // after the failed attempt
    uint16_t current;
  } cases[] = {
      {"first picked", {0xFFFFFFFF, 10, 50, 60}, {2, 3}, 2},
      {"middle picked", {0xFFFFFFFF, 50, 10, 60}, {1, 3}, 1},
      {"last picked", {0xFFFFFFFF, 50, 60, 10}, {1, 2}, 1},
  };
  for (const Case& c : cases) {
    const uint32_t job = NewJob({1, 2, 3});
    round_trips_ = c.round_trips;
    cm::PickProbedCandidate(job);
    ASSERT_EQ(ReadU32(job + kStepFunction), cm::kAttemptCandidateEntry.kAddress) << c.name;
    PlantU32(job + kSecondCall + kState, kFailed);
    cm::CheckCandidateAttempt(job);
    EXPECT_EQ(AddressListTexts::Ports(job + kWorking), c.working) << c.name;
    EXPECT_EQ(CurrentPort(job), c.current) << c.name;
    EXPECT_EQ(ReadU32(job + kStepFunction), cm::kEndpointListJobTryCurrentEntry.kAddress)
        << c.name;
  }
}

// Candidates a message named, with repeats, re-planned: each text once in first-seen order, and
// the slice shared among what is left (6000 ms, 3 distinct candidates, 2 passes: 1000 ms).
TEST_F(OnlineEndpointCandidatesReviewTest, ALongListWithRepeatsIsReplannedInOrder) {
  std::vector<uint16_t> ports;
  for (int i = 0; i < 300; ++i)
    ports.push_back(static_cast<uint16_t>(7 + (i * 5) % 3));  // 7, 9, 8, 7, 9, 8, ...
  PlantU8(kStarter + 32, 1);
  PlantU8(kStarter + 33, 1);
  const uint32_t job = NewJob(ports, 16000);
  cm::ReplanEndpointListJob(job);
  EXPECT_EQ(AddressListTexts::Ports(job + kCandidates), (std::vector<uint16_t>{7, 9, 8}));
  EXPECT_EQ(ReadU32(job + kSlice), 1000u);
}

// The pick over candidates no peer answered for, or answered with the unknown round trip, moves
// nothing: the cursor stays and the step waits.
TEST_F(OnlineEndpointCandidatesReviewTest, APickWithoutAnAnswerLeavesTheCursor) {
  const uint32_t job = NewJob({1, 2});
  const uint32_t cursor = ReadU32(job + kCursor);
  round_trips_ = {0, 0xFFFFFFFF, 0xFFFFFFFF};
  PlantU64(job + 136, 20000);  // the probe wait ends later
  cm::PickProbedCandidate(job);
  EXPECT_EQ(ReadU32(job + kCursor), cursor);
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
}

}  // namespace
