// Operations of the HTTP clients' share used here before they land (share E: the transfer
// registry of the HTTP clients).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// The transfer registry's size in bytes: three maps, the next handle and the lock.
inline constexpr uint32_t kPendingTransferRegistrySize = 48;
// E: ConstructTransferRegistry(registry): the three maps empty, next handle 0, the lock, the two
// default parameter objects.
void ConstructTransferRegistry(uint32_t registry);
// E: the registry's teardown (maps, handle lists, parameter objects).
void DestroyTransferRegistry(uint32_t registry);
// E: the parameter object registered for `kind`, or 0.
uint32_t FindTransferParameter(uint32_t registry, uint32_t kind);

}  // namespace tavo::online::serialisation
