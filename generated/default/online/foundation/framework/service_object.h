// The framework's process-wide service object and setting words. Endpoints unregister their
// addresses from the service object (its slot 3); its second word may name a network provider,
// which installing it makes the framework's provider (sockets/net_socket.h). It is the global
// address registry (connections/service_objects/address_registry.h), whose default object is installed when the
// program installs none. The setting words are tuning values of the program, read only; switch
// byte 6 is read by the connection layer.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

inline constexpr uint32_t kServiceUnregisterSlot = 3;
inline constexpr uint32_t kServiceSetUpSlot = 6;
inline constexpr uint32_t kServiceProviderOffset = 4;

// The service object; the provider word's provider when it is non-zero (a zero word keeps the
// provider in force); then the service's slot 6. True.
bool InstallServiceObject(uint32_t service);
uint32_t GetServiceObject();
// The installed service object; when none is installed, the default one made by the maker the
// connection layer registers (its address registry), installed first. 0 without a maker or when
// the maker has no memory. Threads asking at once install one object once; a service object the
// program installs while the default is made stays installed (and is answered).
uint32_t ServiceObjectOrDefault();
// The default service object's maker (0 answers none). Registered once at start-up.
bool SetDefaultServiceObjectMaker(uint32_t (*make)());
uint32_t GetServiceWord2();
uint32_t GetServiceWord3();

// The setting words' values.
inline constexpr uint32_t kSettingWord1 = 8;
inline constexpr uint32_t kSettingWord2 = 4;
inline constexpr uint32_t kSettingWord3 = 3;
inline constexpr uint32_t kSettingWord4 = 30000;
inline constexpr uint32_t kSettingWord5 = 10;
uint32_t GetSettingWord1();
uint32_t GetSettingWord2();
uint32_t GetSettingWord3();
uint32_t GetSettingWord4();
uint32_t GetSettingWord5();

void SetSwitchByte6(uint8_t value);
uint8_t GetSwitchByte6();

// The entry's id (+0), 64-bit time stamp in milliseconds (+8) and attempt count (+16).
struct StaleEntryFields {
  static constexpr uint32_t kId = 0;
  static constexpr uint32_t kTimeStamp = 8;
  static constexpr uint32_t kAttempts = 16;
};
inline constexpr uint32_t kUnassignedEntryId = 0xFFFFFFFF;
inline constexpr int64_t kStaleAfterMilliseconds = 60000;
// An unassigned entry (id 0xFFFFFFFF): its attempts are below setting word 3. Any other: now -
// time stamp > 60000 as a signed 64-bit difference. The policy is not read.
bool IsEntryStale(uint32_t policy, uint32_t entry, uint64_t now);

}  // namespace tavo::online::foundation
