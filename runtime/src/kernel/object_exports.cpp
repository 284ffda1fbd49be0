#include "export_families.h"

namespace vdk::kernel {

std::vector<Export> ObjectExports() { return {}; }

}  // namespace vdk::kernel
