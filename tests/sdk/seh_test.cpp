// Guest structured exceptions: filters and termination handlers run with the guest registers of
// their frame, faults inside guest memory and raised guest exceptions reach them, and control
// resumes in the chosen frame after every frame in between was unwound.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <vdk/m4_seh.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/exceptions.h>

#include "exception_test_support.h"

namespace tavo::test {
namespace {

using vdk::M4SehScope;
using vdk::PPCContext;
namespace ex = vdk::exceptions;

// Guest code addresses. No guest code is behind them: scopes compare them with the frame's pc, and
// the filters and termination handlers are doubles registered at theirs.
constexpr uint32_t kFn = 0x82100000;
constexpr uint32_t kAccept = 0x82200000;
constexpr uint32_t kDecline = 0x82200010;
constexpr uint32_t kFinallyA = 0x82200100;
constexpr uint32_t kFinallyB = 0x82200110;
constexpr uint32_t kFinallyC = 0x82200120;
constexpr uint32_t kFinallyD = 0x82200130;

// One exception scope around the call at kFn + 0x20 that resumes at kFn + 0x50.
constexpr uint32_t kCallPc = kFn + 0x20;
// Beyond the end of the scope at +0x40, so the resumed code is no longer covered by the filter
// that sent it there.
constexpr uint32_t kTarget = kFn + 0x50;
// Start, end, handler and resume address. A resume address of 0 marks a termination handler
// instead of a filter, as in the tables further down.
constexpr M4SehScope kCatchCall[] = {{kFn + 0x10, kFn + 0x40, kAccept, kTarget}};

// Flags of 0 let a filter continue execution. With flag 1 the exception is non-continuable.
void RaiseGuest(uint32_t code, uint32_t flags = 0) {
  ex::GuestExceptionRecord record;
  record.code = code;
  record.flags = flags;
  ex::RaiseGuestException(record);
}

// ---- Faults and the filter's view ------------------------------------------------------------

struct FaultCase {
  const char* name;
  // Takes the guest memory base and must not return normally.
  void (*fault)(uint8_t* base);
  // The kind and address are expected as the two parameters of the guest's exception record.
  uint32_t kind;
  uint32_t address;
};

// GoogleTest finds this by argument type and prints the name instead of the bytes of the struct.
// It has to stay in the namespace of FaultCase.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

void ReadFault(uint8_t* base) {
  // The volatile result keeps the compiler from dropping a load whose value nobody uses.
  volatile uint32_t value = vdk::mem::Load32(base, kUnmapped);
  (void)value;
}
void WriteFault(uint8_t* base) {
  // The offset of 8 shows that the exact address is reported, not just the start of the page.
  vdk::mem::Store32(base, kUnmapped + 8, 1);
}
void ExecuteFault(uint8_t*) {
  // Nothing is accessed here. The missing function is reported by a call, so this case enters the
  // dispatch by another way than the two real faults.
  ex::RaiseExecuteFault(kMissingFunction);
}

class AccessViolationTest : public ExceptionTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(AccessViolationTest, ResumesAtTargetWithTheFrameRegistersOfTheLastCall) {
  Filter(kAccept, "accept", 1);
  PPCContext& c = ctx();
  FillFrameRegisters(c);
  // The establisher is r1 on entry, before the prologue lowers it. It identifies the frame to
  // filters and unwinds.
  const uint32_t establisher = c.r1.u32;
  PPCContext at_call{};
  uint32_t resumed_at = 0;
  // The body runs once with label 0 and again with the resume address after the filter accepts, so
  // it has to return at kTarget or it would fault a second time.
  vdk::M4SehRun(c, base(), kCatchCall, [&](uint32_t label, vdk::M4SehBody& seh) {
    switch (label) {
      case 0:
        break;
      case kTarget:
        resumed_at = label;
        return;
      default:
        seh.UnknownLabel();
    }
    c.r1.u32 -= 0x68;  // the prologue's frame; the filter aligns r1 down
    seh.Pc(kFn + 0x10);
    // The snapshot is taken after the prologue and right before the call, because this is the
    // state that must come back.
    at_call = c;
    seh.Call(kCallPc, [&] {
      // Without changed registers, a missing restore would go unnoticed.
      Clobber(c);
      GetParam().fault(base());
    });
    ADD_FAILURE() << "the fault did not leave the call";
  });

