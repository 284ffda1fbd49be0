// Streamed part geometry: the build of a part's index buffer, its eight upload buffers and its
// record, the uploads that fill the buffers in turn within a frame, and the release.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/device/vertex_pool_records.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/part_geometry/part_geometry_internal.h"
#include "render/resources/render_mesh_api.h"
#include "render/resources/render_mesh_records.h"
#include "render/resources/streamed_geometry_api.h"
#include "render/resources/streamed_geometry_records.h"
#include "resource/mesh/draw_techniques/vertex_formats_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;
namespace pg = part_geometry;

constexpr uint32_t kSecondChannel = 1;
constexpr uint32_t kStreamedVertexBaseBytes = 24;  // position and normal
constexpr uint32_t kTexCoordBytes = 8;

// The mesh code's streamed vertex format: position, normal and the layers' coordinate pairs, one
// stream (a part's layer count is a signed 16-bit count, so it always fits the mesh code's).
uint32_t BuildStreamedVertexFormat(uint32_t layers) {
  return resource::mesh::BuildMeshVertexDeclaration(0, *core::kRenderDevice,
                                                    static_cast<int16_t>(layers));
}

// A format a failed build made and no record keeps: its declaration released, the record freed.
void DropFormat(vdk::GuestPtr<VertexFormat> format) {
  if (format->declaration != 0) g::Release(format->declaration);
  vdk::crt::OperatorDelete(format.address());
}

// Where a streamed record's own buffers lie: behind its map of (layers + 1) entries per GPU
// vertex, at a word boundary.
uint32_t OwnBuffersAddress(uint32_t geometry, uint32_t layers, uint32_t vertices) {
  const uint64_t map_end = pg::GeometryBlockBytes(layers + 1, vertices);
  return geometry + static_cast<uint32_t>((map_end + 3) & ~uint64_t{3});
}

// The record's own buffers when it is a streamed record of this code (its first word after the
// tag names them), else null.
vdk::GuestPtr<StreamedPartBuffers> OwnBuffers(vdk::GuestPtr<PartGeometry> geometry) {
  const vdk::GuestPtr<VertexFormat> format(geometry->format);
  if (geometry->tag != kPartGeometryTag || !format) return vdk::GuestPtr<StreamedPartBuffers>(0);
  const uint32_t own = OwnBuffersAddress(geometry.address(), format->layer_count,
                                         geometry->gpu_vertex_count);
  return vdk::GuestPtr<StreamedPartBuffers>(geometry->word_4 == own ? own : 0);
}

// Gives back every reference of the buffer. A count past any real buffer's (a forged header)
// ends the walk at the bound rather than spinning through it.
constexpr uint32_t kMaxBufferReferences = 0x10000;
void ReleaseWhole(uint32_t buffer) {
  if (!pg::IsBuffer(buffer)) return;
  for (uint32_t i = 0; i < kMaxBufferReferences && g::Release(buffer) != 0; ++i) {
  }
}

// Forgets every ring slot that names the buffer, so that the ring never names a released buffer.
void ForgetRingSlot(uint32_t buffer) {
  for (uint32_t s = 0; s < kStreamRingSlots; ++s) {
    if (kStreamRing->slots[s] == buffer) kStreamRing->slots[s] = 0;
  }
}

// The buffers made before a failed build, given back.
void ReleaseBuilt(uint32_t index_buffer, const uint32_t* slots, uint32_t made) {
  if (*core::kVertexPoolsEnabled != 0) return;
  for (uint32_t s = 0; s < made; ++s) g::Release(slots[s]);
  if (index_buffer != 0) g::Release(index_buffer);
}

}  // namespace

bool part_geometry::ReleaseOwnStreamBuffers(uint32_t geometry) {
  const vdk::GuestPtr<StreamedPartBuffers> own = OwnBuffers(vdk::GuestPtr<PartGeometry>(geometry));
  if (!own) return false;
  for (uint32_t s = 0; s < kStreamRingSlots; ++s) {
    ForgetRingSlot(own->slots[s]);
    if (pg::IsBuffer(own->slots[s])) g::Release(own->slots[s]);
  }
  return true;
}

