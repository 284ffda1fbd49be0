// Finding and opening the Discord desktop client's local IPC socket on Linux: the client listens
// on a Unix stream socket named discord-ipc-0 to discord-ipc-9 in the user's runtime folder.
// Only a socket of the same user is ever opened: the path must be a socket (not a link) owned by
// this process's effective user, and the peer's credentials must name that user too.
#pragma once

#include <filesystem>

#include "os/unique_fd.h"

namespace tavo::discord {

using os::UniqueFd;

// The folder holding the client's sockets: the first of $XDG_RUNTIME_DIR, $TMPDIR, $TMP and $TEMP
// that is set and not empty, else /tmp. Read through the runtime's environment.
std::filesystem::path IpcRuntimeDirectory();

// A non-blocking connection to the socket at the path; an invalid descriptor when nothing is
// there, the path is not an own socket, nobody listens, or the listener runs as another user.
// Refusals of an existing path are logged at debug level.
UniqueFd ConnectToOwnSocket(const std::filesystem::path& path);

}  // namespace tavo::discord
