/*
 * Merges the export lists of the families into one table sorted by name, which FindExport searches
 * by bisection, giving null for an unknown name.
 */
#include <algorithm>

#include <vdkruntime/kernel/exports.h>

#include "export_families.h"

namespace vdk::kernel {

const std::vector<Export>& ExportTable() {
  // Built once, on the first call; C++ guards this initialisation against concurrent callers.
  static const std::vector<Export> table = [] {
    std::vector<Export> all;
    for (auto family : {ObjectExports, ThreadExports, TimeExports, ConfigExports, TextExports,
                        MemoryExports, FileExports, InputExports, NetExports, SystemExports}) {
      std::vector<Export> exports = family();
      all.insert(all.end(), exports.begin(), exports.end());
    }
    // The lower_bound in FindExport relies on this order.
    std::sort(all.begin(), all.end(),
              [](const Export& a, const Export& b) { return a.name < b.name; });
    return all;
  }();
  return table;
}

GuestFunction FindExport(std::string_view name) {
  const std::vector<Export>& table = ExportTable();
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const Export& e, std::string_view n) { return e.name < n; });
  return it != table.end() && it->name == name ? it->function : nullptr;
}

}  // namespace vdk::kernel
