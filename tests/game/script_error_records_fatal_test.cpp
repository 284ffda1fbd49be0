// The fatal path of RaiseError: a code below the call's threshold, or a fourth pending context,
// calls the installed error hook and then raises the debug trap; the call then returns.
#include <ostream>
#include <string>
#include <vector>

#include "error_records_fixture.h"
#include "script/errors/errors_internal.h"

namespace tavo::script::errors::test {
namespace {

// The renderer's hook address in the game; a double answers there.
constexpr uint32_t kHookAddress = 0x821BE3B8;

// Answers the hook address with a double that counts its calls and samples the trap log. The hook
// is not installed here, so a test that skips InstallHook runs with none set.
class ErrorFatalTest : public ErrorRecordsTest {
 protected:
  void SetUp() override {
    ErrorRecordsTest::SetUp();
    RegisterRawDouble(kHookAddress, [this](vdk::PPCContext&, uint8_t*) {
      hook_calls_ += 1;
      // Samples the trap lines at hook entry: a trap raised first would already have logged a line
      // and made this sum nonzero.
      traps_before_hook_ += TrapLines();
    });
  }
  void InstallHook() { kSetErrorHook(kHookAddress); }

  int hook_calls_ = 0;
  int traps_before_hook_ = 0;
};

struct ThresholdCase {
  uint16_t fatal_below;
  uint16_t code;
  bool fatal;
  // GoogleTest prints the parameter through this operator when a case fails.
  friend std::ostream& operator<<(std::ostream& out, const ThresholdCase& c) {
    return out << "fatal-below " << c.fatal_below << ", code " << c.code;
  }
};

class ErrorThresholdTest : public ErrorFatalTest,
                           public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ErrorThresholdTest, ACodeBelowTheThresholdCallsTheHookThenTraps) {
  const ThresholdCase c = GetParam();
  InstallHook();
  // The arguments run threshold, module, context, code. Context 0 is also what a free slot holds,
  // so the record is told from a free slot by its nonzero code.
  Raise(c.fatal_below, 3, 0, c.code);

  EXPECT_EQ(SlotAt(0), (Slot{c.code, 3, 0})) << "recorded on both paths";
  EXPECT_EQ(hook_calls_, c.fatal ? 1 : 0);
  EXPECT_EQ(TrapLines(), c.fatal ? 1 : 0);
  EXPECT_EQ(traps_before_hook_, 0) << "the hook runs before the trap";
}

// The last case tells unsigned from signed: 0xFFFF read as a signed 16-bit value would be -1,
// below 10, and so fatal.
INSTANTIATE_TEST_SUITE_P(Thresholds, ErrorThresholdTest,
                         ::testing::Values(ThresholdCase{14, 12, true},   // missing handler
                                           ThresholdCase{14, 13, true},   // one below
                                           ThresholdCase{14, 14, false},  // equal: not fatal
                                           ThresholdCase{14, 15, false},
                                           ThresholdCase{1, 1, false},  // threshold 1: never
                                           ThresholdCase{0xFFFF, 0xFFFE, true},
                                           ThresholdCase{10, 0xFFFF, false}));  // unsigned

TEST_F(ErrorFatalTest, TheFatalPathWithoutAHookStillTrapsAndReturns) {
  Raise(14, 3, 0, 12);
  EXPECT_EQ(hook_calls_, 0);
  EXPECT_EQ(TrapLines(), 1);
  // Module 5 did not raise this error; the query matches on context 0, and its answer shows that
  // the record outlives the trap.
  EXPECT_EQ(kGetErrorCode(5, 0), 12);
}

TEST_F(ErrorFatalTest, TheTrapLineIsTheRuntimesWarning) {
  Raise(14, 3, 0, 12);
  const std::vector<std::string> lines = log_.Lines();
  // Without this check the loop below would also pass when no trap line was logged.
  ASSERT_EQ(TrapLines(), 1);
  for (const std::string& line : lines) {
    if (line.find(kTrapLine) != std::string::npos) {
      EXPECT_NE(line.find("[warning]"), std::string::npos) << line;
    }
  }
}

TEST_F(ErrorFatalTest, AFourthContextIsNotRecordedAndIsFatalWhateverItsCode) {
  InstallHook();
  Raise(1, 1, 1, 31);
  Raise(1, 2, 2, 32);
  Raise(1, 3, 3, 33);
  // Codes 31 to 33 are not below 1, so filling the three slots calls no hook; the one call counted
  // later belongs to the fourth raise.
  ASSERT_EQ(hook_calls_, 0);
  const std::vector<Slot> before = Table();

  Raise(1, 4, 4, 34);  // code far above the threshold

  EXPECT_EQ(Table(), before);
  EXPECT_EQ(kGetErrorCode(4, 4), 0);
  EXPECT_EQ(hook_calls_, 1);
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(traps_before_hook_, 0);
}

TEST_F(ErrorFatalTest, WithThreeContextsPendingAPendingContextCanStillBeRaised) {
  InstallHook();
  Raise(1, 1, 1, 31);
  Raise(1, 2, 2, 32);
  Raise(1, 3, 3, 33);
  // Context 2 already owns slot 1, so this raise needs no free slot: module and code change in
  // place, and the full table does not make it fatal.
  Raise(1, 9, 2, 40);
  EXPECT_EQ(Table(), (std::vector<Slot>{{31, 1, 1}, {40, 9, 2}, {33, 3, 3}}));
  EXPECT_EQ(hook_calls_, 0);
}

TEST_F(ErrorFatalTest, AnExtraValueDoesNotChangeTheOutcome) {
  InstallHook();
  Raise(14, 3, 0, 12, 0xABCD);
  EXPECT_EQ(SlotAt(0), (Slot{12, 3, 0}));
  EXPECT_EQ(hook_calls_, 1);
}

TEST_F(ErrorFatalTest, SetErrorHookStoresTheAddressAndLeavesItInR3) {
  ctx().r3.u64 = kHookAddress;
  // A raw call, so that r3 can be read afterwards as the callee left it.
  CallRaw(kSetErrorHook.kAddress);
  EXPECT_EQ(*kErrorHook, kHookAddress);
  EXPECT_EQ(ctx().r3.u32, kHookAddress);

  kSetErrorHook(0);  // removes it
  Raise(14, 3, 0, 12);
  EXPECT_EQ(hook_calls_, 0);
}

TEST_F(ErrorFatalTest, RaiseDebugTrapTrapsAndReturns) {
  RaiseDebugTrap();
  EXPECT_EQ(TrapLines(), 1);
}

}  // namespace
}  // namespace tavo::script::errors::test
