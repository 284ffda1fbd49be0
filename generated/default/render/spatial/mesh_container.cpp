// The dynamic mesh container: allocation on either channel, initialisation, creation,
// destruction, clones that share arrays, private vertex arrays, vertex and normal access, the
// part slots (free-slot search, sharing, header copies, clearing) and the per-triangle texture
// record.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using collision::CountOf;
using detail::Allocate;
using detail::AllocateHeader;
using detail::ArrayBytes;
using detail::kFirstChannel;
using detail::KindCell;
using detail::kSecondChannel;
using detail::PartCell;
using detail::Release;

namespace detail {

// The category is registered on the first call and kept in the local static, so later calls get
// the same id.
vdk::LogCategoryId SpatialLog() {
  static const vdk::LogCategoryId category = vdk::RegisterLogCategory("spatial");
  return category;
}

// Returns a guest address. Callers here take 0 as failure and must test for it before writing
// through the result.
uint32_t Allocate(uint32_t size, uint32_t channel) {
  return engine::memory::kEngineAlloc(size, channel);
}

// Logs the failure but still hands back 0, so the caller has to test the result and leave its slot
// free.
uint32_t AllocateHeader(uint32_t size, const char* what) {
  const uint32_t header = Allocate(size, kFirstChannel);
  if (header == 0) VDK_LOG_WARN(SpatialLog(), "no room for a {} part header; no part made", what);
  return header;
}

// Takes the cell that holds the address, not the address itself, so callers pass a pointer to the
// field or slot word.
void Release(U32Ptr cell) {
  engine::memory::kEngineFree(cell, kFirstChannel);
}

// When every slot is taken the result equals the slot count, so callers compare it with
// partSlotCount before using it. With slots used, used, free it returns 2; with three used slots
// it returns 3. The kind array must exist.
int32_t FirstFreeSlot(MeshPtr mesh) {
  const int32_t slots = mesh->partSlotCount;
  int32_t slot = 0;
  // The bound is tested before the kind is read, so the scan never reads past the last slot.
  while (slot < slots && *KindCell(mesh, static_cast<int16_t>(slot)) != kPartFree)
    ++slot;
  return slot;
}

}  // namespace detail

namespace {

inline constexpr uint32_t kVectorBytes = sizeof(Vector3);

// The record and its four arrays in the order the guest allocates them; 0 when the record could
// not be had (nothing further is asked for then).
MeshPtr AllocateMesh(int16_t vertices, int16_t slots, uint32_t channel) {
  const MeshPtr mesh(Allocate(sizeof(DynamicMesh), channel));
  if (!mesh) return mesh;
  // The four array results are stored untested: one that fails leaves a null pointer in the
  // record, which is why InitDynamicMesh and DestroyDynamicMesh test kinds before reading it.
  mesh->kinds = U16Ptr(Allocate(ArrayBytes(slots, sizeof(vdk::be_u16)), channel));
  mesh->parts = U32Ptr(Allocate(ArrayBytes(slots, sizeof(vdk::be_u32)), channel));
  mesh->positions = Vec3Ptr(Allocate(ArrayBytes(vertices, kVectorBytes), channel));
  mesh->normals = Vec3Ptr(Allocate(ArrayBytes(vertices, kVectorBytes), channel));
  // The slot count has to be in the record before InitDynamicMesh runs, which uses it to bound its
  // loop.
  mesh->partSlotCount = slots;
  mesh->vertexCount = vertices;
  return mesh;
}

// The second channel does not clear: positions and normals are zeroed (for a non-negative count)
// and the fields initialisation leaves alone are cleared.
MeshPtr AllocateSecondaryMesh(int16_t vertices, int16_t slots) {
  const MeshPtr mesh = AllocateMesh(vertices, slots, kSecondChannel);
  if (!mesh) return mesh;
  const uint32_t bytes =
      static_cast<uint32_t>(CountOf(static_cast<uint16_t>(vertices))) * kVectorBytes;
  // Either array can be missing on its own, so each has its own test.
  if (mesh->positions) vdk::crt::Memset(mesh->positions.get().address(), 0, bytes);
  if (mesh->normals) vdk::crt::Memset(mesh->normals.get().address(), 0, bytes);
  // InitDynamicMesh sets passTable, passOverrideOff and byte13 again, but it leaves texRecords and
  // word80 alone. Without the resets here those two would keep whatever the memory held.
  mesh->passTable = 0;
  mesh->texRecords = TexRecordPtr();
  mesh->passOverrideOff = 0;
  mesh->byte13 = 0;
  mesh->word80 = 0;
  return mesh;
}

// The common last step of the four create functions. What the out cell held before is overwritten,
// not released.
void StoreInitialised(uint32_t out, MeshPtr mesh, int16_t vertices, int16_t slots,
                      int16_t records) {
  // Stored ahead of the null test, so a failed allocation shows up as 0 in the caller's cell.
  vdk::guest::At<vdk::be_u32>(out) = mesh.address();
  if (!mesh) return;
  InitDynamicMesh(mesh, vertices, slots);
  // Neither the allocation functions nor InitDynamicMesh sets the record count, so it is stored
  // here, also when it is 0.
  mesh->recordCount = static_cast<uint16_t>(records);
}

// Copies count vectors as one block.
void CopyVectors(uint32_t to, uint32_t from, int16_t count) {
  // A negative count must stop here: cast to unsigned, -1 would become 4294967295 and ask for a
  // huge copy.
  if (count <= 0) return;
  vdk::crt::Memcpy(to, from, static_cast<uint32_t>(count) * kVectorBytes);
}

}  // namespace

