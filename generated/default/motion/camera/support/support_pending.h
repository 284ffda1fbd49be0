// Entries of the subsystem that the support code calls and that live in other folders of it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Share A (contact tests), IsFloorNormal (IsFloorContact): 0 when the record's floor limit (+24)
// is greater than the z of the normal at the address, else 1.
inline constexpr vdk::guest::Entry<0x821B1E58, uint32_t(uint32_t record, uint32_t normal)>
    kIsFloorNormal;
// Share A, IsWallNormal (IsWallContact): 1 when -limit < normal z < limit, else 0.
inline constexpr vdk::guest::Entry<0x821B1E18, uint32_t(uint32_t record, uint32_t normal)>
    kIsWallNormal;
// Share A, IsCeilingContact: 1 when the contact's normal z (+12) is below minus the limit.
inline constexpr vdk::guest::Entry<0x821B1E78, uint32_t(uint32_t record, uint32_t contact)>
    kIsCeilingContact;
// Share A, FindGameObjectAncestor (FindOwnerNode): the first node of the chain node, parent,
// ... whose first word is 2, or 0.
inline constexpr vdk::guest::Entry<0x821B3518, uint32_t(uint32_t node)> kFindGameObjectAncestor;

}  // namespace tavo::motion::camera
