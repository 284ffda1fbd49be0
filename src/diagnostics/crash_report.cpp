/*
 * Records a fatal exception in the dump and the summary, then has the helper process show the
 * message. PrepareCrashReport has to run first: it settles the log file's name, the dump's fixed
 * facts and whether a message is shown, so WriteCrashReport only reads what was decided. The dump
 * goes before the summary because the summary states whether the dump was written, and the message
 * comes last because it waits for the player.
 */
#include "diagnostics/crash_report.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <unistd.h>

#include <vdkruntime/log_config.h>

#include "diagnostics/crash_message.h"
#include "diagnostics/guest_location.h"
#include "diagnostics/host_modules.h"
#include "diagnostics/minidump.h"
#include "diagnostics/raw_file.h"

namespace tavo::diagnostics {

namespace {

namespace ex = vdk::exceptions;

// Set by the first WriteCrashReport and never cleared here, so a fault raised while the report is
// being written does not start another one.
std::atomic<bool> g_crash_reported{false};
// Decided when the handlers are installed, not on the crash path: whether the player gets the
// message (not under TAVO_NONINTRUSIVE, and only with a helper to show it).
std::atomic<bool> g_show_message{false};

const char* AccessName(uint64_t kind) {
  switch (kind) {
    case ex::kAccessRead:
      return "read";
    case ex::kAccessWrite:
      return "write";
    default:
      return "execute";
  }
}

// False covers both a file that did not open and a dump cut short by a failed write.
bool WriteDump(const ex::HostException& exception) {
  RawFile dump(kCrashDumpFile, RawFile::Mode::kTruncate);
  return dump.is_open() && WriteMinidump(dump, exception);
}

}  // namespace

void PrepareCrashReport() {
  std::optional<std::filesystem::path> log_file = vdk::CurrentLogFile();
  if (log_file) {
    std::error_code error;
    // Made absolute now, since a relative path would mislead the player if the current directory
    // changed later. On an error the path stays as given.
    std::filesystem::path absolute = std::filesystem::absolute(*log_file, error);
    if (!error) log_file = std::move(absolute);
  }
  SetCrashMessageLogFile(log_file);
  PrepareMinidump();
  g_show_message.store(StartCrashMessageHelper());
}

int WriteCrashReport(const ex::HostException& exception) {
  // The exchange tests and sets in one step, so of two threads that fault together just one goes
  // on.
  if (g_crash_reported.exchange(true)) return ex::kContinueSearch;
  const bool dump_written = WriteDump(exception);
  WriteCrashSummary(kCrashSummaryFile, exception, dump_written);
  if (g_show_message.load()) ShowCrashMessage(exception.code);
  return ex::kExecuteHandler;
}

bool WriteCrashSummary(const char* path, const ex::HostException& exception,
                       bool minidump_written) {
  ModuleLocation module;
  const auto address = static_cast<uintptr_t>(exception.address);
  FindModule(address, module);

  char context_line[1024] = {};
  if (const ContextLineCallback callback = InstalledContextLineCallback()) {
    // The callback is told one byte less than the zeroed buffer holds, so the last byte stays zero
    // and strlen below stops within the buffer.
    callback(context_line, sizeof(context_line) - 1);
  }

  using namespace std::chrono;
  // Plain arithmetic splits the time, with no call to gmtime, which is not async-signal-safe.
  // 90061 seconds after the epoch gives 1970-01-02 01:01:01.
  const sys_seconds now = floor<seconds>(system_clock::now());
  const sys_days day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss<seconds> time(now - day);

  RawFile summary(path, RawFile::Mode::kTruncate);
  if (!summary.is_open()) return false;
  bool ok = summary.Print(
      "tavo crash report\ntime_utc=%04u-%02u-%02uT%02u:%02u:%02uZ\n",
      static_cast<unsigned>(static_cast<int>(date.year())), static_cast<unsigned>(date.month()),
      static_cast<unsigned>(date.day()), static_cast<unsigned>(time.hours().count()),
      static_cast<unsigned>(time.minutes().count()), static_cast<unsigned>(time.seconds().count()));
  // The &= does not short-circuit, so after a failed line the later ones are still tried.
  ok &= summary.Print(
      "code=%08lX flags=%08lX thread=%lu\n", static_cast<unsigned long>(exception.code),
      static_cast<unsigned long>(exception.flags), static_cast<unsigned long>(gettid()));
  ok &= summary.Print("address=%p module=%s offset=%llX\n", AsPointer(exception.address),
                      module.path, static_cast<unsigned long long>(address - module.base));
  if (exception.code == ex::kAccessViolationCode && exception.parameter_count >= 2) {
    ok &= summary.Print("access=%s target=%p\n", AccessName(exception.parameters[0]),
                        AsPointer(exception.parameters[1]));
  }
  ok &= summary.Write(context_line, std::strlen(context_line));
  ok &= summary.Print("minidump=tavo_crash.dmp written=%d\n", minidump_written ? 1 : 0);
  return ok;
}

// Allocates, so it must not be called from the signal handler.
std::string CrashMessage(uint32_t code, std::string_view directory,
                         const std::optional<std::filesystem::path>& log_file) {
  // The log file is wherever logging was set up to write it, not necessarily this directory.
  const std::string files =
      log_file
          ? fmt::format("tavo_crash.txt, tavo_crash.dmp, m2_faults.log and {}", log_file->string())
          : std::string("tavo_crash.txt, tavo_crash.dmp and m2_faults.log");
  return fmt::format(
      "tavo stopped because of an unexpected error (code {:08X}).\n\nDiagnostics were written "
      "to:\n{}\n\n{}",
      code, directory, files);
}

}  // namespace tavo::diagnostics
