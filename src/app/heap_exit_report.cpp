/*
 * Checks guest heaps, logs what they report and turns the number of reports into an exit code.
 * ReportHeaps does the work for the heaps it is given; ReportProcessHeapsAtExit runs it once over
 * the process's two heaps and keeps the count for later calls.
 */
#include "app/heap_exit_report.h"

#include <array>
#include <mutex>

#include <vdkglue/app_log.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/logging.h>

namespace tavo {

size_t ReportHeaps(std::span<vdk::heap::GuestHeap* const> heaps) {
  size_t total = 0;
  for (vdk::heap::GuestHeap* heap : heaps) {
    if (heap == nullptr || !heap->checking()) continue;
    heap->Check();  // its reports join those TakeReports hands over
    // Kept in a local because the count is needed twice more, for the summary line and the total.
    const std::vector<vdk::heap::HeapReport> reports = heap->TakeReports();
    for (const vdk::heap::HeapReport& report : reports) {
      VDK_LOG_ERROR(vdk::AppLog(),
                    "TAVO heap_report heap={} fault={} address={:08X} block={:08X} size={} "
                    "caller={:08X}",
                    heap->name(), vdk::heap::HeapFaultName(report.fault), report.address,
                    report.block, report.block_size, report.caller);
    }
    const vdk::heap::HeapStats stats = heap->Stats();
    VDK_LOG_INFO(vdk::AppLog(), "TAVO heap_check heap={} reports={} live_blocks={} live_bytes={}",
                 heap->name(), reports.size(), stats.live_blocks, stats.live_bytes);
    total += reports.size();
  }
  return total;
}

size_t ReportProcessHeapsAtExit() {
  static std::once_flag once;
  static size_t count = 0;
  // A caller that arrives while the first is still checking waits here, so it returns the finished
  // count.
  std::call_once(once, [] {
    const std::array<vdk::heap::GuestHeap*, 2> heaps{vdk::heap::ProcessHeap(),
                                                      vdk::heap::PhysicalHeap()};
    count = ReportHeaps(heaps);
  });
  return count;
}

int ExitCodeAfterHeapReports(int code, size_t reports) {
  // With 3 reports, code 0 becomes 70 and code 5 stays 5.
  if (reports == 0 || code != 0) return code;
  return kHeapReportExitCode;
}

}  // namespace tavo
