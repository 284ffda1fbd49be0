// The framework socket's close, bind and options, on the platform or through the provider.
#include "online/foundation/sockets/net_socket.h"

#include <atomic>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/net/exports.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/operation.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Closes, binds and configures socket records in guest memory, and holds two process-wide
// settings: the network provider and a protocol switch. The route is chosen per socket by its
// hook_context: non-zero sends close and bind to that context's method slots, zero sends them to
// the platform calls with the record's handle. The provider setting is not consulted here, so
// changing it does not reroute a socket that already has its context. Bind and close finish by
// updating the record's state, which a later close tests first.
constexpr uint32_t kCaller = 1;

std::atomic<uint32_t> g_provider{0};
std::atomic<uint8_t> g_use_vdp{0};

// Returns both settings to 0, which means platform sockets and no console datagram protocol by
// default.
void ResetSocketSettings() {
  g_provider.store(0);
  g_use_vdp.store(0);
}
// The initialiser exists for its side effect: it registers the reset during static initialisation,
// and the bool itself is not read.
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetSocketSettings);

struct OptionWord {
  vdk::be_u32 value;
};

// setsockopt on the socket level with a 4-byte value: 1 unless the platform returned -1.
uint32_t SetSocketLevelOption(uint32_t socket, uint32_t option, uint32_t value) {
  const NetSocket& record = At<NetSocket>(socket);
  if (record.hook_context != 0) return 1;
  // The platform reads the option through a guest address, so the value has to sit in guest memory
  // as a big-endian word rather than in a host local.
  vdk::guest::StackLocal<OptionWord> word;
  word->value = value;
  return vdk::net::NetDll_setsockopt(kCaller, record.handle, vdk::net::kSolSocket, option,
                                     word.address(), 4) == vdk::net::kSocketError
             ? 0
             : 1;
}

}  // namespace

uint32_t GetNetworkProvider() {
  return g_provider.load();
}

void SetNetworkProvider(uint32_t provider) {
  g_provider.store(provider);
}

uint8_t GetUseVdp() {
  return g_use_vdp.load();
}

void SetUseVdp(uint8_t on) {
  g_use_vdp.store(on);
}

uint32_t SocketGetHandle(uint32_t socket) {
  return At<NetSocket>(socket).handle;
}

uint32_t SocketGetKind(uint32_t socket) {
  return At<NetSocket>(socket).hook_argument;
}

uint8_t SocketGetFlag(uint32_t socket) {
  return At<NetSocket>(socket).vdp;
}

uint32_t SocketGetProviderSocket(uint32_t socket) {
  return At<NetSocket>(socket).hook_context;
}

void SocketSetLimit(uint32_t socket, uint32_t limit) {
  At<NetSocket>(socket).limit = limit;
}

void SocketClose(uint32_t socket) {
  vdk::guest::Enter<"SocketClose">();
  // A second close ends here, so the platform is not asked to close a handle number that may since
  // belong to another socket.
  if (At<NetSocket>(socket).state == kSocketStateClosed) return;
  if (const uint32_t context = At<NetSocket>(socket).hook_context; context != 0) {
    vdk::guest::CallMethod<void(uint32_t)>(kContextClose, context);
  } else {
    vdk::net::NetDll_closesocket(kCaller, At<NetSocket>(socket).handle);
  }
  NetSocket& record = At<NetSocket>(socket);
  // The record becomes closed whatever the close call returned; its result is not examined.
  record.state = kSocketStateClosed;
  record.handle = kNoSocketHandle;
}

uint32_t SocketBind(uint32_t socket, uint32_t block) {
  vdk::guest::Enter<"SocketBind">();
  bool ok = false;
  if (const uint32_t context = At<NetSocket>(socket).hook_context; context != 0) {
    SockAddr& address = At<SocketAddressBlock>(block).address;
    const uint16_t port = address.port;
    const auto bind = [context](uint16_t p) {
      // Only the low byte of the returned word is the answer: 0x00000001 means bound, while
      // 0x00000100 counts as refused.
      return (vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kContextBind, context,
                                                                   uint32_t{p}) &
              0xFF) != 0;
    };
    if (port != 0) {
      ok = bind(port);
    } else {
      // Tries up to 96 ports and stops at the first one accepted. If 9104 is refused and 9105
      // accepted, 9105 goes into the block, and the copy into local_address below picks it up. If
      // all are refused, ok stays false.
      for (uint32_t p = kFirstProviderPort; p <= kLastProviderPort && !ok; ++p) {
        if (bind(static_cast<uint16_t>(p))) {
          ok = true;
          At<SocketAddressBlock>(block).address.port = static_cast<uint16_t>(p);
        }
      }
    }
  } else {
    const uint32_t handle = At<NetSocket>(socket).handle;
    const vdk::GuestPtr<vdk::net::SockAddrIn> address(block);
    if (vdk::net::NetDll_bind(kCaller, handle, address, kSockAddrSize) != vdk::net::kSocketError) {
      // getsockname takes the length as input and output, so it must hold the buffer's size before
      // the call. The call replaces a requested port 0 with the port the platform chose.
      vdk::guest::StackLocal<vdk::be_s32> length;
      *length = static_cast<int32_t>(kSockAddrSize);
      ok = vdk::net::NetDll_getsockname(kCaller, handle, address, length.ptr()) >= 0;
    }
  }
  if (!ok) return 0;
  NetSocket& record = At<NetSocket>(socket);
  record.state = kSocketStateBound;
  record.local_address = At<SocketAddressBlock>(block);
  return 1;
}

uint32_t SocketSetNonBlocking(uint32_t socket, uint8_t on) {
  vdk::guest::Enter<"SocketSetNonBlocking">();
  const NetSocket& record = At<NetSocket>(socket);
  // Unlike the socket-level options, which report 1 with a context, this reports 0, so the caller
  // can tell the mode was not set.
  if (record.hook_context != 0) return 0;
  vdk::guest::StackLocal<vdk::be_u32> word;
  *word = on;
  return vdk::net::NetDll_ioctlsocket(kCaller, record.handle, vdk::net::kFionbio, word.ptr()) == 0
             ? 1
             : 0;
}

uint32_t SocketSetSendBufferSize(uint32_t socket, uint32_t bytes) {
  vdk::guest::Enter<"SocketSetSendBufferSize">();
  return SetSocketLevelOption(socket, vdk::net::kSoSndbuf, bytes);
}

uint32_t SocketSetReceiveBufferSize(uint32_t socket, uint32_t bytes) {
  vdk::guest::Enter<"SocketSetReceiveBufferSize">();
  return SetSocketLevelOption(socket, vdk::net::kSoRcvbuf, bytes);
}

uint32_t SocketSetBroadcast(uint32_t socket, uint8_t on) {
  vdk::guest::Enter<"SocketSetBroadcast">();
  // Folds the byte to 0 or 1, so 0xFF is passed on as 1.
  return SetSocketLevelOption(socket, vdk::net::kSoBroadcast, on != 0 ? 1 : 0);
}

uint32_t ClassifyHookStatus(uint32_t /*socket*/, uint32_t status, uint32_t operation) {
  vdk::guest::Enter<"ClassifyHookStatus">();
  return SocketOperationApplyStart(status, operation);
}

}  // namespace tavo::online::foundation
