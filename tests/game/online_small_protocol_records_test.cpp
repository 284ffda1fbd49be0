// The posted record (construction, assignment, equality field by field, wire form, text form,
// its class's clone and type name), the word-kind record's wire and text forms, the tracked
// operation (owner word 2, the holder told, the times, the tracking switch), the repeating-call
// operation's poll, and the scheduled-call family's names: the provider entry points, the
// settings pair, the scheduled call job and its status record.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/client_proxies/sealing/byte_source_provider.h"
#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/client_proxies/small_protocols/posted_records.h"
#include "online/client_proxies/jobs/scheduled_call_jobs.h"
#include "online/client_proxies/jobs/tracked_operations.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/time/performance_clock.h"
#include "online/protocol_types/small_types/step_and_target_accessors.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace fn = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
using Bytes = std::vector<uint8_t>;

// Literal offsets: the posted record's first..fourth +4..+16, text +20, fifth +24; the tracked
// operation's count +4, owner word +24, state +28 and delay +32 (the operation base's), target
// +56, holder +60, start +64, mark +72;
// the repeating call's argument block +80, repeat +96, interval +100, extra +104.
constexpr uint32_t kRecordA = 0x82A20000;
constexpr uint32_t kRecordB = 0x82A20040;
constexpr uint32_t kMessage = 0x82A20100;
constexpr uint32_t kBuilder = 0x82A20200;
constexpr uint32_t kText = 0x82A20800;
constexpr uint32_t kOperation = 0x82A20900;
constexpr uint32_t kHolder = 0x82A20A00;  // {class, held object}
constexpr uint32_t kHeld = 0x82A20A10;
constexpr uint32_t kHeldTable = 0x82A20B00;
constexpr uint32_t kTarget = 0x82A20C00;
constexpr uint32_t kTargetTable = 0x82A20D00;
constexpr uint32_t kProvider = 0x82A20E00;
constexpr uint32_t kProviderTable = 0x82A20F00;
constexpr uint32_t kPair = 0x82A21000;

constexpr uint32_t Double(uint32_t n) {
  return cp::kTrackedOperationMethods.Address(cp::kFirstTrackedOperationTestEntry + n);
}

class OnlineSmallProtocolRecordsTest : public OnlineTest {
 protected:
  void SetText(uint32_t string, const std::string& text) {
    PlantString(kText, text);
    tavo::online::strings::StringAssignCStr(string, kText);
  }
  void Fill(uint32_t record, std::vector<uint32_t> numbers, const std::string& text) {
    for (uint32_t i = 0; i < 4; ++i) PlantU32(record + 4 + 4 * i, numbers[i]);
    PlantU32(record + 24, numbers[4]);
    SetText(record + 20, text);
  }
  std::string BuilderText() {
    std::string text;
    for (uint32_t at = fn::TextBuilderText(kBuilder); ReadU8(at) != 0; ++at)
      text.push_back(char(ReadU8(at)));
    return text;
  }
  Bytes Written(const std::function<void(uint32_t)>& write) {
    ser::CallMessageInit(kMessage);
    write(kMessage);
    const uint32_t buffer = ReadU32(kMessage + 4);
    Bytes bytes = ReadBytes(ReadU32(buffer + 8) + 4, ReadU32(buffer + 12) - 4);
    fn::DetachAndReleaseHeld(kMessage);
    return bytes;
  }
};

