// The probe service's control datagrams (the message the announcer gets, the send of scheme kind
// 3 only), the retry call job (ten sends 250 ms apart, then a failure; an answer; a cancelled
// call) and the records call job (an outcome first, the deadline, a failed record, polling), and
// the summary of a record list.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/method.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/probe_service/control_datagrams.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probe_call_jobs.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/buffers/accessors.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;
namespace con = tavo::online::connections;

// The probe service's members: the secure-address transport and the announcement table.
constexpr uint32_t kService = 0x82790000;
constexpr uint32_t kServiceTransport = 72;
// The table's head pointer is at this offset and its entry count four bytes later, at +92.
constexpr uint32_t kServiceAnnouncements = 88;
constexpr uint32_t kTransport = 0x82790100;
constexpr uint32_t kTransportTable = 0x82790200;
constexpr uint32_t kAnnouncer = 0x82790300;
constexpr uint32_t kAnnouncerTable = 0x82790400;
constexpr uint32_t kTableHead = 0x82790500;  // the table's head node
constexpr uint32_t kTableNode = 0x82790600;  // its one node
constexpr uint32_t kHeaderBytes = 0x82790700;
// The summary test also writes its result 200 bytes in, past the 100-byte record and before the
// list at +256.
constexpr uint32_t kScratch = 0x82790800;  // an endpoint record (100 bytes)
constexpr uint32_t kRecords = 0x82790900;  // a list of endpoint records

// The jobs' fields.
constexpr uint32_t kJobId = 56;
// In a retry job this word holds the service; the attempt count at +68 is the last field of its 72
// bytes.
constexpr uint32_t kRetryTarget = 60;
constexpr uint32_t kRetryDone = 64;
constexpr uint32_t kRetryAttempts = 68;
// The records job uses the same offsets differently: the list is at +60 and a 64-bit deadline at
// +64, where a retry job has its done byte and attempts. The two sets must not be mixed.
constexpr uint32_t kRecordsList = 60;
constexpr uint32_t kRecordsDeadline = 64;
// An endpoint record's best round trip and flag byte.
constexpr uint32_t kRecordSelection = 88;
constexpr uint32_t kRecordFlag = 92;

const std::vector<uint8_t> kHeader{0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6};
const std::vector<uint8_t> kComposed{'p', 'r', 'o', 'b', 'e'};

