// What the event session takes from outside the framework: its settings (the two login texts,
// the configuration's two server keys and the address text's two parameter keys, the three
// user-id text formats), the configuration store it reads the server from, and the console's
// sign-in and network queries, which tests replace with doubles.
//
// The login texts and the server's address text start from the program's settings
// (net_event_login_name, net_event_login_text, net_event_server: empty, so there is no server
// and the session waits in its first state). The login text is a secret: never logged, its host
// copies wiped. A framework reset gives every setting, the configuration and the platform calls
// their defaults back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::online::protocol_types {

// The configuration keys the session looks its server up under, in this order.
inline constexpr std::string_view kEventServerKey = "event_server";
inline constexpr std::string_view kEventServerFallbackKey = "event_server_fallback";
// The address text's parameters: the server's host name and its lookup number.
inline constexpr std::string_view kEventServerHostParameter = "host";
inline constexpr std::string_view kEventServerLookupParameter = "lookupid";
// The framework's named registered value the start sets to 1 when the framework's switch byte is
// set (nothing when no value of that name is registered).
inline constexpr std::string_view kEventReportingValueName = "event_reporting";
// The user-id texts (fmt formats): the signed-in user's 64-bit id in 16 upper-case hexadecimal
// digits; the machine id text alone; the machine id text and the user key in decimal.
inline constexpr std::string_view kUserIdFormat = "user:{:016X}";
inline constexpr std::string_view kMachineIdFormat = "machine:{}";
inline constexpr std::string_view kMachineUserFormat = "machine:{}:{}";

// The two login texts: the setting's values, or those given to SetEventLoginTexts.
std::string EventLoginName();
std::string EventLoginText();
// Overwrites a host copy of a secret before its storage goes.
void WipeHostText(std::string& text);
void SetEventLoginTexts(std::string_view name, std::string_view text);

// How long the shut-down waits for the server's log-out before it cancels it (10,000 ms by
// default, -1 no limit; a framework reset restores the default), so a server that never answers
// cannot hold up the game's exit.
inline constexpr int32_t kDefaultLogOutLimitMs = 10000;
int32_t EventLogOutLimitMs();
void SetEventLogOutLimitMs(int32_t limit_ms);

// The configuration store (one per program): key -> text. The first server key holds the
// net_event_server setting when it is not empty.
enum class ConfigurationStatus : uint32_t { kFound = 1, kUnavailable = 2, kAbsent = 3 };
ConfigurationStatus LookupConfigurationText(std::string_view key, std::string& text);
void SetConfigurationText(std::string_view key, std::string_view text);
void RemoveConfigurationText(std::string_view key);
// Whether the store is there at all (GetConfigurationObject): true unless a test takes it away.
bool ConfigurationAvailable();
void SetConfigurationAvailable(bool available);

// The console queries the session makes, as host functions over guest words. Defaults: the
// runtime's system software and network layer.
struct EventSessionPlatform {
  // The sign-in state of a user index (0 signed out, 1 locally, 2 online).
  uint32_t (*signin_state)(uint32_t user_index);
  // The user's 64-bit id into the u64 at guest address `out`: 0 when given.
  uint32_t (*user_id)(uint32_t user_index, uint32_t out);
  // The title address record (36 bytes) at guest address `record`: the flags.
  uint32_t (*title_address)(uint32_t record);
  // The machine id of the title address record at `record` into the u64 at `out`: 0 when given.
  uint32_t (*machine_id)(uint32_t record, uint32_t out);
  // The connection status of an IPv4 address (2 connected).
  uint32_t (*connect_status)(uint32_t address);
};
const EventSessionPlatform& CurrentEventSessionPlatform();
// Installs `platform` (copied); nothing restores the defaults.
void SetEventSessionPlatform(const EventSessionPlatform& platform);
EventSessionPlatform DefaultEventSessionPlatform();

// Console sign-in states and the connected status.
inline constexpr uint32_t kSignedOut = 0;
inline constexpr uint32_t kSignedInOnline = 2;
inline constexpr uint32_t kConnectedStatus = 2;

}  // namespace tavo::online::protocol_types