  // An assertion, since the register checks mean nothing if the frame was not resumed.
  ASSERT_EQ(resumed_at, kTarget);
  EXPECT_EQ(c.r1.u64, at_call.r1.u64);
  EXPECT_EQ(c.r2.u64, at_call.r2.u64);
  EXPECT_EQ(c.r13.u64, at_call.r13.u64);
  // r14 to r31 and f14 to f31 are the registers a callee must preserve, so the resumed code relies
  // on them.
  for (unsigned i = 14; i < 32; ++i) {
    EXPECT_EQ(c.Gpr(i).u64, at_call.Gpr(i).u64) << "r" << i;
    EXPECT_EQ(c.Fpr(i).f64, at_call.Fpr(i).f64) << "f" << i;
  }
  // The first and last registers of the two preserved vector ranges, 14 to 31 and 64 to 127.
  for (unsigned i : {14u, 31u, 64u, 127u})
    EXPECT_EQ(c.v[i].u32[0], at_call.v[i].u32[0]) << i;
  EXPECT_EQ(c.cr2.eq, at_call.cr2.eq);
  EXPECT_EQ(c.cr3.gt, at_call.cr3.gt);
  EXPECT_EQ(c.cr4.so, at_call.cr4.so);
  // Flush, denormal and rounding bits come back from the frame's word, into both host and image.
  EXPECT_EQ(c.fpcr & 0xE040, at_call.fpcr & 0xE040);
  // The context keeps an image of the host's control register, and the two must agree or later
  // rounding changes would start from a wrong value.
  EXPECT_EQ(c.fpcr, _mm_getcsr());