// The mesh is not ready for use yet: InitDynamicMesh still has to mark its slots free and set its
// starting values, as StoreInitialised does.
MeshPtr AllocDynamicMesh(int16_t vertices, int16_t slots) {
  vdk::guest::Enter<"AllocDynamicMesh">();
  const MeshPtr mesh = AllocateMesh(vertices, slots, kFirstChannel);
  if (!mesh) return mesh;
  mesh->texRecords = TexRecordPtr();
  mesh->word80 = 0;
  return mesh;
}

MeshPtr AllocDynamicMeshWithRecords(int16_t vertices, int16_t slots, int16_t records) {
  vdk::guest::Enter<"AllocDynamicMeshWithRecords">();
  const MeshPtr mesh = AllocDynamicMesh(vertices, slots);
  if (!mesh) return mesh;
  // A count of 0 skips the allocator and leaves a null pointer, which DestroyDynamicMesh tests
  // before releasing.
  mesh->texRecords =
      records != 0
          ? TexRecordPtr(Allocate(ArrayBytes(records, sizeof(TriangleTexRecord)), kFirstChannel))
          : TexRecordPtr();
  return mesh;
}

MeshPtr AllocDynamicMeshSecondary(int16_t vertices, int16_t slots) {
  vdk::guest::Enter<"AllocDynamicMeshSecondary">();
  return AllocateSecondaryMesh(vertices, slots);
}

MeshPtr AllocDynamicMeshWithRecordsSecondary(int16_t vertices, int16_t slots, int16_t records) {
  vdk::guest::Enter<"AllocDynamicMeshWithRecordsSecondary">();
  const MeshPtr mesh = AllocateSecondaryMesh(vertices, slots);
  if (!mesh) return mesh;
  // Replaces the null that AllocateSecondaryMesh stored. Here a count of 0 goes through the
  // allocator too.
  mesh->texRecords =
      TexRecordPtr(Allocate(ArrayBytes(records, sizeof(TriangleTexRecord)), kSecondChannel));
  return mesh;
}

