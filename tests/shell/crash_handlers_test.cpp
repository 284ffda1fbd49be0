// The installed crash handling, each case in a child process (the handlers stay installed for the
// life of a process): first-chance records for throws, guest exceptions and critical messages;
// the crash report for real faults, uncaught throws and unhandled guest exceptions; the once-flag;
// and the message for the player.
#include "diagnostics/crash_handlers.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vdk/guest_setjmp.h>
#include <vdk/ppc/context.h>
#include <vdk/trace.h>
#include <vdkruntime/exceptions.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/log_config.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/platform/env.h>
#include <vdkruntime/ui/message_box.h>

#include "crash_test_support.h"
#include "diagnostics/crash_report.h"
#include "diagnostics/fault_record.h"
#include "diagnostics/minidump_format.h"

namespace tavo::test {
namespace {

namespace ex = vdk::exceptions;
namespace md = diagnostics::minidump;
namespace env = vdk::platform::env;

// Causes each event in a child process and lets the parent judge it by the exit status and by the
// files left in the scratch directory. Most children install the handlers, enter a known guest
// function so that the location text is predictable, and then run the action of the current table
// row. Reaching std::_Exit(0) means the event was survived; a crash has to end the child earlier,
// by its signal. The parent then compares the fault log, the summary and the dump with the row and
// with each other.
constexpr auto kGuestFunction = vdk::trace::SubTraceName(0x82001000);
// These numbers are the ones EnterGuestFunction puts into its context, as eight hex digits: r1 =
// 0x7000FF00 is printed as sp=7000FF00. Change both places together.
constexpr const char* kGuestLocation =
    "last_entered_function=__imp__sub_82001000 lr=82001234 indirect=82005678 sp=7000FF00";

// Enters kGuestFunction on the calling thread, on a context that outlives every test.
void EnterGuestFunction() {
  // Each thread builds its own context on its first call, which the uncaught throw relies on
  // because it enters the function from a second thread. The storage must also stay valid after
  // the return, since the trace is handed its address and the location is printed later.
  static thread_local vdk::PPCContext ctx = [] {
    vdk::PPCContext c{};
    c.lr = 0x82001234;
    c.indirect_target = 0x82005678;
    c.r1.u64 = 0x7000FF00;
    return c;
  }();
  vdk::trace::M2Enter(kGuestFunction.c_str(), &ctx);
}

// A scope that lets every exception continue where it was raised.
class ContinuingScope final : public ex::ScopeRegistration {
 public:
  // Continuing makes RaiseGuestException return to its caller, so the child goes on to its normal
  // exit and only the first-chance record is left.
  int Filter(const ex::HostException&) override { return ex::kContinueExecution; }
  uint32_t CurrentPc() const override { return 0x82001010; }
};

// The outcome depends on the caller: under a ContinuingScope the raise returns, with no scope it
// ends the process by SIGABRT. The guest's own code set here is not what the records show; they
// carry the host-side code for any guest exception, E0473458.
void RaiseGuestException() {
  ex::GuestExceptionRecord record;
  record.code = 0x12345678;
  ex::RaiseGuestException(record);
}

// Real faults, written in assembly so that no sanitizer check comes before them.
[[gnu::noinline]] void WriteTo(uintptr_t address) {
  // The compiler cannot see a null store inside the assembly, so it can neither remove it nor
  // replace it with something else. The memory clobber tells it that the instruction writes
  // memory.
  asm volatile("movl $1, (%0)" : : "r"(address) : "memory");
}
[[gnu::noinline]] void ReadFrom(uintptr_t address) {
  int value;
  // The value is never used; volatile is what keeps the load, and with it the fault, in the
  // program.
  asm volatile("movl (%1), %0" : "=r"(value) : "r"(address) : "memory");
}
[[gnu::noinline]] void DivideByZero() {
  int dividend = 1;
  const int divisor = 0;
  // idivl divides the pair edx:eax, so cltd first extends the 1 in eax into edx. The divisor
  // register holds 0, which raises the processor's divide error, delivered on Linux as SIGFPE.
  // Since edx is listed as clobbered, the divisor cannot be placed there and be overwritten by
  // cltd.
  asm volatile("cltd\n\tidivl %1" : "+a"(dividend) : "r"(divisor) : "edx", "cc");
}

class CrashHandlersDeathTest : public ::testing::Test {
 protected:
  // Call this after the EXPECT_EXIT: the lines are written by the child, and nothing of the
  // child's memory comes back to the parent.
  std::vector<std::string> FaultLog() const {
    return ReadLines(scratch_.path() / diagnostics::kFaultLogFile);
  }
  std::vector<std::string> Summary() const {
    return ReadLines(scratch_.path() / diagnostics::kCrashSummaryFile);
  }