  // The filter ran on the frame's registers, below its aligned r1, with the record on the stack.
  ASSERT_EQ(calls_.size(), 1u);
  const GuestCall& filter = calls_[0];
  // Rounds down to 16 bytes. The prologue's 0x68 is no multiple of 16: an r1 ending in 0 ends in 8
  // after it, and the filter's stack starts 8 bytes lower.
  const uint32_t a = at_call.r1.u32 & ~0xFu;
  EXPECT_EQ(filter.r1.u32, a - 0x400);
  // Seen from the filter's r1, the pointer pair is at +0x70 and the record at +0x80.
  EXPECT_EQ(filter.r3.u32, a - 0x390);
  // r4 and r12 carry the r1 from before the prologue, not the aligned value the stack addresses
  // are counted from.
  EXPECT_EQ(filter.r4.u32, establisher);
  EXPECT_EQ(filter.r12.u32, establisher);
  EXPECT_EQ(filter.r14.u64, at_call.r14.u64);
  const auto& pointers =
      *reinterpret_cast<vdk::M4SehGuestPointers*>(vdk::mem::Host(base(), filter.r3.u32));
  EXPECT_EQ(pointers.record, a - 0x380);
  // Filters get no register context, only the record.
  EXPECT_EQ(pointers.context, 0u);
  const auto& record =
      *reinterpret_cast<vdk::M4SehGuestRecord*>(vdk::mem::Host(base(), pointers.record));
  EXPECT_EQ(record.code, ex::kAccessViolationCode);
  EXPECT_EQ(record.flags, 0u);
  // The record names the guest call the frame was in, not the host instruction that faulted.
  EXPECT_EQ(record.address, kCallPc);
  EXPECT_EQ(record.parameter_count, 2u);
  EXPECT_EQ(record.parameters[0], GetParam().kind);
  EXPECT_EQ(record.parameters[1], GetParam().address);
  EXPECT_TRUE(log_.Contains(
      fmt::format("[krnl] [info] M4 seh_filter pc={:08X} code=C0000005 filter={:08X} disposition=1 "
                  "establisher={:08X}",
                  kCallPc, kAccept, establisher)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AccessViolationTest,
    testing::Values(FaultCase{"read", &ReadFault, ex::kAccessRead, kUnmapped},
                    FaultCase{"write", &WriteFault, ex::kAccessWrite, kUnmapped + 8},
                    FaultCase{"execute", &ExecuteFault, ex::kAccessExecute, kMissingFunction}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

TEST_F(ExceptionTest, ContinueExecutionRunsTheFaultingAccessAgain) {
  // The filter makes the page exist, so the load succeeds when it runs again.
  RegisterRawDouble(kAccept, [this](PPCContext& c, uint8_t*) {
    // Records the call before the page is committed, so a filter that ran twice would show up in
    // Names().
    calls_.push_back(Seen("commit", c));
    Commit(kUnmapped, 0x1000);
    // -1 asks to continue execution. It is written as a signed 64-bit value, so the whole register
    // is set.
    c.r3.s64 = -1;
  });
  // Starts at 1 so that the 0 read from the fresh page proves the load finished.
  uint32_t loaded = 1;
  GuestFrame(kCatchCall, kCallPc, [&] { loaded = vdk::mem::Load32(base(), kUnmapped); });
  EXPECT_EQ(loaded, 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"commit"}));
}

TEST_F(ExceptionTest, FaultInsideACLibraryRoutineOnGuestMemoryIsCaught) {
  Filter(kAccept, "accept", 1);
  volatile size_t size = 256;  // not inlined: the fault happens inside the library's memcpy
  uint8_t copy[256];
  bool resumed = false;
  // The last argument is asked about a resume address and answers whether it is one of the frame's
  // labels. It stores the result of the comparison and returns it in one step.
  GuestFrame(
      kCatchCall, kCallPc, [&] { std::memcpy(copy, vdk::mem::Host(base(), kUnmapped), size); },
      [&](uint32_t label) { return resumed = label == kTarget; });
  EXPECT_TRUE(resumed);
}

// ---- Dispositions ----------------------------------------------------------------------------

struct DispositionCase {
  // What the guest filter returns in r3. The sign decides, so 7 counts like 1.
  int32_t guest_disposition;
  uint32_t flags;
  // The answer for the host: -1 continues execution, 0 goes on searching, 1 runs the handler.
  int expected;
};

void PrintTo(const DispositionCase& c, std::ostream* os) {
  *os << "disposition " << c.guest_disposition << " flags " << c.flags;
}

class DispositionTest : public ExceptionTest,
                        public testing::WithParamInterface<DispositionCase> {};

// Calls the filter function directly instead of raising, so that its answer and the scope state
// can be looked at.
TEST_P(DispositionTest, FilterAnswerFollowsTheGuestDispositionAndRecordFlags) {
  Filter(kAccept, "filter", GetParam().guest_disposition);
  PPCContext& c = ctx();
  c.r14.u64 = 0x1414;
  const PPCContext before = c;
  vdk::M4SehScopeState state;
  vdk::M4SehEnter(state, kCatchCall, c);
  // Without a pc inside the scope, the guest filter would not be asked at all.
  state.current_pc = kCallPc;
  ex::GuestExceptionRecord record;
  record.code = 0x12345678;
  record.flags = GetParam().flags;
  ex::HostException exception;
  exception.code = ex::kGuestExceptionCode;
  exception.parameter_count = 1;
  // A guest exception travels as a host exception whose first parameter points to the guest
  // record. The record must therefore outlive the filter call.
  exception.parameters[0] = reinterpret_cast<uintptr_t>(&record);

  EXPECT_EQ(vdk::M4SehFilter(exception, state, c, base(), &vdk::M4SehLookupTable),
            GetParam().expected);
  // A resume address is set only when the handler is chosen. The other answers leave it at 0.
  EXPECT_EQ(state.resume_pc, GetParam().expected == 1 ? kTarget : 0u);
  // The filter's registers do not survive it.
  EXPECT_EQ(c.r1.u64, before.r1.u64);
  // The filter is called with its own r1, r3, r4 and r12. If they leaked, a continued or further
  // search would see the wrong frame.
  EXPECT_EQ(c.r3.u64, before.r3.u64);
  EXPECT_EQ(c.r4.u64, before.r4.u64);
  EXPECT_EQ(c.r12.u64, before.r12.u64);
}

INSTANTIATE_TEST_SUITE_P(Table, DispositionTest,
                         testing::Values(DispositionCase{-1, 0, -1},  // continue execution
                                         DispositionCase{-1, 1, 0},   // non-continuable: search
                                         DispositionCase{0, 0, 0},    // continue search
                                         DispositionCase{1, 0, 1},    // execute handler
                                         DispositionCase{7, 1, 1}),
                         [](const testing::TestParamInfo<DispositionCase>& p) {
                           // Test names may not contain a minus sign, so -1 with flags 1 becomes
                           // DispositionMinus1Flags1.
                           const int32_t d = p.param.guest_disposition;
                           return fmt::format("Disposition{}{}Flags{}", d < 0 ? "Minus" : "",
                                              std::abs(d), p.param.flags);
                         });

TEST_F(ExceptionTest, InnerFilterContinuingSearchLetsTheOuterScopeFilterRunInTheSameFrame) {
  // Both scopes contain the call at +0x20. Scopes are tried in table order, so the inner one has
  // to come first.
  constexpr M4SehScope kNested[] = {
      {kFn + 0x18, kFn + 0x28, kDecline, kFn + 0x70},  // inner
      {kFn + 0x10, kFn + 0x40, kAccept, kFn + 0x80},   // outer
  };
  Filter(kDecline, "inner", 0);
  Filter(kAccept, "outer", 1);
  std::vector<uint32_t> resumed;
  GuestFrame(
      kNested, kCallPc, [] { RaiseGuest(0x0BADC0DE); },
      [&](uint32_t label) {
        resumed.push_back(label);
        // Both targets are accepted as labels, so a wrong choice shows up in the list instead of
        // ending the test.
        return label == kFn + 0x70 || label == kFn + 0x80;
      });
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner", "outer"}));
  EXPECT_EQ(resumed, (std::vector<uint32_t>{kFn + 0x80}));
  const std::vector<std::string> lines = log_.Lines();
  // One line for each filter that ran, including the one that declined.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(fmt::format("code=0BADC0DE filter={:08X} disposition=0", kDecline)),
            std::string::npos);
  EXPECT_NE(lines[1].find(fmt::format("code=0BADC0DE filter={:08X} disposition=1", kAccept)),
            std::string::npos);
}

TEST_F(ExceptionTest, FrameWhosePcLiesInNoScopeIsPassedWithoutGuestCodeOrLogLine) {
  constexpr uint32_t kOther = 0x82110000;
  // Scopes of the middle frame that do not contain its call at kOther + 0x80.
  constexpr M4SehScope kElsewhere[] = {
      {kOther + 0x10, kOther + 0x40, kDecline, kOther + 0x50},
      {kOther + 0x10, kOther + 0x40, kFinallyA, 0},
  };
  Filter(kAccept, "outer", 1);
  // This filter would accept if it were asked, so a wrong scope match would stop the exception in
  // the middle frame.
  Filter(kDecline, "middle filter", 1);
  Finally(kFinallyA, "middle finally");
  bool resumed = false;
  GuestFrame(
      kCatchCall, kCallPc,
      [&] { GuestFrame(kElsewhere, kOther + 0x80, [] { RaiseGuest(0x1234); }); },
      [&](uint32_t label) { return resumed = label == kTarget; });
  EXPECT_TRUE(resumed);
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer"}));
  // The single line belongs to the outer filter.
  EXPECT_EQ(log_.Lines().size(), 1u);
}

// ---- Unwinding -------------------------------------------------------------------------------

TEST_F(ExceptionTest, HandledExceptionRunsTerminationHandlersOfEveryFrameLeftInOrder) {
  constexpr uint32_t kMiddle = 0x82110000;
  constexpr uint32_t kInner = 0x82120000;
  // The chosen frame: a termination scope inside the chosen scope runs, one around it does not.
  constexpr M4SehScope kChosen[] = {
      {kFn + 0x18, kFn + 0x28, kFinallyA, 0},
      {kFn + 0x10, kFn + 0x40, kAccept, kTarget},
      {kFn + 0x00, kFn + 0x100, kFinallyD, 0},
  };
  // The middle and inner frames have only termination handlers, so the search passes them and they
  // run later, in the unwind.
  constexpr M4SehScope kMiddleScopes[] = {{kMiddle + 0x10, kMiddle + 0x40, kFinallyB, 0}};
  constexpr M4SehScope kInnerScopes[] = {{kInner + 0x10, kInner + 0x40, kFinallyC, 0}};
  Filter(kAccept, "filter", 1);
  Finally(kFinallyA, "chosen inner finally");
  Finally(kFinallyB, "middle finally");
  Finally(kFinallyC, "inner finally");
  Finally(kFinallyD, "chosen outer finally");

  uint32_t middle_establisher = 0;
  uint64_t r14_at_resume = 0;
  ctx().r14.u64 = 0x14;
  GuestFrame(
      kChosen, kCallPc,
      [&] {
        // A host object between guest frames: its destructor has to run in its place among the
        // termination handlers.
        HostFrame host{*this, "host destructor"};
        // The r1 here is the one the middle frame is entered with, so it is that frame's
        // establisher.
        middle_establisher = ctx().r1.u32;
        GuestFrame(kMiddleScopes, kMiddle + 0x20,
                   [&] { GuestFrame(kInnerScopes, kInner + 0x20, [] { RaiseGuest(0x1234); }); });
      },
      [&](uint32_t label) {
        r14_at_resume = ctx().r14.u64;
        return label == kTarget;
      });

  // The filter comes first, because the search finishes before any frame is unwound. After it the
  // frames are left from the inside out. "chosen outer finally" is missing since its scope still
  // contains the resume address.
  EXPECT_EQ(Names(), (std::vector<std::string>{"filter", "inner finally", "middle finally",
                                               "host destructor", "chosen inner finally"}));
  for (const GuestCall& call : calls_) {
    // The filter and the host destructor do not get a termination handler's arguments.
    if (call.name.find("finally") == std::string::npos) continue;
    EXPECT_EQ(call.r3.u64, 1u) << call.name << ": abnormal termination";
    EXPECT_EQ(call.r4.u64, call.r12.u64) << call.name;
  }
  // Index 2 is "middle finally" in the order checked above.
  EXPECT_EQ(calls_[2].r4.u32, middle_establisher);
  EXPECT_EQ(r14_at_resume, 0x14u) << "a termination handler's registers leaked";
  // unwind=false marks handlers run because a filter accepted. An unwind the guest asked for logs
  // true.
  EXPECT_TRUE(
      log_.Contains(fmt::format("M4 seh_finally pc={:08X} funclet={:08X} "
                                "establisher={:08X} unwind=false",
                                kMiddle + 0x20, kFinallyB, middle_establisher)));
}

TEST_F(ExceptionTest, ExceptionRaisedAndHandledInsideATerminationHandlerLetsTheUnwindGoOn) {
  constexpr uint32_t kMiddle = 0x82110000;
  constexpr uint32_t kNested = 0x82130000;
  constexpr uint32_t kNestedTarget = kNested + 0x50;
  constexpr M4SehScope kMiddleScopes[] = {{kMiddle + 0x10, kMiddle + 0x40, kFinallyA, 0}};
  // Static, so the lambda below can use the table without capturing it.
  static constexpr M4SehScope kNestedScopes[] = {
      {kNested + 0x10, kNested + 0x40, kDecline, kNestedTarget}};
  Filter(kAccept, "outer filter", 1);
  Filter(kDecline, "nested filter", 1);
  // The termination handler calls a guest function that takes a fault of its own.
  RegisterRawDouble(kFinallyA, [this](PPCContext& c, uint8_t* b) {
    calls_.push_back(Seen("finally", c));
    GuestFrame(
        kNestedScopes, kNested + 0x20, [b] { ReadFault(b); },
        [](uint32_t label) { return label == kNestedTarget; });
  });
  bool resumed = false;
  GuestFrame(
      kCatchCall, kCallPc,
      [&] { GuestFrame(kMiddleScopes, kMiddle + 0x20, [] { RaiseGuest(0x1234); }); },
      [&](uint32_t label) { return resumed = label == kTarget; });
  EXPECT_TRUE(resumed);
  // "outer filter" appears once: the nested fault is settled in its own frame and does not reach
  // the outer scope.
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer filter", "finally", "nested filter"}));
}

TEST_F(ExceptionTest, GuestUnwindResumesTheMatchingFrameWithTheValue) {
  constexpr uint32_t kMiddle = 0x82110000;
  // +0x60 lies outside the first target scope, which ends at +0x40, and inside the second, which
  // ends at +0x80. This decides which handler runs.
  constexpr uint32_t kResume = kFn + 0x60;
  constexpr M4SehScope kTargetScopes[] = {
      {kFn + 0x10, kFn + 0x40, kFinallyA, 0},  // left by the unwind: runs
      {kFn + 0x10, kFn + 0x80, kFinallyB, 0},  // contains the resume address: stays
  };
  constexpr M4SehScope kMiddleScopes[] = {{kMiddle + 0x10, kMiddle + 0x40, kFinallyC, 0}};
  Finally(kFinallyA, "target finally");
  Finally(kFinallyB, "enclosing finally");
  Finally(kFinallyC, "middle finally");

  // Taken before the frame is entered, so it equals the establisher by which the unwind finds its
  // target.
  const uint32_t establisher = ctx().r1.u32;
  uint64_t r3_at_resume = 0;
  GuestFrame(
      kTargetScopes, kCallPc,
      [&] {
        GuestFrame(kMiddleScopes, kMiddle + 0x20, [&] {
          HostFrame host{*this, "host destructor"};
          // The target frame, the resume address and the value for r3. No filter is asked on this
          // path.
          ex::RaiseGuestUnwind({establisher, kResume, 0xFFFFFFF0});
        });
      },
      [&](uint32_t label) {
        r3_at_resume = ctx().r3.u64;
        return label == kResume;
      });

  // Sign extension would give 0xFFFFFFFFFFFFFFF0, which differs only in the upper half. That is
  // why all 64 bits are compared.
  EXPECT_EQ(r3_at_resume, 0xFFFFFFF0u) << "zero-extended value";
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"host destructor", "middle finally", "target finally"}));
  EXPECT_TRUE(log_.Contains(
      fmt::format("M4 seh_finally pc={:08X} funclet={:08X} establisher={:08X} unwind=true", kCallPc,
                  kFinallyA, establisher)));
}

