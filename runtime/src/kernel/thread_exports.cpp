#include "export_families.h"

namespace vdk::kernel {

std::vector<Export> ThreadExports() { return {}; }

}  // namespace vdk::kernel
