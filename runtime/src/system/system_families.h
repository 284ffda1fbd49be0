// The system software's export families, one per topic; SystemExports joins them.
#pragma once

#include <vector>

#include <vdkruntime/kernel/exports.h>

namespace vdk::system {

std::vector<kernel::Export> UserExports();     // users, sign-in, notifications, dialogs
std::vector<kernel::Export> ContentExports();  // storage devices, content enumeration and mounts
std::vector<kernel::Export> ServiceExports();  // the XGI service, sessions, statistics, achievements

}  // namespace vdk::system
