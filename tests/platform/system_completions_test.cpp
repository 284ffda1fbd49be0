// Requests that complete later: a request given an overlapped block answers 997 and its block
// stays pending until the next frame boundary; one given none answers at once.
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/services.h>

#include "system_services_fixture.h"

namespace {

using tavo::test::ServicesTest;
using vdk::be_u32;
using vdk::GuestPtr;
namespace sys = vdk::system;

// The tests read an overlapped block by offset: +0 holds the status (997 while pending), +4 the
// second value of the Completion, +24 the extended error.
class CompletionsTest : public ServicesTest {
 protected:
  // A set-context block for user 0: context 0x8001, the value.
  uint32_t ContextBlock(uint32_t value) {
    // The 24 bytes allocated here match the length the tests pass to Start with this block. Only
    // the words at 0, 16 and 20 are planted.
    const uint32_t block = Alloc(24);
    PlantU32(block + 0, 0);
    PlantU32(block + 16, 0x8001);
    PlantU32(block + 20, value);
    return block;
  }
};

TEST_F(CompletionsTest, ARequestWithABlockIsPendingUntilTheNextFrameBoundary) {
  const uint32_t ov = NewBlock();
  EXPECT_EQ(Start(0x000B0006, ContextBlock(7), 24, ov), 997u);
  EXPECT_EQ(ReadU32(ov + 0), 997u);
  EXPECT_EQ(sys::PendingRequestCount(), 1u);
  const uint32_t result = Alloc(4);
  // Asking for the result of a pending block answers 996 (incomplete), while the block itself
  // holds 997. The final 0 asks not to wait, since only the frame call below can complete it.
  EXPECT_EQ(vdk::files::XGetOverlappedResult(Ov(ov), GuestPtr<be_u32>(result), 0), 996u);

  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(ov + 0), 0u);
  EXPECT_EQ(ReadU32(ov + 24), 0u);  // extended error
  EXPECT_EQ(sys::PendingRequestCount(), 0u);
  EXPECT_EQ(vdk::files::XGetOverlappedResult(Ov(ov), GuestPtr<be_u32>(result), 0), 0u);
  EXPECT_EQ(sys::UserContextValue(0, 0x8001), 7u);
}

TEST_F(CompletionsTest, ARequestWithoutABlockAnswersBeforeItReturns) {
  EXPECT_EQ(Start(0x000B0006, ContextBlock(21), 24), 0u);
  EXPECT_EQ(sys::PendingRequestCount(), 0u);
  EXPECT_EQ(sys::UserContextValue(0, 0x8001), 21u);
}

TEST_F(CompletionsTest, AFailedRequestReachesItsBlockAsItsCodeAndExtendedError) {
  const uint32_t block = Alloc(24);
  // Submission still answers 997: the bad user shows up only in the block, once the boundary has
  // run the request.
  PlantU32(block, 9);  // no user 9
  const uint32_t ov = NewBlock();
  EXPECT_EQ(Start(0x000B0006, block, 24, ov), 997u);
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(ov + 0), 87u);
  // The extended error is the status in the low bits of 0x80070000: 87 is 0x57, giving 0x80070057.
  EXPECT_EQ(ReadU32(ov + 24), 0x80070057u);
}

TEST_F(CompletionsTest, ACancelledRequestCompletesWithCancelledAtOnceAndNotAgain) {
  const uint32_t ov = NewBlock();
  EXPECT_EQ(Start(0x000B0006, ContextBlock(1), 24, ov), 997u);
  EXPECT_EQ(sys::XMsgCancelIORequest(Ov(ov), 1), 0u);
  EXPECT_EQ(ReadU32(ov + 0), 1223u);
  EXPECT_EQ(sys::PendingRequestCount(), 0u);
  // 5 is neither the success status 0 nor the cancelled status 1223, so a second write of either
  // would show.
  PlantU32(ov, 5);  // a boundary must not write the block again
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(ov + 0), 5u);
}

TEST_F(CompletionsTest, CancellingACompletedRequestChangesNothing) {
  const uint32_t ov = NewBlock();
  EXPECT_EQ(Start(0x000B0006, ContextBlock(1), 24, ov), 997u);
  sys::AdvanceSystemFrame();
  // With nothing left to cancel the call answers 1168 (not found), and the block keeps its 0
  // instead of turning to 1223.
  EXPECT_EQ(sys::XMsgCancelIORequest(Ov(ov), 1), 1168u);
  EXPECT_EQ(ReadU32(ov + 0), 0u);
}

