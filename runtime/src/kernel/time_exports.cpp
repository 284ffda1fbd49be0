#include "export_families.h"

namespace vdk::kernel {

std::vector<Export> TimeExports() { return {}; }

}  // namespace vdk::kernel