// Meant for a freshly allocated mesh. It marks slots free without releasing their parts, and
// leaves the vertex arrays, the counts, texRecords and word80 as they are.
void InitDynamicMesh(MeshPtr mesh, int16_t vertices, int16_t slots) {
  vdk::guest::Enter<"InitDynamicMesh">();
  // The vertex count has no effect here; the mesh keeps the one stored at allocation.
  static_cast<void>(vertices);
  // The mesh's own slot count bounds the caller's (the kind array holds no more).
  const int32_t bound = slots < mesh->partSlotCount ? slots : mesh->partSlotCount;
  if (mesh->kinds) {
    // With 8 slots asked for on a mesh of 4, slots 0 to 3 are marked. With 2 asked for, slots 2
    // and 3 keep their kinds.
    for (int32_t slot = 0; slot < bound; ++slot)
      *KindCell(mesh, static_cast<int16_t>(slot)) = kPartFree;
  }
  mesh->groupCount = 0;
  // The pointer is dropped, not released, so a mesh that already owns group boxes must not come
  // through here.
  mesh->groupBoxes = BoxPtr();
  mesh->alignMode = 0;
  mesh->passTable = 0;
  mesh->passOverrideOff = 0;
  mesh->byte13 = 0;
  // This word and the next start at 1, so zeroed memory alone does not make an initialised mesh.
  mesh->word72 = 1;
  mesh->word76 = 1;
  mesh->word88 = 0;
}

void CreateDynamicMesh(uint32_t out, int16_t vertices, int16_t slots) {
  vdk::guest::Enter(kCreateDynamicMesh);
  // The record count of 0 agrees with the null texRecords that AllocDynamicMesh leaves.
  StoreInitialised(out, AllocDynamicMesh(vertices, slots), vertices, slots, 0);
}
VDK_GUEST_FUNCTION(kCreateDynamicMesh, CreateDynamicMesh);

void CreateDynamicMeshWithRecords(uint32_t out, int16_t vertices, int16_t slots, int16_t records) {
  vdk::guest::Enter<"CreateDynamicMeshWithRecords">();
  // The count is passed twice, once to size the array and once to be stored as recordCount; the
  // two must stay equal.
  StoreInitialised(out, AllocDynamicMeshWithRecords(vertices, slots, records), vertices, slots,
                   records);
}

void CreateDynamicMeshSecondary(uint32_t out, int16_t vertices, int16_t slots) {
  vdk::guest::Enter(kCreateDynamicMeshSecondary);
  StoreInitialised(out, AllocDynamicMeshSecondary(vertices, slots), vertices, slots, 0);
}
VDK_GUEST_FUNCTION(kCreateDynamicMeshSecondary, CreateDynamicMeshSecondary);

void CreateDynamicMeshWithRecordsSecondary(uint32_t out, int16_t vertices, int16_t slots,
                                           int16_t records) {
  vdk::guest::Enter(kCreateDynamicMeshWithRecordsSecondary);
  StoreInitialised(out, AllocDynamicMeshWithRecordsSecondary(vertices, slots, records), vertices,
                   slots, records);
}
VDK_GUEST_FUNCTION(kCreateDynamicMeshWithRecordsSecondary, CreateDynamicMeshWithRecordsSecondary);

namespace {

// Releases a part of kinds 1 to 9: its arrays in the guest's order, then the header (which
// clears the slot's part word). Other kinds own nothing here.
void ReleasePart(MeshPtr mesh, int16_t slot, uint16_t kind) {
  const U32Ptr cell = PartCell(mesh, slot);
  // Read before anything is released, because the array cells below are found by offset from this
  // address.
  const uint32_t header = *cell;
  const auto word = [header](uint32_t offset) { return U32Ptr(header + offset); };
  switch (kind) {
    case kPartTriangles:
      Release(word(offsetof(TriangleListPart, triangles)));
      Release(word(offsetof(TriangleListPart, texIndices)));
      Release(word(offsetof(TriangleListPart, faceNormals)));
      Release(word(offsetof(TriangleListPart, texCoords)));
      break;
    case kPartTexTriangles:
      Release(word(offsetof(TexTrianglePart, faceNormals)));
      Release(word(offsetof(TexTrianglePart, triangles)));
      break;
    case kPartSprites:
    case kPartSpheres:
    case kPartSegments:
    case kPartPairs:
      Release(word(0));  // the element array, first in each of these headers
      break;
    case kPartLocal:
      Release(word(offsetof(LocalPart, indices)));
      Release(word(offsetof(LocalPart, positions)));
      Release(word(offsetof(LocalPart, texCoords)));
      break;
    case kPartPoints:
      Release(word(offsetof(PointPart, indices)));
      break;
    case kPartLines:
      Release(word(offsetof(LinePart, lines)));
      Release(word(offsetof(LinePart, words)));
      Release(word(offsetof(LinePart, third)));
      break;
    default:
      // Returning here also skips the release of the slot's part word. A free slot can still hold
      // an old address there, since ClearMeshPartSlot changes just the kind.
      return;
  }
  // The header goes last because the cells released above lie inside it.
  Release(cell);
}

}  // namespace

