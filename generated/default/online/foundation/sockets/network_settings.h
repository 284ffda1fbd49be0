// The network start-up's process-wide settings and state (read by the core runtime's start-up),
// the result-less network release, and a handful of framework switches with one-line accessors.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The start-up parameter block: byte 0 its size (13), byte 1 flags, eleven parameter bytes.
inline constexpr uint32_t kNetworkStartupParamsSize = 13;

// Copies the 13 bytes at `params` into the block and marks it supplied.
void SetNetworkStartupParams(uint32_t params);
void SetNetworkStartupNoFlags(uint8_t value);
uint8_t GetNetworkStartupNoFlags();
void SetSystemLinkPort(uint16_t port);
// NetworkStarted = flag, the start count + 1 (8 bits, wrapping).
void MarkNetworkStarted(uint8_t flag);
uint8_t IsNetworkStarted();
// While started: the count - 1, and at 0 the clean-ups (Winsock, the online library, the secure
// network layer) and NetworkStarted 0.
void ReleaseNetwork();
// The platform's last socket error of this thread.
int32_t GetLastSocketError();

// The state the start-up reads and writes (host-side values; the block's bytes in order).
struct NetworkStartupState {
  bool started = false;
  uint8_t start_count = 0;
  uint8_t params[kNetworkStartupParamsSize] = {};
  bool params_supplied = false;
  uint8_t no_flags = 0;
  uint16_t system_link_port = 0;
};
// The process-wide state (callers serialise start-up and shutdown, as the framework does).
NetworkStartupState& NetworkState();

// Framework switches.
uint8_t IsFrameworkRunning();
void SetFrameworkRunning(uint8_t running);
uint8_t GetSwitchByte();
void SetSwitchByte1(uint8_t value);
uint8_t GetSwitchByte2();
void SetSwitchByte2On();
void SetSwitchByte2Off();
uint8_t GetSwitchByte4();
void SetSwitchByte4(uint8_t value);
uint8_t GetSwitchByte5();
void SetSwitchByte5On();
void SetSwitchByte5Off();
void SetSwitchWord1(uint32_t value);
void SetSwitchWord2(uint32_t value);
uint32_t GetSwitchWord1();
uint32_t GetSwitchWord2();
uint32_t GetSwitchWord3();
void SetSwitchWord3(uint32_t value);
bool HasFrameworkHook();
void SetFrameworkHook(uint32_t value);
// 31 while switch byte 1 is set, else 29.
uint16_t SwitchedLimit();

}  // namespace tavo::online::foundation