// Plants a service whose transport and announcer are doubles. Transport slot 1 hands out the
// header, the announcer's slot 1 receives the message and fills an output buffer and an address,
// and transport slot 2 takes the resulting datagram. Messages, sends and finished jobs are kept in
// call order.
class OnlineProbeCallJobsTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    PlantU32(kService + kServiceTransport, kTransport);
    PlantU32(kTransport, kTransportTable);
    PlantU32(kTransportTable + 4 * 1, DoubleAddress(0));
    PlantU32(kTransportTable + 4 * 2, DoubleAddress(1));
    PlantU32(kAnnouncer, kAnnouncerTable);
    PlantU32(kAnnouncerTable + 4 * 1, DoubleAddress(2));
    PlantBytes(kHeaderBytes, kHeader);
    SetAnnouncer(true);
    RegisterDouble<uint8_t(uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(0), [this](uint32_t transport, uint32_t data, uint32_t length) {
          EXPECT_EQ(transport, kTransport);
          // A refusal leaves both output words unwritten, so the caller has to go by the returned
          // byte.
          if (!header_) return uint8_t{0};
          PlantU32(data, kHeaderBytes);
          PlantU32(length, static_cast<uint32_t>(kHeader.size()));
          return uint8_t{1};
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(1), [this](uint32_t, uint32_t address, uint32_t data, uint32_t length) {
          // Checked inside the double, so a send to any other scheme kind fails whichever test
          // caused it.
          EXPECT_EQ(cm::GetAddressSchemeKind(address), 3);
          sent_.push_back(ReadBytes(data, length));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(2), [this](uint32_t announcer, uint32_t message, uint32_t output,
                                 uint32_t address) {
          EXPECT_EQ(announcer, kAnnouncer);
          // The bytes are copied during the call, so later checks do not depend on how long the
          // buffer lives.
          messages_.push_back(ReadBytes(on::foundation::PooledBufferData(message),
                                        on::foundation::PooledBufferSize(message)));
          // Placed 64 bytes past the header so that the six header bytes stay intact for the next
          // send.
          PlantBytes(kHeaderBytes + 64, kComposed);
          on::shared_objects::PooledBufferWrite(output, kHeaderBytes + 64,
                                                static_cast<uint32_t>(kComposed.size()),
                                                on::shared_objects::kPooledBufferAppend);
          // The scheme written into the caller's address decides whether a send follows; a test
          // steers it through scheme_.
          cm::SetAddressSchemeKind(address, scheme_);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(3), [this](uint32_t job, uint32_t) {
      finished_.push_back(job);
    });
  }

  // The announcement table: one announcer, or empty.
  void SetAnnouncer(bool present) {
    // Builds the table by hand: a head node whose three links lead to the one entry, or back to
    // itself when the table is empty. The count has to agree with the links.
    PlantU32(kService + kServiceAnnouncements, kTableHead);
    PlantU32(kService + kServiceAnnouncements + 4, present ? 1 : 0);
    const uint32_t link = present ? kTableNode : kTableHead;
    PlantU32(kTableHead, link);
    PlantU32(kTableHead + 4, link);
    PlantU32(kTableHead + 8, link);
    PlantU8(kTableHead + 12, 1);
    // The byte at +13 is 1 on the head and 0 on the entry, which tells the two apart when the
    // links lead back to the head.
    PlantU8(kTableHead + 13, 1);
    PlantU32(kTableNode, kTableHead);
    PlantU32(kTableNode + 4, kTableHead);
    PlantU32(kTableNode + 8, kTableHead);
    PlantU8(kTableNode + 12, 1);
    PlantU8(kTableNode + 13, 0);
    // The entry's value, the announcer, follows the links and the two bytes.
    PlantU32(kTableNode + 16, kAnnouncer);
  }

  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value; the
  // context is returned even if the call did not begin.
  uint32_t BegunCall() {
    const uint32_t call = NewContext();
    EXPECT_TRUE(con::BeginCall(call));
    return call;
  }
  // The test owns the block and frees it with FrameworkDelete; a finished job does not free
  // itself. Sizes in use are 72 for a retry job and 80 for a records job.
  uint32_t NewJob(uint32_t size) {
    const uint32_t job = on::core_runtime::FrameworkAllocate(
        size, on::core_runtime::AllocationCategory::kObject);
    return job;
  }
  // Routes the job's completion to double 3, which adds the job to finished_. The tests call it
  // after the constructor has run.
  void WithCompletion(uint32_t job) { PlantU32(job + kJobCallback, DoubleAddress(3)); }

  // A record list of `count` endpoint records (no selection, flag 0).
  void MakeRecords(uint32_t count) {
    ASSERT_TRUE(on::collections::ContainerListInit(kRecords));
    for (uint32_t i = 0; i < count; ++i) {
      cm::ConstructEmptyEndpointRecord(kScratch);
      // The position given is the list's head node, and 100 is the size of a record. One scratch
      // record serves for all the entries.
      ASSERT_NE(on::collections::ContainerListInsert(kRecords, ReadU32(kRecords), kScratch, 100),
                0u);
    }
  }
  // The i-th record of the list.
  uint32_t Record(uint32_t i) {
    // The first read gives the head node, the second the first entry; each further step follows
    // the next link. The record starts after the node's two link words, at +8. Here i must be
    // below the count, as nothing stops the walk at the head.
    uint32_t node = ReadU32(ReadU32(kRecords));
    for (uint32_t k = 0; k < i; ++k) node = ReadU32(node);
    return node + 8;
  }
  // The records are cleared while the list still holds them, and then the list itself goes.
  // MakeRecords sets it up again at the same address.
  void DropRecords() {
    cm::ClearEndpointRecordList(kRecords);
    on::collections::ContainerListDestroy(kRecords);
  }

  bool header_ = true;
  // Starts at 3, the one kind that is sent to, so the retry tests can count datagrams without
  // setting it.
  int32_t scheme_ = 3;
  std::vector<std::vector<uint8_t>> messages_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<uint32_t> finished_;
};

TEST_F(OnlineProbeCallJobsTest, AControlMessageIsTheTransportHeaderAndItsKind) {
  struct Case {
    void (*send)(uint32_t);
    bool header;
    int32_t scheme;
    uint8_t kind;
  };
  // SendControlDatagram ends its message with kind 2 and AnnounceProbeService with kind 3. The
  // third case has no header, the fourth a destination of another scheme kind.
  for (const Case& c : {Case{&cm::SendControlDatagram, true, 3, 2},
                        Case{&cm::AnnounceProbeService, true, 3, 3},
                        Case{&cm::SendControlDatagram, false, 3, 2},
                        Case{&cm::AnnounceProbeService, true, 1, 3}}) {
    messages_.clear();
    sent_.clear();
    header_ = c.header;
    scheme_ = c.scheme;
    c.send(kService);
    // With a header the message has 6 + 1 = 7 bytes. Without one it is the kind byte alone: a
    // missing header does not stop the announcer from being asked.
    std::vector<uint8_t> expected = c.header ? kHeader : std::vector<uint8_t>{};
    expected.push_back(c.kind);
    // ASSERT, since the next line reads element 0.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], expected);
    // Only a destination of scheme kind 3 is sent to, with the announcer's bytes.
    if (c.scheme == 3) {
      ASSERT_EQ(sent_.size(), 1u);
      EXPECT_EQ(sent_[0], kComposed);
    } else {
      EXPECT_TRUE(sent_.empty());
    }
  }
  // An empty announcement table: nobody is asked, nothing is sent.
  messages_.clear();
  sent_.clear();
  SetAnnouncer(false);
  cm::SendControlDatagram(kService);
  cm::AnnounceProbeService(kService);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(sent_.empty());
}

TEST_F(OnlineProbeCallJobsTest, ARetryJobSendsTenTimesAQuarterSecondApartThenFails) {
  const uint32_t call = BegunCall();
  const uint32_t job = NewJob(72);
  // The job gets the call's id, not the address of its context.
  cm::ConstructRetryCallJob(job, ReadU32(call + kCallId), kService, 0);
  WithCompletion(job);
  EXPECT_EQ(ReadU32(job + kJobId), ReadU32(call + kCallId));
  EXPECT_EQ(ReadU32(job + kRetryTarget), kService);
  EXPECT_EQ(ReadU8(job + kRetryDone), 0u);
  uint32_t waited = 0;
  // Each run sends one datagram, raises the attempt count and leaves the job in state 1 with a 250
  // ms delay, while the call stays in progress.
  for (uint32_t run = 1; run <= 10; ++run) {
    // The scheduler runs a job through its class's step slot (3).
    vdk::guest::Method<3, uint32_t(uint32_t)>{}(job);
    EXPECT_EQ(ReadU32(job + kRetryAttempts), run);
    EXPECT_EQ(ReadU32(job + kJobState), 1u);
    EXPECT_EQ(ReadU32(job + kJobDelay), 250u);
    waited += ReadU32(job + kJobDelay);
    EXPECT_EQ(ReadU32(call + kState), kInProgress);
  }
  EXPECT_EQ(sent_.size(), 10u);
  EXPECT_EQ(waited, 2500u);
  EXPECT_TRUE(finished_.empty());
  // The eleventh step sends nothing and fails the call. As the tenth run also asked for a delay,
  // the last datagram gets its quarter second for an answer too: 10 x 250 = 2500 ms in all.
  cm::RetryCallJobStep(job);
  EXPECT_EQ(sent_.size(), 10u);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(call + kResultLine), 27u);
  // State 5 is a finished job, against state 1 for one waiting to be run again.
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_EQ(finished_, std::vector<uint32_t>{job});
  on::core_runtime::FrameworkDelete(job);
}

