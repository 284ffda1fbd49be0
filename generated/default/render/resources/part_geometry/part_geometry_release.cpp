// The release of a mesh's part geometry (static records and their buffers, render-mesh holders)
// and the deep copy of one mesh's static part geometry onto another mesh's parts.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_services_records.h"
#include "render/core/core_api.h"
#include "render/core/device/vertex_pool_records.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_geometry/part_geometry_internal.h"
#include "render/resources/part_geometry_records.h"
#include "render/resources/part_geometry_release_api.h"
#include "render/resources/render_mesh_api.h"
#include "render/resources/render_mesh_records.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::render::resources {

namespace {

namespace g = vdk::graphics;
namespace pg = part_geometry;

constexpr uint32_t kSecondChannel = 1;
void FreeInPhaseZero(uint32_t cell) {
  engine::game::kPushPhaseForResource(0);
  engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(cell), kSecondChannel);
  engine::game::kPopMemoryPhase();
}

uint32_t AllocInPhaseZero(uint64_t bytes) {
  if (bytes > 0x7FFFFFFF) return 0;
  engine::game::kPushPhaseForResource(0);
  const uint32_t block = engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), kSecondChannel);
  engine::game::kPopMemoryPhase();
  return block;
}

bool RenderStateChosen(uint32_t state) { return state != 0 && state != 0xFFFFFFFF; }

// The copy of the source geometry's bytes into the new buffers, each bounded by both buffers.
void CopyBufferBytes(uint32_t from, uint32_t to, uint32_t bytes, bool index) {
  const uint32_t room = pg::BufferBytes(from) < pg::BufferBytes(to) ? pg::BufferBytes(from)
                                                                     : pg::BufferBytes(to);
  const uint32_t n = bytes < room ? bytes : room;
  const uint32_t source = index ? g::LockIndexBuffer(from, 0, 0, g::lock_flag::kReadOnly)
                                : g::LockVertexBuffer(from, 0, 0, g::lock_flag::kReadOnly);
  const uint32_t target = index ? g::LockIndexBuffer(to, 0, 0, 0) : g::LockVertexBuffer(to, 0, 0, 0);
  if (source != 0 && target != 0 && n != 0) vdk::crt::Memcpy(target, source, n);
}

}  // namespace

void ReleasePartGeometry(uint32_t mesh, int16_t part_index) {
  vdk::guest::Enter<"ReleasePartGeometry">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  const vdk::GuestPtr<MeshPart> part = pg::PartEntry(m, part_index);
  if (!part || resource::mesh::GetResourcePhase(mesh) == 0) return;
  const uint32_t cell = part->geometry_cell;
  const uint32_t state = part->render_state;
  if (cell != 0 && geometry::kIsMaterialFlag4Set(part->material) != 1 && RenderStateChosen(state)) {
    // The record's own tag decides what is given back: a render state changed since the build
    // (or forged) must never make part geometry be taken apart as a holder, or the reverse.
    const uint8_t tag = vdk::guest::At<vdk::be_u8>(cell);
    const uint32_t cell_address = part.Field(&MeshPart::geometry_cell).address();
    if (tag == kRenderMeshHolderKind) {
      ReleaseRenderMeshHolder(cell_address);
    } else if (tag == kPartGeometryTag) {
      // Anything else in the cell is no record of this code: nothing is given back for it.
      const vdk::GuestPtr<PartGeometry> geometry(cell);
      if (*core::kVertexPoolsEnabled == 0) {
        // Streamed geometry gives back all of its upload buffers, not only the one it drew last.
        if (!pg::ReleaseOwnStreamBuffers(cell) && pg::IsBuffer(geometry->vertex_buffer))
          g::Release(geometry->vertex_buffer);
        if (pg::IsBuffer(geometry->index_buffer)) g::Release(geometry->index_buffer);
      }
      FreeInPhaseZero(cell_address);
    }
  }
  part->geometry_cell = 0;
}

void ReleaseKind1Attachments(uint32_t mesh) {
  vdk::guest::Enter<"ReleaseKind1Attachments">();
  const vdk::GuestPtr<MeshRecord> m(mesh);
  for (int32_t i = 0; i < pg::EntryCount(m); ++i) {
    if (pg::EntryKind(m, i) == kMeshEntryKindPart) ReleasePartGeometry(mesh, static_cast<int16_t>(i));
  }
}

