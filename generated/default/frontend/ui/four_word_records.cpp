// The four-word records' accessors and the geometry record's two bounding spheres: the first
// level's mesh (displaced by its vertex offsets when the level table is indirect) and the
// collision mesh's points.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_blend_api.h"
#include "frontend/ui/four_word_records_api.h"
#include "frontend/ui/ui_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/spatial/spatial_api.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::frontend::ui {
namespace {

using vdk::GuestPtr;
using Record = GuestPtr<QuadWordRecord>;
using render::spatial::DynamicMesh;
using Vector3 = engine::transform::Vector3;

constexpr uint32_t kFirstChannel = 0;
// The value of an indirect level table's flag that marks displaced vertices.
constexpr uint16_t kIndirectLevels = 1;

uint32_t NewSphere() {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  render::collision::kCreateBoundingSphere(cell.address());
  return *cell;
}

// The radius cell set to the image's zero, moved as its word.
void ZeroRadius(GuestPtr<vdk::be_f32> radius) {
  radius.As<vdk::be_u32>()->set(image::kZero.As<vdk::be_u32>()->get());
}

// The level table's entry 0 (its mesh) and, for a table of displaced vertices, its offset list.
// A table that does not lie in memory, or has no readable entry 0, yields no mesh.
struct FirstLevel {
  uint32_t mesh = 0;
  uint32_t offsets = 0;
};

FirstLevel ReadFirstLevel(uint32_t table_address) {
  FirstLevel level;
  if (!vdk::guest::Holds<render::context::KeyedTable>(table_address)) return level;
  const GuestPtr<render::context::KeyedTable> table(table_address);
  if (static_cast<int16_t>(table->count.get()) < 1) return level;
  if (!vdk::guest::HoldsBytes(table->keys, 4) || !vdk::guest::HoldsBytes(table->values, 4))
    return level;
  vdk::guest::StackLocal<vdk::be_u32> key;
  vdk::guest::StackLocal<vdk::be_u32> value;
  render::context::kGetKeyedTableEntry(table_address, 0, key.address(), value.address());
  level.mesh = *value;
  if (table->indirect == kIndirectLevels)
    level.offsets = vdk::guest::At<vdk::be_u32>(table->values);
  return level;
}

// A mesh whose vertex array lies in memory whole (at least its first vertex).
bool HoldsVertices(uint32_t mesh_address) {
  if (!vdk::guest::Holds<DynamicMesh>(mesh_address)) return false;
  const GuestPtr<DynamicMesh> mesh(mesh_address);
  const uint32_t count = static_cast<uint16_t>(mesh->vertexCount.get());
  return vdk::guest::Holds<Vector3>(mesh->positions.get().address(), count == 0 ? 1 : count);
}

// Adds each offset to its vertex of the clone, in list order. An offset naming a vertex past the
// clone's count is skipped (it would write past the vertex array); a list or an offset array
// that does not lie in memory whole displaces nothing.
void Displace(uint32_t clone_address, uint32_t list_address) {
  if (!vdk::guest::Holds<VertexOffsetList>(list_address)) return;
  const GuestPtr<VertexOffsetList> list(list_address);
  const uint32_t count = list->count;
  if (!vdk::guest::Holds<VertexOffset>(list->offsets, count)) return;
  const GuestPtr<VertexOffset> offsets(list->offsets);
  const GuestPtr<DynamicMesh> clone(clone_address);
  const uint32_t vertices = static_cast<uint16_t>(clone->vertexCount.get());
  const GuestPtr<Vector3> positions = clone->positions;
  for (uint32_t i = 0; i < count; ++i) {
    const VertexOffset& offset = offsets[i];
    const uint32_t index = offset.vertex;
    if (index >= vertices) continue;
    Vector3& v = positions[index];
    v.x = v.x + offset.dx;
    v.y = v.y + offset.dy;
    v.z = v.z + offset.dz;
  }
}

// The sphere around the mesh's vertices, started at its first vertex with radius 0.
void SetSphereAroundMesh(uint32_t sphere, uint32_t mesh_address) {
  const GuestPtr<DynamicMesh> mesh(mesh_address);
  vdk::guest::StackLocal<Vector3> centre;
  vdk::guest::StackLocal<vdk::be_f32> radius;
  *centre = *mesh->positions.get();
  ZeroRadius(radius.ptr());
  render::spatial::kComputeEnclosingSphere(mesh, centre.ptr(), radius.ptr());
  render::collision::kSetBoundingSphere(sphere, centre.address(), *radius);
}

// Whether what the sphere around a collision mesh's points reads lies in memory whole: the
// points its count names (at least the first, the sphere's start), the part kinds and records
// its part count names, and each sphere part's record and elements.
bool HoldsCollisionPoints(GuestPtr<render::collision::CollisionMesh> mesh) {
  namespace collision = render::collision;
  const int32_t points = collision::VertexCountOf(*mesh);
  if (!vdk::guest::Holds<Vector3>(mesh->vertices.get().address(), points < 1 ? 1 : points))
    return false;
  const int32_t parts = collision::PartCountOf(*mesh);
  if (parts == 0) return true;
  const uint32_t kinds = mesh->partKinds.get().address();
  const uint32_t records = mesh->parts.get().address();
  if (!vdk::guest::Holds<vdk::be_u16>(kinds, parts) ||
      !vdk::guest::Holds<vdk::be_u32>(records, parts))
    return false;
  for (int32_t p = 0; p < parts; ++p) {
    const uint32_t record = vdk::guest::At<vdk::be_u32>(records + 4 * static_cast<uint32_t>(p));
    if (vdk::guest::At<vdk::be_u16>(kinds + 2 * static_cast<uint32_t>(p)) !=
            collision::kPartSpheres ||
        record == 0)
      continue;
    if (!vdk::guest::Holds<collision::ElementPart>(record)) return false;
    const collision::ElementPart& part = vdk::guest::At<collision::ElementPart>(record);
    const int32_t elements = collision::ElementCountOf(part);
    if (elements > 0 && !vdk::guest::Holds<collision::SphereElement>(part.elements, elements))
      return false;
  }
  return true;
}

// The collision mesh of the record's parser entry, 0 when there is none or it is not readable.
uint32_t CollisionMeshOf(uint32_t entry) {
  if (!vdk::guest::Holds<script::parser::EntryRecord>(entry)) return 0;
  const uint32_t mesh =
      script::parser::kGetEntryWord3(GuestPtr<script::parser::EntryRecord>(entry));
  if (mesh == 0) return 0;
  if (!vdk::guest::Holds<render::collision::CollisionMesh>(mesh)) return 0;
  if (!HoldsCollisionPoints(GuestPtr<render::collision::CollisionMesh>(mesh))) return 0;
  return mesh;
}

}  // namespace