TEST_F(OnlineProbeCallJobsTest, ARetryJobEndsWhenAnsweredOrWhenItsCallIsGone) {
  struct Case {
    uint32_t sends_before_answer;  // 0xFF: never answered, the call cancelled first
    uint32_t state;
  };
  // Answered before the first send, answered after three sends, and cancelled without an answer.
  for (const Case& c : {Case{0, kSucceeded}, Case{3, kSucceeded}, Case{0xFF, kCancelled}}) {
    sent_.clear();
    finished_.clear();
    const uint32_t call = BegunCall();
    const uint32_t job = NewJob(72);
    cm::ConstructRetryCallJob(job, ReadU32(call + kCallId), kService, 0);
    WithCompletion(job);
    if (c.sends_before_answer == 0xFF) {
      con::SetCallContextStateDefault(call, kCancelled);
    } else {
      for (uint32_t i = 0; i < c.sends_before_answer; ++i) cm::RetryCallJobStep(job);
      // Setting the done byte plays the part of the answer. The next step looks at it before
      // sending, so the count stays at 0 or 3.
      PlantU8(job + kRetryDone, 1);
    }
    // Taken after the cancellation, so the comparison below shows that the job leaves a cancelled
    // call's result alone.
    const uint32_t code_before = ReadU32(call + kResultCode);
    cm::RetryCallJobStep(job);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    if (c.state == kSucceeded) {
      EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
    } else {
      EXPECT_EQ(ReadU32(call + kResultCode), code_before);
    }
    EXPECT_EQ(sent_.size(), c.sends_before_answer == 0xFF ? 0u : c.sends_before_answer);
    // The job finishes and reports its completion in all three cases, the cancelled one included.
    EXPECT_EQ(ReadU32(job + kJobState), 5u);
    EXPECT_EQ(finished_, std::vector<uint32_t>{job});
    on::core_runtime::FrameworkDelete(job);
  }
}

