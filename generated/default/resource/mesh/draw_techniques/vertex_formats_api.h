// Vertex formats: the element lists of a mesh's GPU vertices (position, normal, colours, texture
// coordinate sets, in that order, each at the running stride), the declaration the device makes
// of them, and the 20-byte format record the drawing code keeps with the mesh.
#pragma once

#include <cstdint>

#include <vdkruntime/graphics/declarations.h>

#include "render/resources/resources_records.h"
#include "resource/mesh/draw_techniques/render_state_records.h"

namespace tavo::resource::mesh {

// The format record (declaration, stride, texture sets, normal word, colour word). The plain
// mesh declaration stores 1 in the normal word: its one stream always carries a normal.
using MeshVertexFormat = render::resources::VertexFormat;
using vdk::graphics::VertexElement;

// Element type codes and usages the builders write.
inline constexpr uint32_t kDeclThreeFloats = 0x002A23B9;  // position, normal
inline constexpr uint32_t kDeclTwoFloats = 0x002C23A5;    // texture coordinates
inline constexpr uint32_t kDeclColour = 0x00182886;       // four bytes
inline constexpr uint8_t kUsagePosition = 0;
inline constexpr uint8_t kUsageNormal = 3;
inline constexpr uint8_t kUsageTexCoord = 5;
inline constexpr uint8_t kUsageColour = 10;

// Bits of a mesh format's vertex-format word (the draw technique's input flags,
// render_state_records.h): position, normal, a colour (any of three bits), a second colour, and
// texture-coordinate sets counted from the part's material.
inline constexpr uint32_t kFormatPosition = 0x01;
inline constexpr uint32_t kFormatNormal = kInputNormal;
inline constexpr uint32_t kFormatColourAny = kInputVertexColour | kInputShadeAlpha | kInputColourA;
inline constexpr uint32_t kFormatSecondColour = kInputColourB;
inline constexpr uint32_t kFormatSetsFromMaterial = kInputStageTexCoords;
static_assert(kFormatColourAny == 0x54 && kFormatSetsFromMaterial == 0x20);
// Bit of the resource's flags (+88) that gives every vertex a normal.
inline constexpr uint32_t kResourceHasNormals = render::resources::kMeshFlagAllNormals;

// The most texture-coordinate sets a declaration can describe (usage indices 0 to 15). A larger
// count still gives its stride, but no declaration: the device refuses such a list, and a count
// from the data must not build millions of elements.
inline constexpr uint32_t kMaxDeclaredTexCoordSets = vdk::graphics::kMaxUsageIndex + 1;

// Bytes of an element type code; 0, with the debug trap, for a code the game does not use.
uint32_t DeclTypeSize(uint32_t type);

// Fills one element: stream, offset = the running offset's low 16 bits, type, method 0, usage and
// index; then adds the type's bytes to the running offset.
void FillVertexElement(vdk::GuestPtr<VertexElement> element, uint16_t stream,
                       vdk::GuestPtr<vdk::be_u32> running_offset, uint32_t type, uint8_t usage,
                       uint8_t usage_index);

// The format of a mesh part drawn with a technique: name and device are not read; resource is
// the render resource (flags at +88), technique the part's draw technique (format word at +20),
// part the mesh part (its u16 set count at +8, or its material's u32 stage count at +100; none
// without a material). A new record from the engine allocator's second channel, cleared; 0 when
// the allocator refuses it.
uint32_t BuildMeshVertexFormat(uint32_t name, uint32_t device, uint32_t resource,
                               uint32_t technique, uint32_t part);

// The format of position, normal or colour, and set_count texture-coordinate sets: without colour
// and without a geometry word (+8 of geometry, which may be 0) position and normal; otherwise
// position and colour, and a normal after them when with_colour is 0. extra_set adds one set
// where the colour layout is taken. A new record (operator new), cleared; 0 when refused.
uint32_t BuildVertexFormat(uint32_t name, uint32_t device, uint32_t with_colour, uint32_t extra_set,
                           uint32_t geometry, int16_t set_count);

// The plain mesh declaration: position, normal and set_count texture-coordinate sets (none for a
// count at or below 0, which is stored as given), one stream. It is BuildVertexFormat without
// colour, extra set or geometry.
uint32_t BuildMeshVertexDeclaration(uint32_t name, uint32_t device, int16_t set_count);

}  // namespace tavo::resource::mesh
