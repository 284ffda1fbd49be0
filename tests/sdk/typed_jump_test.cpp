// Guest setjmp and longjmp from typed code: a made-up "guarded" subsystem whose public operations
// each open a recovery context (a Setjmp on a jump buffer of a stack of contexts in guest memory)
// and whose nested functions raise an error by a Longjmp back to the innermost one, which passes
// it outward until the outermost operation returns its failure result.
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/jump.h>

#include "support/guest_test.h"

namespace example {

using vdk::be_s32;
using vdk::be_u32;
using vdk::GuestPtr;
using vdk::guest::Entry;

// One open operation: the nesting level count when it opened and its guest jump buffer.
struct Recovery {
  be_u32 saved_levels;
  vdk::Pad<4> unused;
  vdk::Pad<56> jump;
};
VDK_RECORD_SIZE(Recovery, 64);
VDK_RECORD_OFFSET(Recovery, jump, 8);

// The subsystem's state in guest memory: the innermost open context's index (-1: none), the
// nesting level count the operations raise and restore, and the stack of contexts.
inline constexpr GuestPtr<be_s32> kDepth{0x82600000};
inline constexpr GuestPtr<be_u32> kLevels{0x82600004};
inline constexpr GuestPtr<Recovery> kRecoveries{0x82600100};
inline constexpr int32_t kNoContext = -1;
inline constexpr uint32_t kFailed = 0xFFFFFFFF;
// A value the reader refuses.
inline constexpr uint32_t kBadValue = 0xBAD;

inline constexpr Entry<0x82260000, uint32_t(uint32_t list, uint32_t count)> kSumValues;
inline constexpr Entry<0x82260040, uint32_t(uint32_t first, uint32_t second, uint32_t count)>
    kSumTwoLists;
inline constexpr Entry<0x82260080, uint32_t(uint32_t address)> kReadValue;

// Host state a nested function holds while it runs (released when an error unwinds it).
std::vector<std::string> g_released;
struct HeldWhileReading {
  uint32_t address;
  ~HeldWhileReading() { g_released.push_back("reader " + std::to_string(address)); }
};

// Resumes the innermost open context with the error indication, after closing it and putting the
// level count back to what it was when it opened.
[[noreturn]] void ResumeInnermost() {
  const int32_t depth = *kDepth;
  const GuestPtr<Recovery> recovery = kRecoveries + depth;
  *kDepth = depth - 1;
  *kLevels = recovery->saved_levels;
  vdk::guest::Longjmp(recovery.Field(&Recovery::jump), 1);
}

// Runs an operation's body inside a recovery context of its own; an error raised inside it gives
// kFailed from the outermost operation.
template <typename Body>
uint32_t Guarded(Body&& body) {
  const int32_t depth = *kDepth + 1;
  *kDepth = depth;
  const GuestPtr<Recovery> recovery = kRecoveries + depth;
  recovery->saved_levels = *kLevels;
  return vdk::guest::Setjmp(recovery.Field(&Recovery::jump), [&](int32_t raised) -> uint32_t {
    if (raised == 0) {
      const uint32_t result = body();
      *kDepth = depth - 1;
      return result;
    }
    // The raiser closed this context; an outer one takes the error on.
    if (*kDepth != kNoContext) ResumeInnermost();
    return kFailed;
  });
}

// Not a public operation: it raises into whichever operation runs.
uint32_t ReadValue(uint32_t address) {
  vdk::guest::Enter(kReadValue);
  const HeldWhileReading held{address};
  const uint32_t value = vdk::guest::At<be_u32>(address);
  if (value == kBadValue) ResumeInnermost();
  return value;
}

// Public: the sum of count words from list, read one level deeper.
uint32_t SumValues(uint32_t list, uint32_t count) {
  vdk::guest::Enter(kSumValues);
  return Guarded([&] {
    *kLevels += 1;
    vdk::guest::StackLocal<be_u32> total;  // a guest local, as the original keeps it
    for (uint32_t i = 0; i < count; ++i)
      *total += kReadValue(list + 4 * i);  // through the function table
    *kLevels -= 1;
    return static_cast<uint32_t>(*total);
  });
}

// Public: both sums added, each by the public operation above.
uint32_t SumTwoLists(uint32_t first, uint32_t second, uint32_t count) {
  vdk::guest::Enter(kSumTwoLists);
  return Guarded([&] {
    *kLevels += 1;
    const uint32_t a = kSumValues(first, count);
    const uint32_t b = kSumValues(second, count);
    *kLevels -= 1;
    return a + b;
  });
}

}  // namespace example

