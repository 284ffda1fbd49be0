// Guest setjmp and longjmp: a longjmp arrives at the setjmp site that last recorded the buffer,
// with the registers of the setjmp and r3 = the value, after every frame in between (guest frames
// with termination handlers, host C++ frames, C library frames) was unwound.
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <vdk/guest_setjmp.h>
#include <vdk/m4_seh.h>

#include "exception_test_support.h"

namespace tavo::test {
namespace {

using vdk::GuestLongjmp;
using vdk::GuestSetjmp;
using vdk::PPCContext;

constexpr uint32_t kBuffer = 0x82400000;
constexpr uint32_t kLongjmpFn = 0x82200000;
constexpr uint32_t kFinally = 0x82200100;

// Every register field of two contexts, r3 aside.
void ExpectSameRegistersButR3(const PPCContext& a, const PPCContext& b) {
  // r3 is skipped because the jump delivers its value there. The floating-point registers are
  // compared as bits, so that -0 and +0 differ and equal NaNs match.
  for (unsigned i = 0; i < 32; ++i) {
    if (i != 3) {
      EXPECT_EQ(a.Gpr(i).u64, b.Gpr(i).u64) << "r" << i;
    }
    EXPECT_EQ(a.Fpr(i).u64, b.Fpr(i).u64) << "f" << i;
  }
  for (unsigned i = 0; i < 128; ++i) {
    EXPECT_EQ(a.v[i].u64[0], b.v[i].u64[0]) << "v" << i;
    EXPECT_EQ(a.v[i].u64[1], b.v[i].u64[1]) << "v" << i;
  }
  for (unsigned i = 0; i < 8; ++i)
    EXPECT_EQ(a.Cr(i).eq, b.Cr(i).eq) << "cr" << i;
  EXPECT_EQ(a.lr, b.lr);
  EXPECT_EQ(a.ctr.u64, b.ctr.u64);
  EXPECT_EQ(a.xer.ca, b.xer.ca);
  EXPECT_EQ(a.msr, b.msr);
  EXPECT_EQ(a.fpcr, b.fpcr);
}

class GuestJumpTest : public ExceptionTest {
 protected:
  // The base SetUp also saves the host's MXCSR, which TearDown puts back. The tests need that,
  // because FillFrameRegisters and Clobber both change it.
  void SetUp() override {
    ExceptionTest::SetUp();
    // The replaced longjmp call: r3 = the buffer, r4 = the value.
    RegisterRawDouble(kLongjmpFn,
                      [](PPCContext& c, uint8_t*) { GuestLongjmp(c.r3.u32, c.r4.s32); });
  }
  // Goes through the guest address instead of calling GuestLongjmp directly, so the jump also has
  // to leave a guest call. It overwrites r3 and r4 and does not return when the jump succeeds.
  void CallLongjmp(int32_t value) {
    ctx().r3.u64 = kBuffer;
    ctx().r4.s64 = value;
    CallRaw(kLongjmpFn);
  }
};

// The value passed in r4 and the full 64-bit r3 expected on arrival: -3 arrives as
// FFFFFFFFFFFFFFFD, and 0 arrives as 1.
struct ValueCase {
  int32_t value;
  int64_t r3;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << "value " << c.value;
}

class LongjmpValueTest : public GuestJumpTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(LongjmpValueTest, ArrivesWithTheValueAndTheRegistersOfTheSetjmp) {
  PPCContext& c = ctx();
  FillFrameRegisters(c);
  c.lr = 0x82001234;
  c.r3.u64 = kBuffer;
  // Taken before the setjmp, while r3 still holds the buffer address; the comparison leaves r3
  // out.
  const PPCContext before = c;
  std::vector<int32_t> results;
  PPCContext arrival{};
  // The body runs twice: first with 0, then again with the jump's value. Code after the result
  // check therefore belongs to the first pass.
  GuestSetjmp(c, kBuffer, [&](int32_t result) {
    results.push_back(result);
    if (result != 0) {
      // Copied at the start of the second pass, before other code can change the restored
      // registers.
      arrival = c;
      return;
    }
    EXPECT_EQ(c.r3.u64, 0u);
    // Overwrites what FillFrameRegisters set and lowers r1 by 0x200. Without this, the registers
    // could match even if the jump restored nothing.
    Clobber(c);
    CallLongjmp(GetParam().value);
  });
  EXPECT_EQ(results, (std::vector<int32_t>{0, static_cast<int32_t>(GetParam().r3)}));
  EXPECT_EQ(arrival.r3.s64, GetParam().r3);
  ExpectSameRegistersButR3(arrival, before);
  // FillFrameRegisters set the register to 0x7F80 and Clobber then set it to 0x9FC0, so the jump
  // must have written the first value back.
  EXPECT_EQ(_mm_getcsr(), before.fpcr) << "the host control register of the setjmp";
}

INSTANTIATE_TEST_SUITE_P(Values, LongjmpValueTest,
                         testing::Values(ValueCase{5, 5}, ValueCase{-3, -3},  // sign-extended
                                         ValueCase{0, 1}),  // as the C library's longjmp
                         [](const testing::TestParamInfo<ValueCase>& p) {
                           // Test names cannot contain a minus sign, so -3 becomes ValueMinus3.
                           return fmt::format("Value{}{}", p.param.value < 0 ? "Minus" : "",
                                              std::abs(p.param.value));
                         });

// The inner setjmp records the same buffer again and takes over the entry. After its second pass
// the outer body simply finishes its first, so "outer" is never added.
TEST_F(GuestJumpTest, TheMostRecentSetjmpOnABufferReceivesTheJump) {
  std::vector<std::string> arrivals;
  GuestSetjmp(ctx(), kBuffer, [&](int32_t outer) {
    if (outer != 0) {
      arrivals.push_back("outer");
      return;
    }
    GuestSetjmp(ctx(), kBuffer, [&](int32_t inner) {
      if (inner != 0) {
        arrivals.push_back(fmt::format("inner {}", inner));
        return;
      }
      CallLongjmp(7);
    });
  });
  EXPECT_EQ(arrivals, (std::vector<std::string>{"inner 7"}));
}

TEST_F(GuestJumpTest, LongjmpRunsTerminationHandlersOfDeeperGuestFramesAndHostDestructors) {
  constexpr uint32_t kFn = 0x82100000;
  // The scope covers kFn + 0x10 to kFn + 0x40. The call below is made at kFn + 0x20, inside it, so
  // unwinding has to run the handler.
  constexpr vdk::M4SehScope kScopes[] = {{kFn + 0x10, kFn + 0x40, kFinally, 0}};
  Finally(kFinally, "finally");
  int32_t arrived = 0;
  GuestSetjmp(ctx(), kBuffer, [&](int32_t result) {
    if (result != 0) {
      arrived = result;
      return;
    }
    GuestFrame(kScopes, kFn + 0x20, [&] {
      // This object lives deeper than the guest frame, so its destructor must record before the
      // frame's termination handler does.
      HostFrame host{*this, "host destructor"};
      CallLongjmp(3);
    });
  });
  EXPECT_EQ(arrived, 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"host destructor", "finally"}));
  EXPECT_TRUE(
      log_.Contains(fmt::format("M4 seh_finally pc={:08X} funclet={:08X}", kFn + 0x20, kFinally)));
}