// Takes the address of the cell holding the mesh, because Release works on cells. Parts go first,
// while the kind and part arrays can still be read, then the arrays, then the record. Nothing here
// tells shared arrays or linked headers from owned ones, so the caller must know who else uses
// them.
void DestroyDynamicMesh(uint32_t cell) {
  vdk::guest::Enter<"DestroyDynamicMesh">();
  const U32Ptr mesh_cell(cell);
  const MeshPtr mesh(*mesh_cell);
  if (!mesh) {  // a null mesh is an assertion, and there is nothing to release
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return;
  }
  // Both arrays are needed: the kind tells which arrays a header has, and the part word tells
  // where the header is.
  if (mesh->kinds && mesh->parts) {
    const int32_t slots = mesh->partSlotCount;
    for (int32_t slot = 0; slot < slots; ++slot) {
      const auto s = static_cast<int16_t>(slot);
      ReleasePart(mesh, s, *KindCell(mesh, s));
    }
  }
  Release(mesh.Field(&DynamicMesh::positions).As<vdk::be_u32>());
  Release(mesh.Field(&DynamicMesh::normals).As<vdk::be_u32>());
  if (mesh->texRecords) Release(mesh.Field(&DynamicMesh::texRecords).As<vdk::be_u32>());
  if (mesh->kinds) Release(mesh.Field(&DynamicMesh::kinds).As<vdk::be_u32>());
  if (mesh->parts) Release(mesh.Field(&DynamicMesh::parts).As<vdk::be_u32>());
  if (mesh->groupBoxes) Release(mesh.Field(&DynamicMesh::groupBoxes).As<vdk::be_u32>());
  // The cells released above are fields of the record, so the record itself must go after them.
  Release(mesh_cell);
}

// The clone gets its own record, kind array and part array. Part words are copied as addresses, so
// a change to a part header through one mesh shows in the other.
MeshPtr CloneDynamicMesh(MeshPtr source, int16_t slots) {
  vdk::guest::Enter<"CloneDynamicMesh">();
  if (!source) return source;
  // A slot count of 0 asks for as many slots as the source has.
  if (slots == 0) slots = source->partSlotCount;
  const MeshPtr clone(Allocate(sizeof(DynamicMesh), kFirstChannel));
  if (!clone) return clone;
  *clone = *source;  // shares the position, normal, record and group-box arrays
  // The record copy also brought over the source's slot count and its kind and part pointers. They
  // must be replaced before the slots are marked free below, or that loop would wipe the source's
  // kinds.
  clone->partSlotCount = slots;
  clone->kinds = U16Ptr(Allocate(ArrayBytes(slots, sizeof(vdk::be_u16)), kFirstChannel));
  clone->parts = U32Ptr(Allocate(ArrayBytes(slots, sizeof(vdk::be_u32)), kFirstChannel));
  if (!clone->kinds || !clone->parts) return MeshPtr();
  // Covers slots the source does not have: cloning 4 slots into 6 copies slots 0 to 3 and leaves 4
  // and 5 free.
  for (int32_t slot = 0; slot < slots; ++slot)
    *KindCell(clone, static_cast<int16_t>(slot)) = kPartFree;
  const int16_t source_slots = source->partSlotCount;
  // With fewer slots than the source no part is copied at all, not even those that would fit: 4
  // slots cloned into 3 give three free slots.
  if (!(slots < source_slots) && source->kinds && source->parts) {
    for (int32_t slot = 0; slot < source_slots; ++slot) {
      const auto s = static_cast<int16_t>(slot);
      *PartCell(clone, s) = *PartCell(source, s);
      *KindCell(clone, s) = *KindCell(source, s);
    }
  }
  // The other fields keep the source's values; this one starts again at 0.
  clone->word80 = 0;
  return clone;
}

