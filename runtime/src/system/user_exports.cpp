// The exports of users, sign-in, notifications and dialogs.
#include "system_families.h"

namespace vdk::system {

std::vector<kernel::Export> UserExports() { return {}; }

}  // namespace vdk::system
