// The object collision entries: the swept mesh-pair test with its per-kind routines, the bounds
// test before it, and the per-object driver that runs them against a volume's objects and
// geometry. Not re-entrant: the query record and the contact list are single global records.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/helpers/mesh_pair_records.h"

namespace tavo::engine::helpers {

using MeshPairQueryPtr = vdk::GuestPtr<MeshPairQuery>;

// ---- The mesh-pair test (query is a MeshPairQuery address)

// Mesh A moving from previous to current against mesh B at transform_b; contacts go to the
// collision subsystem's contact list with word and value handed on.
inline constexpr vdk::guest::Entry<0x827CF330,
                                   void(uint32_t mesh_a, uint32_t previous, uint32_t current,
                                        uint32_t mesh_b, uint32_t transform_b, uint32_t word,
                                        uint16_t value, uint8_t b_unscaled, uint8_t ninth)>
    kCollideMeshPair;
inline constexpr vdk::guest::Entry<0x827CF260, void(MeshPairQueryPtr query)> kRunMeshPairQuery;
inline constexpr vdk::guest::Entry<0x827CF190, void(MeshPairQueryPtr query)> kPrepareMeshPairQuery;
// 1 when the mesh has a part of kind 1, 7 or 8.
inline constexpr vdk::guest::Entry<0x827CF130, uint8_t(uint32_t mesh)> kMeshHasPairTestParts;

// The sphere slots: the sweep bound of the sphere under test, and the choice of slot 1.
inline constexpr vdk::guest::Entry<0x827CF3D8, void(MeshPairQueryPtr query)> kBeginSphereSweepBound;
inline constexpr vdk::guest::Entry<0x827CF4E0, void(MeshPairQueryPtr query)> kSelectSweepBoundSphere;
inline constexpr vdk::guest::Entry<0x827CF488, void(MeshPairQueryPtr query)> kSelectCurrentSphere;

// The per-kind routines.
inline constexpr vdk::guest::Entry<0x827CFF30, void(MeshPairQueryPtr query)>
    kCollideSphereSetWithTriangleSet;
inline constexpr vdk::guest::Entry<0x827CF9F0, uint8_t(MeshPairQueryPtr query, uint32_t unused)>
    kSweepSphereAgainstTriangleFace;
inline constexpr vdk::guest::Entry<0x827CF538, void(MeshPairQueryPtr query, uint32_t edge_record)>
    kSweepSphereAgainstTriangleEdge;
inline constexpr vdk::guest::Entry<0x827D05F8, void(MeshPairQueryPtr query)>
    kCollideSphereSetWithSphereSet;
inline constexpr vdk::guest::Entry<0x827D0238, void(MeshPairQueryPtr query)> kSweepSphereAgainstSphere;
inline constexpr vdk::guest::Entry<0x827D1428, void(MeshPairQueryPtr query)> kCollideSphereSetWithBoxSet;
inline constexpr vdk::guest::Entry<0x827D0E98, void(MeshPairQueryPtr query)> kSweepSphereAgainstBox;
inline constexpr vdk::guest::Entry<0x827D0780, void(MeshPairQueryPtr query)>
    kCollideSphereSetThroughOctree;
inline constexpr vdk::guest::Entry<0x827D1650, void(MeshPairQueryPtr query)> kCollideSphereSetWithMesh;
// One word per box of mesh B: bit k for sphere k of mesh A's current set reaching the box. 1 when
// any bit was set; with stop set it returns at the first.
inline constexpr vdk::guest::Entry<0x827D0C08, uint8_t(MeshPairQueryPtr query, uint32_t masks, uint8_t stop)>
    kComputeSphereSetBoxMasks;

// ---- The bounds test

// X's sphere placed by its transform against Y's box (moved by Y's translation only) or sphere
// (fully placed, or only moved when y_unscaled is set). A missing volume does not overlap.
inline constexpr vdk::guest::Entry<0x827CEF28,
                                   uint8_t(uint32_t x_sphere, uint32_t x_transform, uint32_t y_volume,
                                           uint32_t y_transform, uint8_t y_unscaled,
                                           uint32_t unused, uint8_t y_is_box)>
    kCollisionBoundsOverlap;

}  // namespace tavo::engine::helpers
