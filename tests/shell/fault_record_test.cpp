// The fault log's records: their lines, the guest location they name, critical log messages, and
// a log that cannot be opened.
#include "diagnostics/fault_record.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <vdk/ppc/context.h>
#include <vdk/trace.h>

#include "crash_test_support.h"
#include "diagnostics/guest_location.h"
#include "diagnostics/m2_fatal_sink.h"

namespace tavo::test {
namespace {

namespace ex = vdk::exceptions;
using diagnostics::kFaultLogFile;

// The function formats as __imp__sub_82001000 in the records. At namespace scope its text outlives
// the threads that hand its c_str() to M2Enter.
constexpr auto kGuestFunction = vdk::trace::SubTraceName(0x82001000);

// Runs the call on a new thread, whose trace hook state is fresh (no guest function entered), or
// after entering kGuestFunction on the context.
template <typename F>
void OnFreshThread(F&& call) {
  // Joining before the return keeps the caller's captured references valid, and the log is
  // complete when the caller reads it.
  std::thread(std::forward<F>(call)).join();
}

vdk::PPCContext GuestContext() {
  vdk::PPCContext ctx{};
  ctx.lr = 0x1'82001234ull;  // only the low half is printed
  ctx.indirect_target = 0x82005678;
  ctx.r1.u64 = 0x7000FF00;
  return ctx;
}

class FaultRecordTest : public ::testing::Test {
 protected:
  // WriteFaultRecord is given no path, so these tests depend on the record landing in the scratch
  // directory under this name.
  std::vector<std::string> Log() const { return ReadLines(scratch_.path() / kFaultLogFile); }

  ScratchDirectory scratch_;
};

// The record's lines: the exception line, the location line, then stack lines numbered from 0.
void ExpectRecordShape(const std::vector<std::string>& lines) {
  // Guards the indexing below: both fixed lines and at least one stack frame must be there.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("M2 exception code=")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("M2 exception_location module=")) << lines[1];
  // The first two lines are not frames, so lines[2] must begin with "M2 stack 0" and lines[3] with
  // "M2 stack 1".
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(fmt::format("M2 stack {} module=", i - 2))) << lines[i];
  }
  EXPECT_LE(lines.size() - 2, static_cast<size_t>(diagnostics::kMaxStackFrames));
  // The stack starts at the record writer's own frame, in this program (after the frame of the
  // address sanitizer's interceptor of the stack capture, in sanitizer builds).
  const auto first = std::find_if(lines.begin() + 2, lines.end(), [](const std::string& line) {
    return line.find("/libasan.so") == std::string::npos;
  });
  ASSERT_NE(first, lines.end());
  // The writer's frame is at index 2, or at index 3 when one interceptor frame comes before it.
  EXPECT_LE(first - lines.begin(), 3);
  EXPECT_THAT(*first, ::testing::HasSubstr(fmt::format(" module={} offset=", ProgramPath())));
}

// The expected text is the middle of the first line, between host_pc and fault_address.
struct GuestLocationCase {
  const char* name;
  bool entered;
  const char* expected;
};

class FaultRecordGuestLocationTest : public FaultRecordTest,
                                     public ::testing::WithParamInterface<GuestLocationCase> {};

TEST_P(FaultRecordGuestLocationTest, FirstLineNamesCodeAddressesAndTheThreadsGuestLocation) {
  ex::HostException exception;
  exception.code = ex::kAccessViolationCode;
  exception.parameter_count = 2;
  exception.parameters = {ex::kAccessWrite, 0x1234};
  // The address of a function in this program serves as the faulting address, so the location line
  // has a module that the test can name.
  exception.address = reinterpret_cast<uintptr_t>(&diagnostics::WriteFaultRecord);

  // The guest function is entered on the thread that writes the record, because the location is
  // kept per thread. The context lives until the write is done.
  OnFreshThread([&] {
    vdk::PPCContext ctx = GuestContext();
    if (GetParam().entered) vdk::trace::M2Enter(kGuestFunction.c_str(), &ctx);
    EXPECT_EQ(diagnostics::WriteFaultRecord(exception), ex::kContinueSearch);
  });

  const std::vector<std::string> lines = Log();
  ExpectRecordShape(lines);
  // The second exception parameter, 0x1234, is what appears as fault_address; the first one, the
  // kind of access, is not printed in this line.
  EXPECT_EQ(lines[0], fmt::format("M2 exception code=C0000005 host_pc={} {} fault_address={}",
                                  fmt::ptr(&diagnostics::WriteFaultRecord), GetParam().expected,
                                  fmt::ptr(reinterpret_cast<void*>(0x1234))));
  // The offset's value is left open, since it depends on how the program was linked.
  EXPECT_TRUE(
      lines[1].starts_with(fmt::format("M2 exception_location module={} offset=", ProgramPath())))
      << lines[1];
}

