// The debug memory report: the system's memory statistics read on request, the available figure
// kept as a baseline, and a count of reports that restarts whenever the figure moves from it. The
// report texts go nowhere, so none is formatted.
#include <vdkruntime/heap/console_memory.h>

#include "render/core/core_api.h"
#include "render/core/services/services_records.h"

namespace tavo::render::core {

namespace {

// The available pages of the title's memory, from the kernel's statistics (the whole record asked
// for, on the guest stack).
uint32_t AvailableMemoryFigure() {
  vdk::guest::StackLocal<vdk::heap::MemoryStatistics> statistics;
  statistics->length = sizeof(vdk::heap::MemoryStatistics);
  vdk::kernel::QueryStatistics(statistics.ptr());
  return statistics->title_available_pages;
}

}  // namespace

void ReportMemory(uint32_t code) {
  vdk::guest::Enter<"ReportMemory">();
  if (code == 0) return;
  const uint32_t available = AvailableMemoryFigure();
  MemoryReportWords& words = *kMemoryReportWords;
  if (code == kMemoryReportBaselineCode) {
    words.baseline = available;
  } else if (code == kMemoryReportCountCode) {
    words.count += 1;
    if (available != words.baseline) words.count = 0;
  }
}

}  // namespace tavo::render::core
