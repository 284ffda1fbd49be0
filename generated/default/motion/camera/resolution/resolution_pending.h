// Entries of the other parts of camera and motion that the resolution routines call, by their
// addresses, and the globals they read that the records header does not name yet.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::camera {

// Contact tests (records and contact tests share): IsWallNormal, IsFloorNormal (normal = contact
// + 4), IsCeilingContact (the contact itself).
inline constexpr vdk::guest::Entry<0x821B1E18, uint32_t(uint32_t record, uint32_t normal)>
    kIsWallNormal;
inline constexpr vdk::guest::Entry<0x821B1E58, uint32_t(uint32_t record, uint32_t normal)>
    kIsFloorNormal;
inline constexpr vdk::guest::Entry<0x821B1E78, uint32_t(uint32_t record, uint32_t contact)>
    kIsCeilingContact;
// Records and contact tests share: HasObjectTypeTopFlag (bit 31 of the owner's class flags),
// FindGameObjectAncestor (the first type-2 node up the parent chain, 0 when none), and the
// object test of the squeeze flag (ContactOwnerLacksFlag40).
inline constexpr vdk::guest::Entry<0x821B1C88, uint32_t(uint32_t node)> kHasObjectTypeTopFlag;
inline constexpr vdk::guest::Entry<0x821B3518, uint32_t(uint32_t node)> kFindGameObjectAncestor;
inline constexpr vdk::guest::Entry<0x821B3A08, uint32_t(uint32_t contact)>
    kContactOwnerLacksFlag40;
// Records and contact tests share: the rebound factor (+32 when the contact is set and +8 has
// 0x80, else the zero constant); GetReboundFactor.
float GetReboundFactor(uint32_t record, uint32_t contact);

// The sub-stepped and recursive move share: ResolveMoveStep (MoveAndSlide), MoveObjectVertically
// (ProbeGroundContacts), DiscardNullCorrectionContacts (DiscardZeroPushContacts) and
// GetContactFactor (GetSlideFactor).
inline constexpr vdk::guest::Entry<0x821B84B8, void(uint32_t record, uint32_t node, float dt)>
    kResolveMoveStep;
inline constexpr vdk::guest::Entry<0x821B67F8, void(uint32_t record, uint32_t node, float dt)>
    kMoveObjectVertically;
inline constexpr vdk::guest::Entry<0x821B3228, void(int32_t count, uint32_t first)>
    kDiscardNullCorrectionContacts;
inline constexpr vdk::guest::Entry<0x821B19E8, float(uint32_t record, uint32_t contact)>
    kGetContactFactor;

// Contact classification and pruning share: CollideMovingObject (QueryContacts), FilterStepContacts
// (PruneContactsForObjects), CombineContactMotion (ComputePushOut) and ClassifyContacts
// (DispatchContactEvents).
inline constexpr vdk::guest::Entry<0x821BC068,
                                   uint32_t(uint32_t count_word, uint32_t contacts, uint32_t record,
                                            uint32_t node, uint32_t start, uint32_t end,
                                            uint32_t flag)>
    kCollideMovingObject;
inline constexpr vdk::guest::Entry<0x821B2D80, void(int32_t count, uint32_t first, uint32_t record)>
    kFilterStepContacts;
inline constexpr vdk::guest::Entry<0x821BB528, uint32_t(uint32_t out, uint32_t record,
                                                        int32_t count, uint32_t first,
                                                        int32_t index_limit)>
    kCombineContactMotion;
inline constexpr vdk::guest::Entry<0x821BB050, void(uint32_t record, uint32_t node, int32_t count,
                                                    uint32_t first, int32_t index)>
    kClassifyContacts;

// Displacement steps share: ComputeVelocityFromDisplacement (UpdateVelocityFromStep).
inline constexpr vdk::guest::Entry<0x821B25A0, void(uint32_t record, float dt)>
    kComputeVelocityFromDisplacement;

// Camera rig share: IsNearZeroVector (1 when every component is below the near-zero tolerance).
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t vector)> kIsNearZeroVector;

// Records share: the contact array every query fills (ContactBufferPointer) and the redirect
// guard word beside it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kContactBufferPointer{0x82837EF8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRedirectGuardWord{0x82837EFC};

}  // namespace tavo::motion::camera
