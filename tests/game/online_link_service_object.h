// The client instance's service object in global slot 1, which link transports and their bindings
// take references on: a counted object of the fixture's own (the fixture holds one reference, so
// it is never deleted) with its slot registration at +12 and an empty locked address list at +32.
// `allocate` gives zeroed blocks the fixture frees; the current instance must be the client's.
// ClearLinkServiceObject takes the registration back and destroys the address list (the blocks
// stay the fixture's).
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/serialisation/instances/singleton_tables.h"

inline uint32_t PlantLinkServiceObject(const std::function<uint32_t(uint32_t size)>& allocate) {
  namespace on = tavo::online;
  using vdk::guest::At;
  const uint32_t service = allocate(sizeof(on::connection_manager::ServiceHost));
  const uint32_t table = allocate(16);
  At<vdk::be_u32>(table + 4) = on::foundation::kRefCountedAddRefEntry.kAddress;
  At<vdk::be_u32>(table + 8) = on::foundation::kRefCountedReleaseEntry.kAddress;
  At<vdk::be_u32>(service) = table;
  At<vdk::be_u32>(service + 4) = 1;
  At<vdk::be_u32>(service + 12 + 8) = 1;         // registration: slot 1
  At<vdk::be_u32>(service + 12 + 12) = service;  // its object
  At<uint8_t>(service + 12 + 16) = 1;
  EXPECT_TRUE(
      on::serialisation::RegisterSlot(on::core_runtime::GlobalSlotTableAddress(), service + 12, 1));
  on::connection_manager::ConstructLockedAddressList(service + 32);
  return service;
}

inline void ClearLinkServiceObject(uint32_t service) {
  if (service == 0) return;
  tavo::online::serialisation::ClearSlot(tavo::online::core_runtime::GlobalSlotTableAddress(),
                                         service + 12, 1);
  tavo::online::connection_manager::DestroyLockedAddressList(service + 32);
}
