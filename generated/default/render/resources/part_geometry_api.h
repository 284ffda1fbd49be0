// The GPU geometry of mesh parts: the static build of a mesh's parts and the assembly of one GPU
// vertex from a part's triangle corner.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/resources/resources_records.h"

namespace tavo::render::resources {

// In memory phase 0, lets the mesh code choose each part's render state, builds the part's static
// geometry and registers the part with the render passes its material calls for. The second word
// is the mesh's vertex colour table, or 0 (the run-time meshes' callers).
inline constexpr vdk::guest::Entry<0x821F9418, void(uint32_t mesh, uint32_t colour_table)>
    kBuildRenderResourcesFromList;

// Builds the static geometry of the mesh's entry part_index (a MeshPart, not range-checked) for
// the state, under the load lock. 1 when the part has geometry afterwards or needs none, 0 when a
// buffer or the record could not be made or the part cannot be filled (nothing is left behind).
// Also known as BuildRenderResource.
inline constexpr vdk::guest::Entry<0x821F85B8, uint32_t(uint32_t mesh, uint32_t colour_table,
                                                        uint32_t part_index, uint32_t lit_flag,
                                                        uint32_t state)>
    kBuildPartGeometry;

// Whether a part's material (level data) can be read: its record and each stage's texture record
// lie whole in committed memory. No material (0) is sound. The build gives a part of another
// material no geometry, and the mesh draw does not draw it.
bool MaterialRecordsHeld(uint32_t material);

// Takes the build's arguments, does nothing, answers 0.
uint32_t NoPartGeometry(uint32_t mesh, uint32_t colour_table, uint32_t part_index,
                        uint32_t lit_flag, uint32_t state);

// 3 x the part's triangle count: one GPU vertex per corner.
uint32_t CountExpandedVertices(uint32_t part);

// The full-intensity value of a missing shade channel and the scale from a channel product to a
// colour byte.
inline constexpr float kShadeUnit = 1.0f;
inline constexpr float kShadeColourScale = 255.0f;

// The shade byte of one channel selection byte at source vertex p: the product of the enabled
// channels (direct or U minus the channel), times the scale, truncated, low 8 bits.
uint8_t ShadeByte(vdk::GuestPtr<MeshRecord> mesh, int16_t p, uint32_t selection);

// Bytes per GPU vertex of a static part under the state's input flags and the mesh's flags (one
// 8-byte texture slot per layer, or per material stage up to the material's four).
uint32_t StaticVertexStride(vdk::GuestPtr<MeshRecord> mesh, vdk::GuestPtr<MeshPart> part,
                            vdk::GuestPtr<PartRenderState> state);

// The part's corners as one assembly: the mesh, the part, its state, the per-vertex colour array
// (0: none) and the vertex stride the buffer was made with.
struct CornerAssembly {
  vdk::GuestPtr<MeshRecord> mesh;
  vdk::GuestPtr<MeshPart> part;
  vdk::GuestPtr<PartRenderState> state;
  uint32_t colours;
  uint32_t stride;
};

// 1 when every corner's source vertex lies below the mesh's vertex count, every texture index the
// assembly would read below the part's tex_coord_count and the arrays it reads exist, else 0.
uint32_t PartCornersInRange(const CornerAssembly& a);

// Writes GPU vertex c at vertex (c x stride), index entry c at indices (when not 0) and source map
// row c at map (layer_count + 1 entries per row). Elements that would pass the stride are skipped.
void AssembleCorner(const CornerAssembly& a, uint32_t c, uint32_t vertices, uint32_t indices,
                    uint32_t map);

// AssembleCorner for corners 0 to count - 1, in that order.
void AssembleCorners(const CornerAssembly& a, uint32_t count, uint32_t vertices, uint32_t indices,
                     uint32_t map);

}  // namespace tavo::render::resources
