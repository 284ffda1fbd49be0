// Proxy settings (collections_web_records.h): a plain value record of three owned texts and a
// port. Every text is secret: replaced and freed blocks are wiped, and none is ever logged. The
// proxy a transfer uses is taken from the framework's proxy setting (ProxySettingsFromSetting):
// the one installed with SetFrameworkProxySetting, else the program's setting net_http_proxy
// ("host:port", empty for none) with the login from the environment variables below, so that no
// password is ever written to a settings file; nothing is built in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::online::collections {

// The default constructor: host, user and password the one-byte empty text (never null), port 0.
// Returns the settings.
uint32_t ProxySettingsInit(uint32_t settings);
// From values: copies of the FrameworkStrings at host, user and password (a null one stays
// null) in the order host, port, user, password. Returns the settings.
uint32_t ProxySettingsInitFrom(uint32_t settings, uint32_t host, uint32_t port, uint32_t user,
                               uint32_t password);
// The other name of the constructor from values.
inline constexpr auto ProxySettingsFromValues = &ProxySettingsInitFrom;
// Frees password, user and host in this order (wiped), skipping null ones; the port becomes 0.
void ProxySettingsDestroy(uint32_t settings);
// Field = the FrameworkString at `text` (nothing when it is the field's own characters).
void ProxySetHost(uint32_t settings, uint32_t text);
void ProxySetUser(uint32_t settings, uint32_t text);
void ProxySetPassword(uint32_t settings, uint32_t text);

// The framework's proxy setting: host ("" for no proxy), port, user name and password. A framework
// reset clears it; replaced values are wiped.
struct ProxySetting {
  std::string host;
  uint32_t port = 0;
  std::string user;
  std::string password;
};
void SetFrameworkProxySetting(const ProxySetting& setting);
// Back to the program's setting.
void ClearFrameworkProxySetting();
// The proxy's login, read from the environment when the program's setting names a proxy.
inline constexpr char kProxyUserVariable[] = "TAVO_HTTP_PROXY_USER";
inline constexpr char kProxyPasswordVariable[] = "TAVO_HTTP_PROXY_PASSWORD";
// The setting of `text` ("host:port"; empty: no proxy) and the login texts (null: none); nothing
// when the text is not a host name or address (letters, digits, '.', '-' and '_' only: no login,
// scheme, path, query or space in it) and a port of 1 to 65535.
std::optional<ProxySetting> ParseProxySetting(std::string_view text, const char* user,
                                              const char* password);
// Constructs `settings` from the framework's proxy setting (empty texts when none is set), as
// the transfer set-up fills its record. Returns the settings; a text the allocator refuses is
// left null.
uint32_t ProxySettingsFromSetting(uint32_t settings);

}  // namespace tavo::online::collections
