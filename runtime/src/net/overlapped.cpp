// Overlapped sends and receives: an attempt at once, and otherwise a transfer that the layer's
// I/O thread completes when the socket is ready, writing the outcome into the guest's overlapped
// block and setting its event.
//
// A thread that pumps its sockets itself (waits of time-out 0, a new receive after each datagram)
// completes its transfers on its own thread: a waiter attempts the transfers of its events before
// it blocks. So a new transfer is not polled by the I/O thread at once: it is watched from the
// moment a thread blocks on transfers (a wait with a time-out, a waiting result query, a kernel
// wait that blocks on the transfer's event), from its start when a wait is blocked on its event
// already, and at the latest kWatchGrace after it was started, which bounds the delay for a
// waiter the layer misses (one that blocks while the transfer is being started). The I/O thread
// then neither wakes for each transfer started nor races the pumping thread for each datagram
// that arrives.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/io_thread_testing.h>

#include "../kernel/wait_scope.h"
#include "net_internal.h"

namespace vdk::net {

namespace {

// Most transfers in flight at once, all sockets together.
constexpr size_t kMaxPendingTransfers = 256;

// How long a transfer nobody blocks on waits before the I/O thread polls it anyway.
constexpr std::chrono::milliseconds kWatchGrace{5};
using Clock = std::chrono::steady_clock;

struct Transfer {
  std::shared_ptr<Socket> socket;
  bool receive = false;
  uint8_t* base = nullptr;  // the guest memory the addresses below are in
  std::vector<iovec> pieces;
  sockaddr_in to{};
  bool has_to = false;
  uint32_t from = 0;         // receive: the sender's address record, or 0
  uint32_t from_length = 0;  // and its length word
  uint32_t overlapped = 0;
  bool watched = false;  // polled by the I/O thread
  Clock::time_point started{};
  const kernel::Waitable* event = nullptr;  // its block's event when it had one at the start
  bool waited_on = false;  // a wait was blocked on that event as the transfer started
};

WsaOverlapped& Block(uint8_t* base, uint32_t overlapped) {
  return *reinterpret_cast<WsaOverlapped*>(mem::Host(base, overlapped));
}

// The block's status word, read and written atomically: another thread ends the transfer. The
// word is addressed as a plain aligned u32 (not through the byte-aligned record field), so every
// compiler makes the access inline rather than a call into an atomics library.
uint32_t* StatusWord(uint8_t* base, uint32_t overlapped) {
  return reinterpret_cast<uint32_t*>(
      mem::Host(base, overlapped + static_cast<uint32_t>(offsetof(WsaOverlapped, internal))));
}

uint32_t LoadStatus(uint8_t* base, uint32_t overlapped) {
  return mem::ByteSwap(__atomic_load_n(StatusWord(base, overlapped), __ATOMIC_ACQUIRE));
}

void StoreStatus(uint8_t* base, uint32_t overlapped, uint32_t status) {
  __atomic_store_n(StatusWord(base, overlapped), mem::ByteSwap(status), __ATOMIC_RELEASE);
}

void SignalEvent(uint32_t handle) {
  if (handle == 0) return;
  if (auto event = kernel::HandleTable::Get().Lookup<kernel::Event>(handle)) event->Set();
}

// What one attempt at a transfer gave.
struct Outcome {
  uint32_t error = 0;
  uint32_t bytes = 0;
  sockaddr_in sender{};
  bool sender_known = false;
};

// One attempt that never blocks.
Outcome TryOnce(Transfer& transfer) {
  Outcome outcome;
  const int64_t bytes = transfer.receive
                            ? ReceiveOnce(*transfer.socket, transfer.pieces, false, &outcome.sender,
                                          &outcome.sender_known, &outcome.error)
                            : SendOnce(*transfer.socket, transfer.pieces,
                                       transfer.has_to ? &transfer.to : nullptr, &outcome.error);
  outcome.bytes = bytes < 0 ? 0 : static_cast<uint32_t>(bytes);
  return outcome;
}

// Ends a transfer: the sender's address, the count and flags, the status last, then the event.
void Finish(const Transfer& transfer, const Outcome& outcome) {
  if (transfer.receive && transfer.from != 0 && outcome.sender_known) {
    StoreAddress(outcome.sender,
                 *reinterpret_cast<SockAddrIn*>(mem::Host(transfer.base, transfer.from)));
    *reinterpret_cast<be_s32*>(mem::Host(transfer.base, transfer.from_length)) =
        static_cast<int32_t>(sizeof(SockAddrIn));
  }
  WsaOverlapped& block = Block(transfer.base, transfer.overlapped);
  block.internal_high = outcome.bytes;
  block.offset = 0;
  StoreStatus(transfer.base, transfer.overlapped, outcome.error);
  SignalEvent(block.event);
}

// One attempt of the I/O thread: true when the transfer ended (finished), false while it would
// block.
bool Attempt(Transfer& transfer) {
  const Outcome outcome = TryOnce(transfer);
  if (outcome.error == kWsaEwouldblock) return false;
  Finish(transfer, outcome);
  return true;
}

class IoService {
 public:
  static IoService& Get() {
    static IoService* service = new IoService;  // lives as long as the process
    return *service;
  }