TEST_F(OnlineProbeCallJobsTest, ARecordsJobWaitsForAnOutcomeUntilItsDeadlineOrAFailedRecord) {
  DrivenCounter clock;
  // At time 10000 the deadlines 0 and 5000 of the cases have passed, and 20000 is still ahead.
  clock.SetFrameworkTime(10000);
  uint32_t selections = 0;
  uint32_t outcome_value = 0xFFFFFFFF;  // what the selection gives record 1
  // Replaces the real selection: it counts the calls and writes the case's value into record 1,
  // where 0xFFFFFFFF stands for no outcome. The list needs at least two records whenever this
  // runs.
  RegisterDouble(cm::kSelectAllRecordAddressesEntry, [&](uint32_t records) {
    EXPECT_EQ(records, kRecords);
    ++selections;
    PlantU32(Record(1) + kRecordSelection, outcome_value);
  });
  struct Case {
    uint64_t deadline;
    uint32_t value;
    uint8_t failed_flag;
    uint32_t job_state;
    uint32_t call_state;
    uint32_t code;
  };
  for (const Case& c : {
           // The outcome is checked first: a past deadline still succeeds.
           Case{5000, 30, 0, 5, kSucceeded, 0x00010001},
           // A deadline of 0 has passed: no outcome fails at once.
           Case{0, 0xFFFFFFFF, 0, 5, kFailed, 0x8001000B},
           // A record marked failed before an outcome.
           Case{20000, 0xFFFFFFFF, 1, 5, kFailed, 0x8001000B},
           // Nothing yet: polled again in 50 ms.
           Case{20000, 0xFFFFFFFF, 0, 1, kInProgress, 0},
       }) {
    finished_.clear();
    MakeRecords(3);
    // The failure mark goes on record 2 and the outcome on record 1, so a job that looked only at
    // the first record would miss both.
    PlantU8(Record(2) + kRecordFlag, c.failed_flag);
    outcome_value = c.value;
    const uint32_t call = BegunCall();
    const uint32_t job = NewJob(80);
    cm::ConstructRecordsCallJob(job, ReadU32(call + kCallId), kService, kRecords, 0, 0);
    // Overwrites the deadline the constructor worked out from the time-out of 0, which lets a case
    // put it before or after the clock's 10000.
    PlantU64(job + kRecordsDeadline, c.deadline);
    WithCompletion(job);
    EXPECT_EQ(ReadU32(job + kRecordsList), kRecords);
    vdk::guest::Method<3, uint32_t(uint32_t)>{}(job);  // the class's step slot
    EXPECT_EQ(ReadU32(job + kJobState), c.job_state);
    EXPECT_EQ(ReadU32(call + kState), c.call_state);
    if (c.call_state != kInProgress) {
      EXPECT_EQ(ReadU32(call + kResultCode), c.code);
      // The result line is 27 for success and failure alike, so the code is what tells them apart.
      EXPECT_EQ(ReadU32(call + kResultLine), 27u);
      EXPECT_EQ(finished_, std::vector<uint32_t>{job});
    } else {
      EXPECT_EQ(ReadU32(job + kJobDelay), 50u);
      EXPECT_TRUE(finished_.empty());
      // The outcome arrives by the next poll.
      outcome_value = 115;
      // The clock has not moved and the deadline of 20000 is still ahead, so the new value alone
      // ends the job.
      cm::RecordsCallJobStep(job);
      EXPECT_EQ(ReadU32(call + kState), kSucceeded);
      EXPECT_EQ(ReadU32(job + kJobState), 5u);
    }
    // The job goes before the list it points to.
    on::core_runtime::FrameworkDelete(job);
    DropRecords();
  }
  // A cancelled call: the job finishes without selecting anything or touching the context.
  selections = 0;
  finished_.clear();
  MakeRecords(1);
  const uint32_t call = BegunCall();
  const uint32_t job = NewJob(80);
  // The time-out of 1000 puts the deadline at 11000, still ahead, so the cancellation is what ends
  // this job.
  cm::ConstructRecordsCallJob(job, ReadU32(call + kCallId), kService, kRecords, 1000, 0);
  WithCompletion(job);
  con::SetCallContextStateDefault(call, kCancelled);
  cm::RecordsCallJobStep(job);
  // The selection double would write to record 1, which this list of one record does not have.
  EXPECT_EQ(selections, 0u);
  EXPECT_EQ(ReadU32(call + kState), kCancelled);
  EXPECT_EQ(finished_, std::vector<uint32_t>{job});
  on::core_runtime::FrameworkDelete(job);
  DropRecords();
}

