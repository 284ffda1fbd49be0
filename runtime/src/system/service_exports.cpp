// The exports of the XGI service, sessions, statistics and achievements.
#include "system_families.h"

namespace vdk::system {

std::vector<kernel::Export> ServiceExports() { return {}; }

}  // namespace vdk::system