uint32_t BuildStreamedPartGeometry(uint32_t mesh, int16_t part_index) {
  vdk::guest::Enter<"BuildStreamedPartGeometry">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  const vdk::GuestPtr<MeshPart> part = pg::PartEntry(m, part_index);
  if (!part) return 0;
  if (part->geometry_cell != 0) return 1;
  const int32_t count = m->vertex_count;
  const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
  const uint32_t layers = pg::RowEntries(part) - 1;
  const int32_t triangles = part->triangle_count;
  const uint32_t index_bytes = triangles > 0 ? 6u * static_cast<uint32_t>(triangles) : 0;
  const uint32_t device = *core::kRenderDevice;

  const vdk::GuestPtr<VertexFormat> format(BuildStreamedVertexFormat(layers));
  if (!format) return 0;
  part->source_vertex_count = static_cast<uint16_t>(n);
  // Vertices times stride past any buffer's length would wrap to a smaller buffer than the record
  // claims: no buffer is made for such a part.
  const uint64_t vertex_bytes = uint64_t{n} * format->stride;
  if (vertex_bytes > g::kMaxBufferLength) {
    DropFormat(format);
    return 0;
  }
  vdk::guest::StackLocal<vdk::be_u32> index_buffer;
  *index_buffer = 0;
  if (CreateIndexBuffer(device, index_bytes, index_buffer.ptr(), 0) < 0) {
    ReleaseBuilt(*index_buffer, nullptr, 0);
    DropFormat(format);
    return 0;
  }
  uint32_t slots[kStreamRingSlots] = {};
  vdk::guest::StackLocal<vdk::be_u32> slot;
  for (uint32_t s = 0; s < kStreamRingSlots; ++s) {
    *slot = 0;
    const uint32_t status = core::kCreateVertexBuffer(device, static_cast<uint32_t>(vertex_bytes), slot.address(), 0);
    slots[s] = *slot;
    if (static_cast<int32_t>(status) < 0) {
      ReleaseBuilt(*index_buffer, slots, s + 1);
      DropFormat(format);
      return 0;
    }
  }
  // One block: the record, its map (allocated, not filled) and the part's own eight buffers.
  const uint32_t own_offset = OwnBuffersAddress(0, layers, n);
  const uint64_t bytes = uint64_t{own_offset} + sizeof(StreamedPartBuffers);
  uint32_t block = 0;
  if (bytes <= 0x7FFFFFFF) {
    engine::game::kPushPhaseForResource(0);
    block = engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), kSecondChannel);
    engine::game::kPopMemoryPhase();
  }
  if (block == 0) {  // nothing is written to a record that was not made
    ReleaseBuilt(*index_buffer, slots, kStreamRingSlots);
    DropFormat(format);
    return 0;
  }
  const vdk::GuestPtr<PartGeometry> geometry(block);
  const vdk::GuestPtr<StreamedPartBuffers> own(block + own_offset);
  geometry->tag = kPartGeometryTag;
  geometry->word_4 = own.address();
  geometry->vertex_buffer = slots[0];
  geometry->gpu_vertex_count = n;
  geometry->format = format.address();
  geometry->index_buffer = static_cast<uint32_t>(*index_buffer);
  geometry->first_vertex = 0;
  geometry->word_32 = 0;
  for (uint32_t s = 0; s < kStreamRingSlots; ++s) {
    own->slots[s] = slots[s];
    kStreamRing->slots[s] = slots[s];
  }
  kStreamRing->position = 0;
  part->geometry_cell = block;
  return 1;
}

uint32_t BuildStreamedMeshGeometry(uint32_t mesh) {
  vdk::guest::Enter<"BuildStreamedMeshGeometry">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  engine::game::kPushPhaseForResource(0);
  for (int32_t i = 0; i < pg::EntryCount(m); ++i) {
    if (pg::EntryKind(m, i) == kMeshEntryKindPart) BuildStreamedPartGeometry(mesh, static_cast<int16_t>(i));
  }
  engine::game::kPopMemoryPhase();
  return 1;
}

uint32_t CreateStreamedMeshGeometry(uint32_t mesh) {
  vdk::guest::Enter<"CreateStreamedMeshGeometry">();
  return BuildStreamedMeshGeometry(mesh);
}

uint32_t ReleaseStreamedPartGeometry(uint32_t mesh, int16_t part_index) {
  vdk::guest::Enter<"ReleaseStreamedPartGeometry">();
  const vdk::GuestPtr<MeshPart> part = pg::PartEntry(vdk::GuestPtr<MeshRecord>(mesh), part_index);
  if (!part || part->geometry_cell == 0) return 1;
  const vdk::GuestPtr<PartGeometry> geometry(part->geometry_cell);
  // As the static release: the record's tag decides. A holder is taken apart by its own code;
  // anything but part geometry gives nothing back and only leaves the cell.
  if (geometry->tag != kPartGeometryTag) {
    if (geometry->tag == kRenderMeshHolderKind)
      ReleaseRenderMeshHolder(part.Field(&MeshPart::geometry_cell).address());
    part->geometry_cell = 0;
    return 1;
  }
  if (*core::kVertexPoolsEnabled == 0) {
    const vdk::GuestPtr<StreamedPartBuffers> own = OwnBuffers(geometry);
    if (own) {
      for (uint32_t s = 0; s < kStreamRingSlots; ++s) {
        ForgetRingSlot(own->slots[s]);
        ReleaseWhole(own->slots[s]);
      }
    } else {
      ForgetRingSlot(geometry->vertex_buffer);
      ReleaseWhole(geometry->vertex_buffer);
    }
    ReleaseWhole(geometry->index_buffer);
  }
  engine::game::kPushPhaseForResource(0);
  engine::memory::kEngineFree(part.Field(&MeshPart::geometry_cell).As<vdk::be_u32>(), kSecondChannel);
  engine::game::kPopMemoryPhase();
  part->geometry_cell = 0;
  return 1;
}

