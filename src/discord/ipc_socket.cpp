/*
 * Picks the runtime folder from the environment and opens one socket path for a caller that has to
 * try the numbers itself. Ownership is tested twice: on the path before connecting and on the
 * connected peer after it. A missing path and a failed socket or connect call return without a log
 * line.
 */
#include "discord/ipc_socket.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vdkruntime/logging.h>
#include <vdkruntime/platform/env.h>

#include <vdkglue/app_log.h>

namespace tavo::discord {
namespace {

// The order is the search order: the first variable with a non-empty value wins.
constexpr std::array<std::string_view, 4> kRuntimeDirectoryVariables = {"XDG_RUNTIME_DIR", "TMPDIR",
                                                                        "TMP", "TEMP"};
constexpr const char* kFallbackRuntimeDirectory = "/tmp";

void LogSkipped(const std::string& path, std::string_view reason) {
  VDK_LOG_DEBUG(vdk::AppLog(), "TAVO discord socket_skipped path={} reason={}", path, reason);
}

}  // namespace

std::filesystem::path IpcRuntimeDirectory() {
  for (std::string_view name : kRuntimeDirectoryVariables) {
    std::optional<std::string> value = vdk::platform::env::get(name);
    if (value && !value->empty()) return std::move(*value);
  }
  return kFallbackRuntimeDirectory;
}

UniqueFd ConnectToOwnSocket(const std::filesystem::path& path) {
  const std::string& text = path.native();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too: sun_path has 108 bytes on Linux, so 107 characters is the
  // longest path accepted.
  if (text.size() >= sizeof(address.sun_path)) {
    LogSkipped(text, "path_too_long");
    return {};
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

  struct stat info {};
  // lstat does not follow a link, so a link to a real socket fails the socket test below.
  if (::lstat(text.c_str(), &info) != 0) return {};  // no client on this number: the usual case
  const uid_t self = ::geteuid();
  if (!S_ISSOCK(info.st_mode)) {
    LogSkipped(text, "not_a_socket");
    return {};
  }
  if (info.st_uid != self) {
    LogSkipped(text, "foreign_owner");
    return {};
  }

  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) return {};
  // A Unix stream connect either completes at once or fails (EAGAIN when the backlog is full).
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return {};
  }
  // The path may have been replaced since lstat; the listener's credentials are what counts.
  ucred peer{};
  socklen_t size = sizeof(peer);
  // On Linux these are the credentials recorded when the peer called listen, so they describe the
  // listener and not the owner of the path.
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
      size != sizeof(peer) || peer.uid != self) {
    LogSkipped(text, "foreign_peer");
    return {};
  }
  return socket;
}

}  // namespace tavo::discord
