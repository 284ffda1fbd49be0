// The method entries of the prototype registry (the run of subsystem 52 that the diagnostics
// group takes, online_methods.h), numbered here once. Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kPrototypeRegistryMethods =
    MethodRun(52, MethodGroup::kDiagnostics);
inline constexpr uint32_t kFirstPrototypeRegistryTestEntry = 48;

// The registry's slots: 0 delete, 1 write a tagged data object, 2 read one (the holder reader's
// and the holder factory's order).
enum PrototypeRegistrySlot : uint32_t {
  kPrototypeRegistryDeleteSlot = 0,  // (registry, flags) -> registry
  kPrototypeRegistryWriteSlot = 1,   // (registry, message, object)
  kPrototypeRegistryReadSlot = 2,    // (registry, message, out object word)
  kPrototypeRegistrySlotCount = 3,
};

template <uint32_t kIndex, typename Signature>
using PrototypeRegistryEntry =
    vdk::guest::Entry<kPrototypeRegistryMethods.Address(kIndex), Signature>;

inline constexpr PrototypeRegistryEntry<0, uint32_t(uint32_t registry, uint32_t flags)>
    kDeletePrototypeRegistryEntry;
inline constexpr PrototypeRegistryEntry<1, void(uint32_t registry, uint32_t message,
                                                uint32_t object)>
    kWriteDataObjectEntry;
inline constexpr PrototypeRegistryEntry<2, void(uint32_t registry, uint32_t message,
                                                uint32_t out)>
    kReadDataObjectEntry;
// The data-less registry interface's deleting destructor (its only slot).
inline constexpr PrototypeRegistryEntry<3, uint32_t(uint32_t registry, uint32_t flags)>
    kDeleteRegistryInterfaceEntry;

}  // namespace tavo::online::client_proxies
