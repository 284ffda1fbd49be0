// Routines of the mesh classes' lower levels that the morph mesh and the mesh drawing call, as
// their owners declare them: the buffer slots and the keyed binding of the mesh resource, the
// skinned mesh's record, build, readiness and group-15 parameters, the own-declaration draw, and
// the instance constant block's register ranges. Until the owners' headers are in, they are
// declared here; mesh_drawing_pending.cpp holds weak stand-ins that the owners' definitions
// replace at link time.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::resource::mesh {

// ---- The mesh resource's buffer slots (slot: the guest address of a buffer word)

// Creates the slot's vertex buffer when the slot is empty and bytes is not 0; true when the slot
// holds a buffer afterwards.
bool EnsureVertexBuffer(uint32_t mesh, uint32_t slot, uint32_t bytes);
// Releases the slot's buffer and empties the slot; true when the slot is empty afterwards.
bool ReleaseVertexBuffer(uint32_t slot);
// Locks the slot's whole buffer, copies (or clears) bytes, unlocks; true when the lock gave memory.
bool FillGpuBuffer(uint32_t slot, uint32_t source, uint32_t bytes);
bool ClearGpuBuffer(uint32_t slot, uint32_t bytes);

// ---- Keyed binding

// A wanted key and the guest address of the word that receives its value.
struct KeyedBinding {
  vdk::be_u32 key;
  vdk::be_u32 destination;
};
VDK_RECORD_SIZE(KeyedBinding, 8);
// Copies the given values of the group whose keys the wanted table names; true when the highest
// bound wanted entry is the table's last.
bool BindKeyedValues(uint32_t wanted, uint32_t wanted_count, uint32_t given, uint32_t given_count,
                     uint32_t group);

// ---- The skinned mesh and the mesh with its own declaration

// The skinned mesh's record reader and writer (its class name, the mesh level, the topology).
void ReadSkinnedMesh(uint32_t mesh, uint32_t stream);
void WriteSkinnedMesh(uint32_t mesh, uint32_t stream);
// The skinned mesh's build from the loaded vertex and index data (the mesh build's arguments).
bool InitSkinnedMesh(uint32_t mesh, uint32_t request, uint32_t vertex_data, uint32_t vertex_bytes,
                     uint32_t index_data, uint32_t index_bytes, uint32_t vertex_count,
                     uint32_t face_count);
// 1 when the mesh buffers are built and the skinned level is ready, else 0.
uint32_t IsGpuSkinningReady(uint32_t mesh);
// Groups 1, 3, 7 and 15 of a keyed list; true when any of them was complete.
bool ApplyShaderOverrideParameters(uint32_t mesh, uint32_t list, uint32_t count);
// Draws the mesh through DrawMesh with its own declaration and shader pair (+188, +192, +204);
// nothing unless described bit 3 is set.
void DrawMeshWithDeclaration(uint32_t mesh, uint32_t block, uint32_t extra);

// ---- The instance constant block: where each uploaded register range lies in it

inline constexpr uint32_t kInstanceTransformOffset = 32;   // registers 0 to 3
inline constexpr uint32_t kInstanceLightingOffset = 96;    // 35 registers
inline constexpr uint32_t kInstanceMotionOffset = 656;     // 4 registers
inline constexpr uint32_t kInstanceExtraOffset = 736;      // 5 registers
inline constexpr uint32_t kInstanceRelativeOffset = 816;   // 4 registers
inline constexpr uint32_t kInstancePaletteOffset = 880;    // 96 registers

}  // namespace tavo::resource::mesh
