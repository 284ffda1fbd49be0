// Ripple surfaces: the entries other subsystems call (the resource builder creates surfaces, the
// level teardown destroys them, the mesh drawing steps and draws them, the effect dispatcher
// disturbs, rains on and moves them) and the module's own entries, each at its guest address.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/passes/ripple/ripple_records.h"

namespace tavo::render::passes::ripple {

using SurfacePtr = vdk::GuestPtr<RippleSurface>;
using BufferPtr = vdk::GuestPtr<SizedBuffer>;

// ---- Surfaces and their lists

// A surface for the mesh part (nothing when the part has one), built and kept in the surface list.
inline constexpr vdk::guest::Entry<0x821F0B58, void(uint32_t mesh, uint32_t part, uint32_t source)>
    kCreateRippleSurface;
// Builds again the first surface made for the mesh (its colours, grid and heights).
inline constexpr vdk::guest::Entry<0x821EFB50, void(uint32_t mesh)> kRebuildRippleSurfaceForMesh;
// Deletes every surface (the renderer's level teardown).
inline constexpr vdk::guest::Entry<0x821F0C40, void()> kDestroyAllRippleSurfaces;
// 1 when a texture of one of the part material's four stages has the ripple marker in its name.
inline constexpr vdk::guest::Entry<0x821EED68, uint32_t(uint32_t part)> kMaterialHasRippleTexture;
inline constexpr vdk::guest::Entry<0x821EEBE8, uint32_t(uint32_t head, uint32_t part)>
    kFindRippleSurfaceByPart;
inline constexpr vdk::guest::Entry<0x821EEC18, uint32_t(uint32_t head, uint32_t mesh)>
    kFindRippleSurfaceByMesh;
inline constexpr vdk::guest::Entry<0x821EEB60, void(uint32_t head, uint32_t surface)>
    kAppendRippleSurface;
// Frees the nodes; the surfaces stay.
inline constexpr vdk::guest::Entry<0x821EEAF8, void(uint32_t head)> kClearRippleSurfaceList;
// Deletes the surfaces and frees the nodes.
inline constexpr vdk::guest::Entry<0x821F0BD0, void(uint32_t head)> kDestroyRippleSurfaceList;
inline constexpr vdk::guest::Entry<0x821EEAE8, void(uint32_t head)> kInitRippleSurfaceList;
// The exit routine of both lists: the surface list deletes its surfaces, the draw queue only its
// nodes.
inline constexpr vdk::guest::Entry<0x821F0C50, void(uint32_t head)> kRippleSurfaceListDestructor;
inline constexpr vdk::guest::Entry<0x821EFD00, uint32_t(uint32_t record)> kConstructRippleSurface;
inline constexpr vdk::guest::Entry<0x821EFE00, void(uint32_t surface)> kDestructRippleSurface;
// Destructs the surface, and frees it when bit 0 of flags is set; returns it.
inline constexpr vdk::guest::Entry<0x821F0A50, uint32_t(uint32_t surface, uint32_t flags)>
    kDeleteRippleSurface;
inline constexpr vdk::guest::Entry<0x821EEC88, void()> kRippleNoOp;

// ---- Height buffers

inline constexpr vdk::guest::Entry<0x821EEDE8, void(BufferPtr buffer)> kInitSizedBuffer;
inline constexpr vdk::guest::Entry<0x821EEDF8, void(BufferPtr buffer, uint32_t data)>
    kAttachSizedBuffer;
// The address of element index; an index outside the buffer is reported (trap 22) and the nearest
// element answers.
inline constexpr vdk::guest::Entry<0x821EEE08, uint32_t(BufferPtr buffer, int32_t index)>
    kSizedBufferElement;
inline constexpr vdk::guest::Entry<0x821EEE50, void(BufferPtr buffer, int32_t size)>
    kAllocSizedBuffer;
inline constexpr vdk::guest::Entry<0x821EEEA8, void(BufferPtr buffer)> kFreeSizedBuffer;
inline constexpr vdk::guest::Entry<0x821EFCB8, void(BufferPtr buffer)> kDestroySizedBuffer;

// ---- Build and colour sampling

inline constexpr vdk::guest::Entry<0x821EF1D8, void(SurfacePtr surface)> kBuildRippleSurface;
// The part's colour under the point's x and y (ARGB), 0 outside every triangle of the part.
inline constexpr vdk::guest::Entry<0x821EE460, uint32_t(SurfacePtr surface, uint32_t point,
                                                        uint32_t vertices, uint32_t colours)>
    kSampleMeshColour;
inline constexpr vdk::guest::Entry<0x821EDF88, void(uint32_t a, uint32_t b, uint32_t c,
                                                    uint32_t point, uint32_t weights)>
    kComputeTriangleWeights;
inline constexpr vdk::guest::Entry<0x821EDF60, uint32_t(float a, float b)> kNearlyEqual;

// ---- Simulation and requests

inline constexpr vdk::guest::Entry<0x821EFEA8, void(SurfacePtr surface, uint32_t matrix)>
    kStepRippleSurface;
inline constexpr vdk::guest::Entry<0x821EFB88, void(uint32_t point, float amplitude)>
    kDisturbRippleSurfacesAt;
inline constexpr vdk::guest::Entry<0x821EEEF0, void(SurfacePtr surface, uint32_t point,
                                                    float amplitude)>
    kDisturbRippleSurface;
inline constexpr vdk::guest::Entry<0x821EF918, void(SurfacePtr surface, uint32_t point,
                                                    float amplitude)>
    kDisturbRippleSurfaceBelow;
inline constexpr vdk::guest::Entry<0x821EFBF0, uint32_t(uint32_t point, uint32_t word,
                                                        float amplitude)>
    kSetRandomDropsAt;
// 1 when the request was parked on the (inactive) surface.
inline constexpr vdk::guest::Entry<0x821EF0F8, uint32_t(SurfacePtr surface, uint32_t point,
                                                        uint32_t word, float amplitude)>
    kApplyDropRequest;
inline constexpr vdk::guest::Entry<0x821EFC58, void(SurfacePtr surface)> kReplayParkedDropRequests;
inline constexpr vdk::guest::Entry<0x821EED28, void()> kRefreshParkedRequestFlag;
inline constexpr vdk::guest::Entry<0x821EECD8, void(uint32_t point, uint32_t offset)>
    kMoveRippleSurfacesAt;
inline constexpr vdk::guest::Entry<0x821EE8E8, void(SurfacePtr surface, uint32_t point,
                                                    uint32_t offset)>
    kMoveSurfaceIfHit;

// ---- Drawing

inline constexpr vdk::guest::Entry<0x821EE990, void(SurfacePtr surface, uint32_t matrix)>
    kDrawRippleSurface;
inline constexpr vdk::guest::Entry<0x821F0AF8, void(uint32_t part, uint32_t matrix)>
    kStepAndDrawRippleSurfaceForPart;
inline constexpr vdk::guest::Entry<0x821EEC48, void(uint32_t part, uint32_t matrix)>
    kDrawRippleSurfaceForPart;
inline constexpr vdk::guest::Entry<0x821EEC90, void(uint32_t part)> kQueueRippleSurfaceForPart;
inline constexpr vdk::guest::Entry<0x821F0AA0, void(uint32_t matrix)>
    kStepAndDrawQueuedRippleSurfaces;

// The effect dispatcher's names for the three requests.
inline constexpr auto kApplySurfaceScalar = kDisturbRippleSurfacesAt;
inline constexpr auto kApplySurfaceIndex = kSetRandomDropsAt;
inline constexpr auto kApplySurfaceVector = kMoveRippleSurfacesAt;

}  // namespace tavo::render::passes::ripple

namespace tavo::render::passes {

// Rebuilds the drawing data of the vertex colours of the record that draws the mesh level: the
// ripple surface of the mesh built again.
inline constexpr auto kRefreshMeshLevelColours = ripple::kRebuildRippleSurfaceForMesh;

}  // namespace tavo::render::passes
