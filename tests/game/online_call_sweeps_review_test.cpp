// Call completion and request start on unusual input: a registered call that is no longer in
// progress is left by both sweeps, a connection sweep without a connection fails no unbound call,
// and a send that ends its call through the reply routine and also reports an answer at once ends
// the call and hands the request back once.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_begun_calls.h"
#include "game/online_driven_clock.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/call_jobs.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace on = tavo::online;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kLost = 0x82780100;
constexpr uint32_t kBinding = 0x82780200;
// A page with nothing committed after it, and the pending-call table's head node word and the
// tree node's links (left, parent, right) and key (+16; the entry's call id, its context +20).
constexpr uint32_t kPage = 0x70000000;
constexpr uint32_t kPageEnd = kPage + 0x1000;
constexpr uint32_t kMapHead = 24;
constexpr uint32_t kLeft = 0;
constexpr uint32_t kParent = 4;
constexpr uint32_t kRight = 8;
constexpr uint32_t kNodeKeyEnd = 20;

class OnlineCallSweepsReviewTest : public OnlineBegunCallsTest {};

TEST_F(OnlineCallSweepsReviewTest, ARegisteredCallNoLongerInProgressIsLeftByBothSweeps) {
  DrivenCounter clock;
  clock.SetFrameworkTime(9000);
  // Registered under its id, but its state word says it ended (Succeeded, result 0x00010001):
  // neither sweep may end it again.
  const uint32_t call = BegunCall();
  const uint32_t id = ReadU32(call + kCallId);
  PlantU32(call + kConnection, kLost);
  PlantU64(call + kDeadline, 100);
  PlantU32(call + kState, kSucceeded);
  PlantU32(call + kResultCode, 0x00010001);
  con::ExpireTimedOutCalls(table_);
  con::FailCallsOnConnection(table_, kLost, 0);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
  EXPECT_TRUE(ended_.empty());
  EXPECT_EQ(ser::LookUpPendingCall(table_, id), call);
  // Back in progress, the expiry ends it.
  PlantU32(call + kState, kInProgress);
  con::ExpireTimedOutCalls(table_);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x8001000Bu);
}

TEST_F(OnlineCallSweepsReviewTest, AConnectionSweepWithoutAConnectionComparesOnlyTheBinding) {
  struct Case {
    uint32_t connection;      // the call's
    uint32_t binding;         // the call's connection word
    uint32_t swept_connection;
    uint32_t swept_binding;
    uint32_t state;
  };
  const Case cases[] = {
      {0, 0x1234, 0, kBinding, kInProgress},   // unbound call, no connection swept
      {0, kBinding, 0, kBinding, kFailed},     // the binding matches
      {kLost, 0x1234, kLost, 0, kFailed},      // the connection matches
      {0, 0, 0, 0, kInProgress},               // nothing given: nothing matches
  };
  for (const Case& c : cases) {
    const uint32_t call = BegunCall();
    PlantU32(call + kConnection, c.connection);
    PlantU32(call + kConnectionWord, c.binding);
    con::FailCallsOnConnection(table_, c.swept_connection, c.swept_binding);
    EXPECT_EQ(ReadU32(call + kState), c.state) << std::hex << c.connection << " " << c.binding;
    if (c.state == kFailed) { EXPECT_EQ(ReadU32(call + kResultCode), 0x80010004u); }
    FailIfInProgress(call);
  }
}

TEST_F(OnlineCallSweepsReviewTest, ASendThatAnswersThroughTheRoutineAndAtOnceEndsTheCallOnce) {
  constexpr uint32_t kHost = 0x82781000;
  constexpr uint32_t kHostTable = 0x82781100;
  constexpr uint32_t kRequest = 0x82781200;
  constexpr uint32_t kRequestTable = 0x82781300;
  constexpr uint32_t kOwner = 0x82781400;
  constexpr uint32_t kOwnerTable = 0x82781500;
  constexpr uint32_t kReplyResult = 0x82781600;
  PlantU32(kHost, kHostTable);
  PlantU32(kHostTable + 4 * 6, DoubleAddress(11));
  PlantU32(kRequest, kRequestTable);
  PlantU32(kRequest + 4, kOwner);
  PlantU32(kRequestTable + 4 * 24, DoubleAddress(12));
  PlantU32(kOwner, kOwnerTable);
  PlantU32(kOwnerTable + 4 * 18, DoubleAddress(13));
  PlantU32(kReplyResult, 0x80010001);
  PlantU32(kReplyResult + 4, 0);
  PlantU32(kReplyResult + 8, 27);
  RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(11), [](uint32_t) { return 0x82781700u; });
  std::vector<std::pair<uint32_t, uint32_t>> handed;
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(13), [&](uint32_t owner, uint32_t record) {
    handed.emplace_back(owner, record);
  });
  // The send completes the call through the routine (Failed) before it returns, and says the
  // answer came at once.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      DoubleAddress(12), [&](uint32_t out, uint32_t request, uint32_t routine, uint32_t id_pointer,
                             uint32_t, uint32_t answered, uint32_t) {
        vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(routine, request, kReplyResult,
                                                             id_pointer);
        PlantU32(out, 0x00010001);
        PlantU32(out + 4, 0);
        PlantU32(out + 8, 27);
        PlantU8(answered, 1);
      });
  const uint32_t call = NewContext();
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(10), [this](uint32_t record, uint32_t) {
    ended_.push_back(record);
  });
  on::shared_objects::AddCompletionCallback(call, DoubleAddress(10), kResult, true);
  EXPECT_TRUE(con::StartNetworkHostRequest(kHost, call, kRequest));
  // The routine's end stands: Failed with its result, one end, one hand-back.
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
  EXPECT_EQ(ended_, std::vector<uint32_t>{call});
  EXPECT_EQ(handed, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwner, kRequest}}));
  EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
}

