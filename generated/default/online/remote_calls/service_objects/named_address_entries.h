// Named address entries (NamedAddressEntryRecord, service_object_records.h): a secure network
// address of the platform under a name and an owner value. Every entry is listed in one list of
// the framework generation, which has a lock of its own (not the master lock); the list holds
// entries it does not own. An entry's destruction takes the first listed entry of its owner value
// and name out of the list and, unless the platform reports that address's connection lost, ends
// the platform's registration of the listed entry's address. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The platform's secure network calls the entries use: by default the runtime's connection
// status and no unregister call (the runtime's addresses are plain: it registers none). A null
// status call counts as "not lost", a null unregister call does nothing. Tests install their own.
struct NamedAddressPlatform {
  uint32_t (*connect_status)(uint32_t caller, uint32_t address) = nullptr;
  int32_t (*unregister_in_addr)(uint32_t caller, uint32_t address) = nullptr;
};
// Installs `platform` (it must outlive its use; null: the runtime's again). Returns the previous.
const NamedAddressPlatform* SetNamedAddressPlatform(const NamedAddressPlatform* platform);
// The connection status the platform reports for an address whose connection is lost.
inline constexpr uint32_t kAddressConnectionLost = 3;
// The caller code the entries give the platform.
inline constexpr uint32_t kNamedAddressCaller = 1;

uint32_t NamedAddressEntryTable();
// Its class, `address`, a copy of the FrameworkString at `name`, `owner`; then listed at the end
// of the list (under its lock). Returns the entry.
uint32_t ConstructNamedAddressEntry(uint32_t entry, uint32_t address, uint32_t name,
                                    uint32_t owner);
// Under the list's lock: the entry itself when it is listed, else the first listed entry whose
// owner value and name (byte-wise, a null name the empty text) are this entry's, leaves the list;
// before that, unless the platform reports this entry's address lost (kAddressConnectionLost), the
// listed entry's address is unregistered. (Taking the entry itself first means a destroyed entry
// never stays listed after taking out a live twin of the same owner and name.)
// An entry that is not listed touches neither the list nor the platform. Then its name destroyed
// and its class word cleared.
void DestroyNamedAddressEntry(uint32_t entry);
// Slot 0: the destructor, then with bit 0 of flags the block goes back. Returns the entry.
uint32_t DeleteNamedAddressEntry(uint32_t entry, uint32_t flags);
// The number of listed entries (diagnostics and tests).
uint32_t NamedAddressEntryCount();

}  // namespace tavo::online::remote_calls
