// The framework's service object, its setting words, switch byte 6 and the staleness test.
#include "online/foundation/framework/service_object.h"

#include <atomic>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/net_socket.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Set during start-up and read afterwards without locks, as the framework's switches are.
std::atomic<uint32_t> g_service{0};
std::atomic<uint32_t> g_service_word2{0};
std::atomic<uint32_t> g_service_word3{0};
std::atomic<uint8_t> g_switch_byte6{0};
std::atomic<uint32_t (*)()> g_default_maker{nullptr};
std::mutex g_default_mutex;

void ResetServiceState() {
  g_service = 0;
  g_service_word2 = 0;
  g_service_word3 = 0;
  g_switch_byte6 = 0;
}
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetServiceState);

inline constexpr vdk::guest::Method<kServiceSetUpSlot, void(uint32_t)> kSetUp;

// What installing a service object does after it is stored: its provider, then its set-up.
void SetUpInstalled(uint32_t service) {
  const uint32_t provider = At<vdk::be_u32>(service + kServiceProviderOffset);
  if (provider != 0) SetNetworkProvider(provider);
  kSetUp(service);
}

}  // namespace

bool InstallServiceObject(uint32_t service) {
  vdk::guest::Enter<"InstallServiceObject">();
  g_service = service;
  SetUpInstalled(service);
  return true;
}

uint32_t GetServiceObject() {
  return g_service;
}
uint32_t ServiceObjectOrDefault() {
  if (const uint32_t service = g_service.load(); service != 0) [[likely]]
    return service;
  const std::lock_guard lock(g_default_mutex);
  if (const uint32_t service = g_service.load(); service != 0) return service;
  uint32_t (*make)() = g_default_maker.load();
  if (make == nullptr) return 0;
  const uint32_t service = make();
  if (service == 0) return 0;
  // A service object the program installed while the default was made stays installed.
  uint32_t installed = 0;
  if (!g_service.compare_exchange_strong(installed, service)) return installed;
  SetUpInstalled(service);
  return service;
}

bool SetDefaultServiceObjectMaker(uint32_t (*make)()) {
  g_default_maker.store(make);
  return true;
}

uint32_t GetServiceWord2() {
  return g_service_word2;
}
uint32_t GetServiceWord3() {
  return g_service_word3;
}

uint32_t GetSettingWord1() {
  return kSettingWord1;
}
uint32_t GetSettingWord2() {
  return kSettingWord2;
}
uint32_t GetSettingWord3() {
  return kSettingWord3;
}
uint32_t GetSettingWord4() {
  return kSettingWord4;
}
uint32_t GetSettingWord5() {
  return kSettingWord5;
}

void SetSwitchByte6(uint8_t value) {
  g_switch_byte6 = value;
}
uint8_t GetSwitchByte6() {
  return g_switch_byte6;
}

bool IsEntryStale(uint32_t /*policy*/, uint32_t entry, uint64_t now) {
  vdk::guest::Enter<"IsEntryStale">();
  if (At<vdk::be_u32>(entry + StaleEntryFields::kId) == kUnassignedEntryId) {
    return At<vdk::be_u32>(entry + StaleEntryFields::kAttempts) < GetSettingWord3();
  }
  const uint64_t stamp = At<vdk::be_u64>(entry + StaleEntryFields::kTimeStamp);
  return static_cast<int64_t>(now - stamp) > kStaleAfterMilliseconds;
}

}  // namespace tavo::online::foundation
