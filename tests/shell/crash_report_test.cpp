// The crash report's parts written in this process: the summary's lines, the message for the
// player, and the dump's streams. (Whole crashes run in child processes: crash_handlers_test.)
#include "diagnostics/crash_report.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "crash_test_support.h"
#include "diagnostics/guest_location.h"
#include "diagnostics/minidump.h"
#include "diagnostics/minidump_format.h"
#include "diagnostics/raw_file.h"

namespace tavo::test {
namespace {

namespace ex = vdk::exceptions;
namespace md = diagnostics::minidump;
using diagnostics::kCrashSummaryFile;

// Builds exceptions by hand, passes them to the report's writers in the test process and reads the
// results back. Summaries are compared line by line, the player's message as a whole text, and
// dumps by following the stream directory to each structure. This helper makes the base record,
// with the access kind in parameter 0 and the target in parameter 1, and other helpers vary a copy
// of it. Its host address is that of a function linked into this program, so the expected module
// is known.
ex::HostException AccessViolation(uint64_t kind, uint64_t target) {
  ex::HostException exception;
  exception.code = ex::kAccessViolationCode;
  exception.parameter_count = 2;
  exception.parameters[0] = kind;
  exception.parameters[1] = target;
  exception.address = reinterpret_cast<uintptr_t>(&diagnostics::WriteCrashSummary);
  return exception;
}

struct AccessCase {
  const char* name;
  ex::HostException exception;
  // Empty where no access line may appear, even though the exception still carries parameters.
  std::optional<std::string> access_line;
};

// The text has the pattern's length and characters, '#' standing for any decimal digit.
bool MatchesDigitPattern(const std::string& text, std::string_view pattern) {
  // Equal lengths are needed first, because the loop indexes the pattern with the text's
  // positions.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A '#' accepts only a digit and everything else must be identical: "T##" takes "T07" but not
    // "T7Z", where Z meets the second '#'.
    if (pattern[i] == '#' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

class CrashSummaryTest : public ::testing::TestWithParam<AccessCase> {
 protected:
  ScratchDirectory scratch_;
};

TEST_P(CrashSummaryTest, LinesNameTimeCodeThreadAddressAccessAndTheDump) {
  // The last argument only says whether the dump was written; it comes back as written=1 at the
  // end of the file, and no dump is made here.
  ASSERT_TRUE(diagnostics::WriteCrashSummary(kCrashSummaryFile, GetParam().exception, true));

  std::vector<std::string> lines = ReadLines(scratch_.path() / kCrashSummaryFile);
  // Five is the minimum: four fixed lines and the dump line. An access line makes it six.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "tavo crash report");
  EXPECT_TRUE(MatchesDigitPattern(lines[1], "time_utc=####-##-##T##:##:##Z")) << lines[1];
  EXPECT_EQ(lines[2], fmt::format("code={:08X} flags=00000000 thread={}", GetParam().exception.code,
                                  gettid()));
  // Only the start is compared, because the offset within the module changes with every build.
  EXPECT_TRUE(lines[3].starts_with(fmt::format(
      "address={} module={} offset=", fmt::ptr(&diagnostics::WriteCrashSummary), ProgramPath())))
      << lines[3];
  // The remainder is compared as one list, so an additional line fails as surely as a missing or
  // misplaced one.
  const std::vector<std::string> rest(lines.begin() + 4, lines.end());
  std::vector<std::string> expected;
  if (GetParam().access_line) expected.push_back(*GetParam().access_line);
  expected.push_back("minidump=tavo_crash.dmp written=1");
  EXPECT_EQ(rest, expected) << "no context line while no callback is installed";
}

ex::HostException WithCode(ex::HostException exception, uint32_t code) {
  // Only the code changes and both parameters stay. This shows that the access line depends on the
  // code: the in-page error has a kind and a target too, yet gets no line.
  exception.code = code;
  return exception;
}

ex::HostException WithParameters(ex::HostException exception, uint32_t count) {
  // The array still holds both values when the count is lowered to 1, so the writer has to trust
  // the count and not print a target that was not given.
  exception.parameter_count = count;
  return exception;
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, CrashSummaryTest,
    ::testing::Values(
        AccessCase{"WriteToNull", AccessViolation(ex::kAccessWrite, 0),
                   "access=write target=(nil)"},
        AccessCase{"ReadOfAnAddress", AccessViolation(ex::kAccessRead, 0x10),
                   "access=read target=0x10"},
        AccessCase{"Execute", AccessViolation(ex::kAccessExecute, 0x2000),
                   "access=execute target=0x2000"},
        AccessCase{"AccessViolationWithOneParameter",
                   WithParameters(AccessViolation(ex::kAccessWrite, 0), 1), std::nullopt},
        AccessCase{"InPageError",
                   WithCode(AccessViolation(ex::kAccessRead, 0), ex::kInPageErrorCode),
                   std::nullopt},
        AccessCase{"GuestException", WithCode(AccessViolation(0, 0), ex::kGuestExceptionCode),
                   std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CrashSummaryContextLineTest, TheInstalledCallbackWritesItsLineBeforeTheDumpLine) {
  ScratchDirectory scratch;
  // The callback returns the length from snprintf and supplies its own newline; without it the
  // dump line would run on in the same line.
  diagnostics::SetContextLineCallback(
      [](char* buffer, size_t size) { return std::snprintf(buffer, size, "context line\n"); });
  const bool written =
      diagnostics::WriteCrashSummary(kCrashSummaryFile, AccessViolation(0, 0), false);
  // The callback is shared by the whole process. It is removed before the first assertion that can
  // leave the test, or the summaries tested elsewhere could get an unexpected context line.
  diagnostics::SetContextLineCallback(nullptr);
  ASSERT_TRUE(written);

  const std::vector<std::string> lines = ReadLines(scratch.path() / kCrashSummaryFile);
  ASSERT_GE(lines.size(), 2u);
  // Counting from the end keeps the check independent of whether an access line comes earlier.
  EXPECT_EQ(lines[lines.size() - 2], "context line");
  EXPECT_EQ(lines.back(), "minidump=tavo_crash.dmp written=0");
}

TEST(CrashSummaryFileTest, AFileThatCannotBeCreatedIsReported) {
  // The parent directory does not exist, so the file cannot be created; the writer must answer
  // false.
  EXPECT_FALSE(
      diagnostics::WriteCrashSummary("/nonexistent/tavo_crash.txt", AccessViolation(0, 0), true));
}

TEST(CrashMessageTest, NamesTheCodeTheDirectoryAndWhereTheLogFileIs) {
  // The file list changes its grammar with the log: with a log path it is the fourth name and
  // follows the "and", without one the "and" moves before m2_faults.log.
  EXPECT_EQ(diagnostics::CrashMessage(0xC0000005, "/home/player/game",
                                      std::filesystem::path("/home/player/.cache/tavo/tavo.log")),
            "tavo stopped because of an unexpected error (code C0000005).\n\nDiagnostics were "
            "written to:\n/home/player/game\n\ntavo_crash.txt, tavo_crash.dmp, m2_faults.log and "
            "/home/player/.cache/tavo/tavo.log");
  EXPECT_EQ(diagnostics::CrashMessage(0xE06D7363, "/game", std::nullopt),
            "tavo stopped because of an unexpected error (code E06D7363).\n\nDiagnostics were "
            "written to:\n/game\n\ntavo_crash.txt, tavo_crash.dmp and m2_faults.log");
}

// ---- The dump ---------------------------------------------------------------------------------

class MinidumpTest : public ::testing::Test {
 protected:
  MinidumpReader Write(const ex::HostException& exception) {
    {
      // The inner block ends the file object's life before the dump is read back, so the reader
      // does not work on a file that is still open for writing.
      diagnostics::RawFile file("dump.dmp", diagnostics::RawFile::Mode::kTruncate);
      EXPECT_TRUE(file.is_open());
      EXPECT_TRUE(diagnostics::WriteMinidump(file, exception));
    }
    return MinidumpReader(ReadBytes(scratch_.path() / "dump.dmp"));
  }

  ScratchDirectory scratch_;
};

TEST_F(MinidumpTest, HoldsSystemInfoTheExceptionTheThreadWithItsStackAndTheModules) {
  const ex::HostException exception = AccessViolation(ex::kAccessWrite, 0x40);
  const MinidumpReader dump = Write(exception);

  const std::optional<md::Header> header = dump.Header();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->signature, md::kSignature);
  // Only the low 16 bits hold the format's version; the high half is left out of the comparison.
  EXPECT_EQ(header->version & 0xFFFF, md::kVersion);
  // The stream directory starts right after the header, with no gap.
  EXPECT_EQ(header->stream_directory_rva, sizeof(md::Header));

  const auto system_location = dump.Stream(md::kSystemInfoStream);
  ASSERT_TRUE(system_location);
  const auto system = dump.At<md::SystemInfo>(system_location->rva);
  ASSERT_TRUE(system);
  EXPECT_EQ(system->processor_architecture, md::kArchitectureAmd64);
  EXPECT_EQ(system->platform_id, md::kPlatformLinux);
  EXPECT_GE(system->number_of_processors, 1);
  EXPECT_TRUE(dump.String(system->csd_version_rva).starts_with("Linux "));

  const auto misc_location = dump.Stream(md::kMiscInfoStream);
  ASSERT_TRUE(misc_location);
  const auto misc = dump.At<md::MiscInfo>(misc_location->rva);
  ASSERT_TRUE(misc);
  EXPECT_EQ(misc->flags1, md::kMiscProcessId);
  EXPECT_EQ(misc->process_id, static_cast<uint32_t>(getpid()));

  const auto exception_location = dump.Stream(md::kExceptionStream);
  ASSERT_TRUE(exception_location);
  const auto stream = dump.At<md::ExceptionStream>(exception_location->rva);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->thread_id, static_cast<uint32_t>(gettid()));
  // Linux dumps: the signal and the faulting address; then the code, host address, parameters.
  const md::Exception& record = stream->exception_record;
  EXPECT_EQ(record.exception_code, static_cast<uint32_t>(SIGSEGV));
  EXPECT_EQ(record.exception_flags, 0u);
  // For an access violation this is the target, 0x40, and not the host address of the code, which
  // is found in parameter 1.
  EXPECT_EQ(record.exception_address, 0x40u);
  // Four is the code, the host address and the exception's own two parameters.
  EXPECT_EQ(record.number_parameters, 4u);
  EXPECT_EQ(record.exception_information[0], ex::kAccessViolationCode);
  EXPECT_EQ(record.exception_information[1], exception.address);
  EXPECT_EQ(record.exception_information[2], ex::kAccessWrite);
  EXPECT_EQ(record.exception_information[3], 0x40u);

  // Without a fault's ucontext the thread has the registers the writer found: a stack pointer on
  // this thread's stack, with the stack memory above it.
  const auto threads_location = dump.Stream(md::kThreadListStream);
  ASSERT_TRUE(threads_location);
  // The list begins with a 32-bit count and the entries follow directly, hence the + 4 for the
  // first one. Only the writing thread is listed.
  ASSERT_EQ(dump.At<uint32_t>(threads_location->rva), 1u);
  const auto thread = dump.At<md::Thread>(threads_location->rva + 4);
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->thread_id, stream->thread_id);
  // The thread and the exception refer to one and the same context record, so they cannot show
  // different registers.
  EXPECT_EQ(thread->thread_context.rva, stream->thread_context.rva);
  EXPECT_EQ(thread->thread_context.data_size, sizeof(md::ContextAmd64));
  const auto context = dump.At<md::ContextAmd64>(thread->thread_context.rva);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->context_flags, md::kContextAmd64Full);
  int local = 0;
  const auto here = reinterpret_cast<uintptr_t>(&local);
  // The stack pointer may lie on either side of this local, within 64 KiB. Both comparisons add to
  // a side instead of subtracting, as an unsigned difference would wrap when negative.
  EXPECT_LT(context->rsp, here + 64 * 1024) << "near this frame";
  EXPECT_GT(context->rsp + 64 * 1024, here);
  EXPECT_EQ(thread->stack.start_of_memory_range, context->rsp - 128);
  // The saved range starts 128 bytes below rsp, so only a size above 128 proves that it includes
  // stack memory at rsp and upwards.
  EXPECT_GT(thread->stack.memory.data_size, 128u);
  // The stack bytes must end inside the file, which a dump cut short would fail.
  EXPECT_LE(thread->stack.memory.rva + thread->stack.memory.data_size, dump.size());

  const auto memory_location = dump.Stream(md::kMemoryListStream);
  ASSERT_TRUE(memory_location);
  EXPECT_EQ(dump.At<uint32_t>(memory_location->rva), 1u);
  const auto range = dump.At<md::MemoryDescriptor>(memory_location->rva + 4);
  ASSERT_TRUE(range);
  // The memory list has no range of its own; its single entry describes the thread's stack.
  EXPECT_EQ(range->start_of_memory_range, thread->stack.start_of_memory_range);

  const auto modules_location = dump.Stream(md::kModuleListStream);
  ASSERT_TRUE(modules_location);
  const std::optional<uint32_t> count = dump.At<uint32_t>(modules_location->rva);
  ASSERT_TRUE(count);
  // At least the program and one shared library are expected.
  ASSERT_GE(*count, 2u);
  // The size covers the count and all entries: with 2 modules it is 4 + 2 * sizeof(md::Module).
  EXPECT_EQ(modules_location->data_size, 4 + *count * sizeof(md::Module));
  const auto program = dump.At<md::Module>(modules_location->rva + 4);
  ASSERT_TRUE(program);
  EXPECT_EQ(dump.String(program->module_name_rva), ProgramPath()) << "the program comes first";
  const auto code = reinterpret_cast<uintptr_t>(&diagnostics::WriteMinidump);
  // The image is a half-open range: the base belongs to it, base + size does not. The writer's own
  // function is linked into the program and so must fall inside.
  EXPECT_LE(program->base_of_image, code);
  EXPECT_LT(code, program->base_of_image + program->size_of_image);
  // The record is optional; a size of 0 means there is none, and its offset must not be followed
  // then.
  if (program->cv_record.data_size != 0) {
    EXPECT_EQ(dump.At<uint32_t>(program->cv_record.rva), md::kCvElfSignature);
  }
}

TEST_F(MinidumpTest, RaisedExceptionsEndInAbortAndKeepTheirCodeAndHostAddress) {
  ex::HostException exception;
  exception.code = ex::kGuestExceptionCode;
  exception.parameter_count = 1;
  exception.parameters[0] = 0x1234;
  exception.address = 0x5000;
  const MinidumpReader dump = Write(exception);

  const auto location = dump.Stream(md::kExceptionStream);
  ASSERT_TRUE(location);
  const auto stream = dump.At<md::ExceptionStream>(location->rva);
  ASSERT_TRUE(stream);
  const md::Exception& record = stream->exception_record;
  // A guest exception is raised, not caused by a faulting instruction, so the dump gives the
  // signal the process ends with.
  EXPECT_EQ(record.exception_code, static_cast<uint32_t>(SIGABRT));
  // With no access target to show, the exception address is the host address, which therefore
  // appears here and in parameter 1.
  EXPECT_EQ(record.exception_address, 0x5000u);
  // Three is the code, the host address and the one parameter; the count follows the exception's
  // parameter_count.
  EXPECT_EQ(record.number_parameters, 3u);
  EXPECT_EQ(record.exception_information[0], ex::kGuestExceptionCode);
  EXPECT_EQ(record.exception_information[1], 0x5000u);
  EXPECT_EQ(record.exception_information[2], 0x1234u);
}

}  // namespace
}  // namespace tavo::test
