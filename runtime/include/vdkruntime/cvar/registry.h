// The flag registry: every flag of the process by name, its value as text, where that value came
// from, and the callbacks that watch it.
//
// Values come from four sources, ranked: the configuration file (LoadConfig) below the environment
// (ApplyEnvironment) below the command line (Init) below the program itself (SetFlagByName). A
// source never replaces a value that a higher-ranked source set, so "--fullscreen=false" on the
// command line wins over "fullscreen = true" in the file whatever the order of the calls.
//
// A name that no flag has yet keeps its value pending: the value is applied when a flag of that
// name is registered (so flags registered after the command line was parsed still see it), and
// UnclaimedFlags lists what is still pending.
//
// Thread-safe. A flag's setter and getter run under the registry's lock and must not call back
// into the registry; change callbacks run after the lock is released, on the thread that made the
// change, and may use the registry.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdkruntime/cvar/value_text.h>

namespace vdk::cvar {

enum class FlagId : uint32_t {};

enum class FlagSource : uint8_t {
  kDefault = 0,
  kConfig = 1,
  kEnvironment = 2,
  kCommandLine = 3,
  kRuntime = 4,
};

// "default", "config", "environment", "command line", "runtime".
std::string_view FlagSourceName(FlagSource source);

// A flag as its owner registers it. The owner keeps the value: the setter parses a text and
// stores it, the getter gives the stored value as text.
struct FlagEntry {
  // Lower-case letters, digits and '_', not starting with a digit (the environment variable of a
  // flag is its name upper-cased, so names differing only in case could not be told apart).
  std::string name;
  FlagType type = FlagType::kString;
  std::string category;
  std::string description;
  // The default as text, for listings.
  std::string default_value;
  // Stores the value the text gives and returns true; returns false and leaves the value as it
  // was when the text is not a valid value.
  std::function<bool(std::string_view text)> setter;
  std::function<std::string()> getter;
};

// True for a name RegisterFlag accepts.
bool IsValidFlagName(std::string_view name);

// Registers the flag and applies a pending value of its name. Nothing for an invalid name, a
// missing setter or getter, or a name already registered (each reported as an error in the "cvar"
// log category).
std::optional<FlagId> RegisterFlag(FlagEntry entry);

// Removes the flag; false when no flag has the name (or the id). Its change callbacks stay
// registered and see a flag registered later under the same name.
bool UnregisterFlag(std::string_view name);
bool UnregisterFlag(FlagId id);

// The flag's value as text; nothing when no flag has the name.
std::optional<std::string> GetFlagByName(std::string_view name);

enum class SetFlagStatus : uint8_t {
  kChanged,       // the value changed; the change callbacks ran
  kUnchanged,     // the text gave the value the flag already had; no callback ran
  kKept,          // a higher-ranked source set the flag; the value was left as it is
  kPending,       // no flag has the name; the value waits for its registration
  kUnknownFlag,   // no flag has the name (a change by the program is not kept pending)
  kInvalidName,   // the name is not a valid flag name
  kInvalidValue,  // the text is not a value of the flag's type; the value was left as it is
};

struct SetFlagResult {
  SetFlagStatus status = SetFlagStatus::kUnchanged;
  // For the failures: a message naming the flag, the text and what was expected.
  std::string error;

  bool ok() const { return status <= SetFlagStatus::kPending; }
};

// Sets the flag from the text as the program (the highest-ranked source).
SetFlagResult SetFlagByName(std::string_view name, std::string_view text);

// Sets the flag from the text as the given source would (see the ranking above); an unknown name
// becomes pending unless the source is kRuntime.
SetFlagResult SetFlagFromSource(std::string_view name, std::string_view text, FlagSource source);

// Called with the flag's new value as text after every change of it, whatever the source; not
// called when a set leaves the value as it was.
using ChangeCallback = std::function<void(std::string_view new_value)>;
enum class ChangeCallbackId : uint64_t {};

// The name need not be registered yet. Callbacks of one name run in registration order.
ChangeCallbackId RegisterChangeCallback(std::string_view name, ChangeCallback callback);
// A callback already running or about to run on another thread may still run once.
void UnregisterChangeCallback(ChangeCallbackId id);

struct FlagInfo {
  FlagId id{};
  std::string name;
  FlagType type = FlagType::kString;
  std::string category;
  std::string description;
  std::string default_value;
  std::string value;
  FlagSource source = FlagSource::kDefault;
};

// Every registered flag, sorted by name.
std::vector<FlagInfo> ListFlags();
std::optional<FlagInfo> FindFlag(std::string_view name);

// Names with a pending value (given on the command line, in the environment or in the
// configuration file, and not registered since), sorted.
std::vector<std::string> UnclaimedFlags();

}  // namespace vdk::cvar
