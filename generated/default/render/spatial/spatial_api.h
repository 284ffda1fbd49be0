// Spatial structures and geometry helpers: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::spatial {

// Copies the three floats at the address into the dynamic mesh's vertex.
inline constexpr vdk::guest::Entry<0x8229E408, void(uint32_t mesh, uint32_t point, uint32_t vertex)>
    kSetMeshVertex;

// Dynamic meshes: a new mesh of the vertex and part counts stored into the word at out, a part of
// count elements taken from the free slots (its index written to the u16 at index_out; AddLinePart
// gives it kind 9, line elements), the elements' fields, and the finish that computes the bounds.
inline constexpr vdk::guest::Entry<0x8229E368,
                                   void(uint32_t out, uint32_t vertices, uint32_t parts)>
    kCreateDynamicMesh;
inline constexpr vdk::guest::Entry<0x822A0D88,
                                   void(uint32_t mesh, uint32_t index_out, uint32_t count)>
    kAddMeshPart;
inline constexpr vdk::guest::Entry<0x822A0ED8,
                                   void(uint32_t mesh, uint32_t index_out, uint32_t count)>
    kAddLinePart;
inline constexpr vdk::guest::Entry<0x822A08A8, void(uint32_t mesh, uint16_t part, uint16_t element,
                                                    uint16_t vertex)>
    kSetMeshPartIndex;
inline constexpr vdk::guest::Entry<0x822A0908,
                                   void(uint32_t mesh, uint16_t part, uint16_t element, float size)>
    kSetMeshPartSize;
inline constexpr vdk::guest::Entry<0x822A0968, void(uint32_t mesh, uint16_t part, uint16_t element,
                                                    uint32_t material)>
    kSetMeshElementMaterial;
inline constexpr vdk::guest::Entry<0x822A0AF8, void(uint32_t mesh, uint16_t part, uint16_t element,
                                                    uint16_t first, uint16_t second)>
    kSetLineElementVertices;
inline constexpr vdk::guest::Entry<0x822A0B80, void(uint32_t mesh, uint16_t part, uint16_t element,
                                                    float width)>
    kSetLineElementWidth;
inline constexpr vdk::guest::Entry<0x822A0BB0, void(uint32_t mesh, uint16_t part, uint16_t element,
                                                    uint32_t material)>
    kSetLineElementMaterial;
inline constexpr vdk::guest::Entry<0x8229F878, void(uint32_t mesh)> kFinishDynamicMesh;

}  // namespace tavo::render::spatial