  // False when too many transfers are in flight.
  bool Post(Transfer transfer) {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= kMaxPendingTransfers) return false;
    transfer.watched = transfer.waited_on;
    transfer.started = Clock::now();
    const bool watched = transfer.watched;
    pending_.push_back(std::move(transfer));
    if (!watched) unwatched_.store(true, std::memory_order_release);
    // A thread polling without a time-out would never come to the new transfer: it is woken to
    // poll with the grace as its time-out. One polling with a time-out reads the list by then,
    // unless the transfer is watched at once.
    if (watched || !timed_poll_) WakeIfPolling();
    return true;
  }

  // A thread is about to block on transfers: every pending one is polled from now on.
  void Watch() {
    std::lock_guard lock(mutex_);
    bool changed = false;
    for (Transfer& transfer : pending_) {
      changed = changed || !transfer.watched;
      transfer.watched = true;
    }
    unwatched_.store(false, std::memory_order_release);
    if (changed) WakeIfPolling();
  }

  // A kernel wait is about to block on `objects`: the transfers whose event is one of them are
  // polled from now on.
  void WatchWaitedOn(std::span<kernel::Waitable* const> objects) {
    if (!unwatched_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex_);
    bool changed = false;
    bool left = false;
    for (Transfer& transfer : pending_) {
      if (transfer.watched) continue;
      if (transfer.event != nullptr &&
          std::find(objects.begin(), objects.end(), transfer.event) != objects.end()) {
        transfer.watched = true;
        changed = true;
      } else {
        left = true;
      }
    }
    if (!left) unwatched_.store(false, std::memory_order_release);
    if (changed) WakeIfPolling();
  }

  // Attempts, on the calling thread, the transfers `wanted` picks: a waiter finds a transfer whose
  // socket is ready already ended, without waiting for the I/O thread to notice.
  // Returns whether any transfer ended.
  template <typename Wanted>
  bool CompleteReady(const Wanted& wanted) {
    std::lock_guard lock(mutex_);
    return CompleteInOrder(wanted);
  }

  void SetPoll(IoPoll poll) {
    std::lock_guard lock(mutex_);
    poll_ = std::move(poll);
    WakeIfPolling();
  }

  void Abort(const Socket& socket) {
    std::lock_guard lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->socket.get() == &socket) {
        Outcome aborted;
        aborted.error = kWsaOperationAborted;
        Finish(*it, aborted);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    WakeIfPolling();
  }

 private:
  IoService() : wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    std::thread([this] { Run(); }).detach();
    kernel::SetBlockingWaitHook(&IoService::OnBlockingWait);
  }

  static void OnBlockingWait(std::span<kernel::Waitable* const> objects) {
    Get().WatchWaitedOn(objects);
  }

