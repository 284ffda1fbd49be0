// Folders of the running program and of its user.
#pragma once

#include <filesystem>

namespace vdk::platform {

// The folder holding the running executable (from /proc/self/exe, links resolved); the current
// working folder when that cannot be read.
std::filesystem::path GetExecutableFolder();

// The folder where per-user data of programs belongs: $XDG_DATA_HOME when it is an absolute path,
// otherwise $HOME/.local/share (with the home folder from the password database when HOME is not
// set), and the current working folder when neither is known. Read through the runtime's
// environment (env.h). The folder need not exist yet.
std::filesystem::path GetUserFolder();

}  // namespace vdk::platform
