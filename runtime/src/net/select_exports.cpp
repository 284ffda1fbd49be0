// select over the handles of socket sets.
#include <cerrno>
#include <vector>

#include <poll.h>

#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/net/exports.h>

#include "../kernel/wait_scope.h"
#include "net_internal.h"

namespace vdk::net {

namespace {

enum SetKind : uint8_t { kRead, kWrite, kExcept };

struct Entry {
  uint32_t handle;
  SetKind kind;
  std::shared_ptr<Socket> socket;
};

bool Ready(SetKind kind, short revents) {
  switch (kind) {
    case kRead:
      return (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    case kWrite:
      // A connection that failed is reported in the exception set instead.
      return (revents & POLLOUT) != 0 && (revents & POLLERR) == 0;
    case kExcept:
      return (revents & (POLLPRI | POLLERR)) != 0;
  }
  return false;
}

// Adds the set's sockets; false (with the error set) for a bad set or a handle that names none.
bool Collect(GuestPtr<FdSet> set, SetKind kind, std::vector<Entry>& entries) {
  if (!set) return true;
  const uint32_t count = set->count;
  if (count > kFdSetSize) {
    SetLastError(kWsaEinval);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t handle = set->sockets[i];
    std::shared_ptr<Socket> socket = LookupSocket(handle);
    if (!socket) return false;
    entries.push_back(Entry{handle, kind, std::move(socket)});
  }
  return true;
}

// Keeps in each set only its ready sockets (in their order).
void Rewrite(GuestPtr<FdSet> set, SetKind kind, const std::vector<Entry>& entries,
             const std::vector<bool>& ready) {
  if (!set) return;
  uint32_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind == kind && ready[i]) set->sockets[kept++] = entries[i].handle;
  }
  set->count = kept;
}

// A thread's lists for select, kept between calls so that a call allocates nothing once they
// have grown; emptied (the sockets let go) when the call returns. select runs no guest code, so a
// thread is never in two calls at once.
struct Lists {
  std::vector<Entry> entries;
  std::vector<pollfd> polled;
  std::vector<bool> ready;
};

class ThreadLists {
 public:
  ThreadLists() : lists_(Storage()) {}
  ~ThreadLists() {
    lists_.entries.clear();
    lists_.polled.clear();
    lists_.ready.clear();
  }
  ThreadLists(const ThreadLists&) = delete;
  ThreadLists& operator=(const ThreadLists&) = delete;
  Lists* operator->() { return &lists_; }

 private:
  static Lists& Storage() {
    thread_local Lists lists;
    return lists;
  }
  Lists& lists_;
};

}  // namespace

int32_t NetDll_select(uint32_t /*caller*/, int32_t /*count*/, GuestPtr<FdSet> read,
                      GuestPtr<FdSet> write, GuestPtr<FdSet> except, GuestPtr<TimeVal> timeout) {
  if (!WinsockStarted()) return Fail(kWsaNotInitialised);
  ThreadLists lists;
  std::vector<Entry>& entries = lists->entries;
  if (!Collect(read, kRead, entries) || !Collect(write, kWrite, entries) ||
      !Collect(except, kExcept, entries)) {
    return kSocketError;
  }
  if (entries.empty()) return Fail(kWsaEinval);
  std::optional<uint64_t> timeout_ms;
  if (timeout) {
    const int32_t seconds = timeout->seconds;
    const int32_t microseconds = timeout->microseconds;
    if (seconds < 0 || microseconds < 0) return Fail(kWsaEinval);
    timeout_ms = uint64_t(seconds) * 1000 + uint64_t(microseconds) / 1000;
  }
  std::vector<pollfd>& polled = lists->polled;
  for (const Entry& entry : entries) {
    const short events = entry.kind == kRead ? POLLIN : entry.kind == kWrite ? POLLOUT : POLLPRI;
    polled.push_back(pollfd{entry.socket->fd(), events, 0});
  }
  std::vector<bool>& ready = lists->ready;
  ready.assign(entries.size(), false);
  // Whether poll's answer makes a socket ready; the sets rewritten and the count returned then.
  auto settle = [&](int result) {
    int32_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      // A socket closed meanwhile is reported ready (the next call on it fails with
      // kWsaEnotsock), as Winsock reports one.
      ready[i] = entries[i].socket->closed.load() ||
                 (result > 0 && Ready(entries[i].kind, polled[i].revents));
      total += ready[i] ? 1 : 0;
    }
    return total;
  };
  auto answer = [&](int32_t total) {
    Rewrite(read, kRead, entries, ready);
    Rewrite(write, kWrite, entries, ready);
    Rewrite(except, kExcept, entries, ready);
    return total;
  };
  // First without waiting: a socket ready at once (or a time-out of zero) needs no deadline and
  // no blocking wait.
  {
    const int result = ::poll(polled.data(), polled.size(), 0);
    if (result < 0 && errno != EINTR) return Fail(ErrorFromErrno(errno, false));
    const int32_t total = settle(result);
    if (total > 0 || timeout_ms == uint64_t{0}) return answer(total);
  }
  const Deadline deadline(timeout_ms);
  for (;;) {
    const std::optional<std::chrono::milliseconds> slice = deadline.NextSlice();
    // In slices, so that a socket another thread closes is seen.
    const int wait_ms = slice ? static_cast<int>(std::min<int64_t>(slice->count(), kBlockingSliceMs))
                              : kBlockingSliceMs;
    int result = 0;
    if (wait_ms == 0) {
      result = ::poll(polled.data(), polled.size(), 0);
    } else {
      kernel::BlockingWaitScope waiting;
      result = ::poll(polled.data(), polled.size(), wait_ms);
    }
    if (result < 0 && errno != EINTR) return Fail(ErrorFromErrno(errno, false));
    const int32_t total = settle(result);
    if (total > 0 || deadline.Passed()) return answer(total);
  }
}

int32_t NetDll___WSAFDIsSet(uint32_t /*caller*/, uint32_t socket, GuestPtr<FdSet> set) {
  if (!set) return 0;
  const uint32_t count = std::min<uint32_t>(set->count, kFdSetSize);
  for (uint32_t i = 0; i < count; ++i) {
    if (set->sockets[i] == socket) return 1;
  }
  return 0;
}

}  // namespace vdk::net

VDK_DEFINE_EXPORT(NetDll_select, vdk::net::NetDll_select)
VDK_DEFINE_EXPORT(NetDll___WSAFDIsSet, vdk::net::NetDll___WSAFDIsSet)
