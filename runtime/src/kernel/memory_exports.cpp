#include "export_families.h"

namespace vdk::kernel {

std::vector<Export> MemoryExports() { return {}; }

}  // namespace vdk::kernel
