// Deep copies of level meshes for working models, and their release: a working model owns its
// meshes, so that blending rewrites their vertices without touching the base model.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_blend_internal.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::scene::blend {

namespace {

// Builds a working model's level meshes and takes them down again. CopyDynamicMesh has the
// renderer create an empty mesh of the source's counts, fills its arrays, then gives each part a
// record of its own. FreeDynamicMesh walks the same kinds to release those records, so both sides
// must agree on which kinds own one. A copy that fails halfway goes through Abandon into
// FreeDynamicMesh, and ReleaseSlotModel applies FreeDynamicMesh to each level before it frees the
// table and the model.
constexpr uint32_t kVectorBytes = 12;

// Kinds whose copy gets a part pointer of 0, and the size of a kind's record (0: none).
bool HasNullPart(uint32_t kind) {
  // These kinds own no record: the copy stores 0 for them and the release skips them. Kind 0 is
  // tested apart by both callers.
  return kind == 10 || kind == 11 || kind >= 14;
}
uint32_t PartBytes(uint32_t kind) {
  // The bound keeps the lookup inside the 14 entries: kind 12 gives 28 bytes, kind 14 gives 0.
  return kind < 14 ? kPartRecordBytes[kind] : 0u;
}

U32Cell Cell(uint32_t address) {
  return U32Cell(address);
}

void Free(uint32_t cell) {
  // Takes the address of the cell that holds the block's pointer, not the address of the block.
  memory::kEngineFree(Cell(cell), kSecondChannel);
}

void CopyBytes(uint32_t to, uint32_t from, uint32_t bytes) {
  if (bytes != 0 && to != 0 && from != 0) vdk::crt::Memcpy(to, from, bytes);
}

uint32_t KindOf(MeshPtr mesh, uint32_t part) {
  return vdk::guest::At<vdk::be_u16>(mesh->kinds.get().address() + 2 * part);
}
uint32_t PartCellOf(MeshPtr mesh, uint32_t part) {
  // Kinds are 2 bytes apart and part pointers 4, so part 3 has its kind at +6 and its pointer at
  // +12.
  return mesh->parts.get().address() + 4 * part;
}

// The copy's arrays that its counts need are all there.
bool HasArrays(MeshPtr copy, uint32_t vertices, uint32_t parts, uint32_t extras) {
  if (vertices != 0 && (!copy->positions || !copy->normals)) return false;
  if (parts != 0 && (!copy->kinds || !copy->parts)) return false;
  return extras == 0 || static_cast<bool>(copy->texRecords);
}

// Frees a copy that could not be built whole: the parts from failed on have no record of their
// own yet, so their kinds are cleared first.
uint32_t Abandon(MeshPtr copy, uint32_t failed, uint32_t parts) {
  if (copy->kinds) {
    // With 5 parts and a failure at part 3, kinds 3 and 4 become 0, so FreeDynamicMesh frees the
    // records of parts 0 to 2 only.
    for (uint32_t i = failed; i < parts; ++i)
      vdk::guest::At<vdk::be_u16>(copy->kinds.get().address() + 2 * i) = 0;
  }
  // FreeDynamicMesh wants a cell holding the mesh pointer, and no caller has one yet, so a stack
  // cell serves.
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = copy.address();
  FreeDynamicMesh(cell.ptr());
  return 0;
}

}  // namespace