  // As a member it exists before the child is started, so parent and child agree on the path, and
  // each test has its own directory without files from another case.
  ScratchDirectory scratch_;
};

// ---- First-chance records ---------------------------------------------------------------------

struct FirstChanceCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; whatever an
  // action needs it must create itself.
  void (*action)();
  const char* first_line;  // regular expression; null: no record at all
};

class FirstChanceRecordDeathTest : public CrashHandlersDeathTest,
                                   public ::testing::WithParamInterface<FirstChanceCase> {};

TEST_P(FirstChanceRecordDeathTest, HandledEventsLeaveOneRecordEach) {
  // Exit code 0 is part of the check: it proves that recording an event did not turn a handled one
  // into a crash.
  EXPECT_EXIT(
      {
        diagnostics::InstallCrashHandlers();
        EnterGuestFunction();
        GetParam().action();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");

  // The prefix keeps other lines of the fault log out of the count.
  const std::vector<std::string> records = LinesStartingWith(FaultLog(), "M2 exception code=");
  // A null pattern must be dealt with before the matcher, which needs a real string.
  if (GetParam().first_line == nullptr) {
    EXPECT_THAT(records, ::testing::IsEmpty());
    return;
  }
  // One record exactly: none would mean a missed event, two a throw that was recorded again on its
  // way to the handler. The check stops the test here because records[0] is read next.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_THAT(records[0], ::testing::MatchesRegex(GetParam().first_line));
}

INSTANTIATE_TEST_SUITE_P(
    Events, FirstChanceRecordDeathTest,
    ::testing::Values(
        FirstChanceCase{"CaughtHostThrow",
                        [] {
                          try {
                            throw std::runtime_error("caught");
                          } catch (const std::exception&) {
                          }
                        },
                        "M2 exception code=E06D7363 host_pc=0x[0-9a-f]+ "
                        "last_entered_function=__imp__sub_82001000 .* fault_address=0x[0-9a-f]+"},
        FirstChanceCase{"ThrowInsideTheCppLibrary",
                        [] {
                          try {
                            // The vector is empty, so at(1) throws from inside the C++ library.
                            // The record must not depend on the throw expression being in this
                            // program's own code.
                            std::vector<int>().at(1);
                          } catch (const std::out_of_range&) {
                          }
                        },
                        "M2 exception code=E06D7363 host_pc=0x[0-9a-f]+ .*"},
        FirstChanceCase{"GuestExceptionRaisedAndHandled",
                        [] {
                          // The scope has to be alive while the exception is raised, so it is
                          // declared first and ends with the lambda.
                          ContinuingScope scope;
                          RaiseGuestException();
                        },
                        "M2 exception code=E0473458 host_pc=0x[0-9a-f]+ "
                        "last_entered_function=__imp__sub_82001000 lr=82001234 indirect=82005678 "
                        "sp=7000FF00 fault_address=\\(nil\\)"},
        FirstChanceCase{"CriticalLogMessage",
                        [] { VDK_LOG_CRITICAL(vdk::RegisterLogCategory("core"), "fatal"); },
                        "M2 exception code=DEADC0DE host_pc=\\(nil\\) "
                        "last_entered_function=__imp__sub_82001000 .* fault_address=\\(nil\\)"},
        FirstChanceCase{"ControlTransfersAreNoExceptions",
                        [] {
                          // These three types are thrown to move control, not to signal an error.
                          // They share one case, so a record from any of them makes the expected
                          // empty list fail.
                          try {
                            throw ex::FrameTransfer(nullptr);
                          } catch (const ex::FrameTransfer&) {
                          }
                          try {
                            throw vdk::GuestJump(1, 1);
                          } catch (const vdk::GuestJump&) {
                          }
                          try {
                            throw vdk::kernel::ThreadExit{0};
                          } catch (const vdk::kernel::ThreadExit&) {
                          }
                        },
                        nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Crashes ----------------------------------------------------------------------------------

struct CrashCase {
  const char* name;
  void (*action)();
  // The signal that ends the process and the code in the report are separate values: a write to
  // address zero ends by SIGSEGV but is reported with the access violation code.
  int signal;
  uint32_t code;
  // Without a value the summary must have no access line at all; the test notices an extra one
  // through the line count.
  std::optional<std::string> access_line;
};

// How a crash by the signal ends the process once the report is written: as it would without the
// handlers, by the signal's default action; under AddressSanitizer, which installs its own
// handlers for SIGFPE and SIGBUS before ours, by its report and its exit code.
std::function<bool(int)> EndsAsWithoutTheHandlers(int signal) {
  // The returned predicate gets the raw wait status, so it has to be taken apart with the W macros
  // and not compared with a number.
  return [signal](int status) {
#if defined(__SANITIZE_ADDRESS__)
    // Here the process exits by itself with a nonzero code, so WIFSIGNALED would be false and the
    // check below would fail.
    if (signal == SIGFPE || signal == SIGBUS) return WIFEXITED(status) && WEXITSTATUS(status) != 0;
#endif
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
  };
}

class CrashReportDeathTest : public CrashHandlersDeathTest,
                             public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashReportDeathTest, WritesTheSummaryTheDumpAndTheFaultRecordThenEndsAsBefore) {
  const CrashCase& crash = GetParam();
  EXPECT_EXIT(
      {
        env::set(vdk::ui::kNonIntrusiveVariable, "1");
        diagnostics::InstallCrashHandlers();
        EnterGuestFunction();
        crash.action();
        std::_Exit(0);
      },
      EndsAsWithoutTheHandlers(crash.signal), "");

  const std::vector<std::string> summary = Summary();
  // Six is the shortest summary: title, time, code, address, guest location and dump line. The
  // check comes first because the lines are read by index below.
  ASSERT_GE(summary.size(), 6u);
  EXPECT_EQ(summary[0], "tavo crash report");
  EXPECT_THAT(summary[2], ::testing::MatchesRegex(fmt::format(
                              "code={:08X} flags=0000000[01] thread=[0-9]+", crash.code)));
  EXPECT_THAT(summary[3], ::testing::StartsWith("address=0x"));
  EXPECT_THAT(summary[3], ::testing::HasSubstr(fmt::format(" module={} offset=", ProgramPath())))
      << "where it happened: this program's code";
  size_t next = 4;
  if (crash.access_line) {
    EXPECT_EQ(summary[next++], *crash.access_line);
  }
  EXPECT_EQ(summary[next++], kGuestLocation);
  EXPECT_EQ(summary[next++], "minidump=tavo_crash.dmp written=1");
  EXPECT_EQ(summary.size(), next);

  const MinidumpReader dump(ReadBytes(scratch_.path() / diagnostics::kCrashDumpFile));
  const auto header = dump.Header();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->signature, md::kSignature);
  const auto location = dump.Stream(md::kExceptionStream);
  ASSERT_TRUE(location);
  const auto stream = dump.At<md::ExceptionStream>(location->rva);
  ASSERT_TRUE(stream);
  // The dump keeps both identities of the crash: the signal number as the exception code, and the
  // code from the summary as the first parameter.
  EXPECT_EQ(stream->exception_record.exception_code, static_cast<uint32_t>(crash.signal));
  EXPECT_EQ(stream->exception_record.exception_information[0], crash.code);
  // The summary and the dump must name the same thread, which for the uncaught throw is not the
  // one that runs the test body.
  EXPECT_THAT(summary[2], ::testing::EndsWith(fmt::format(" thread={}", stream->thread_id)));
  // Raised exceptions end in SIGABRT and have no faulting instruction, so rip need not equal the
  // recorded host address. For the real faults the two must agree.
  if (crash.signal != SIGABRT) {
    // The registers are the faulting thread's, from the signal's ucontext.
    const auto context = dump.At<md::ContextAmd64>(stream->thread_context.rva);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->rip, stream->exception_record.exception_information[1]);
  }

  // The fatal event still leaves its first-chance record, and writing the report must not add a
  // second one with the same code.
  const std::vector<std::string> records =
      LinesStartingWith(FaultLog(), fmt::format("M2 exception code={:08X} host_pc=", crash.code));
  EXPECT_EQ(records.size(), 1u) << "the first-chance record";
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashReportDeathTest,
    ::testing::Values(CrashCase{"WriteToAddressZero", [] { WriteTo(0); }, SIGSEGV,
                                ex::kAccessViolationCode, "access=write target=(nil)"},
                      CrashCase{"ReadOfAnUnmappedAddress", [] { ReadFrom(0x10); }, SIGSEGV,
                                ex::kAccessViolationCode, "access=read target=0x10"},
                      CrashCase{"IllegalInstruction", [] { __builtin_trap(); }, SIGILL,
                                ex::kIllegalInstructionCode, std::nullopt},
                      CrashCase{"IntegerDivideByZero", [] { DivideByZero(); }, SIGFPE,
                                ex::kIntegerDivideByZeroCode, std::nullopt},
                      CrashCase{"UncaughtHostThrow",
                                [] {
                                  // An exception that leaves a std::thread's function calls
                                  // std::terminate. Thrown directly in the death test's statement
                                  // it would be caught by the test framework instead. The new
                                  // thread enters the guest function itself, as the location is
                                  // expected to be that thread's.
                                  std::thread([] {
                                    EnterGuestFunction();
                                    throw std::runtime_error("uncaught");
                                  }).join();
                                },
                                SIGABRT, 0xE06D7363, std::nullopt},
                      CrashCase{"UnhandledGuestException", [] { RaiseGuestException(); }, SIGABRT,
                                ex::kGuestExceptionCode, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(CrashHandlersDeathTest, OnlyTheFirstCrashIsReported) {
  // No handlers are installed; the report is called twice directly. The exit code carries both
  // results, the first as the tens and the second as the units, so the parent can tell which call
  // reported and which one declined.
  EXPECT_EXIT(
      {
        env::set(vdk::ui::kNonIntrusiveVariable, "1");
        ex::HostException first;
        first.code = ex::kAccessViolationCode;
        ex::HostException second;
        second.code = ex::kGuestExceptionCode;
        const int reported_first = diagnostics::WriteCrashReport(first);
        const int reported_second = diagnostics::WriteCrashReport(second);
        std::_Exit(reported_first * 10 + reported_second);
      },
      ::testing::ExitedWithCode(ex::kExecuteHandler * 10 + ex::kContinueSearch), "");
  const std::vector<std::string> summary = Summary();
  ASSERT_GE(summary.size(), 3u);
  // C0000005 is the first exception's code, so the second call did not overwrite the file either.
  EXPECT_THAT(summary[2], ::testing::StartsWith("code=C0000005 "));
}

// ---- The message for the player ---------------------------------------------------------------

TEST_F(CrashHandlersDeathTest, TheMessageNamesTheDirectoryAndTheLogFile) {
  const std::filesystem::path log_file = scratch_.path() / "logs" / "tavo.log";
  // The log's directory is made before the child starts, so it is there when logging opens the
  // file.
  std::filesystem::create_directory(log_file.parent_path());
  // The expected text is built in the parent from the values the child will use; the child
  // inherits the current directory, so both name the same one.
  const std::string message = diagnostics::CrashMessage(
      ex::kAccessViolationCode, std::filesystem::current_path().string(), log_file);
  // Nothing follows the write in the child: if the fault were swallowed, the statement would run
  // to its end and the test would fail. The message is searched as a part of stderr, since other
  // output may surround it.
  EXPECT_EXIT(
      {
        env::unset(vdk::ui::kNonIntrusiveVariable);
        env::set(vdk::ui::kNoMessageBoxVariable, "1");  // the text on stderr, no window
        vdk::LogConfig config;
        config.log_file = log_file;
        vdk::InitLogging(config);
        diagnostics::InstallCrashHandlers();
        WriteTo(0);
      },
      ::testing::KilledBySignal(SIGSEGV), ::testing::HasSubstr(message));
}

TEST_F(CrashHandlersDeathTest, NonIntrusiveRunsShowNoMessage) {
  EXPECT_EXIT(
      {
        env::set(vdk::ui::kNonIntrusiveVariable, "");
        diagnostics::InstallCrashHandlers();
        WriteTo(0);
      },
      ::testing::KilledBySignal(SIGSEGV),
      ::testing::Not(::testing::HasSubstr("tavo stopped because")));
  // Only the message is suppressed; the summary and the dump must be written all the same.
  EXPECT_TRUE(std::filesystem::exists(scratch_.path() / diagnostics::kCrashSummaryFile));
  EXPECT_TRUE(std::filesystem::exists(scratch_.path() / diagnostics::kCrashDumpFile));
}

}  // namespace
}  // namespace tavo::test