TEST_F(OnlineProbeCallJobsTest, ARecordsJobsDeadlineIsItsTimeOutAfterNowAndItMayStartLater) {
  DrivenCounter clock;
  clock.SetFrameworkTime(7000);
  const uint32_t job = NewJob(80);
  // The call id 9 belongs to no context; that is enough here because the job is built but not
  // stepped. The deadline is 7000 + 1500 = 8500, and the start delay of 200 puts the job in state
  // 1.
  cm::ConstructRecordsCallJob(job, 9, kService, kRecords, 1500, 200);
  EXPECT_EQ(ReadU64(job + kRecordsDeadline), 8500u);
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 200u);
  EXPECT_EQ(ReadU32(job + 72), kService);
  // A negative time-out counts as none: the deadline is the present time, 7000, not an earlier or
  // a wrapped one. Without a start delay the job is in state 0.
  cm::ConstructRecordsCallJob(job, 9, kService, kRecords, -1, 0);
  EXPECT_EQ(ReadU64(job + kRecordsDeadline), 7000u);
  EXPECT_EQ(ReadU32(job + kJobState), 0u);
  on::core_runtime::FrameworkDelete(job);
}

TEST_F(OnlineProbeCallJobsTest, TheSummarySelectsTheLowestRoundTrip) {
  struct Case {
    std::vector<uint32_t> values;
    uint32_t selected;
    uint32_t best;
    uint32_t measured;
  };
  // On a tie the earlier record wins: of the values none, 30, 20 and 20, index 2 is selected, with
  // best 20 and three measured. A round trip of 0 is a real measurement, while 0xFFFFFFFF is none
  // and also serves as the index when nothing was selected.
  for (const Case& c : {Case{{0xFFFFFFFF, 30, 20, 20}, 2, 20, 3},
                        Case{{0xFFFFFFFF, 0xFFFFFFFF}, 0xFFFFFFFF, 0xFFFFFFFF, 0},
                        Case{{}, 0xFFFFFFFF, 0xFFFFFFFF, 0}, Case{{0}, 0, 0, 1}}) {
    MakeRecords(static_cast<uint32_t>(c.values.size()));
    for (uint32_t i = 0; i < c.values.size(); ++i) PlantU32(Record(i) + kRecordSelection, c.values[i]);
    // The summary is four words: the number of records, the selected index, the best value and the
    // number measured.
    cm::SummarizeRecordValues(kScratch + 200, kRecords);
    EXPECT_EQ(ReadU32(kScratch + 200), c.values.size());
    EXPECT_EQ(ReadU32(kScratch + 204), c.selected);
    EXPECT_EQ(ReadU32(kScratch + 208), c.best);
    EXPECT_EQ(ReadU32(kScratch + 212), c.measured);
    DropRecords();
  }
}

}  // namespace