// ---- Fatal paths -----------------------------------------------------------------------------

using ExceptionDeathTest = ExceptionTest;

TEST_F(ExceptionDeathTest, ResumeAtAnAddressThatIsNoLabelFastFails) {
  const uint32_t establisher = ctx().r1.u32;
  EXPECT_DEATH(GuestFrame(
                   kCatchCall, kCallPc,
                   [&] {
                     // The establisher matches, so the frame is found, but +0x99 is none of its
                     // labels and the callback below rejects it.
                     ex::RaiseGuestUnwind({establisher, kFn + 0x99, 0});
                   },
                   [](uint32_t) { return false; }),
               "fast fail: code 7");
}

TEST_F(ExceptionDeathTest, UnhandledGuestExceptionIsFatalWithTheCodeAndPc) {
  Filter(kAccept, "decline", 0);
  // Two codes appear in the message: the host code that carries any guest exception, and the
  // guest's own code from the record.
  EXPECT_DEATH(GuestFrame(kCatchCall, kCallPc, [] { RaiseGuest(0xE06D7363, 1); }),
               "\\[critical\\] .*Unhandled guest exception code=E0473458 pc=82100020 guest "
               "code=E06D7363");
}

TEST_F(ExceptionDeathTest, UnhandledExecuteFaultNamesTheAddress) {
  // No guest frame is active, so the missing function's address also stands in for the pc.
  EXPECT_DEATH(ex::RaiseExecuteFault(kMissingFunction),
               "Unhandled guest exception code=C0000005 pc=82832600 execute of guest 82832600");
}