TEST_F(OnlineCallSweepsReviewTest, AnEntryCutByTheEndOfCommittedMemoryNamesNoCall) {
  Commit(kPage, 0x1000);
  const uint32_t call = BegunCall();
  const uint32_t id = ReadU32(call + kCallId);
  PlantU32(call + kConnection, kLost);
  PlantU64(call + kDeadline, 1);
  // The table's one node moved so that its key is the page's last word: the context word after
  // it lies outside guest memory.
  const uint32_t head = ReadU32(table_ + kMapHead);
  const uint32_t node = ReadU32(head + kParent);
  ASSERT_NE(node, 0u);
  const uint32_t moved = kPageEnd - kNodeKeyEnd;
  for (uint32_t at = 0; at < kNodeKeyEnd; at += 4) PlantU32(moved + at, ReadU32(node + at));
  for (const uint32_t link : {kLeft, kParent, kRight}) PlantU32(head + link, moved);
  DrivenCounter clock;
  clock.SetFrameworkTime(5000);
  con::ExpireTimedOutCalls(table_);
  con::FailCallsOnConnection(table_, kLost, 0);
  PlantResult(0x00010001);
  EXPECT_FALSE(con::CompletePendingCall(id, kResult));
  EXPECT_EQ(ser::LookUpPendingCall(table_, id), 0u);
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  EXPECT_TRUE(ended_.empty());
  // The real node back, and the call ends as usual.
  for (const uint32_t link : {kLeft, kParent, kRight}) PlantU32(head + link, node);
  EXPECT_TRUE(con::CompletePendingCall(id, kResult));
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
}

TEST_F(OnlineCallSweepsReviewTest, ANodeJustFoundThenCutFromItsParentNamesNoCall) {
  const uint32_t first = BegunCall();
  const uint32_t second = BegunCall();
  const uint32_t id = ReadU32(second + kCallId);
  ASSERT_EQ(ser::LookUpPendingCall(table_, id), second);
  // The second id's node hangs right of the root; the root's right link now names the head (a
  // nil), the node itself left whole with its key and its parent link.
  const uint32_t head = ReadU32(table_ + kMapHead);
  const uint32_t root = ReadU32(head + kParent);
  const uint32_t node = ReadU32(root + kRight);
  ASSERT_EQ(ReadU32(node + kParent), root);
  PlantU32(root + kRight, head);
  EXPECT_EQ(ser::LookUpPendingCall(table_, id), 0u);
  PlantU32(root + kRight, node);
  EXPECT_EQ(ser::LookUpPendingCall(table_, id), second);
  EXPECT_EQ(ser::LookUpPendingCall(table_, ReadU32(first + kCallId)), first);
}

TEST_F(OnlineCallSweepsReviewTest, AReplyFromAForgedHolderFailsItsCallAndTheOperationFinishes) {
  // The operation: its base, time budget, call id +64 and output +68; a ByteArray's first byte
  // +8 and end +12.
  constexpr uint32_t kOperation = 0x82782000;
  constexpr uint32_t kOutput = 0x82782100;
  constexpr uint32_t kHolder = 0x82782200;
  constexpr uint32_t kBytes = 0x82782300;
  constexpr uint32_t kForeign = 0xF3000000;
  PlantU32(kBytes, 0xCAFEF00D);
  struct Case {
    const char* name;
    uint32_t output;
    uint32_t first;
    uint32_t last;
    uint32_t state;
  };
  const Case cases[] = {
      {"end before first: an empty payload", kOutput, kBytes + 4, kBytes, kSucceeded},
      {"bytes outside guest memory", kOutput, kForeign, kForeign + 4, kFailed},
      {"huge length", kOutput, kBytes, 0xFFFFFFF0, kFailed},
      {"output outside guest memory", kForeign, kBytes, kBytes + 4, kFailed},
      {"output is the holder", kHolder, kBytes, kBytes + 4, kSucceeded},
  };
  for (const Case& c : cases) {
    const uint32_t call = BegunCall();
    on::core_runtime::AsyncOperationInit(kOperation, 0);
    PlantU64(kOperation + 56, 0);
    PlantU32(kOperation + 64, ReadU32(call + kCallId));
    PlantU32(kOperation + 68, c.output);
    on::core_runtime::ByteArrayInit(kOutput);
    if (c.output == kHolder) {
      on::core_runtime::ByteArrayFromBytes(kHolder, c.first, c.last - c.first);
    } else {
      for (uint32_t at = 0; at < 16; at += 4) PlantU32(kHolder + at, 0);
      PlantU32(kHolder + 8, c.first);
      PlantU32(kHolder + 12, c.last);
      PlantU32(kHolder + 16, c.last);
    }
    con::CompleteCallFromReply(kOperation, kHolder);
    EXPECT_EQ(ReadU32(call + kState), c.state) << c.name;
    EXPECT_EQ(ReadU32(call + kResultCode), c.state == kSucceeded ? 0x00010001u : 0x80010001u)
        << c.name;
    EXPECT_EQ(ReadU32(kOperation + 28), 5u) << c.name;
    if (c.state == kSucceeded && c.output == kOutput) {
      EXPECT_EQ(ReadU32(kOutput + 12), ReadU32(kOutput + 8)) << c.name;
    }
    if (c.output == kHolder) {
      EXPECT_EQ(ReadU32(kHolder + 12) - ReadU32(kHolder + 8), 4u) << c.name;
      EXPECT_EQ(ReadU32(ReadU32(kHolder + 8)), 0xCAFEF00Du) << c.name;
      on::core_runtime::ByteArrayDestroy(kHolder);
    }
    on::core_runtime::ByteArrayDestroy(kOutput);
  }
}

