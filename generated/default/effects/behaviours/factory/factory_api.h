// The behaviour factory's own entries: the slot search, the constructors of the two container
// classes it builds (ids 16 and 21) with the puff trail's destructor body, and the plain plumbing
// members that lie beside it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>
#include <vdk/guest/pointer.h>

namespace tavo::effects::behaviours {

// Creates behaviour index (1 to 34, 999; the effect id less 10000) at position with the second
// vector, the material word and the float scale; takes a free slot of the behaviour table first
// (nothing when none is free). With the spawn parameters armed the dispatcher passes vector_a and
// vector_b (the two parameter vectors), their word and value; otherwise 0, 0, 0 and 0.0. Only id 9
// reads an extra: the float vector_a names (0.0 when vector_a is 0). r7 is not read. No result.
inline constexpr vdk::guest::Entry<0x821A39A0,
                                   void(uint32_t index, uint32_t position, uint32_t direction,
                                        uint32_t material, uint32_t unused, uint32_t vector_a,
                                        uint32_t vector_b, uint32_t word, float scale, float value)>
    kCreateEffectBehaviour;
// The index of the first free word of the behaviour table, or -1 when all 2048 are in use
// (r3 is not read).
inline constexpr vdk::guest::Entry<0x821A2C80, int32_t()> kFindFreeEffectBehaviourSlot;

// PuffTrailBehaviour (id 16; also ConstructBlendedPuffClusterPool): vtable, 100 elements of 512
// bytes at +64, the singleton word 0, +32 the initial element size, +40..+60 zero; returns r3.
inline constexpr vdk::guest::Entry<0x821A3230, uint32_t(uint32_t object)> kConstructPuffTrail;
inline constexpr auto kConstructBlendedPuffClusterPool = kConstructPuffTrail;
// Its destructor body (also EndBlendedPuffClusterPool): destroys the 100 elements, then stores
// the base table.
inline constexpr vdk::guest::Entry<0x821A32F8, void(uint32_t object)> kDestroyPuffTrail;
inline constexpr auto kEndBlendedPuffClusterPool = kDestroyPuffTrail;
// ShardClusterBehaviour (id 21; also ConstructDebrisBurst): vtable and 8 elements of 56 bytes at
// +32; returns r3.
inline constexpr vdk::guest::Entry<0x821A2E30, uint32_t(uint32_t object)> kConstructShardCluster;
inline constexpr auto kConstructDebrisBurst = kConstructShardCluster;

// Deleting destructors (r3 object, r4 flags; return the object).
using DeletingDestructor = uint32_t(uint32_t object, uint32_t flags);
// The shard cluster's: runs its destructor body first.
inline constexpr vdk::guest::Entry<0x821A2F58, DeletingDestructor> kDeleteShardCluster;
// The plain ones beside the factory are the base plumbing's kPlainDeletingDestructors
// (base/plumbing_api.h).
// A plain destructor beside the factory (stores the base table) and an empty method.
inline constexpr vdk::guest::Entry<0x821A3798, void(uint32_t object)> kFactoryPlainDestructor;
inline constexpr vdk::guest::Entry<0x821A3790, void()> kFactoryEmptyMethod;

}  // namespace tavo::effects::behaviours