TEST_F(ExceptionDeathTest, UnhandledFaultInGuestMemoryIsReportedAndThenCrashes) {
  Filter(kAccept, "decline", 0);
  // After the report the access faults for real, so the process ends with the signal and not with
  // an ordinary exit.
  EXPECT_EXIT(GuestFrame(kCatchCall, kCallPc, [&] { WriteFault(base()); }),
              testing::KilledBySignal(SIGSEGV),
              "Unhandled guest exception code=C0000005 pc=82100020 write of guest 40000008");
}

TEST_F(ExceptionDeathTest, FaultInsideAFilterIsNotDispatchedToTheFramesAlreadySearched) {
  // If this second fault were offered to the same frame, the filter would be called for its own
  // fault again and again.
  RegisterRawDouble(kAccept, [](PPCContext&, uint8_t* b) { ReadFault(b); });
  EXPECT_EXIT(GuestFrame(kCatchCall, kCallPc, [&] { ReadFault(base()); }),
              testing::KilledBySignal(SIGSEGV), "Unhandled guest exception code=C0000005");
}

TEST_F(ExceptionDeathTest, FaultOutsideGuestMemoryStillCrashes) {
  // The filter would accept any exception, so ending in a crash shows that it was not asked.
  Filter(kAccept, "accept", 1);
  EXPECT_EXIT(GuestFrame(kCatchCall, kCallPc,
                         [] {
                           // Volatile keeps the compiler from seeing a constant bad address and
                           // changing the store.
                           volatile uintptr_t host = 16;  // outside guest memory
                           *reinterpret_cast<volatile int*>(host) = 1;
                         }),
              testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
}  // namespace tavo::test