TEST_F(OnlineCallSweepsReviewTest, SweepsOverALoopedTableEndWithinItsCount) {
  constexpr uint32_t kMapSize = 28;
  DrivenCounter clock;
  clock.SetFrameworkTime(5000);
  std::vector<uint32_t> calls;
  for (int i = 0; i < 3; ++i) {
    calls.push_back(BegunCall());
    PlantU32(calls.back() + kConnection, kLost);
    PlantU64(calls.back() + kDeadline, 1);
  }
  const uint32_t head = ReadU32(table_ + kMapHead);
  const uint32_t root = ReadU32(head + kParent);
  const uint32_t saved[3] = {ReadU32(root + kLeft), ReadU32(root + kRight),
                             ReadU32(table_ + kMapSize)};
  // The root's links name the root, and the count is forged huge: each walk ends (the loop
  // guard, the tree's count) having ended at most the calls it met, each once.
  PlantU32(root + kLeft, root);
  PlantU32(root + kRight, root);
  PlantU32(table_ + kMapSize, 0xFFFFFFFF);
  con::ExpireTimedOutCalls(table_);
  con::FailCallsOnConnection(table_, kLost, 0);
  EXPECT_LE(ended_.size(), 3u);
  for (const uint32_t call : ended_) EXPECT_EQ(std::count(ended_.begin(), ended_.end(), call), 1);
  PlantU32(root + kLeft, saved[0]);
  PlantU32(root + kRight, saved[1]);
  PlantU32(table_ + kMapSize, saved[2]);
  for (const uint32_t call : calls)
    FailIfInProgress(call);
}

TEST_F(OnlineCallSweepsReviewTest, AReplyWhoseOwnerHasNoClassInGuestMemoryIsKept) {
  constexpr uint32_t kReply = 0x82783000;
  constexpr uint32_t kOwner = 0x82783100;
  constexpr uint32_t kIdWord = 0x82783200;
  constexpr uint32_t kForeignTable = 0xF3000000;
  for (const uint32_t owner_table : {0u, kForeignTable}) {
    const uint32_t call = BegunCall();
    PlantU32(kReply, 0);
    PlantU32(kReply + 4, kOwner);
    PlantU32(kOwner, owner_table);
    PlantU32(kIdWord, ReadU32(call + kCallId));
    PlantResult(0x00010001);
    // The call still completes; the hand-back is skipped instead of calling through no class.
    con::CompleteReplyCall(kReply, kResult, kIdWord);
    EXPECT_EQ(ReadU32(call + kState), kSucceeded) << std::hex << owner_table;
  }
}

TEST_F(OnlineCallSweepsReviewTest, ARequestOrHostWhoseClassIsOutsideGuestMemoryStartsNothing) {
  constexpr uint32_t kHost = 0x82784000;
  constexpr uint32_t kRequest = 0x82784100;
  constexpr uint32_t kForeignTable = 0xF3000000;
  struct Case {
    uint32_t host_table;
    uint32_t request_table;
  };
  for (const Case& c : {Case{kForeignTable, 0x82784200}, Case{0x82784200, kForeignTable}}) {
    PlantU32(kHost, c.host_table);
    PlantU32(kRequest, c.request_table);
    PlantU32(kRequest + 4, 0);
    const uint32_t call = NewContext();
    EXPECT_FALSE(con::StartNetworkHostRequest(kHost, call, kRequest)) << std::hex << c.host_table;
    EXPECT_EQ(ReadU32(call + kState), 0u);
    EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  }
}

}  // namespace
