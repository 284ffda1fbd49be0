// What the release, clone, streamed and per-draw routines of part geometry share: the bounded
// look-up of a mesh's part entry and the byte size of a buffer they write.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/resource.h>

#include "render/resources/resources_records.h"

namespace tavo::render::resources::part_geometry {

// The number of entries the mesh lists (none for a null mesh or a count of zero or less).
inline int32_t EntryCount(vdk::GuestPtr<MeshRecord> mesh) {
  if (!mesh) return 0;
  const int32_t count = mesh->entry_count;
  return count > 0 && mesh->entry_kinds != 0 && mesh->entries != 0 ? count : 0;
}

inline uint16_t EntryKind(vdk::GuestPtr<MeshRecord> mesh, int32_t index) {
  return vdk::guest::At<vdk::be_u16>(mesh->entry_kinds + 2u * static_cast<uint32_t>(index));
}

// Entry index of the mesh when it lies among the entries and is a part, else null.
inline vdk::GuestPtr<MeshPart> PartEntry(vdk::GuestPtr<MeshRecord> mesh, int32_t index) {
  if (index < 0 || index >= EntryCount(mesh) || EntryKind(mesh, index) != kMeshEntryKindPart)
    return vdk::GuestPtr<MeshPart>(0);
  return vdk::GuestPtr<MeshPart>(
      vdk::guest::At<vdk::be_u32>(mesh->entries + 4u * static_cast<uint32_t>(index)));
}

// The bytes of a vertex or index buffer; 0 for anything else (a handle of another type or none).
inline uint32_t BufferBytes(uint32_t buffer) {
  if (buffer == 0) return 0;
  const vdk::graphics::ResourceType type = vdk::graphics::TypeOf(buffer);
  if (type == vdk::graphics::ResourceType::kVertexBuffer)
    return vdk::guest::At<vdk::graphics::VertexBufferHeader>(buffer).size;
  if (type == vdk::graphics::ResourceType::kIndexBuffer)
    return vdk::guest::At<vdk::graphics::IndexBufferHeader>(buffer).size;
  return 0;
}

// A handle of a vertex or index buffer. A record's buffer word that names anything else (forged,
// or a buffer already gone) is never given back: the release would write into what it names.
inline bool IsBuffer(uint32_t buffer) {
  if (buffer == 0) return false;
  const vdk::graphics::ResourceType type = vdk::graphics::TypeOf(buffer);
  return type == vdk::graphics::ResourceType::kVertexBuffer ||
         type == vdk::graphics::ResourceType::kIndexBuffer;
}

// The block of a part geometry record with room for rows map rows of row_entries 16-bit entries,
// and the record's map.
inline uint64_t GeometryBlockBytes(uint32_t row_entries, uint32_t rows) {
  return sizeof(PartGeometry) + 2ull * row_entries * rows;
}
inline uint32_t SourceIndexMap(uint32_t geometry) { return geometry + sizeof(PartGeometry); }

// Map entries per GPU vertex of a part: its layers and the position.
inline uint32_t RowEntries(vdk::GuestPtr<MeshPart> part) {
  const int32_t d = part->layer_count;
  return static_cast<uint32_t>(d > 0 ? d : 0) + 1;
}

// When the record is streamed geometry with upload buffers of its own, gives up one reference of
// each (the ring forgets them) and answers true; else false with nothing changed.
bool ReleaseOwnStreamBuffers(uint32_t geometry);

}  // namespace tavo::render::resources::part_geometry
