// Proxy settings: constructors, destructor, setters and the framework's proxy setting.
#include "online/collections/proxy_settings.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_web_records.h"
#include "online/collections/secret_strings.h"
#include "online/foundation/framework/state.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

constexpr uint32_t kHost = offsetof(ProxySettings, host);
constexpr uint32_t kUser = offsetof(ProxySettings, user);
constexpr uint32_t kPassword = offsetof(ProxySettings, password);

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
  bool installed = false;  // set by SetFrameworkProxySetting; else the program's settings hold
};

SettingStore& Store() {
  static SettingStore store;
  return store;
}

void ReplaceSetting(ProxySetting next, bool installed) {
  SettingStore& store = Store();
  std::lock_guard lock(store.mutex);
  store.installed = installed;
  Wipe(store.setting.host);
  Wipe(store.setting.user);
  Wipe(store.setting.password);
  store.setting = std::move(next);
  Wipe(next.host);
  Wipe(next.user);
  Wipe(next.password);
}

void ResetSetting() {
  ReplaceSetting(ProxySetting{}, false);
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
  ReplaceSetting(setting, true);
}

void ClearFrameworkProxySetting() {
  ReplaceSetting(ProxySetting{}, false);
}

namespace {

void WipeSetting(ProxySetting& setting) {
  Wipe(setting.host);
  Wipe(setting.user);
  Wipe(setting.password);
  setting.port = 0;
}

// Parses into `setting` itself (empty on entry): no text is moved, so no copy of the login is
// left behind in a moved-from text. False, with `setting` untouched, when the text is refused.
bool ParseInto(std::string_view text, const char* user, const char* password,
               ProxySetting& setting) {
  if (text.empty()) return true;
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  const std::string_view host = text.substr(0, colon);
  for (const char c : host) {
    // A host name or dotted address only (letters, digits, '.', '-', '_'): no login, scheme,
    // path, query, escape or space inside it.
    const bool name_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!name_char) return false;
  }
  uint32_t port = 0;
  for (const char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + static_cast<uint32_t>(c - '0');
    if (port > 65535) return false;
  }
  if (port == 0) return false;
  setting.host.assign(host);
  setting.port = port;
  if (user != nullptr) setting.user.assign(user);
  if (password != nullptr) setting.password.assign(password);
  return true;
}

}  // namespace

std::optional<ProxySetting> ParseProxySetting(std::string_view text, const char* user,
                                              const char* password) {
  std::optional<ProxySetting> result(std::in_place);
  if (!ParseInto(text, user, password, *result)) {
    WipeSetting(*result);
    result.reset();
  }
  return result;
}

namespace {

// The program's setting parsed into `setting`; the copy of the setting's text is wiped.
void ProgramProxySetting(ProxySetting& setting) {
  std::string text = vdk::cvar::Library().net_http_proxy.Get();
  const bool taken = ParseInto(text, std::getenv(kProxyUserVariable),
                               std::getenv(kProxyPasswordVariable), setting);
  Wipe(text);
  if (!taken) {
    WipeSetting(setting);
    // The text may hold a login by mistake: it is never logged.
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "net_http_proxy is not host:port (a port of 1 to 65535); no proxy is used");
  }
}

}  // namespace

uint32_t ProxySettingsFromSetting(uint32_t settings) {
  vdk::guest::Enter<"ProxySettingsFromSetting">();
  SettingStore& store = Store();
  std::lock_guard lock(store.mutex);
  ProxySetting program;
  if (!store.installed) ProgramProxySetting(program);
  const ProxySetting& setting = store.installed ? store.setting : program;
  StringFromHostText(settings + kHost, setting.host);
  At<ProxySettings>(settings).port = setting.port;
  StringFromHostText(settings + kUser, setting.user);
  StringFromHostText(settings + kPassword, setting.password);
  WipeSetting(program);
  return settings;
}

}  // namespace tavo::online::collections
