// The framework's two owning holders, whose deleting destructors delete what they own: the keyed
// transform's holder (one owned object) and the three-member owner (the logger's base,
// foundation/diagnostics/trace.h, whose base destructor is TripleOwnerDestroy). Records:
// strings_memory_records.h. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The holder's class table: slot 0 CipherHolderDelete.
uint32_t CipherHolderTable();
// Slot 0: the owned object, when not 0, deleted through its slot 0 with flags 1; then, on flag
// bit 0, the holder's storage released (category 3). Returns the holder.
uint32_t CipherHolderDelete(uint32_t holder, uint32_t flags);

// The three-member owner with its default members: the base's table; first member a new
// table-only object, second a new stamped member (two words 0, the low 32 bits of the framework
// time), third 0. A member whose storage (category 3) cannot be had stays 0. Returns the object.
uint32_t TripleOwnerInit(uint32_t object);
// The default members' class tables (slot 0 their deleting destructors: table back, then
// category 3 on flag bit 0).
uint32_t TripleOwnerFirstMemberTable();
uint32_t TripleOwnerStampedMemberTable();

}  // namespace tavo::online::strings