// Gives the destination its own copy of the positions (bit 0 of flags), the normals (bit 1) or
// both (3), for instance after CloneDynamicMesh. The old pointers are replaced without a release,
// as suits arrays another mesh still owns. The destination's vertex count is not changed, so it
// must already match the source's.
void CopyMeshVertexArrays(MeshPtr source, MeshPtr destination, uint32_t flags) {
  vdk::guest::Enter<"CopyMeshVertexArrays">();
  // For one and the same mesh the new pointer would replace the old before the copy, which would
  // then read the new array and lose the vertices.
  if (source == destination) return;
  const int16_t count = CountOf(static_cast<uint16_t>(source->vertexCount.get()));
  const uint32_t bytes = ArrayBytes(count, kVectorBytes);
  if (flags & 1) {
    destination->positions = Vec3Ptr(Allocate(bytes, kFirstChannel));
    CopyVectors(destination->positions.get().address(), source->positions.get().address(), count);
  }
  if (flags & 2) {
    destination->normals = Vec3Ptr(Allocate(bytes, kFirstChannel));
    CopyVectors(destination->normals.get().address(), source->normals.get().address(), count);
  }
}

// The count is signed 16-bit: a stored 40000 comes back as -25536.
int16_t GetMeshVertexCount(MeshPtr mesh) {
  vdk::guest::Enter<"GetMeshVertexCount">();
  return mesh->vertexCount;
}

// Unlike the vertex count this one is returned unsigned, so values above 32767 stay positive.
uint16_t GetMeshEdgeCount(MeshPtr mesh) {
  vdk::guest::Enter<"GetMeshEdgeCount">();
  return mesh->edgeCount;
}

// The index is not checked and must lie within the vertex count. On a mesh that shares its
// positions with a clone, the write shows in both; CopyMeshVertexArrays separates them first.
void SetMeshVertex(MeshPtr mesh, Vec3Ptr in, int16_t vertex) {
  vdk::guest::Enter(kSetMeshVertex);
  detail::CopyRecord(mesh->positions.get() + vertex, in);
}
VDK_GUEST_FUNCTION(kSetMeshVertex, SetMeshVertex);

void GetMeshVertex(MeshPtr mesh, Vec3Ptr out, int16_t vertex) {
  vdk::guest::Enter(kGetMeshVertex);
  detail::CopyRecord(out, mesh->positions.get() + vertex);
}
VDK_GUEST_FUNCTION(kGetMeshVertex, GetMeshVertex);

// Writes the normal as given, with no scaling to unit length, and under the same index rule as
// SetMeshVertex.
void SetMeshNormal(MeshPtr mesh, Vec3Ptr in, int16_t vertex) {
  vdk::guest::Enter<"SetMeshNormal">();
  detail::CopyRecord(mesh->normals.get() + vertex, in);
}

void GetMeshNormal(MeshPtr mesh, Vec3Ptr out, int16_t vertex) {
  vdk::guest::Enter<"GetMeshNormal">();
  detail::CopyRecord(out, mesh->normals.get() + vertex);
}

// Writes vertices first to first + count - 1, so first 4 and count 3 fill 4, 5 and 6. That range
// must fit the mesh; a count of 0 or less copies nothing.
void SetMeshVertices(MeshPtr mesh, Vec3Ptr in, int16_t count, int16_t first) {
  vdk::guest::Enter<"SetMeshVertices">();
  CopyVectors((mesh->positions.get() + first).address(), in.address(), count);
}

// The output must have room for count vectors and must not overlap the mesh's own array, as the
// block is copied with Memcpy.
void GetMeshVertices(MeshPtr mesh, Vec3Ptr out, int16_t count, int16_t first) {
  vdk::guest::Enter<"GetMeshVertices">();
  CopyVectors(out.address(), (mesh->positions.get() + first).address(), count);
}

// The part word stays and its header is not released, so the caller still has to deal with a
// header this mesh owns. FirstFreeSlot can hand the slot out again at once.
void ClearMeshPartSlot(MeshPtr mesh, int16_t slot) {
  vdk::guest::Enter<"ClearMeshPartSlot">();
  *KindCell(mesh, slot) = kPartFree;
}

