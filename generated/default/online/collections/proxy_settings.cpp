// Proxy settings: constructors, destructor, setters and the framework's proxy setting.
#include "online/collections/proxy_settings.h"

#include <mutex>
#include <string>

#include <vdk/guest/guest.h>

#include "online/collections/collections_web_records.h"
#include "online/collections/secret_strings.h"
#include "online/foundation/framework/state.h"
#include "online/strings/framework_string.h"
#include "online/strings/strings_text_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

constexpr uint32_t kHost = 0;
constexpr uint32_t kUser = 8;
constexpr uint32_t kPassword = 12;

uint32_t CharsOf(uint32_t string) {
  return string == 0 ? 0 : At<strings::FrameworkString>(string).chars;
}

// Zeroes the text's whole buffer (a moved-from text keeps its bytes there) and empties it.
void Wipe(std::string& text) {
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
  text.clear();
}

struct SettingStore {
  std::mutex mutex;
  ProxySetting setting;
};

SettingStore& Store() {
  static SettingStore store;
  return store;
}

void ReplaceSetting(ProxySetting next) {
  SettingStore& store = Store();
  std::lock_guard lock(store.mutex);
  Wipe(store.setting.host);
  Wipe(store.setting.user);
  Wipe(store.setting.password);
  store.setting = std::move(next);
  Wipe(next.host);
  Wipe(next.user);
  Wipe(next.password);
}

void ResetSetting() {
  ReplaceSetting(ProxySetting{});
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetSetting);

}  // namespace

uint32_t ProxySettingsInit(uint32_t settings) {
  vdk::guest::Enter<"ProxySettingsInit">();
  strings::StringInitEmpty(settings + kHost);
  At<ProxySettings>(settings).port = 0;
  strings::StringInitEmpty(settings + kUser);
  strings::StringInitEmpty(settings + kPassword);
  return settings;
}

uint32_t ProxySettingsInitFrom(uint32_t settings, uint32_t host, uint32_t port, uint32_t user,
                               uint32_t password) {
  vdk::guest::Enter<"ProxySettingsInitFrom">();
  strings::DuplicateString(settings + kHost, CharsOf(host));
  At<ProxySettings>(settings).port = port;
  strings::DuplicateString(settings + kUser, CharsOf(user));
  strings::DuplicateString(settings + kPassword, CharsOf(password));
  return settings;
}

void ProxySettingsDestroy(uint32_t settings) {
  vdk::guest::Enter<"ProxySettingsDestroy">();
  SecretStringDestroy(settings + kPassword);
  SecretStringDestroy(settings + kUser);
  SecretStringDestroy(settings + kHost);
  At<ProxySettings>(settings).port = 0;  // a part of the proxy's login too
}

void ProxySetHost(uint32_t settings, uint32_t text) {
  vdk::guest::Enter<"ProxySetHost">();
  SecretStringAssign(settings + kHost, text);
}

void ProxySetUser(uint32_t settings, uint32_t text) {
  vdk::guest::Enter<"ProxySetUser">();
  SecretStringAssign(settings + kUser, text);
}

void ProxySetPassword(uint32_t settings, uint32_t text) {
  vdk::guest::Enter<"ProxySetPassword">();
  SecretStringAssign(settings + kPassword, text);
}

void SetFrameworkProxySetting(const ProxySetting& setting) {
  ReplaceSetting(setting);
}

void ClearFrameworkProxySetting() {
  ReplaceSetting(ProxySetting{});
}

uint32_t ProxySettingsFromSetting(uint32_t settings) {
  vdk::guest::Enter<"ProxySettingsFromSetting">();
  SettingStore& store = Store();
  std::lock_guard lock(store.mutex);
  StringFromHostText(settings + kHost, store.setting.host);
  At<ProxySettings>(settings).port = store.setting.port;
  StringFromHostText(settings + kUser, store.setting.user);
  StringFromHostText(settings + kPassword, store.setting.password);
  return settings;
}

}  // namespace tavo::online::collections
