// The event session's settings, configuration store and platform calls.
#include "online/protocol_types/event_session/event_session_settings.h"

#include <map>
#include <mutex>

#include <string.h>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/records.h>
#include <vdkruntime/system/users.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::protocol_types {
namespace {

// One process-wide set of values behind one mutex. While loaded is false, the login texts and the
// server key have not yet been taken from the program's settings; Loaded() does that on first
// need. The log-out limit and the platform calls have no program setting behind them and do not
// depend on loaded. The std::less<> comparison lets find take a string_view without building a
// string.
struct Settings {
  std::mutex mutex;
  bool loaded = false;
  std::string login_name;
  std::string login_text;
  std::map<std::string, std::string, std::less<>> configuration;
  bool configuration_available = true;
  int32_t log_out_limit_ms = kDefaultLogOutLimitMs;
  EventSessionPlatform platform = DefaultEventSessionPlatform();
};

Settings& State() {
  // Allocated once and never deleted, so no destructor at program exit can take the mutex or the
  // texts away from a thread or reset callback still using them.
  static Settings* settings = new Settings;
  return *settings;
}

// The settings read once per framework generation; the caller holds the mutex.
Settings& Loaded() {
  Settings& settings = State();
  if (!settings.loaded) {
    settings.login_name = vdk::cvar::Library().net_event_login_name.Get();
    settings.login_text = vdk::cvar::Library().net_event_login_text.Get();
    const std::string server = vdk::cvar::Library().net_event_server.Get();
    // An empty setting adds no key, so a lookup answers kAbsent instead of kFound with an empty
    // text.
    if (!server.empty()) settings.configuration[std::string(kEventServerKey)] = server;
    settings.loaded = true;
  }
  return settings;
}

void ForgetSettings() {
  Settings& settings = State();
  std::lock_guard lock(settings.mutex);
  // Wiped rather than just cleared, because clear() alone leaves the characters in the string's
  // storage.
  WipeHostText(settings.login_text);
  settings.login_name.clear();
  for (auto& [key, text] : settings.configuration)
    WipeHostText(text);
  settings.configuration.clear();
  settings.configuration_available = true;
  settings.log_out_limit_ms = kDefaultLogOutLimitMs;
  settings.platform = DefaultEventSessionPlatform();
  // Makes the next Loaded() read the program's settings again, so texts set at run time do not
  // outlive the reset.
  settings.loaded = false;
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetSettings);

uint32_t SystemSigninState(uint32_t user_index) {
  return vdk::system::XamUserGetSigninState(user_index);
}
uint32_t SystemUserId(uint32_t user_index, uint32_t out) {
  return vdk::system::XamUserGetXUID(user_index, vdk::GuestPtr<vdk::be_u64>(out));
}
uint32_t SystemTitleAddress(uint32_t record) {
  return vdk::net::NetDll_XNetGetTitleXnAddr(0, vdk::GuestPtr<vdk::net::TitleAddress>(record));
}
uint32_t SystemMachineId(uint32_t record, uint32_t out) {
  return static_cast<uint32_t>(vdk::net::NetDll_XNetXnAddrToMachineId(
      0, vdk::GuestPtr<vdk::net::TitleAddress>(record), vdk::GuestPtr<vdk::be_u64>(out)));
}
uint32_t SystemConnectStatus(uint32_t address) {
  return vdk::net::NetDll_XNetGetConnectStatus(0, address);
}

}  // namespace

void WipeHostText(std::string& text) {
  // explicit_bzero is used because a plain memset before a clear may be optimised away. It covers
  // size() characters, so it has to run before the text is shortened.
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

std::string EventLoginName() {
  std::lock_guard lock(State().mutex);
  return Loaded().login_name;
}

std::string EventLoginText() {
  std::lock_guard lock(State().mutex);
  return Loaded().login_text;
}

void SetEventLoginTexts(std::string_view name, std::string_view text) {
  std::lock_guard lock(State().mutex);
  // Loading comes first: if the first load came after these assignments, it would overwrite both
  // texts with the program's settings.
  Settings& settings = Loaded();
  settings.login_name = name;
  WipeHostText(settings.login_text);
  settings.login_text = text;
}

ConfigurationStatus LookupConfigurationText(std::string_view key, std::string& text) {
  std::lock_guard lock(State().mutex);
  Settings& settings = Loaded();
  // Checked before the key, so an unavailable store hides even keys it holds. The caller's text is
  // written only for kFound.
  if (!settings.configuration_available) return ConfigurationStatus::kUnavailable;
  const auto found = settings.configuration.find(key);
  if (found == settings.configuration.end()) return ConfigurationStatus::kAbsent;
  text = found->second;
  return ConfigurationStatus::kFound;
}

void SetConfigurationText(std::string_view key, std::string_view text) {
  std::lock_guard lock(State().mutex);
  // A new key gets an empty slot here, for which the wipe does nothing.
  std::string& slot = Loaded().configuration[std::string(key)];
  WipeHostText(slot);
  slot = text;
}

void RemoveConfigurationText(std::string_view key) {
  std::lock_guard lock(State().mutex);
  Settings& settings = Loaded();
  if (const auto found = settings.configuration.find(key); found != settings.configuration.end()) {
    WipeHostText(found->second);
    // loaded stays true, so a removed server key does not come back from the program's setting
    // until a framework reset.
    settings.configuration.erase(found);
  }
}

int32_t EventLogOutLimitMs() {
  std::lock_guard lock(State().mutex);
  return State().log_out_limit_ms;
}

void SetEventLogOutLimitMs(int32_t limit_ms) {
  std::lock_guard lock(State().mutex);
  State().log_out_limit_ms = limit_ms;
}

bool ConfigurationAvailable() {
  std::lock_guard lock(State().mutex);
  return Loaded().configuration_available;
}

void SetConfigurationAvailable(bool available) {
  std::lock_guard lock(State().mutex);
  Loaded().configuration_available = available;
}

EventSessionPlatform DefaultEventSessionPlatform() {
  // Filled by position, so the order must match the struct's fields. Several of these functions
  // share a signature, and swapping two of those would still compile.
  return {&SystemSigninState, &SystemUserId, &SystemTitleAddress, &SystemMachineId,
          &SystemConnectStatus};
}

const EventSessionPlatform& CurrentEventSessionPlatform() {
  std::lock_guard lock(State().mutex);
  return State().platform;
}

void SetEventSessionPlatform(const EventSessionPlatform& platform) {
  std::lock_guard lock(State().mutex);
  State().platform = platform;
}

}  // namespace tavo::online::protocol_types
