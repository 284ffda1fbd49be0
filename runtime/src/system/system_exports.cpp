// The system software's exports: users, notifications, dialogs, content and the XGI service.
#include "../kernel/export_families.h"
#include "system_families.h"

namespace vdk::kernel {

std::vector<Export> SystemExports() {
  std::vector<Export> exports;
  for (auto family : {system::UserExports, system::ContentExports, system::ServiceExports}) {
    std::vector<Export> part = family();
    exports.insert(exports.end(), part.begin(), part.end());
  }
  return exports;
}

}  // namespace vdk::kernel
