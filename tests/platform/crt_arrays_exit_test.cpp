// The array construction and destruction loops, and the exit-time list.
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/arrays.h>
#include <vdkruntime/crt/exit.h>

#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

// Drives the array construction and destruction loops and the exit list with host lambdas
// registered at guest addresses. The array doubles log a tag and the element address from r3
// before they throw, so one comparison shows both the order of the calls and the element that
// failed. The exit doubles record their own address, and a hook that throws turns the end of the
// process into an exception a test can catch. Both fixtures run the base SetUp first and then
// register their doubles.
struct ElementFailure : std::runtime_error {
  ElementFailure() : std::runtime_error("element routine failed") {}
};

class CrtArraysTest : public GuestTest {
 protected:
  static constexpr uint32_t kArray = 0x82600000;
  static constexpr uint32_t kConstructor = 0x82700000;
  static constexpr uint32_t kDestructor = 0x82700010;
  static constexpr uint32_t kSize = 12;

  void SetUp() override {
    GuestTest::SetUp();
    RegisterRawDouble(kConstructor, [this](vdk::PPCContext& c, uint8_t*) {
      // Logged ahead of the throw, so the failing element appears in the log too.
      log_.push_back({'c', c.r3.u32});
      if (c.r3.u32 == fail_at_) throw ElementFailure();
    });
    RegisterRawDouble(kDestructor, [this](vdk::PPCContext& c, uint8_t*) {
      log_.push_back({'d', c.r3.u32});
      if (c.r3.u32 == fail_at_) throw ElementFailure();
    });
  }

  // Elements lie 12 bytes apart: Element(2) is 0x82600000 + 24 = 0x82600018.
  static uint32_t Element(uint32_t i) { return kArray + i * kSize; }

  std::vector<std::pair<char, uint32_t>> log_;
  // Element address at which either double throws; 0 matches no element of kArray, so the default
  // is no failure.
  uint32_t fail_at_ = 0;
};

TEST_F(CrtArraysTest, ConstructsFirstToLastAndDestroysLastToFirst) {
  // Compared again after both loops, which must leave the guest stack pointer as they found it.
  const uint32_t sp = ctx().r1.u32;
  ConstructArray(kArray, kSize, 3, kConstructor, kDestructor);
  DestroyArray(kArray, kSize, 3, kDestructor);
  EXPECT_EQ(log_, (std::vector<std::pair<char, uint32_t>>{{'c', Element(0)},
                                                          {'c', Element(1)},
                                                          {'c', Element(2)},
                                                          {'d', Element(2)},
                                                          {'d', Element(1)},
                                                          {'d', Element(0)}}));
  EXPECT_EQ(ctx().r1.u32, sp);
  // Zero and negative counts call no routine, so the log stays at the six entries from above.
  ConstructArray(kArray, kSize, 0, kConstructor, kDestructor);
  ConstructArray(kArray, kSize, -4, kConstructor, kDestructor);
  DestroyArray(kArray, kSize, -1, kDestructor);
  EXPECT_EQ(log_.size(), 6u);
}

TEST_F(CrtArraysTest, AFailedConstructionDestroysTheBuiltElementsAndPassesTheFailureOn) {
  // The third of four constructions throws. Element 2 was never completed, so only 1 and 0 are
  // destroyed, in reverse, and element 3 is never reached.
  fail_at_ = Element(2);
  EXPECT_THROW(ConstructArray(kArray, kSize, 4, kConstructor, kDestructor), ElementFailure);
  EXPECT_EQ(log_, (std::vector<std::pair<char, uint32_t>>{{'c', Element(0)},
                                                          {'c', Element(1)},
                                                          {'c', Element(2)},
                                                          {'d', Element(1)},
                                                          {'d', Element(0)}}));
  log_.clear();
  EXPECT_THROW(ConstructArray(kArray, kSize, 4, kConstructor, 0), ElementFailure);
  EXPECT_EQ(log_.size(), 3u);  // no destructor given
}

TEST_F(CrtArraysTest, AFailedDestructionStillDestroysTheRest) {
  // Destruction starts at element 3; the failure at element 2 reaches the caller only after 1 and
  // 0 have been destroyed as well.
  fail_at_ = Element(2);
  EXPECT_THROW(DestroyArray(kArray, kSize, 4, kDestructor), ElementFailure);
  EXPECT_EQ(log_, (std::vector<std::pair<char, uint32_t>>{
                      {'d', Element(3)}, {'d', Element(2)}, {'d', Element(1)}, {'d', Element(0)}}));
}

struct ExitCalled {
  int32_t code;
};

class CrtExitTest : public GuestTest {
 protected:
  static constexpr uint32_t kRoutineA = 0x82700000;
  static constexpr uint32_t kRoutineB = 0x82700010;
  static constexpr uint32_t kRoutineC = 0x82700020;
  static constexpr uint32_t kLate = 0x82700030;

  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t routine : {kRoutineA, kRoutineB, kLate}) {
      RegisterRawDouble(routine,
                        [this, routine](vdk::PPCContext&, uint8_t*) { ran_.push_back(routine); });
    }
    // C adds a routine while the list runs.
    RegisterRawDouble(kRoutineC, [this](vdk::PPCContext&, uint8_t*) {
      ran_.push_back(kRoutineC);
      // Added in the middle of the run, kLate has to come next, ahead of the older entries.
      Atexit(kLate);
    });
    SetExitHook([](int32_t code) { throw ExitCalled{code}; });
  }
  void TearDown() override {
    // Entries a test leaves behind, such as kRoutineA after QuickExit, are run off here so that
    // they do not carry over into the next test.
    SetExitHook(nullptr);
    RunExitList();
    GuestTest::TearDown();
  }

  std::vector<uint32_t> ran_;
};

TEST_F(CrtExitTest, ExitRunsTheListLastAddedFirstThenTheHook) {
  EXPECT_EQ(Atexit(kRoutineA), 0);
  EXPECT_EQ(Onexit(kRoutineB), kRoutineB);
  EXPECT_EQ(Atexit(kRoutineC), 0);
  EXPECT_EQ(ExitListSize(), 3u);
  int32_t code = 0;
  try {
    Exit(5);
  } catch (const ExitCalled& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 5);
  EXPECT_EQ(ran_, (std::vector<uint32_t>{kRoutineC, kLate, kRoutineB, kRoutineA}));
  EXPECT_EQ(ExitListSize(), 0u);
}

TEST_F(CrtExitTest, RefusedRegistrationsAndQuickExitSkipTheList) {
  // The two forms report a refusal differently: Atexit gives -1 where success is 0, Onexit gives 0
  // where success is the routine's address.
  EXPECT_EQ(Atexit(0), -1);
  EXPECT_EQ(Onexit(0), 0u);
  Atexit(kRoutineA);
  EXPECT_THROW(QuickExit(2), ExitCalled);
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(ExitListSize(), 1u);
}

TEST_F(CrtExitTest, WithoutAHookExitEndsTheProcessWithTheCode) {
  // The block runs in a child process, so the real exit does not end the test run.
  EXPECT_EXIT(
      {
        SetExitHook(nullptr);
        Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