  // Makes the I/O thread read the pending list again (the mutex held). Only a thread that polls
  // the list's last snapshot needs waking: until it takes the next one, it reads the list anyway.
  void WakeIfPolling() {
    if (!polling_) return;
    polling_ = false;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
  }

  // The mutex held: attempts the transfers `wanted` picks, in the order they were started. A
  // transfer behind one still pending of the same socket and direction is left alone (whether
  // picked or not), so a socket's transfers of one direction end in the order they were started
  // whichever of them a waiter or a poll entry named.
  // Returns whether any transfer ended.
  template <typename Wanted>
  bool CompleteInOrder(const Wanted& wanted) {
    std::vector<std::pair<const Socket*, bool>>& waiting = waiting_;  // still pending
    waiting.clear();
    bool ended = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
      const std::pair<const Socket*, bool> key(it->socket.get(), it->receive);
      const bool behind = std::find(waiting.begin(), waiting.end(), key) != waiting.end();
      if (!behind && wanted(*it) && Attempt(*it)) {
        it = pending_.erase(it);
        ended = true;
        continue;
      }
      if (!behind) waiting.push_back(key);
      ++it;
    }
    return ended;
  }

  // The mutex held: watches the transfers whose grace has passed; returns the time-out of the
  // next poll in milliseconds: until the next grace ends, or -1 when every transfer is watched.
  int WatchDue() {
    const Clock::time_point now = Clock::now();
    std::optional<Clock::duration> next;
    for (Transfer& transfer : pending_) {
      if (transfer.watched) continue;
      const Clock::duration left = transfer.started + kWatchGrace - now;
      if (left <= Clock::duration::zero()) {
        transfer.watched = true;
      } else if (!next || left < *next) {
        next = left;
      }
    }
    if (!next) {
      unwatched_.store(false, std::memory_order_release);
      return -1;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next).count());
  }

  void Run() {
    std::vector<pollfd> polled;
    std::vector<std::pair<const Socket*, bool>> polled_keys;  // each entry's socket and direction
    std::vector<std::pair<const Socket*, bool>> ready;
    IoPoll poll;
    for (;;) {
      polled.assign(1, pollfd{wake_fd_, POLLIN, 0});
      polled_keys.assign(1, {nullptr, false});
      int timeout_ms = -1;
      {
        std::lock_guard lock(mutex_);
        timeout_ms = WatchDue();
        for (const Transfer& transfer : pending_) {
          if (!transfer.watched) continue;
          polled.push_back(pollfd{transfer.socket->fd(),
                                  static_cast<short>(transfer.receive ? POLLIN : POLLOUT), 0});
          polled_keys.emplace_back(transfer.socket.get(), transfer.receive);
        }
        poll = poll_;
        polling_ = true;
        timed_poll_ = timeout_ms >= 0;
      }
      const int polled_count = poll ? poll(polled.data(), polled.size(), timeout_ms)
                                    : ::poll(polled.data(), polled.size(), timeout_ms);
      if (polled_count < 0 && errno != EINTR) continue;
      if (polled[0].revents != 0) {
        uint64_t drained = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake_fd_, &drained, sizeof drained);
      }
      // A ready entry makes its socket and direction ready: the host's poll may see a datagram
      // that lands while it walks the entries on a later entry of the socket and not on an
      // earlier one, and the earlier transfer still takes it.
      ready.clear();
      for (size_t i = 1; i < polled.size(); ++i) {
        if (polled[i].revents != 0 &&
            std::find(ready.begin(), ready.end(), polled_keys[i]) == ready.end()) {
          ready.push_back(polled_keys[i]);
        }
      }
      std::lock_guard lock(mutex_);
      polling_ = false;
      timed_poll_ = false;
      if (ready.empty()) continue;
      CompleteInOrder([&](const Transfer& transfer) {
        const std::pair<const Socket*, bool> key(transfer.socket.get(), transfer.receive);
        return std::find(ready.begin(), ready.end(), key) != ready.end();
      });
    }
  }

  std::mutex mutex_;
  std::list<Transfer> pending_;
  bool polling_ = false;  // the I/O thread polls a snapshot of pending_ that changes go past
  bool timed_poll_ = false;  // and with a time-out (a grace runs)
  // Set while a pending transfer may be unwatched (changed under mutex_): the kernel wait's hook
  // returns at once without it.
  std::atomic<bool> unwatched_{false};
  std::vector<std::pair<const Socket*, bool>> waiting_;  // CompleteInOrder's, kept for reuse
  IoPoll poll_;           // the test's poll, or empty for the host's
  const int wake_fd_;
};