TEST_F(OnlineSmallProtocolRecordsTest, PostedRecordsCompareFieldByFieldAndTravelInWireOrder) {
  cp::ConstructPostedRecord(kRecordA);
  cp::ConstructPostedRecord(kRecordB);
  EXPECT_EQ(cp::PostedRecordsEqual(kRecordA, kRecordB), 1u);
  Fill(kRecordA, {1, 2, 3, 4, 5}, "post");
  cp::AssignPostedRecord(kRecordB, kRecordA);
  EXPECT_EQ(cp::PostedRecordsEqual(kRecordA, kRecordB), 1u);
  EXPECT_NE(ReadU32(kRecordA + 20), ReadU32(kRecordB + 20));  // a copy of its own
  // Differing only in the text, or only in the fifth number: not equal.
  SetText(kRecordB + 20, "other");
  EXPECT_EQ(cp::PostedRecordsEqual(kRecordA, kRecordB), 0u);
  cp::AssignPostedRecord(kRecordB, kRecordA);
  PlantU32(kRecordB + 24, 6);
  EXPECT_EQ(cp::PostedRecordsEqual(kRecordA, kRecordB), 0u);
  // The wire: four u32, the string field, the fifth; read back into the other.
  const Bytes wire = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 'p', 'o', 's', 't', 0,
                      5, 0, 0, 0};
  EXPECT_EQ(Written([](uint32_t m) { cp::WritePostedRecord(m, kRecordA); }), wire);
  ser::CallMessageInit(kMessage);
  ASSERT_TRUE(ser::StreamWriteHostBytes(kMessage, wire));
  cp::ConstructPostedRecord(kRecordB + 0x80);
  // Through the class's read slot (6).
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(6, kRecordB + 0x80, kMessage)),
            1u);
  fn::DetachAndReleaseHeld(kMessage);
  EXPECT_EQ(cp::PostedRecordsEqual(kRecordA, kRecordB + 0x80), 1u);
  // Its class: the clone (slot 1) is an equal record of the same class; the type name is ours.
  const uint32_t clone = vdk::guest::CallMethod<uint32_t(uint32_t)>(1, kRecordA);
  ASSERT_NE(clone, 0u);
  EXPECT_EQ(ReadU32(clone), cp::PostedRecordTable());
  EXPECT_EQ(cp::PostedRecordsEqual(kRecordA, clone), 1u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, clone, 1u);
  cp::ValueRecordTypeName(kText + 0x100, kRecordA);
  EXPECT_EQ(ReadString(ReadU32(kText + 0x100)), "posted record");
  tavo::online::strings::StringDestroy(kText + 0x100);
  // The text form: the five numbers in order, then the text.
  fn::TextBuilderInit(kBuilder);
  cp::PostedRecordText(kBuilder, kRecordA);
  EXPECT_EQ(BuilderText(), "posted record {first 1, second 2, third 3, fourth 4, fifth 5, text post}");
  fn::TextBuilderDestroy(kBuilder);
  cp::DestroyPostedRecord(kRecordB + 0x80);
  cp::DestroyPostedRecord(kRecordB);
  cp::DestroyPostedRecord(kRecordA);
}

