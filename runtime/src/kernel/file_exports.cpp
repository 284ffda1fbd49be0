#include "export_families.h"

namespace vdk::kernel {

std::vector<Export> FileExports() { return {}; }

}  // namespace vdk::kernel
