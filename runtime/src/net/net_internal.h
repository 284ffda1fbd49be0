// The network layer's shared pieces: the socket object, the per-thread Winsock error, the
// start-up counts, guest address and buffer checks, and the host error mapping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <netinet/in.h>
#include <sys/uio.h>

#include <vdk/guest/pointer.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/net/options.h>
#include <vdkruntime/net/records.h>

namespace vdk::net {

// A host socket behind a handle. The descriptor is always non-blocking on the host; the guest's
// blocking mode is `nonblocking` and blocking calls wait for readiness themselves. The descriptor
// closes with the last reference (an overlapped transfer holds one until it ends).
class Socket final : public kernel::KernelObject {
 public:
  Socket(int fd, bool datagram) : fd_(fd), datagram_(datagram) {}
  ~Socket() override;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  std::string_view KindName() const override { return "socket"; }
  int fd() const { return fd_; }
  bool datagram() const { return datagram_; }

  std::atomic<bool> nonblocking{false};
  std::atomic<bool> closed{false};
  // A stream socket's connect was started (a later call that finds it connected says so).
  std::atomic<bool> connect_started{false};

 private:
  const int fd_;
  const bool datagram_;
};

// The calling thread's Winsock error.
uint32_t LastError();
void SetLastError(uint32_t error);
// Sets the error and returns kSocketError (for one-line failures).
int32_t Fail(uint32_t error);

// Counted start-up of the Winsock and secure network layers.
bool WinsockStarted();
bool XNetStarted();

// The socket behind a handle; null with kWsaNotInitialised before start-up or kWsaEnotsock for a
// handle that names no socket.
std::shared_ptr<Socket> LookupSocket(uint32_t handle);

// The Winsock error for a host errno.
uint32_t ErrorFromErrno(int error, bool datagram);

// A guest socket address as the host's; 0 or the Winsock error (a null address or a length below
// 16: kWsaEfault; another family: kWsaEafnosupport).
uint32_t ReadAddress(GuestPtr<SockAddrIn> address, int32_t length, sockaddr_in& out);
// The host address as a guest address record.
void StoreAddress(const sockaddr_in& address, SockAddrIn& record);
// Stores the host address into a guest address and its length word (16); 0 or kWsaEfault when
// either is null or the length word is below 16.
uint32_t WriteAddress(const sockaddr_in& address, GuestPtr<SockAddrIn> out,
                      GuestPtr<be_s32> length);
// A destination's check against the reachability policy: 0 or kWsaEnetunreach.
uint32_t CheckDestination(const sockaddr_in& address);
// Whether the options in force reach the address (host byte order), without copying them.
bool MayReachNow(uint32_t address);

// A guest byte range as host memory in the given guest memory; null when it wraps past the
// address space or crosses into the physical view at 0xE0000000.
uint8_t* GuestRange(uint8_t* base, uint32_t address, uint32_t length);

// A NUL-terminated guest text of at most max_length characters; false for a null address, a
// text that does not end in time, or one that leaves guest memory.
bool ReadGuestText(uint32_t address, uint32_t max_length, std::string& out);

// The host pieces of guest buffer descriptors (at most kMaxWsaBufs), checked; nothing with
// kWsaEfault or kWsaEinval in *error.
std::optional<std::vector<iovec>> ReadBuffers(uint8_t* base, GuestPtr<WsaBuf> buffers,
                                              uint32_t count, uint32_t* error);

// A blocking call (and select) reads its sockets' state again this often: a close from another
// thread ends it.
inline constexpr int kBlockingSliceMs = 50;

// Waits until the socket is ready for the poll events (a blocking call on a blocking socket): 0,
// or kWsaEintr when the socket was closed meanwhile.
uint32_t WaitReady(const Socket& socket, short events);

}  // namespace vdk::net

namespace vdk::net {

// One transfer attempt that never blocks. Receive: the bytes received (or -1), with *error 0, the
// transfer's error, or kWsaEmsgsize for a datagram cut to the buffers (the bytes still count);
// *from gets the sender when the host names one (*from_known); datagrams from addresses the
// policy does not reach are dropped unseen. Send: the bytes sent or -1 with
// *error; `to` is used on datagram sockets only.
int64_t ReceiveOnce(const Socket& socket, std::span<iovec> pieces, bool peek, sockaddr_in* from,
                    bool* from_known, uint32_t* error);
int64_t SendOnce(const Socket& socket, std::span<iovec> pieces, const sockaddr_in* to,
                 uint32_t* error);

// Drops the datagrams at the head of a datagram socket's queue that come from addresses the
// policy does not reach, so what is queued next is what a receive delivers; false when
// kMaxDroppedPerCall were dropped and the next may still be one of them.
inline constexpr uint32_t kMaxDroppedPerCall = 1024;
bool DropUnreachableDatagrams(const Socket& socket);

// Ends every overlapped transfer of the socket with kWsaOperationAborted (closesocket).
void AbortTransfers(const Socket& socket);

// Attempts at once, on the calling thread, the pending overlapped transfers whose block names
// one of the events (a wait on them): those whose socket is ready end now and set their events.
// Returns whether any ended.
bool CompleteReadyTransfers(std::span<const uint32_t> events);
// A thread is about to block on pending transfers: the I/O thread polls every one from now on
// (until then a new transfer waits for a blocking waiter, or its grace, before it is polled).
void WatchTransfers();

}  // namespace vdk::net

namespace vdk::net {

// A time-out on the time source current when it is made (options.h), for waits that sleep in
// real time.
class Deadline {
 public:
  // nothing: no time-out.
  explicit Deadline(std::optional<uint64_t> timeout_ms);
  bool Passed() const;
  // How long to sleep before reading the time again: nothing = forever; zero once passed.
  std::optional<std::chrono::milliseconds> NextSlice() const;

 private:
  std::shared_ptr<const TimeSource> time_;
  std::optional<uint64_t> end_ms_;
};

}  // namespace vdk::net
