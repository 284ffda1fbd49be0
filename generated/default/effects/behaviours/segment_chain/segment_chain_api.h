// The segment chain (id 999; also the segmented arc): a singleton (kSegmentChainHandle) whose start
// lays a chain of segment quads (id 20) from the start point to the end point, bowed by a parabola,
// records its path and random branch points, and whose draw shows camera-facing quads along the
// recorded points in the frames right after a start. The start function kInitSegmentChain (form
// A; also BuildSegmentedArc) is declared here; the destructor body kEndSegmentedArc (also
// DestroySegmentChain) in teardown/teardown_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/segment_chain/segment_chain_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// SegmentChainBehaviour (id 999; also BuildSegmentedArc): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x821A21F0, StartFormA> kInitSegmentChain;

inline constexpr vdk::guest::Entry<0x821A2188, uint32_t()> kGetSegmentChain;
inline constexpr vdk::guest::Entry<0x821A2198, uint32_t(uint32_t handle)> kSetSegmentChain;
// Table and +0x75C := the image's 0.0 (the factory builds the object inline the same way). Also
// ConstructSegmentedArc.
inline constexpr vdk::guest::Entry<0x821A21A8, uint32_t(uint32_t object)> kConstructSegmentChain;
inline constexpr auto kConstructSegmentedArc = kConstructSegmentChain;
inline constexpr auto kBuildSegmentedArc = kInitSegmentChain;
// Release (slot 1): the handle word cleared unless it names another live object (a successor),
// finished := 1; returns the object.
inline constexpr vdk::guest::Entry<0x821A21C8, uint32_t(uint32_t object)> kFinishSegmentChain;
// Update (slot 3) and Draw (slot 4).
inline constexpr vdk::guest::Entry<0x821A2918, void(uint32_t object)> kUpdateSegmentChain;
inline constexpr vdk::guest::Entry<0x821A2978, void(uint32_t object, uint32_t view)>
    kDrawSegmentChain;

}  // namespace tavo::effects::behaviours
