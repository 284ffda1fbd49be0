// The manager's uses of the global address registry (connections/service_objects/address_registry.h): a released
// port's forms of the registered addresses withdrawn from the service host's address list, and the
// default local address of an object, whose host is chosen by whether the registry is empty.
#pragma once

#include <cstdint>
#include <string>

namespace tavo::online::connection_manager {

// The two host texts of the default local address: DefaultHostText while the registry is empty,
// AlternativeHostText once it holds an address. Defaults "127.0.0.1" (nothing registered: the
// object is reached on this machine) and "0.0.0.0" (any of the registered local addresses). A
// text longer than foundation::kMaxHostNameLength is refused (the setting is kept). A framework
// reset restores the defaults.
inline constexpr const char* kDefaultHostText = "127.0.0.1";
inline constexpr const char* kDefaultAlternativeHostText = "0.0.0.0";
std::string DefaultHostText();
std::string AlternativeHostText();
bool SetDefaultHostText(const std::string& text);
bool SetAlternativeHostText(const std::string& text);

// When the instance has a service host: every registered address, parsed, with `port` as its port
// (its text no longer current), leaves the host's address list (every entry whose text form is
// equal), under that list's lock, taken after the registry's own is left. Nothing without a host.
void WithdrawRegistryAddresses(uint16_t port);

// Runs WithdrawRegistryAddresses(port) when it goes out of scope: for a release that has several
// ways out, all of which withdraw the port's addresses last.
class RegistryAddressWithdrawal {
 public:
  explicit RegistryAddressWithdrawal(uint16_t port) : port_(port) {}
  ~RegistryAddressWithdrawal() { WithdrawRegistryAddresses(port_); }
  RegistryAddressWithdrawal(const RegistryAddressWithdrawal&) = delete;
  RegistryAddressWithdrawal& operator=(const RegistryAddressWithdrawal&) = delete;

 private:
  uint16_t port_;
};

// The object's address operation: slot 1 of its class, (object, result out, address, argument).
inline constexpr uint32_t kAddressOperationSlot = 1;

// A copy of `address` (0 or an address outside guest memory: a default address), its host the
// host text the registry's emptiness selects (resolved as SetAddressHost resolves: dotted text,
// else a name lookup, none under the master lock), its port the current instance's 16-bit
// setting, handed to the object's address operation with (result, the copy, argument); the copy
// is destroyed after. Without an object (0, or one without a class) the result is the generic
// failure {0x80010001}. Returns `result`.
uint32_t ResolveAndForwardAddress(uint32_t result, uint32_t address, uint32_t object,
                                  uint32_t argument);

}  // namespace tavo::online::connection_manager