uint32_t CopyDynamicMesh(uint32_t source) {
  vdk::guest::Enter(kCopyDynamicMesh);
  const MeshPtr s(source);
  // Both counts are widened as unsigned, so a stored 0xFFFF means 65535 and not -1.
  const uint32_t vertices = static_cast<uint16_t>(s->vertexCount);
  const uint32_t parts = static_cast<uint16_t>(s->partSlotCount);
  const uint32_t extras = s->recordCount;
  vdk::guest::StackLocal<vdk::be_u32> out;
  if (extras == 0) {
    render::spatial::kCreateDynamicMeshSecondary(out.address(), s->vertexCount, s->partSlotCount);
  } else {
    render::spatial::kCreateDynamicMeshWithRecordsSecondary(
        out.address(), s->vertexCount, s->partSlotCount, static_cast<int16_t>(extras));
  }
  const MeshPtr d(*out);
  if (!d) return 0;
  if (!HasArrays(d, vertices, parts, extras)) return Abandon(d, 0, parts);
  // The four mesh values (radius and centre), as their bits.
  CopyBytes(d.Field(&render::spatial::DynamicMesh::sphereRadius).address(),
            s.Field(&render::spatial::DynamicMesh::sphereRadius).address(), 16);
  CopyBytes(d->positions.get().address(), s->positions.get().address(), vertices * kVectorBytes);
  CopyBytes(d->normals.get().address(), s->normals.get().address(), vertices * kVectorBytes);
  // From here the copied kinds promise records that do not exist yet, which is why a failure below
  // has to clear the rest of them.
  CopyBytes(d->kinds.get().address(), s->kinds.get().address(), parts * 2);
  d->word60 = static_cast<uint32_t>(s->word60);
  d->edgeCount = static_cast<uint16_t>(s->edgeCount);
  if (extras != 0) {
    CopyBytes(d->texRecords.get().address(), s->texRecords.get().address(),
              extras * kMeshExtraRecordBytes);
  }
  for (uint32_t i = 0; i < parts; ++i) {
    const uint32_t kind = KindOf(s, i);
    if (HasNullPart(kind)) {
      vdk::guest::At<vdk::be_u32>(PartCellOf(d, i)) = 0;
      continue;
    }
    // A part of kind 0 keeps whatever pointer the mesh creation left in its cell; the release
    // never looks at it.
    if (kind == 0) continue;
    const uint32_t bytes = PartBytes(kind);
    const uint32_t record = memory::kEngineAlloc(bytes, kSecondChannel);
    vdk::guest::At<vdk::be_u32>(PartCellOf(d, i)) = record;
    // Part i itself counts as failed, so its 0 pointer is not handed to the free.
    if (record == 0) return Abandon(d, i, parts);
    CopyBytes(record, vdk::guest::At<vdk::be_u32>(PartCellOf(s, i)), bytes);
    // The word at +44 of a kind 1 record is not carried over: the copy starts with 0 there instead
    // of sharing the source's value.
    if (kind == 1) vdk::guest::At<vdk::be_u32>(record + 44) = 0;
  }
  return d.address();
}
VDK_GUEST_FUNCTION(kCopyDynamicMesh, CopyDynamicMesh);

void FreeDynamicMesh(U32Cell cell) {
  vdk::guest::Enter(kFreeDynamicMesh);
  const MeshPtr m(*cell);
  if (!m) return;
  m->word60 = 0;
  m->edgeCount = 0;
  const uint32_t parts = static_cast<uint16_t>(m->partSlotCount);
  // Records go before the arrays, because the loop still reads the kinds and the part pointers.
  if (m->kinds && m->parts) {
    for (uint32_t i = 0; i < parts; ++i) {
      const uint32_t kind = KindOf(m, i);
      if (kind == 0 || HasNullPart(kind)) continue;
      Free(PartCellOf(m, i));
    }
  }
  const auto field = [m](auto member) { return m.Field(member).address(); };
  Free(field(&render::spatial::DynamicMesh::positions));
  Free(field(&render::spatial::DynamicMesh::normals));
  Free(field(&render::spatial::DynamicMesh::kinds));
  Free(field(&render::spatial::DynamicMesh::parts));
  if (m->recordCount != 0) Free(field(&render::spatial::DynamicMesh::texRecords));
  // The mesh block goes last, through the caller's cell, since the cells freed above lie inside
  // it.
  Free(cell.address());
}
VDK_GUEST_FUNCTION(kFreeDynamicMesh, FreeDynamicMesh);

// A level whose mesh copy failed holds 0, and is skipped.
void ReleaseSlotModel(ModelPtr model) {
  vdk::guest::Enter(kReleaseSlotModel);
  if (!model) return;
  const TablePtr table = model->levels;
  if (table) {
    // Read as signed: a count of 0x8000 or more turns negative and the loop frees no level.
    const int32_t count = static_cast<int16_t>(static_cast<uint16_t>(table->count));
    for (int32_t j = 0; j < count && table->values != 0; ++j)
      FreeDynamicMesh(Cell(table->values + 4 * static_cast<uint32_t>(j)));
    // The key and value arrays are freed through cells inside the table, so the table must outlive
    // them. The collision holder and the two spheres of the model are not freed here.
    Free(table.Field(&render::context::KeyedTable::keys).address());
    Free(table.Field(&render::context::KeyedTable::values).address());
    Free(model.Field(&ModelRecord::levels).address());
  }
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = model.address();
  Free(cell.address());
}
VDK_GUEST_FUNCTION(kReleaseSlotModel, ReleaseSlotModel);

}  // namespace tavo::engine::scene::blend