uint32_t ReadFirstWord(uint32_t record) {
  vdk::guest::Enter(kReadFirstWord);
  return Record(record)->first;
}
VDK_GUEST_FUNCTION(kReadFirstWord, ReadFirstWord);

uint32_t ReadSecondWord(uint32_t record) {
  vdk::guest::Enter(kReadSecondWord);
  return Record(record)->second;
}
VDK_GUEST_FUNCTION(kReadSecondWord, ReadSecondWord);

uint32_t ReadThirdWord(uint32_t record) {
  vdk::guest::Enter(kReadThirdWord);
  return Record(record)->third;
}
VDK_GUEST_FUNCTION(kReadThirdWord, ReadThirdWord);  // also: GetModelVisualSphere

uint32_t ReadFourthWord(uint32_t record) {
  vdk::guest::Enter(kReadFourthWord);
  return Record(record)->fourth;
}
VDK_GUEST_FUNCTION(kReadFourthWord, ReadFourthWord);  // also: GetModelCollisionSphere

void WriteSecondWord(uint32_t record, uint32_t word) {
  vdk::guest::Enter<"WriteSecondWord">();
  Record(record)->second = word;
}

void WriteThirdWord(uint32_t record, uint32_t word) {
  vdk::guest::Enter(kWriteThirdWord);
  Record(record)->third = word;
}
VDK_GUEST_FUNCTION(kWriteThirdWord, WriteThirdWord);  // also: SetModelVisualSphere

void WriteFourthWord(uint32_t record, uint32_t word) {
  vdk::guest::Enter(kWriteFourthWord);
  Record(record)->fourth = word;
}
VDK_GUEST_FUNCTION(kWriteFourthWord, WriteFourthWord);  // also: SetModelCollisionSphere

uint32_t AllocQuadWordRecord() {
  vdk::guest::Enter<"AllocQuadWordRecord">();
  const Record record(engine::memory::kEngineAlloc(sizeof(QuadWordRecord), kFirstChannel));
  if (!record) return 0;
  record->first = 0;
  record->second = 0;
  record->third = 0;
  record->fourth = 0;
  return record.address();
}

// Every call makes new spheres; the ones an earlier call stored are left to their channel. A
// sphere that could not be made leaves its word as it was.
void BuildGeometryBoundingSpheres(uint32_t record_address) {
  vdk::guest::Enter(kBuildGeometryBoundingSpheres);
  const Record record(record_address);
  const uint32_t sphere = NewSphere();
  const FirstLevel level = ReadFirstLevel(record->first);

  // The offsets shape only the sphere: they move the vertices of a clone, never the level's mesh.
  // Without a clone (no room for one) the sphere is taken around the mesh as it is.
  vdk::guest::StackLocal<vdk::be_u32> clone_cell;
  uint32_t mesh = level.mesh;
  if (level.offsets != 0 && HoldsVertices(mesh)) {
    *clone_cell = engine::scene::kCopyDynamicMesh(mesh);
    if (*clone_cell != 0) {
      mesh = *clone_cell;
      Displace(mesh, level.offsets);
    }
  }
  if (sphere != 0) {
    if (HoldsVertices(mesh)) SetSphereAroundMesh(sphere, mesh);
    WriteThirdWord(record_address, sphere);
  }

  const uint32_t collision_mesh = CollisionMeshOf(record->second);
  if (collision_mesh != 0) {
    const uint32_t second = NewSphere();
    if (second != 0) {
      const GuestPtr<render::collision::CollisionMesh> points(collision_mesh);
      vdk::guest::StackLocal<Vector3> centre;
      vdk::guest::StackLocal<vdk::be_f32> radius;
      *centre = *points->vertices.get();
      ZeroRadius(radius.ptr());
      render::collision::kBoundingSphereFromPoints(collision_mesh, centre.address(),
                                                   radius.address());
      render::collision::kSetBoundingSphere(second, centre.address(), *radius);
      WriteFourthWord(record_address, second);
    }
  }

  if (*clone_cell != 0) engine::scene::kFreeDynamicMesh(clone_cell.ptr());
}
// also: PrepareModelSpheres
VDK_GUEST_FUNCTION(kBuildGeometryBoundingSpheres, BuildGeometryBoundingSpheres);

}  // namespace tavo::frontend::ui