uint32_t ClonePartGeometry(uint32_t target, uint32_t source, int16_t part_index) {
  vdk::guest::Enter<"ClonePartGeometry">();
  const vdk::GuestPtr<MeshPart> from = pg::PartEntry(vdk::GuestPtr<MeshRecord>(source), part_index);
  const vdk::GuestPtr<MeshPart> to = pg::PartEntry(vdk::GuestPtr<MeshRecord>(target), part_index);
  if (HasKind13AttachmentEnabled(0, source) == 1) return 1;
  if (!from || from->geometry_cell == 0) return 1;  // nothing to copy
  const vdk::GuestPtr<PartGeometry> geometry(from->geometry_cell);
  if (geometry->tag != kPartGeometryTag) return 1;  // a render-mesh holder is not copied
  if (!to) return 0;                                // no part to hold the copy
  const uint32_t n = geometry->gpu_vertex_count;
  const vdk::GuestPtr<VertexFormat> format(geometry->format);
  const uint64_t vertex_bytes = format ? uint64_t{format->stride} * n : 0;
  const int32_t triangles = from->triangle_count;
  const uint32_t index_bytes = triangles > 0 ? 6u * static_cast<uint32_t>(triangles) : 0;

  const uint32_t vertices =
      vertex_bytes > g::kMaxBufferLength ? 0 : g::CreateVertexBuffer(static_cast<uint32_t>(vertex_bytes), 0, 0);
  if (vertices == 0) return 0;
  g::LockVertexBuffer(vertices, 0, 0, 0);
  // A source drawn without indices gets a copy without them.
  uint32_t indices = 0;
  if (geometry->index_buffer != 0) {
    indices = g::CreateIndexBuffer(index_bytes, 0, g::index_format::k16Bit, 2);
    if (indices == 0) {
      g::UnlockVertexBuffer(vertices);
      g::Release(vertices);
      return 0;
    }
  }
  const uint32_t rows = pg::RowEntries(from);
  const vdk::GuestPtr<PartGeometry> copy(AllocInPhaseZero(pg::GeometryBlockBytes(rows, n)));
  if (!copy) {
    g::UnlockVertexBuffer(vertices);
    g::Release(vertices);
    if (indices != 0) g::Release(indices);
    return 0;
  }
  copy->tag = kPartGeometryTag;
  copy->word_4 = geometry->word_4;
  copy->lit_layer_count = geometry->lit_layer_count;
  copy->gpu_vertex_count = n;
  copy->format = geometry->format;
  copy->first_vertex = geometry->first_vertex;
  copy->word_32 = geometry->word_32;
  copy->vertex_buffer = vertices;
  copy->index_buffer = indices;
  vdk::crt::Memcpy(pg::SourceIndexMap(copy.address()), pg::SourceIndexMap(geometry.address()),
                   2u * rows * n);

  CopyBufferBytes(geometry->vertex_buffer, vertices, static_cast<uint32_t>(vertex_bytes), false);
  if (indices != 0) CopyBufferBytes(geometry->index_buffer, indices, index_bytes, true);
  g::UnlockVertexBuffer(vertices);
  if (indices != 0) g::UnlockIndexBuffer(indices);
  g::UnlockVertexBuffer(geometry->vertex_buffer);
  if (indices != 0) g::UnlockIndexBuffer(geometry->index_buffer);
  to->geometry_cell = copy.address();
  return 1;
}

uint32_t CloneMeshGeometry(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"CloneMeshGeometry">();
  const vdk::GuestPtr<MeshRecord> m(source);
  for (int32_t i = 0; i < pg::EntryCount(m); ++i) {
    const vdk::GuestPtr<MeshPart> part = pg::PartEntry(m, i);
    if (!part) continue;
    if (part->geometry_cell != 0) {
      if (ClonePartGeometry(target, source, static_cast<int16_t>(i)) == 0) return 0;
    } else {
      NoPartGeometry(target, 0, static_cast<uint16_t>(i), 0, 0);
    }
  }
  return 1;
}

}  // namespace tavo::render::resources
