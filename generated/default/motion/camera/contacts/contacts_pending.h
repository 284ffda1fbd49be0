// Functions of the neighbouring parts of the motion code that the contact pipeline calls, with
// the signatures their descriptions give; replaced by their owners' headers when those land.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Records share (A): IsFloorContact / IsFloorNormal. 1 unless the normal's z (normal +8) is below
// the record's floor limit (+24); 1 for an unordered comparison.
inline constexpr vdk::guest::Entry<0x821B1E58, uint32_t(uint32_t motion, uint32_t normal)>
    kIsFloorContact;
// Records share (A): IsWallContact / IsWallNormal. 1 when -limit < normal z < limit.
inline constexpr vdk::guest::Entry<0x821B1E18, uint32_t(uint32_t motion, uint32_t normal)>
    kIsWallContact;
// Records share (A): IsCeilingContact. 1 when the contact's normal z is below -limit.
inline constexpr vdk::guest::Entry<0x821B1E78, uint32_t(uint32_t motion, uint32_t contact)>
    kIsCeilingContact;
// Records share (A): HasOwnerClassBit31 / HasObjectTypeTopFlag. Bit 31 of the owner's class
// flags as 0 or 1.
inline constexpr vdk::guest::Entry<0x821B1C88, uint32_t(uint32_t reference)> kHasOwnerClassBit31;
// Records share (A): FindOwnerNode / FindGameObjectAncestor. The node or the first ancestor
// (through +28) whose type word is 2; 0 when the chain ends first.
inline constexpr vdk::guest::Entry<0x821B3518, uint32_t(uint32_t node)> kFindOwnerNode;
// Camera rig share (H): IsNearZeroVector. 1 when every component of the vector is below the
// near-zero tolerance in magnitude.
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t vector)> kIsNearZeroVector;
// Contact resolution share (G): NotifyContactTarget / NotifyTouchedMover. Tells the touched
// object's motion status about the contact.
inline constexpr vdk::guest::Entry<0x821BAF60, void(uint32_t node, uint32_t contact)>
    kNotifyContactTarget;

}  // namespace tavo::motion::camera
