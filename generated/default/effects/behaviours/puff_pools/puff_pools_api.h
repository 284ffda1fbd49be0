// The puff pools' members the image reaches through their method tables, and the handle setter of
// the puff trail, with their start functions and the cluster constructor the factory calls. Their
// other constructors, destructors and Release are declared with the factory, the teardown and the
// base plumbing.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/teardown/teardown_api.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// The id-15 puff cluster pool (also InitId15Behaviour): adds a cluster; form A, on every spawn.
inline constexpr vdk::guest::Entry<0x821998B8, StartFormA> kAddPuffCluster;
inline constexpr auto kInitId15Behaviour = kAddPuffCluster;
// PuffTrailBehaviour (id 16; also AddBlendedPuffCluster): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x8219A408, StartFormA> kEmitPuffTrail;

// The 572-byte puff cluster of the id-15 pool: constructs its two drift vectors (also
// ConstructId15Element).
inline constexpr vdk::guest::Entry<0x82199850, BehaviourConstructor> kConstructPuffCluster;

// ---- The puff cluster pool (id 15, PuffClusterPool, vtable 0x8200FD1C)
// Start: kAddPuffCluster (also InitId15Behaviour); constructor kConstructPuffClusterPool; cluster
// constructor kConstructPuffCluster; slot 1 kDestroyPuffClusterPool.

// Slot 3: grows, fades and drifts the clusters of both rings, retires spent ones; clears the
// handle word and finishes the pool when both rings are empty.
inline constexpr vdk::guest::Entry<0x82199D58, void(uint32_t pool)> kUpdatePuffClusterPool;
// Slot 4: every live cluster's puffs as billboards, newest first.
inline constexpr vdk::guest::Entry<0x8219A140, void(uint32_t pool, uint32_t pass)>
    kDrawPuffClusterPool;

// ---- The puff trail (id 16, PuffTrailBehaviour, the blended puff cluster pool, vtable
// 0x8200FDA0). Start: kEmitPuffTrail (also AddBlendedPuffCluster); constructor kConstructPuffTrail;
// slot 0 kDeletePuffTrail; slot 1 kReleasePuffTrail.

// Slot 3: grows, fades and drifts the elements, retires spent ones; clears kPuffTrailInstance and
// finishes when both groups are empty.
inline constexpr vdk::guest::Entry<0x8219A9C8, void(uint32_t object)> kUpdatePuffTrail;
// Slot 4: each element's groups, size and alpha stepped toward the previous element, oldest first
// (also DrawPuffTrail).
inline constexpr vdk::guest::Entry<0x8219AD60, void(uint32_t object, uint32_t pass)>
    kDrawBlendedPuffClusterPool;
inline constexpr auto kDrawPuffTrail = kDrawBlendedPuffClusterPool;
// Stores a handle (or 0) in kPuffTrailInstance; reached only through an address in the image.
// Its companion getter is kGetPuffTrailInstance (also GetBlendedPuffPoolHandle).
inline constexpr vdk::guest::Entry<0x8219A360, void(uint32_t handle)> kSetBlendedPuffPoolHandle;
inline constexpr auto kGetBlendedPuffPoolHandle = kGetPuffTrailInstance;

// The texture half a puff point shows by its flag word (0: (0, 0.5, 1, 1), else (0, 0, 1, 0.5) in
// the image's constants), drawn as a camera-facing billboard of the given size.
void EmitPuffBillboard(uint32_t centre, uint32_t material, float size, uint32_t flag,
                       uint32_t pass);

}  // namespace tavo::effects::behaviours
