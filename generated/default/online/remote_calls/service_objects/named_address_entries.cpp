// Named address entries and their list.
#include "online/remote_calls/service_objects/named_address_entries.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/remote_calls/service_objects/service_object_methods.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kNamedAddressSlots{kDeleteNamedAddressEntryEntry.kAddress};
constinit const foundation::FrameworkClass kNamedAddressClass{"NamedAddressEntry",
                                                              kNamedAddressSlots};

uint32_t RuntimeConnectStatus(uint32_t caller, uint32_t address) {
  return vdk::net::NetDll_XNetGetConnectStatus(caller, address);
}
int32_t RuntimeUnregisterInAddr(uint32_t caller, uint32_t address) {
  return vdk::net::NetDll_XNetUnregisterInAddr(caller, address);
}
constinit const NamedAddressPlatform kRuntimePlatform{&RuntimeConnectStatus,
                                                      &RuntimeUnregisterInAddr};
std::atomic<const NamedAddressPlatform*> g_platform{&kRuntimePlatform};

// The list of the framework generation: host state over guest entries, forgotten with the
// framework's state. The lock is always taken (the list is host memory).
std::mutex g_list_lock;
std::vector<uint32_t> g_entries;
void ResetNamedAddressEntries() {
  const std::lock_guard held(g_list_lock);
  g_entries.clear();
  g_platform.store(&kRuntimePlatform);
}
[[maybe_unused]] const bool g_reset_registered =
    foundation::OnFrameworkReset(&ResetNamedAddressEntries);

}  // namespace

const NamedAddressPlatform* SetNamedAddressPlatform(const NamedAddressPlatform* platform) {
  return g_platform.exchange(platform != nullptr ? platform : &kRuntimePlatform);
}

uint32_t NamedAddressEntryTable() {
  return kNamedAddressClass.Table();
}

uint32_t ConstructNamedAddressEntry(uint32_t entry, uint32_t address, uint32_t name,
                                    uint32_t owner) {
  vdk::guest::Enter<"ConstructNamedAddressEntry">();
  NamedAddressEntryRecord& record = At<NamedAddressEntryRecord>(entry);
  record.table = NamedAddressEntryTable();
  record.address = address;
  record.name = 0;
  record.owner = owner;
  strings::StringCopy(entry + offsetof(NamedAddressEntryRecord, name), name);
  const std::lock_guard held(g_list_lock);
  g_entries.push_back(entry);
  return entry;
}

void DestroyNamedAddressEntry(uint32_t entry) {
  vdk::guest::Enter<"DestroyNamedAddressEntry">();
  {
    const std::lock_guard held(g_list_lock);
    const NamedAddressEntryRecord& self = At<NamedAddressEntryRecord>(entry);
    // The entry itself when it is listed (the usual case), else the first of its owner value and
    // name: a destroyed entry never stays listed after taking out another.
    auto it = std::find(g_entries.begin(), g_entries.end(), entry);
    if (it == g_entries.end()) {
      it = std::find_if(g_entries.begin(), g_entries.end(), [&](uint32_t listed) {
        return At<NamedAddressEntryRecord>(listed).owner == self.owner &&
               foundation::StringEquals(At<NamedAddressEntryRecord>(listed).name, self.name);
      });
    }
    if (it != g_entries.end()) {
      // A platform without a status call counts the connection as not lost.
      const NamedAddressPlatform& platform = *g_platform.load();
      const bool lost = platform.connect_status != nullptr &&
                        platform.connect_status(kNamedAddressCaller, self.address) ==
                            kAddressConnectionLost;
      if (!lost && platform.unregister_in_addr != nullptr)
        platform.unregister_in_addr(kNamedAddressCaller, At<NamedAddressEntryRecord>(*it).address);
      g_entries.erase(it);
    }
  }
  strings::StringDestroy(entry + offsetof(NamedAddressEntryRecord, name));
  At<NamedAddressEntryRecord>(entry).name = 0;
  At<NamedAddressEntryRecord>(entry).table = 0;
}

uint32_t DeleteNamedAddressEntry(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter(kDeleteNamedAddressEntryEntry);
  DestroyNamedAddressEntry(entry);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(entry);
  return entry;
}
VDK_GUEST_FUNCTION(kDeleteNamedAddressEntryEntry, DeleteNamedAddressEntry);

uint32_t NamedAddressEntryCount() {
  const std::lock_guard held(g_list_lock);
  return static_cast<uint32_t>(g_entries.size());
}

}  // namespace tavo::online::remote_calls