TEST_F(OnlineSmallProtocolRecordsTest, TheWordKindRecordLabelsKindsOneAndTwo) {
  cp::ConstructTwoWordRecord(kRecordA, 1, 2);
  EXPECT_EQ(Written([](uint32_t m) { cp::WriteWordKindRecord(m, kRecordA); }),
            (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
  struct Case {
    uint32_t value, kind;
    const char* text;
  };
  for (const Case& c : {Case{7, 2, "word kind record {value 7, kind: secondary}"},
                        Case{7, 1, "word kind record {value 7, kind: primary}"},
                        Case{7, 9, "word kind record {value 7, kind 9}"}}) {
    PlantU32(kRecordA + 4, c.value);
    PlantU32(kRecordA + 8, c.kind);
    fn::TextBuilderInit(kBuilder);
    cp::WordKindRecordText(kBuilder, kRecordA);
    EXPECT_EQ(BuilderText(), c.text);
    fn::TextBuilderDestroy(kBuilder);
  }
}

class OnlineTrackedOperationTest : public OnlineSmallProtocolRecordsTest {
 protected:
  void SetUp() override {
    OnlineSmallProtocolRecordsTest::SetUp();
    // The holder's held object tells attachments (slot 7) and detachments (slot 18).
    PlantU32(kHolder, 0);
    PlantU32(kHolder + 4, kHeld);
    PlantU32(kHeld, kHeldTable);
    for (uint32_t slot = 0; slot < 20; ++slot) PlantU32(kHeldTable + 4 * slot, 0);
    PlantU32(kHeldTable + 4 * 7, Double(0));
    PlantU32(kHeldTable + 4 * 18, Double(1));
    RegisterDouble<void(uint32_t, uint32_t)>(Double(0), [this](uint32_t, uint32_t holder) {
      told_.push_back("attach " + std::to_string(holder == kHolder));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(1), [this](uint32_t, uint32_t holder) {
      told_.push_back("detach " + std::to_string(holder == kHolder));
    });
    // The target's slot 1: (target, argument block, holder, extra).
    PlantU32(kTarget, kTargetTable);
    PlantU32(kTargetTable + 4, Double(2));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(2), [this](uint32_t target, uint32_t block, uint32_t holder, uint32_t extra) {
          polls_.push_back({target, block, holder, extra});
          return 0u;
        });
  }
  std::vector<std::string> told_;
  std::vector<std::vector<uint32_t>> polls_;
};

TEST_F(OnlineTrackedOperationTest, ATrackedOperationIsAttachedForItsLifeAndTellsItsTimes) {
  cp::TrackedOperationInit(kOperation, kTarget, kHolder);
  EXPECT_EQ(ReadU32(kOperation + 4), 1u);  // one reference
  EXPECT_EQ(ReadU32(kOperation + 24), 2u);  // the owner word
  EXPECT_EQ(cp::GetTrackedTarget(kOperation), kTarget);
  EXPECT_EQ(cp::GetTrackedHolder(kOperation), kHolder);
  EXPECT_EQ(told_, (std::vector<std::string>{"attach 1"}));
  EXPECT_NE(ReadU64(kOperation + 64), 0u);
  // Never marked: 0 however long it runs.
  EXPECT_EQ(ReadU64(kOperation + 72), 0u);
  EXPECT_EQ(pt::MicrosecondsSinceMark(kOperation), 0u);
  const uint64_t since = cp::MicrosecondsSinceStart(kOperation);
  EXPECT_LE(since, fn::ClockMicroseconds() - ReadU64(kOperation + 64));
  cp::MarkTrackedTime(kOperation);
  EXPECT_NE(ReadU64(kOperation + 72), 0u);
  pt::SetTrackedTarget(kOperation, kTarget + 4);
  EXPECT_EQ(cp::GetTrackedTarget(kOperation), kTarget + 4);
  cp::TrackedOperationDestroy(kOperation);
  EXPECT_EQ(told_, (std::vector<std::string>{"attach 1", "detach 1"}));
  EXPECT_EQ(ReadU32(kOperation + 4), 0u);
  // With tracking off: no attachment, no start time, no detachment.
  told_.clear();
  cp::SetJobDetachSuppressed(true);
  EXPECT_TRUE(cp::OperationTrackingOff());
  cp::TrackedOperationInit(kOperation, kTarget, kHolder);
  EXPECT_EQ(ReadU64(kOperation + 64), 0u);
  cp::TrackedOperationDestroy(kOperation);
  EXPECT_TRUE(told_.empty());
  cp::SetJobDetachSuppressed(false);
}

TEST_F(OnlineTrackedOperationTest, ARepeatingCallPollsItsTargetAndWaitsOrFinishes) {
  struct Case {
    uint32_t repeat, interval;
    uint32_t state;  // the operation base's state afterwards: 1 waiting, 5 finished
  };
  for (const Case& c : {Case{0, 250, 5}, Case{1, 250, 1}, Case{1, 0, 1}}) {
    SCOPED_TRACE(c.repeat * 1000 + c.interval);
    polls_.clear();
    cp::ConstructRepeatingCallOperation(kOperation, kTarget, kHolder, c.repeat, c.interval, 33);
    // The class's step (slot 3) is the poll.
    vdk::guest::CallMethod<uint32_t(uint32_t)>(3, kOperation);
    EXPECT_EQ(polls_, (std::vector<std::vector<uint32_t>>{{kTarget, kOperation + 80, kHolder, 33}}));
    EXPECT_EQ(ReadU32(kOperation + 28), c.state);
    if (c.state == 1) { EXPECT_EQ(ReadU32(kOperation + 32), c.interval); }
    cp::DeleteRepeatingCallOperation(kOperation, 0);
  }
}

TEST_F(OnlineSmallProtocolRecordsTest, TheProviderEntryPointsForwardToTheProviderInForce) {
  // A fresh process: the default provider is installed and answers.
  EXPECT_EQ(cp::ProviderPointer(), cp::DefaultProvider());
  EXPECT_FALSE(cp::CallProviderOpC(1, 2, 3, 4));
  // Another provider: slots 1 and 2 recorded.
  for (uint32_t slot = 0; slot < 5; ++slot) PlantU32(kProviderTable + 4 * slot, 0);
  PlantU32(kProviderTable + 4, Double(3));
  PlantU32(kProviderTable + 8, Double(4));
  PlantU32(kProvider, kProviderTable);
  std::vector<uint32_t> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(3), [&](uint32_t provider, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        seen.insert(seen.end(), {provider, a, b, c, d});
        return 1u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(4), [&](uint32_t out, uint32_t provider, uint32_t a, uint32_t b) {
        seen.insert(seen.end(), {out, provider, a, b});
        PlantU32(out, 0x5A5A5A5A);
        return out;
      });
  cp::SetByteSourceProvider(kProvider);
  EXPECT_EQ(cp::ProviderPointer(), kProvider);
  EXPECT_TRUE(cp::CallProviderOpC(1, 2, 3, 4));
  EXPECT_EQ(cp::CallProviderOpD(kText, 7, 8), kText);
  EXPECT_EQ(ReadU32(kText), 0x5A5A5A5Au);
  EXPECT_EQ(seen, (std::vector<uint32_t>{kProvider, 1, 2, 3, 4, kText, kProvider, 7, 8}));
}

TEST_F(OnlineSmallProtocolRecordsTest, TheSettingsPairAndTheStatusRecordStartAsTheirDefaults) {
  cp::ConstructDefaultSettingsPair(kPair);
  EXPECT_EQ(ReadU32(kPair), cp::SettingsPairTable());
  EXPECT_EQ(ReadU32(kPair + 4), 65000u);
  EXPECT_EQ(ReadU32(kPair + 8), 1024u);
  // The status record: every field clear, the result the default failure.
  for (uint32_t i = 0; i < 44; i += 4) PlantU32(kRecordA + i, 0xFFFFFFFF);
  cp::ConstructOperationStatusRecord(kRecordA);
  EXPECT_EQ(ReadU32(kRecordA + 12), 0u);  // the base's argument
  EXPECT_EQ(ReadU32(kRecordA + 16), 0u);
  EXPECT_EQ(ReadU32(kRecordA + 32), 0x80010001u);
}

// A scheduled call job with tracking switched off: start time 0, the holder never told.
TEST_F(OnlineTrackedOperationTest, AScheduledCallJobBuiltWithTrackingOffNeverTouchesItsHolder) {
  cp::SetJobDetachSuppressed(true);
  const uint32_t job = tavo::online::core_runtime::FrameworkNew(
      sizeof(cp::PostedJobRecord), tavo::online::core_runtime::kNoSourceFile, 0);
  cp::ConstructScheduledCallJob(job, 5, kHolder, 0);
  EXPECT_EQ(ReadU64(job + 64), 0u);
  EXPECT_EQ(ReadU32(job + 56), 5u);
  EXPECT_EQ(ReadU32(job + 60), kHolder);
  cp::DeleteScheduledCallJob(job, 1);
  EXPECT_TRUE(told_.empty());
  cp::SetJobDetachSuppressed(false);
  // With tracking on the same job is attached and detached.
  const uint32_t tracked = tavo::online::core_runtime::FrameworkNew(
      sizeof(cp::PostedJobRecord), tavo::online::core_runtime::kNoSourceFile, 0);
  cp::ConstructScheduledCallJob(tracked, 5, kHolder, 0);
  EXPECT_NE(ReadU64(tracked + 64), 0u);
  cp::DeleteScheduledCallJob(tracked, 1);
  EXPECT_EQ(told_, (std::vector<std::string>{"attach 1", "detach 1"}));
}

}  // namespace