namespace {

constexpr uint32_t kDepthAddress = 0x82600000;
constexpr uint32_t kLevelsAddress = 0x82600004;
constexpr uint32_t kFirstList = 0x82601000;
constexpr uint32_t kSecondList = 0x82601100;

class TypedJumpTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    example::g_released.clear();
    RegisterTyped<&example::SumValues>(example::kSumValues.kAddress);
    RegisterTyped<&example::SumTwoLists>(example::kSumTwoLists.kAddress);
    RegisterTyped<&example::ReadValue>(example::kReadValue.kAddress);
    PlantU32(kDepthAddress, 0xFFFFFFFF);  // no context open
    PlantU32(kLevelsAddress, 5);
    PlantList(kFirstList, {1, 2, 3});
    PlantList(kSecondList, {10, 20, 30});
  }

  void PlantList(uint32_t address, std::vector<uint32_t> words) {
    for (uint32_t i = 0; i < words.size(); ++i)
      PlantU32(address + 4 * i, words[i]);
  }
};

TEST_F(TypedJumpTest, AnOperationWithoutErrorsReturnsItsResultAndClosesItsContext) {
  const uint32_t sp = ctx().r1.u32;
  EXPECT_EQ(example::kSumValues(kFirstList, 3), 6u);
  EXPECT_EQ(ReadU32(kDepthAddress), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kLevelsAddress), 5u);
  EXPECT_EQ(ctx().r1.u32, sp);
  EXPECT_EQ(ReadU32(0x82600100), 5u);  // context 0 saved the level count
}

TEST_F(TypedJumpTest, AnErrorInANestedFunctionGivesTheOperationsFailureResult) {
  PlantU32(kFirstList + 4, 0xBAD);
  const uint32_t sp = ctx().r1.u32;

  EXPECT_EQ(example::kSumValues(kFirstList, 3), 0xFFFFFFFFu);

  EXPECT_EQ(ReadU32(kDepthAddress), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kLevelsAddress), 5u) << "the level the operation raised is dropped";
  EXPECT_EQ(ctx().r1.u32, sp) << "the guest local's frame is gone";
  // The reader that raised released what it held; the one before it had returned.
  EXPECT_EQ(example::g_released,
            (std::vector<std::string>{"reader " + std::to_string(kFirstList),
                                      "reader " + std::to_string(kFirstList + 4)}));
}

TEST_F(TypedJumpTest, AnErrorInAnInnerOperationUnwindsToTheOutermostOne) {
  PlantU32(kSecondList + 8, 0xBAD);
  const uint32_t sp = ctx().r1.u32;

  EXPECT_EQ(example::kSumTwoLists(kFirstList, kSecondList, 3), 0xFFFFFFFFu);

  EXPECT_EQ(ReadU32(kDepthAddress), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kLevelsAddress), 5u) << "the count the outer operation saved";
  EXPECT_EQ(ReadU32(0x82600100 + 64), 6u) << "the inner operation saved the raised count";
  EXPECT_EQ(ctx().r1.u32, sp);
}

TEST_F(TypedJumpTest, NestedOperationsWithoutErrorsReturnTheirResults) {
  EXPECT_EQ(example::kSumTwoLists(kFirstList, kSecondList, 3), 66u);
  EXPECT_EQ(ReadU32(kDepthAddress), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kLevelsAddress), 5u);
}

TEST_F(TypedJumpTest, AnOperationAfterAFailedOneStartsAtTheFirstContext) {
  PlantU32(kFirstList, 0xBAD);
  ASSERT_EQ(example::kSumValues(kFirstList, 3), 0xFFFFFFFFu);
  PlantU32(kFirstList, 1);
  PlantU32(kLevelsAddress, 9);

  EXPECT_EQ(example::kSumValues(kFirstList, 3), 6u);
  EXPECT_EQ(ReadU32(0x82600100), 9u);  // opened at index 0 again
  EXPECT_EQ(ReadU32(kDepthAddress), 0xFFFFFFFFu);
}

TEST_F(TypedJumpTest, SetjmpRunsTheBodyAgainWithTheValueAndReturnsItsResult) {
  constexpr uint32_t kBuffer = 0x82602000;
  std::vector<int32_t> runs;
  int32_t host_local = 0;
  const double result = vdk::guest::Setjmp(kBuffer, [&](int32_t value) -> double {
    runs.push_back(value);
    if (value != 0) return host_local * 0.5;
    host_local = 7;  // kept: host locals are not rolled back
    vdk::guest::Longjmp(kBuffer, -3);
  });
  EXPECT_EQ(runs, (std::vector<int32_t>{0, -3}));
  EXPECT_EQ(result, 3.5);
  EXPECT_EQ(ctx().r3.s64, -3);
}

}  // namespace