// Shares a part: the destination's slot gets the same header address, so both meshes then use one
// header and its arrays. CopyMeshPart makes a separate header instead.
bool LinkMeshPart(MeshPtr source, MeshPtr destination, int16_t slot, U16Ptr out) {
  vdk::guest::Enter<"LinkMeshPart">();
  const int32_t free = detail::FirstFreeSlot(destination);
  *out = static_cast<uint16_t>(free);
  // The out cell is already written at this point: for a full mesh of 4 slots it holds 4 and the
  // result is false, so test the result before using the slot.
  if (!(free < destination->partSlotCount)) return false;
  const auto to = static_cast<int16_t>(free);
  *KindCell(destination, to) = static_cast<uint16_t>(*KindCell(source, slot));
  *PartCell(destination, to) = static_cast<uint32_t>(*PartCell(source, slot));
  return true;
}

// Copies the header alone. The array addresses inside it are copied as they are, so both headers
// point to the same arrays.
bool CopyMeshPart(MeshPtr source, MeshPtr destination, int16_t slot, U16Ptr out) {
  vdk::guest::Enter<"CopyMeshPart">();
  const int32_t free = detail::FirstFreeSlot(destination);
  *out = static_cast<uint16_t>(free);
  if (!(free < destination->partSlotCount)) return false;
  const uint16_t kind = *KindCell(source, slot);
  // This test must come before the size lookup, because the kind is used as an index into
  // kPartHeaderSize. The result is true, yet the slot named in the out cell stays free.
  if (!IsHeaderKind(kind)) return true;  // an empty slot, kind 13 and others: nothing to copy
  const auto to = static_cast<int16_t>(free);
  const uint32_t size = kPartHeaderSize[kind];
  const uint32_t header = AllocateHeader(size, "copied");
  *PartCell(destination, to) = header;
  if (header == 0) return false;  // nothing copied, the slot still free
  const uint32_t from = *PartCell(source, slot);
  if (from == 0) return false;  // the new header stays in the slot, whose kind is still 0
  // The slot's kind is set only after this copy, so the slot does not count as used until its
  // header is filled.
  vdk::crt::Memcpy(header, from, size);
  *KindCell(destination, to) = kind;
  return true;
}

// Stores the new record's address, or 0 on failure, in the out cell. The record belongs to no mesh
// yet, and its corners and material still have to be set.
void CreateTriangleTexRecord(uint32_t out) {
  vdk::guest::Enter<"CreateTriangleTexRecord">();
  vdk::guest::At<vdk::be_u32>(out) = Allocate(sizeof(TriangleTexRecord), kFirstChannel);
}

void SetTriangleTexCoords(TexRecordPtr record, TexPairPtr a, TexPairPtr b, TexPairPtr c) {
  vdk::guest::Enter<"SetTriangleTexCoords">();
  // The corners field is viewed as consecutive pairs, so a, b and c land at indices 0, 1 and 2,
  // the order GetTriangleTexCoords reads them back.
  const TexPairPtr corners = record.Field(&TriangleTexRecord::corners).As<TexPair>();
  detail::CopyRecord(corners + 0, a);
  detail::CopyRecord(corners + 1, b);
  detail::CopyRecord(corners + 2, c);
}

// All three outputs are written, so none may be left out by the caller.
void GetTriangleTexCoords(TexRecordPtr record, TexPairPtr a, TexPairPtr b, TexPairPtr c) {
  vdk::guest::Enter<"GetTriangleTexCoords">();
  const TexPairPtr corners = record.Field(&TriangleTexRecord::corners).As<TexPair>();
  detail::CopyRecord(a, corners + 0);
  detail::CopyRecord(b, corners + 1);
  detail::CopyRecord(c, corners + 2);
}

// Changes the material word alone; the corner coordinates are set separately by
// SetTriangleTexCoords.
void SetTriangleTexMaterial(TexRecordPtr record, uint32_t material) {
  vdk::guest::Enter<"SetTriangleTexMaterial">();
  record->material = material;
}

void GetTriangleTexMaterial(TexRecordPtr record, U32Ptr out) {
  vdk::guest::Enter<"GetTriangleTexMaterial">();
  *out = static_cast<uint32_t>(record->material);
}

}  // namespace tavo::render::spatial