// The shared start of both transfers: the socket and the buffers, checked.
std::shared_ptr<Socket> Prepare(uint32_t handle, GuestPtr<WsaBuf> buffers, uint32_t count,
                                uint32_t completion, Transfer& transfer) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return nullptr;
  if (completion != 0) {
    SetLastError(kWsaEinval);
    return nullptr;
  }
  uint32_t error = 0;
  std::optional<std::vector<iovec>> pieces = ReadBuffers(guest::Base(), buffers, count, &error);
  if (!pieces) {
    SetLastError(error);
    return nullptr;
  }
  transfer.socket = socket;
  transfer.base = guest::Base();
  transfer.pieces = std::move(*pieces);
  return socket;
}

// Runs a prepared transfer: at once when it can, else in the layer (overlapped) or by waiting
// (no overlapped block).
int32_t Start(Transfer transfer, GuestPtr<WsaOverlapped> overlapped, GuestPtr<be_u32> count_out) {
  for (;;) {
    const Outcome outcome = TryOnce(transfer);
    if (outcome.error != kWsaEwouldblock) {
      if (overlapped) {
        Finish(transfer, outcome);
      } else if (transfer.receive && transfer.from != 0 && outcome.sender_known) {
        WriteAddress(outcome.sender, GuestPtr<SockAddrIn>(transfer.from),
                     GuestPtr<be_s32>(transfer.from_length));
      }
      if (outcome.error != 0) return Fail(outcome.error);
      if (count_out) *count_out = outcome.bytes;
      return 0;
    }
    if (overlapped) {
      overlapped->internal_high = 0;
      StoreStatus(transfer.base, overlapped.address(), kWsaIoPending);
      if (const uint32_t event = overlapped->event; event != 0) {
        if (auto object = kernel::HandleTable::Get().Lookup<kernel::Event>(event)) {
          object->Clear();
          transfer.event = object.get();
          transfer.waited_on = object->HasBlockedWaiters();
        }
      }
      if (!IoService::Get().Post(std::move(transfer))) {
        StoreStatus(guest::Base(), overlapped.address(), kWsaEnobufs);
        return Fail(kWsaEnobufs);
      }
      return Fail(kWsaIoPending);
    }
    if (transfer.socket->nonblocking.load()) return Fail(kWsaEwouldblock);
    if (const uint32_t wait =
            WaitReady(*transfer.socket, static_cast<short>(transfer.receive ? POLLIN : POLLOUT));
        wait != 0) {
      return Fail(wait);
    }
  }
}

}  // namespace

void SetIoPollForTesting(IoPoll poll) {
  IoService::Get().SetPoll(std::move(poll));
}

void AbortTransfers(const Socket& socket) {
  IoService::Get().Abort(socket);
}

void WatchTransfers() {
  IoService::Get().Watch();
}

bool CompleteReadyTransfers(std::span<const uint32_t> events) {
  uint8_t* base = guest::Base();
  return IoService::Get().CompleteReady([&](const Transfer& transfer) {
    if (transfer.base != base) return false;
    const uint32_t event = Block(transfer.base, transfer.overlapped).event;
    return event != 0 && std::find(events.begin(), events.end(), event) != events.end();
  });
}