INSTANTIATE_TEST_SUITE_P(
    Threads, FaultRecordGuestLocationTest,
    ::testing::Values(
        GuestLocationCase{"NoGuestFunction", false,
                          "last_entered_function=host lr=00000000 indirect=00000000 sp=00000000"},
        GuestLocationCase{"AfterAGuestFunction", true,
                          "last_entered_function=__imp__sub_82001000 lr=82001234 "
                          "indirect=82005678 sp=7000FF00"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FaultRecordTest, RecordsAreAppendedAndAnAddressInNoModuleHasItsOwnValueAsOffset) {
  ex::HostException exception;
  exception.code = 0xE0473458;
  exception.parameter_count = 1;  // no second parameter: no fault address
  exception.parameters[0] = 0x5000;
  exception.address = 0x10;
  diagnostics::WriteFaultRecord(exception);
  diagnostics::WriteFaultRecord(exception);

  const std::vector<std::string> lines = Log();
  const std::vector<std::string> firsts = LinesStartingWith(lines, "M2 exception code=");
  // Two first lines show that the second write kept the first record; the assertion also guards
  // firsts[0].
  ASSERT_EQ(firsts.size(), 2u);
  EXPECT_TRUE(firsts[0].ends_with("fault_address=(nil)")) << firsts[0];
  EXPECT_EQ(LinesStartingWith(lines, "M2 exception_location module= offset=10").size(), 2u);
}

TEST_F(FaultRecordTest, ALogThatCannotBeOpenedDropsTheRecord) {
  // A directory with the log's name makes opening the file for writing fail, whatever the user's
  // permissions are.
  std::filesystem::create_directory(scratch_.path() / kFaultLogFile);
  ex::HostException exception;
  exception.code = ex::kAccessViolationCode;
  // The result is the same as after a successful write, so a caller can't tell from it that the
  // record was dropped.
  EXPECT_EQ(diagnostics::WriteFaultRecord(exception), ex::kContinueSearch);
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.path() / kFaultLogFile));
}

TEST_F(FaultRecordTest, OnlyCriticalMessagesLeaveARecordWithCodeDeadc0deAndNullAddresses) {
  auto sink = std::make_shared<diagnostics::M2FatalSink>();
  spdlog::logger logger("fatal_sink_test", sink);
  // A logger starts at level info. Without this line the logger itself would drop trace and debug
  // messages, and the sink would not be tested with them.
  logger.set_level(spdlog::level::trace);

  // On a fresh thread no guest function has been entered, which gives the "host" and zero
  // registers expected below.
  OnFreshThread([&] {
    for (auto level : {spdlog::level::trace, spdlog::level::debug, spdlog::level::info,
                       spdlog::level::warn, spdlog::level::err}) {
      logger.log(level, "not fatal");
    }
    // Checked before the critical message, so a file made by one of the lower levels can't be
    // mistaken for the fatal record.
    EXPECT_FALSE(std::filesystem::exists(kFaultLogFile));
    logger.critical("fatal {}", 1);
  });

  const std::vector<std::string> lines = Log();
  ExpectRecordShape(lines);
  // A log message has no exception address, so host_pc and fault_address both print as a null
  // pointer, and the location has an empty module and offset 0.
  EXPECT_EQ(lines[0],
            "M2 exception code=DEADC0DE host_pc=(nil) last_entered_function=host lr=00000000 "
            "indirect=00000000 sp=00000000 fault_address=(nil)");
  EXPECT_EQ(lines[1], "M2 exception_location module= offset=0");
}

TEST(ContextLineTest, NamesTheGuestLocationWithSnprintfSemantics) {
  OnFreshThread([] {
    vdk::PPCContext ctx = GuestContext();
    vdk::trace::M2Enter(kGuestFunction.c_str(), &ctx);
    const std::string expected =
        "last_entered_function=__imp__sub_82001000 lr=82001234 indirect=82005678 sp=7000FF00\n";
    char line[128];
    // The result counts the characters without the terminator, 84 here with the newline.
    EXPECT_EQ(diagnostics::FormatContextLine(line, sizeof(line)),
              static_cast<int>(expected.size()));
    EXPECT_EQ(line, expected);

    char short_line[10];
    EXPECT_EQ(diagnostics::FormatContextLine(short_line, sizeof(short_line)),
              static_cast<int>(expected.size()))
        << "the length it would have needed";
    // Ten bytes hold nine characters and the terminator, while the returned length is still 84.
    EXPECT_STREQ(short_line, "last_ente");
  });
}

}  // namespace
}  // namespace tavo::test