// A comparator that leaves qsort by a guest longjmp, as an image reader's error callback leaves
// the C library that called it.
int LongjmpingCompare(const void*, const void*) {
  // Control leaves here during the first comparison, so the function needs no return value. A
  // plain function pointer captures nothing, hence the constant buffer address.
  GuestLongjmp(kBuffer, 9);
}

TEST_F(GuestJumpTest, LongjmpCrossesACLibraryFrameThatCalledBack) {
  int32_t arrived = 0;
  GuestSetjmp(ctx(), kBuffer, [&](int32_t result) {
    if (result != 0) {
      arrived = result;
      return;
    }
    // Lies between the setjmp and qsort, so its record shows that the unwinding went on past the C
    // library frame.
    HostFrame host{*this, "host destructor"};
    int values[] = {3, 1, 2};
    std::qsort(values, 3, sizeof values[0], &LongjmpingCompare);
    ADD_FAILURE() << "qsort returned";
  });
  EXPECT_EQ(arrived, 9);
  EXPECT_EQ(Names(), (std::vector<std::string>{"host destructor"}));
}

// The second setjmp replaces the first entry, so the count is 1 and not 2. Because the entry
// outlives its site, a late longjmp can be told apart from one to an unknown buffer.
TEST_F(GuestJumpTest, EntriesStayAfterTheirSiteReturns) {
  GuestSetjmp(ctx(), kBuffer, [](int32_t) {});
  GuestSetjmp(ctx(), kBuffer, [](int32_t) {});
  EXPECT_EQ(vdk::GuestJumpBuffers().count(kBuffer), 1u);
}

using GuestJumpDeathTest = GuestJumpTest;

TEST_F(GuestJumpDeathTest, LongjmpOnAThreadThatNeverCalledSetjmpAborts) {
  GuestSetjmp(ctx(), kBuffer, [](int32_t) {});  // another thread's entry does not count
  EXPECT_DEATH(std::thread([] { GuestLongjmp(kBuffer, 1); }).join(), "");
}

TEST_F(GuestJumpDeathTest, LongjmpToASiteThatReturnedAborts) {
  GuestSetjmp(ctx(), kBuffer, [](int32_t) {});
  // CallLongjmp passes kBuffer in r3, and the message prints it as eight hex digits. The abort
  // happens in the death test's child process, so the test program itself goes on.
  EXPECT_DEATH(CallLongjmp(1), "GuestLongjmp to buffer 82400000: its setjmp frame has returned");
}

}  // namespace
}  // namespace tavo::test
