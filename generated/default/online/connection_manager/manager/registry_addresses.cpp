// The manager's uses of the global address registry.
#include "online/connection_manager/manager/registry_addresses.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connections/service_objects/address_registry.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {
namespace {

using shared_objects::EndpointAddressRecord;
using vdk::guest::At;

constexpr uint32_t kGenericFailure = 0x80010001;

// One mutex guards both texts. The getters, the setters and the framework reset each take it, so a
// reader sees a whole string even while another thread replaces it.
struct HostTexts {
  std::mutex mutex;
  std::string default_text{kDefaultHostText};
  std::string alternative_text{kDefaultAlternativeHostText};
};
// The texts are built on the first call, so a caller that runs during static initialisation still
// finds them constructed.
HostTexts& Texts() {
  static HostTexts texts;
  return texts;
}
void ResetHostTexts() {
  HostTexts& texts = Texts();
  const std::lock_guard lock(texts.mutex);
  texts.default_text = kDefaultHostText;
  texts.alternative_text = kDefaultAlternativeHostText;
}
[[maybe_unused]] const bool g_texts_registered = foundation::OnFrameworkReset(&ResetHostTexts);

// A text longer than the limit is refused and the old setting stays. A text of exactly
// kMaxHostNameLength characters is accepted, which is what lets ResolveAndForwardAddress copy a
// stored text into a buffer one byte larger than that limit.
bool StoreText(std::string& setting, const std::string& text) {
  if (text.size() > foundation::kMaxHostNameLength) return false;
  const std::lock_guard lock(Texts().mutex);
  setting = text;
  return true;
}

// Every entry of the host's list whose text form equals `address`'s, taken out. The list is
// searched again after each removal (a walk must not go on from a node it has given back), at most
// once per entry it held.
void RemoveHostAddress(uint32_t locked, uint32_t address) {
  // Held across the count and all the removals, so the bound stays true for the list being
  // searched.
  const core_runtime::FrameworkScopedLock lock(locked);
  const uint32_t list = locked + static_cast<uint32_t>(offsetof(LockedAddressList, addresses));
  // The extra round is for the search that finds nothing: with three entries the bound is 4,
  // enough for three removals and one miss. The sum is made in 64 bits so that the largest 32-bit
  // count cannot wrap to zero and skip the loop.
  for (uint64_t bound = uint64_t{AddressListCount(list)} + 1; bound != 0; --bound) {
    if (!EraseEqualAddress(list, address)) return;
  }
}

}  // namespace

std::string DefaultHostText() {
  (void)g_texts_registered;
  // The returned copy is made before the lock is let go, so the caller owns a string that later
  // changes do not touch.
  const std::lock_guard lock(Texts().mutex);
  return Texts().default_text;
}
std::string AlternativeHostText() {
  const std::lock_guard lock(Texts().mutex);
  return Texts().alternative_text;
}
bool SetDefaultHostText(const std::string& text) {
  return StoreText(Texts().default_text, text);
}
bool SetAlternativeHostText(const std::string& text) {
  return StoreText(Texts().alternative_text, text);
}

// Works on a private copy of the registry's list, because each entry is given the port before it
// is compared, and the registry's own addresses must keep theirs. Does nothing without a host
// object.
void WithdrawRegistryAddresses(uint16_t port) {
  vdk::guest::Enter<"WithdrawRegistryAddresses">();
  const uint32_t host = serialisation::GetSlot1Object();
  if (host == 0) return;
  vdk::guest::StackLocal<strings::LinkedList> current;
  if (!ConstructAddressList(current.address())) return;
  connections::CopyRegistryAddresses(current.address());
  const uint32_t locked = HostAddresses(host);
  FindInAddressList(current.address(), [&](uint32_t address) {
    EnsureAddressParsed(address);
    SetAddressPort(address, port);
    RemoveHostAddress(locked, address);
    // False means "not found", so the walk goes on to the next address instead of ending at the
    // first one.
    return false;
  });
  DestroyAddressList(current.address());
}

uint32_t ResolveAndForwardAddress(uint32_t result, uint32_t address, uint32_t object,
                                  uint32_t argument) {
  vdk::guest::Enter<"ResolveAndForwardAddress">();
  // A missing object, or one whose first word is zero, has no method table to call through, so the
  // failure is stored in the result before any address is built.
  if (object == 0 || !vdk::guest::Holds<vdk::be_u32>(object) || At<vdk::be_u32>(object) == 0) {
    return foundation::StoreResult(result, kGenericFailure);
  }
  vdk::guest::StackLocal<EndpointAddressRecord> copy;
  if (address != 0 && vdk::guest::Holds<EndpointAddressRecord>(address)) {
    ConstructEndpointAddressCopy(copy.address(), address);
  } else {
    // A missing address is no failure: the host and port are then set on an empty one.
    ConstructEndpointAddress(copy.address());
  }
  const std::string host =
      connections::AddressRegistryEmpty() ? DefaultHostText() : AlternativeHostText();
  vdk::guest::StackLocal<std::array<char, foundation::kMaxHostNameLength + 1>> text;
  // The added one carries the terminating zero along.
  std::memcpy(text->data(), host.c_str(), host.size() + 1);
  EnsureAddressParsed(copy.address());
  SetAddressHost(copy.address(), text.address());
  SetAddressPort(copy.address(), static_cast<uint16_t>(serialisation::GetInstanceShortSetting()));
  // The copy lives in this frame and is destroyed right after the call, so its address is good
  // only while the call runs. The caller's own address is left unchanged, and the call's return
  // value is dropped: the result's address is returned instead.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAddressOperationSlot, object, result, copy.address(), argument);
  DestroyEndpointAddress(copy.address());
  return result;
}

}  // namespace tavo::online::connection_manager