uint32_t ReleaseStreamedMeshGeometry(uint32_t mesh) {
  vdk::guest::Enter<"ReleaseStreamedMeshGeometry">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  for (int32_t i = 0; i < pg::EntryCount(m); ++i) {
    if (pg::EntryKind(m, i) == kMeshEntryKindPart) ReleaseStreamedPartGeometry(mesh, static_cast<int16_t>(i));
  }
  return 1;
}

uint32_t DestroyStreamedMeshGeometry(uint32_t mesh) {
  vdk::guest::Enter<"DestroyStreamedMeshGeometry">();
  return ReleaseStreamedMeshGeometry(mesh);
}

void UploadStreamedPart(int16_t part_index, uint32_t mesh) {
  vdk::guest::Enter<"UploadStreamedPart">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  const vdk::GuestPtr<MeshPart> part = pg::PartEntry(m, part_index);
  if (!part || part->geometry_cell == 0) return;
  const vdk::GuestPtr<PartGeometry> geometry(part->geometry_cell);
  const vdk::GuestPtr<StreamedPartBuffers> own = OwnBuffers(geometry);
  if (!own) return;  // not streamed geometry of this code
  const uint32_t r = kStreamRing->position < kStreamRingSlots ? uint32_t{kStreamRing->position}
                                                             : kStreamRingSlots - 1;
  const uint32_t buffer = own->slots[r];
  geometry->vertex_buffer = buffer;
  const uint32_t format_layers = vdk::GuestPtr<VertexFormat>(geometry->format)->layer_count;
  const uint64_t stride = kStreamedVertexBaseBytes + uint64_t{kTexCoordBytes} * format_layers;
  const uint32_t vertices = g::LockVertexBuffer(buffer, 0, 0, 0);
  const uint32_t indices = g::LockIndexBuffer(geometry->index_buffer, 0, 0, 0);

  // Vertices past the buffer, layers past the format's and coordinates past the part's are not
  // written.
  const uint64_t room = pg::BufferBytes(buffer);
  const int32_t count = m->vertex_count;
  const uint32_t n = count > 0 && vertices != 0 ? static_cast<uint32_t>(count) : 0;
  const uint32_t part_layers = pg::RowEntries(part) - 1;
  const uint32_t layers = part_layers < format_layers ? part_layers : format_layers;
  const uint32_t positions = m->positions.get().address(), normals = m->normals.get().address();
  const uint32_t tex_coords = part->tex_coords, tex_coord_count = part->tex_coord_count;
  for (uint32_t v = 0; v < n; ++v) {
    const uint64_t at = (uint64_t{geometry->first_vertex} + v) * stride;
    if (at + stride > room) break;
    const uint32_t out = vertices + static_cast<uint32_t>(at);
    if (positions != 0) vdk::crt::Memcpy(out, positions + 12 * v, 12);
    if (normals != 0) vdk::crt::Memcpy(out + 12, normals + 12 * v, 12);
    // The coordinates are read in order, the part's layers per vertex, also when the format has
    // fewer of them.
    for (uint32_t k = 0; k < layers; ++k) {
      const uint64_t t = uint64_t{v} * part_layers + k;
      if (tex_coords != 0 && t < tex_coord_count)
        vdk::crt::Memcpy(out + kStreamedVertexBaseBytes + kTexCoordBytes * k,
                         tex_coords + kTexCoordBytes * static_cast<uint32_t>(t), kTexCoordBytes);
    }
  }
  const int32_t triangles = part->triangle_count;
  const uint32_t wanted = triangles > 0 ? 6u * static_cast<uint32_t>(triangles) : 0;
  const uint32_t index_room = pg::BufferBytes(geometry->index_buffer);
  if (indices != 0 && part->corner_positions != 0)
    vdk::crt::Memcpy(indices, part->corner_positions, wanted < index_room ? wanted : index_room);
  g::UnlockVertexBuffer(buffer);
  g::UnlockIndexBuffer(geometry->index_buffer);
  if (r < kStreamRingSlots - 1) kStreamRing->position = r + 1;
}

}  // namespace tavo::render::resources
