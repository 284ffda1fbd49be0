// The exports of storage devices, content enumeration and mounts.
#include "system_families.h"

namespace vdk::system {

std::vector<kernel::Export> ContentExports() { return {}; }

}  // namespace vdk::system
