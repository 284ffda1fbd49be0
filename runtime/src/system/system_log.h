// The log category of the users, notifications and dialogs layer.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::system {

LogCategoryId UsersLog();

}  // namespace vdk::system
