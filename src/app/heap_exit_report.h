// The guest heaps' report at the end of a run in checking mode (the guest_heap_checking setting):
// every heap is checked, each report is logged, and a run with reports does not end as a success.
#pragma once

#include <cstddef>
#include <span>

#include <vdkruntime/heap/guest_heap.h>

namespace tavo {

// The exit code of a run that ended with `code` but whose heaps gave reports.
inline constexpr int kHeapReportExitCode = 70;

// Checks each heap that is in checking mode (null heaps and heaps outside checking mode are
// skipped), takes all of its reports, and logs one error line per report and one summary line.
// Returns the number of reports.
size_t ReportHeaps(std::span<vdk::heap::GuestHeap* const> heaps);

// ReportHeaps over the process's main and physical heaps, once per process: later calls return
// the first call's count without checking again.
size_t ReportProcessHeapsAtExit();

// `code` when there was no report; else `code` if it already tells of a failure, or
// kHeapReportExitCode in place of a success.
int ExitCodeAfterHeapReports(int code, size_t reports);

}  // namespace tavo
