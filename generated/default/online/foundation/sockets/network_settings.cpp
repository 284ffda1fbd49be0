// Network start-up settings and state, the network release and the framework switches.
#include "online/foundation/sockets/network_settings.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {
namespace {

// Keeps the process-wide network start-up state and a set of framework switches, and shuts the
// network down when its last user releases it. Start-up code fills and reads the plain
// NetworkStartupState, directly through NetworkState or through the setters, and
// MarkNetworkStarted and ReleaseNetwork count its users. The switches are separate atomics, so
// they can be accessed from several threads, whereas the start-up state has no locking of its own.
// A framework reset returns both groups to their defaults.
constexpr uint32_t kCaller = 1;

NetworkStartupState g_network;

// Each member is atomic by itself only; reading two of them gives no consistent snapshot of the
// pair.
struct Switches {
  std::atomic<uint8_t> running{0};
  std::atomic<uint8_t> byte1{0};
  std::atomic<uint8_t> byte2{0};
  std::atomic<uint8_t> byte4{0};
  std::atomic<uint8_t> byte5{0};
  std::atomic<uint32_t> word1{0};
  std::atomic<uint32_t> word2{0};
  std::atomic<uint32_t> word3{0};
  std::atomic<uint32_t> hook{0};
};
Switches g_switches;

// Clears the records only. It does not run the platform clean-ups, which happen in ReleaseNetwork
// while started is still set.
void ResetNetworkSettings() {
  g_network = NetworkStartupState{};
  g_switches.running = 0;
  g_switches.byte1 = 0;
  g_switches.byte2 = 0;
  g_switches.byte4 = 0;
  g_switches.byte5 = 0;
  g_switches.word1 = 0;
  g_switches.word2 = 0;
  g_switches.word3 = 0;
  g_switches.hook = 0;
}
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetNetworkSettings);

}  // namespace

NetworkStartupState& NetworkState() {
  return g_network;
}

void SetNetworkStartupParams(uint32_t params) {
  vdk::guest::Enter<"SetNetworkStartupParams">();
  // Copied byte by byte, so the block keeps its guest order and params needs no alignment.
  for (uint32_t i = 0; i < kNetworkStartupParamsSize; ++i) {
    g_network.params[i] = *vdk::guest::HostOf(params + i);
  }
  g_network.params_supplied = true;
}

void SetNetworkStartupNoFlags(uint8_t value) {
  g_network.no_flags = value;
}

uint8_t GetNetworkStartupNoFlags() {
  return g_network.no_flags;
}

void SetSystemLinkPort(uint16_t port) {
  g_network.system_link_port = port;
}

void MarkNetworkStarted(uint8_t flag) {
  g_network.started = flag != 0;
  ++g_network.start_count;
}

uint8_t IsNetworkStarted() {
  return g_network.started ? 1 : 0;
}

void ReleaseNetwork() {
  vdk::guest::Enter<"ReleaseNetwork">();
  if (!g_network.started) return;
  // Only the release that brings the count to 0 cleans up. After two MarkNetworkStarted(1) calls,
  // the first release leaves 1 and returns, and the second reaches 0 and goes on.
  if (--g_network.start_count != 0) return;
  vdk::net::NetDll_WSACleanup(kCaller);
  vdk::net::XOnlineCleanup();
  vdk::net::NetDll_XNetCleanup(kCaller);
  g_network.started = false;
}

int32_t GetLastSocketError() {
  // The error belongs to the calling thread and a later socket call can replace it, so read it
  // straight after the failure.
  return static_cast<int32_t>(vdk::net::NetDll_WSAGetLastError(kCaller));
}

uint8_t IsFrameworkRunning() {
  return g_switches.running;
}
void SetFrameworkRunning(uint8_t running) {
  g_switches.running = running;
}
// Reads byte1, the switch that SetSwitchByte1 writes and SwitchedLimit tests.
uint8_t GetSwitchByte() {
  return g_switches.byte1;
}
void SetSwitchByte1(uint8_t value) {
  g_switches.byte1 = value;
}
uint8_t GetSwitchByte2() {
  return g_switches.byte2;
}
void SetSwitchByte2On() {
  g_switches.byte2 = 1;
}
void SetSwitchByte2Off() {
  g_switches.byte2 = 0;
}
uint8_t GetSwitchByte4() {
  return g_switches.byte4;
}
void SetSwitchByte4(uint8_t value) {
  g_switches.byte4 = value;
}
uint8_t GetSwitchByte5() {
  return g_switches.byte5;
}
void SetSwitchByte5On() {
  g_switches.byte5 = 1;
}
void SetSwitchByte5Off() {
  g_switches.byte5 = 0;
}
void SetSwitchWord1(uint32_t value) {
  g_switches.word1 = value;
}
void SetSwitchWord2(uint32_t value) {
  g_switches.word2 = value;
}
uint32_t GetSwitchWord1() {
  return g_switches.word1;
}
uint32_t GetSwitchWord2() {
  return g_switches.word2;
}
uint32_t GetSwitchWord3() {
  return g_switches.word3;
}
void SetSwitchWord3(uint32_t value) {
  g_switches.word3 = value;
}
bool HasFrameworkHook() {
  return g_switches.hook != 0;
}
void SetFrameworkHook(uint32_t value) {
  g_switches.hook = value;
}

uint16_t SwitchedLimit() {
  vdk::guest::Enter<"SwitchedLimit">();
  return GetSwitchByte() != 0 ? 31 : 29;
}

}  // namespace tavo::online::foundation