TEST_F(CompletionsTest, ARequestMadeWhileABoundaryCompletesWaitsForTheNextOne) {
  const uint32_t first = NewBlock();
  const uint32_t second = NewBlock();
  // The outer callback registers the second block while the boundary is running. The first frame
  // must leave that one at 997, and the second frame delivers its 3. Both lambdas capture locals
  // by reference, which outlive the two frames.
  sys::CompleteAtNextFrame(Ov(first), [&] {
    sys::CompleteAtNextFrame(Ov(second), [] { return sys::Completion{0, 3}; });
    return sys::Completion{0, 1};
  });
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(first + 4), 1u);
  EXPECT_EQ(ReadU32(second + 0), 997u);
  sys::AdvanceSystemFrame();
  EXPECT_EQ(ReadU32(second + 0), 0u);
  EXPECT_EQ(ReadU32(second + 4), 3u);
}

TEST_F(CompletionsTest, ABlockNamingAnEventCompletesBeforeTheRequestReturnsAndSignalsIt) {
  const uint32_t event = NewEvent();
  const uint32_t ov = NewBlock(event);
  // The call still returns 997 although the block is already final, so a caller must look at the
  // block or the event for the outcome.
  EXPECT_EQ(Start(0x000B0006, ContextBlock(3), 24, ov), 997u);
  EXPECT_EQ(ReadU32(ov + 0), 0u);
  EXPECT_TRUE(EventSignalled(event));
  EXPECT_EQ(sys::PendingRequestCount(), 0u);
  const uint32_t result = Alloc(4);
  // The last argument 1 asks to wait. No frame is advanced in this test, so the call can return
  // only because the block is already complete.
  EXPECT_EQ(vdk::files::XGetOverlappedResult(Ov(ov), GuestPtr<be_u32>(result), 1), 0u);
}

TEST_F(CompletionsTest, ABlockCompletedNowFromAnotherThreadGetsItsResultAndEvent) {
  const uint32_t event = NewEvent();
  const uint32_t ov = NewBlock(event);
  // No request was started on this block, so the pending status is planted by hand.
  PlantU32(ov + 0, 997);
  std::thread answer([&] {
    // The host thread creates and binds its own guest thread before it completes the block.
    auto guest = vdk::runtime::GuestThread::Create(memory());
    guest->Bind();
    sys::CompleteOverlappedNow(Ov(ov), sys::Completion{1223, 2});
  });
  // Joining first makes the other thread's writes visible to the reads below.
  answer.join();
  EXPECT_EQ(ReadU32(ov + 0), 1223u);
  EXPECT_EQ(ReadU32(ov + 4), 2u);
  EXPECT_EQ(ReadU32(ov + 24), 0x800704C7u);
  EXPECT_TRUE(EventSignalled(event));
  // A status written at ov + 2 would overlap the last two bytes of the word at ov + 0, so the
  // unchanged 1223 shows that nothing was written.
  sys::CompleteOverlappedNow(Ov(ov + 2), sys::Completion{5, 0});  // misaligned: left
  EXPECT_EQ(ReadU32(ov + 0), 1223u);
}

TEST_F(CompletionsTest, RequestsCompleteInTheOrderTheyWereMade) {
  std::vector<int> order;
  const uint32_t a = NewBlock();
  const uint32_t b = NewBlock();
  sys::CompleteAtNextFrame(Ov(a), [&] { order.push_back(1); return sys::Completion{}; });
  sys::CompleteAtNextFrame(Ov(b), [&] { order.push_back(2); return sys::Completion{}; });
  sys::AdvanceSystemFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(CompletionsTest, UnusableBlocksAreRefusedWithoutBeingTouched) {
  const uint32_t block = ContextBlock(1);
  const uint32_t misaligned = NewBlock() + 2;
  EXPECT_EQ(Start(0x000B0006, block, 24, misaligned), 87u);
  EXPECT_EQ(Start(0x000B0006, block, 24, 0x7FFF0000), 87u);  // not committed
  EXPECT_EQ(sys::XMsgCancelIORequest(Ov(0x7FFF0000), 1), 87u);
  EXPECT_EQ(sys::PendingRequestCount(), 0u);
  // The context block carries the value 1, so reading 0 shows that neither refused request was
  // carried out.
  EXPECT_EQ(sys::UserContextValue(0, 0x8001), 0u);
}

}  // namespace
