// The derived address-pair record: an address-pair record (client_proxies::AddressPairRecord,
// client_proxies/value_records/record_lists.h: two endpoint addresses with a byte list between them, its
// construction, destruction and wire form) under a class of its own whose one operation is its
// deleting destructor; it adds no field and differs from the base only in its type identity.
// ConstructAddressPairRecord and DestroyAddressPairRecord are the base's (record_lists.h); the
// derived record's destructor is the base's.
#pragma once

#include <cstdint>

#include "online/remote_calls/remote_calls_object_methods.h"

namespace tavo::online::remote_calls {

// Slot 0 is kDeleteDerivedAddressPairEntry (remote_calls_object_methods.h).
uint32_t DerivedAddressPairTable();

// The base record built (its class, two empty addresses, an empty byte list), then this class.
// Returns the record (164 bytes).
uint32_t ConstructDerivedAddressPairRecord(uint32_t record);
// Slot 0: the base's destructor (its class back, the second address, the byte list and the first
// address destroyed, the records' root's class back), then FrameworkDelete when bit 0 of `flags`
// is set. Returns the record.
uint32_t DeleteDerivedAddressPairRecord(uint32_t record, uint32_t flags);

}  // namespace tavo::online::remote_calls