int32_t NetDll_WSASendTo(uint32_t /*caller*/, uint32_t handle, GuestPtr<WsaBuf> buffers,
                         uint32_t count, GuestPtr<be_u32> sent, uint32_t /*flags*/,
                         GuestPtr<SockAddrIn> to, int32_t to_length,
                         GuestPtr<WsaOverlapped> overlapped, uint32_t completion) {
  Transfer transfer;
  std::shared_ptr<Socket> socket = Prepare(handle, buffers, count, completion, transfer);
  if (!socket) return kSocketError;
  if (socket->datagram() && to) {
    if (const uint32_t error = ReadAddress(to, to_length, transfer.to); error != 0) {
      return Fail(error);
    }
    if (const uint32_t error = CheckDestination(transfer.to); error != 0) return Fail(error);
    transfer.has_to = true;
  }
  transfer.overlapped = overlapped.address();
  return Start(std::move(transfer), overlapped, sent);
}

int32_t NetDll_WSARecvFrom(uint32_t /*caller*/, uint32_t handle, GuestPtr<WsaBuf> buffers,
                           uint32_t count, GuestPtr<be_u32> received, GuestPtr<be_u32> flags,
                           GuestPtr<SockAddrIn> from, GuestPtr<be_s32> from_length,
                           GuestPtr<WsaOverlapped> overlapped, uint32_t completion) {
  Transfer transfer;
  std::shared_ptr<Socket> socket = Prepare(handle, buffers, count, completion, transfer);
  if (!socket) return kSocketError;
  if (from && (!from_length || *from_length < static_cast<int32_t>(sizeof(SockAddrIn)))) {
    return Fail(kWsaEfault);
  }
  transfer.receive = true;
  transfer.from = from.address();
  transfer.from_length = from ? from_length.address() : 0;
  transfer.overlapped = overlapped.address();
  if (flags) *flags = 0;
  return Start(std::move(transfer), overlapped, received);
}

uint32_t NetDll_WSAGetOverlappedResult(uint32_t /*caller*/, uint32_t handle,
                                       GuestPtr<WsaOverlapped> overlapped,
                                       GuestPtr<be_u32> transferred, uint32_t wait,
                                       GuestPtr<be_u32> flags) {
  if (!LookupSocket(handle)) return 0;
  if (!overlapped) {
    SetLastError(kWsaEfault);
    return 0;
  }
  uint8_t* base = guest::Base();
  uint32_t status = LoadStatus(base, overlapped.address());
  if (status == kWsaIoPending) {
    IoService::Get().CompleteReady([&](const Transfer& transfer) {
      return transfer.base == base && transfer.overlapped == overlapped.address();
    });
    status = LoadStatus(base, overlapped.address());
  }
  if (status == kWsaIoPending && wait != 0) IoService::Get().Watch();
  while (status == kWsaIoPending) {
    if (wait == 0) {
      SetLastError(kWsaIoIncomplete);
      return 0;
    }
    // The block's event ends the wait; a block without one (or whose event is set while the
    // transfer still runs) is read again every millisecond.
    const uint32_t event = overlapped->event;
    if (event == 0 ||
        kernel::WaitForHandle(event, std::chrono::milliseconds(50)) != kernel::kStatusTimeout) {
      kernel::BlockingWaitScope waiting;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    status = LoadStatus(base, overlapped.address());
  }
  if (transferred) *transferred = static_cast<uint32_t>(overlapped->internal_high);
  if (flags) *flags = static_cast<uint32_t>(overlapped->offset);
  if (status != 0) {
    SetLastError(status);
    return 0;
  }
  return 1;
}

}  // namespace vdk::net

VDK_DEFINE_EXPORT(NetDll_WSASendTo, vdk::net::NetDll_WSASendTo)
VDK_DEFINE_EXPORT(NetDll_WSARecvFrom, vdk::net::NetDll_WSARecvFrom)
VDK_DEFINE_EXPORT(NetDll_WSAGetOverlappedResult, vdk::net::NetDll_WSAGetOverlappedResult)
