// Counted start-up and shutdown of the console network stack, and socket addresses by name.
#include "online/core_runtime/sockets/network_startup.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::core_runtime {
namespace {

// Brings the console network stack up in a fixed order: the secure network layer, the online
// library, Winsock, then the system link port if one is set. When Winsock or the port fails, the
// layers beneath are taken down in reverse order. The started flag lives in the foundation's
// shared state, so a start on a running stack only adds a user.
constexpr uint32_t kCaller = 1;
constexpr uint32_t kWinsockVersion = 0x0202;

struct StartupLocals {
  uint8_t params[foundation::kNetworkStartupParamsSize];
  vdk::Pad<3> pad;
  uint8_t winsock_data[400];  // the Winsock data block the start-up fills
};

}  // namespace

bool NetworkStartup() {
  vdk::guest::Enter<"NetworkStartup">();
  foundation::NetworkStartupState& state = foundation::NetworkState();
  if (state.started) {
    foundation::MarkNetworkStarted(1);
    return true;
  }
  if (!state.params_supplied) {
    for (uint8_t& byte : state.params)
      byte = 0;
    state.params[0] = foundation::kNetworkStartupParamsSize;
  }
  // This applies to supplied parameters too: their byte 1 is replaced by 1 when no_flags is 0.
  if (state.no_flags == 0) state.params[1] = 1;
  vdk::guest::StackLocal<StartupLocals> locals;
  for (uint32_t i = 0; i < foundation::kNetworkStartupParamsSize; ++i) {
    locals->params[i] = state.params[i];
  }
  // The address of the locals serves as the address of the parameters, so params must remain the
  // first member of StartupLocals.
  if (vdk::net::NetDll_XNetStartup(kCaller, locals.address()) != 0) return false;
  if (vdk::net::XOnlineStartup() != 0) return false;
  // The layer's WSAStartup answers a failure with its code (never -1).
  if (vdk::net::NetDll_WSAStartup(kCaller, kWinsockVersion,
                                  locals.address() + offsetof(StartupLocals, winsock_data)) != 0) {
    vdk::net::XOnlineCleanup();
    vdk::net::NetDll_XNetCleanup(kCaller);
    return false;
  }
  if (state.system_link_port != 0 &&
      vdk::net::NetDll_XNetSetSystemLinkPort(kCaller, state.system_link_port) != 0) {
    vdk::net::NetDll_WSACleanup(kCaller);
    vdk::net::XOnlineCleanup();
    vdk::net::NetDll_XNetCleanup(kCaller);
    return false;
  }
  // Counted only after the last step has succeeded, so a failed start adds no user.
  foundation::MarkNetworkStarted(1);
  return true;
}

bool NetworkShutdown() {
  vdk::guest::Enter<"NetworkShutdown">();
  foundation::ReleaseNetwork();
  return true;
}

uint32_t MakeSocketAddress(uint32_t out, uint32_t host_name, uint16_t port) {
  vdk::guest::Enter<"MakeSocketAddress">();
  // Must come first, since it clears the whole address, including the fields filled below.
  foundation::SockAddrInit(out);
  foundation::ResolveHostAddress(out + offsetof(foundation::SockAddr, address), host_name);
  foundation::SockAddrSetPort(out, port);
  return out;
}

}  // namespace tavo::online::core_runtime
