#include "diagnostics/crash_message.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>
#include <vdkruntime/ui/message_box.h>

#include "diagnostics/crash_report.h"

namespace tavo::diagnostics {

namespace {

// What the helper is sent on a crash, whole: the code and the directory written at the crash, the
// log file when the handlers were installed.
struct MessageRequest {
  uint32_t code;
  uint32_t has_log_file;
  char directory[PATH_MAX];
  char log_file[PATH_MAX];
};

// The crash path's end of the socket; -1 without a helper.
std::atomic<int> g_socket{-1};
// Filled in place on the crash path (no stack of unknown depth needed there).
MessageRequest g_request{};

constexpr int kHelperSocket = 3;

bool SendAll(int socket, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool ReceiveAll(int socket, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t received = recv(socket, bytes, size, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return false;
    bytes += received;
    size -= static_cast<size_t>(received);
  }
  return true;
}

// The helper keeps only its socket and the standard streams (so that nobody waits on a pipe it
// holds), takes the default action for faults (the program's crash handlers are not its own),
// leaves an interrupt from the terminal to the program, and holds no directory.
void BecomeHelper(int socket) {
  if (socket != kHelperSocket) {
    dup2(socket, kHelperSocket);
    close(socket);
  }
  if (close_range(kHelperSocket + 1, ~0U, 0) != 0) {
    for (int fd = kHelperSocket + 1; fd < 1024; ++fd)
      close(fd);
  }
  for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM})
    std::signal(signal_number, SIG_DFL);
  std::signal(SIGINT, SIG_IGN);
  if (chdir("/") != 0) {
    // The directory the helper holds is no concern of the message.
  }
}

[[noreturn]] void ServeMessage() {
  static MessageRequest request;
  if (ReceiveAll(kHelperSocket, &request, sizeof request)) {
    request.directory[sizeof request.directory - 1] = '\0';
    request.log_file[sizeof request.log_file - 1] = '\0';
    std::optional<std::filesystem::path> log_file;
    if (request.has_log_file != 0) log_file = request.log_file;
    vdk::ui::ShowSimpleMessageBox(vdk::ui::SimpleMessageBoxType::kError,
                                  CrashMessage(request.code, request.directory, log_file), "tavo");
    const char shown = 1;
    SendAll(kHelperSocket, &shown, 1);
  }
  _exit(0);
}

}  // namespace

bool StartCrashMessageHelper() {
  if (vdk::platform::env::is_set(vdk::ui::kNonIntrusiveVariable)) return false;
  if (g_socket.load() >= 0) return true;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (pid == 0) {
    close(ends[0]);
    BecomeHelper(ends[1]);
    ServeMessage();
  }
  close(ends[1]);
  g_socket.store(ends[0]);
  return true;
}

void SetCrashMessageLogFile(const std::optional<std::filesystem::path>& log_file) {
  const std::string text = log_file ? log_file->string() : std::string();
  const size_t length = std::min(text.size(), sizeof g_request.log_file - 1);
  std::memcpy(g_request.log_file, text.data(), length);
  g_request.log_file[length] = '\0';
  g_request.has_log_file = log_file ? 1 : 0;
}

void ShowCrashMessage(uint32_t code) {
  const int socket = g_socket.load();
  if (socket < 0) return;
  g_request.code = code;
  // The system call itself: the C library's getcwd is not on the async-signal-safe list.
  if (syscall(SYS_getcwd, g_request.directory, sizeof g_request.directory) <= 0) {
    g_request.directory[0] = '\0';
  }
  if (!SendAll(socket, &g_request, sizeof g_request)) return;
  char shown;
  while (recv(socket, &shown, 1, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tavo::diagnostics
